/*
 * Collects the criteria of an advanced contract search in a modal dialog and turns them into a
 * parameterised statement. The constructor groups the five date-range rows into parallel arrays,
 * each row holding one tick box and two pickers, so rangeToggled, FormShow and input can treat row
 * i alike. FormShow resets every row to the current month. Query runs the dialog and, only on
 * acceptance, passes the snapshot from input with the operator's scope, name and department list
 * to BuildAdvancedContractQuery. The status and salesman lists are refilled on focus by the event
 * filter rather than filled once at start.
 */
#include "contracts/TDLGcontractCX.h"
#include "ui_TDLGcontractCX.h"

#include "contracts/ContractCommands.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/PubUnit.h"
#include "widgets/DateEdit.h"
#include "widgets/WindowKeys.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QEvent>

TDLGcontractCX::TDLGcontractCX(QWidget* parent) : QDialog(parent), ui(new Ui::TDLGcontractCX)
{
    ui->setupUi(this);
    // Index i names the same row in all three arrays. The order of these lists must follow the
    // form's rows, because input copies row i into ranges[i] and FormShow renames rows 2 to 4.
    rangeBoxes_ = {ui->cbDate, ui->cbDate1, ui->cbDate2, ui->cbDate3, ui->cbDate4};
    fromEdits_ = {ui->dtpfromDate, ui->dtpfromDate1, ui->dtpfromDate2, ui->dtpfromDate3, ui->dtpfromDate4};
    toEdits_ = {ui->dtptoDate, ui->dtptoDate1, ui->dtptoDate2, ui->dtptoDate3, ui->dtptoDate4};
    // Capturing i by value gives each box's handler its own row number.
    for (int i = 0; i < 5; ++i) connect(rangeBoxes_[i], &QCheckBox::toggled, this, [this, i] { rangeToggled(i); });
    // A picker keeps its place while its tick box is hidden.
    for (int i = 0; i < 5; ++i)
        for (DateEdit* d : {fromEdits_[i], toEdits_[i]})
            for (QCheckBox* tick : d->findChildren<QCheckBox*>()) {
                QSizePolicy sp = tick->sizePolicy();
                sp.setRetainSizeWhenHidden(true);
                tick->setSizePolicy(sp);
            }
    connect(ui->btnQuery, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnType, &QToolButton::clicked, this, [this] { ContractInputs::PickType(ui->cbeType, this); });
    connect(ui->btnClient1, &QToolButton::clicked, this, [this] { ContractInputs::PickParty(ui->cbeClient1, this); });
    connect(ui->btnClient2, &QToolButton::clicked, this, [this] { ContractInputs::PickParty(ui->cbeClient2, this); });
    // These combos are filled whenever they gain focus; see eventFilter.
    ui->cbbStatus->installEventFilter(this);
    ui->cbbempname->installEventFilter(this);
    WindowKeys::forEditor(this, ui->btnQuery, ui->btnClose);
    FormShow();
}

TDLGcontractCX::~TDLGcontractCX() { delete ui; }

void TDLGcontractCX::FormShow()
{
    dmData->FillScopeCombos(ui->cbbempname, ui->cbbDept);
    // When ScopeFlag is 1 the salesman text set by FillScopeCombos is kept. This matches
    // eventFilter, which never refills that list in this scope.
    if (AppState().ScopeFlag != 1) ui->cbbempname->setEditText(QString());
    ui->cbbDept->setEditText(QString());
    const QDate today = Clock::today();
    for (int i = 0; i < 5; ++i) {
        // Every range starts at day 1 of today's month and ends at today, with both bounds
        // checked. rangeToggled then shows or hides the pickers according to the row's own box.
        fromEdits_[i]->setDate(QDate(today.year(), today.month(), 1));
        toEdits_[i]->setDate(today);
        fromEdits_[i]->setChecked(true);
        toEdits_[i]->setChecked(true);
        rangeToggled(i);
    }
    QLabel* labels[] = {ui->lblZF1, ui->lblZF2, ui->lblZF3, ui->lblZF4, ui->lblZF5};
    for (int i = 0; i < 5; ++i) labels[i]->setText(ContractInputs::CustomLabel(i + 1));
    // Rows 2 to 4 take their captions from Captions 9, 10 and 11 plus a suffix. Rows 0 and 1 keep
    // the form's text.
    for (int i = 0; i < 3; ++i) rangeBoxes_[2 + i]->setText(AppState().Captions[9 + i] + QStringLiteral("：自"));
}

void TDLGcontractCX::rangeToggled(int row)
{
    // The row's own box says whether the range counts; the pickers' tick boxes
    // (which bound counts) appear only then, so an unused range shows one box.
    const bool on = rangeBoxes_[row]->isChecked();
    for (DateEdit* d : {fromEdits_[row], toEdits_[row]}) {
        d->setEnabled(on);
        d->setShowCheckBox(on);
    }
}

SqlWithParams TDLGcontractCX::Query()
{
    ApplyImeToControls(this);
    // Any close other than accept, such as the close button or Esc, yields an empty statement.
    if (execModal(this) != QDialog::Accepted) return {};
    return BuildAdvancedContractQuery(input(), AppState().ScopeFlag, AppState().OperName, AppState().DeptList);
}

ContractQueryInput TDLGcontractCX::input() const
{
    ContractQueryInput in;
    in.name = ui->edtName->text().trimmed();
    in.code = ui->edtcode->text().trimmed();
    in.type = ui->cbeType->text().trimmed();
    in.empName = ui->cbbempname->currentText().trimmed();
    in.memo1 = ui->Memo1->toPlainText().trimmed();
    in.memo2 = ui->Memo2->toPlainText().trimmed();
    in.client1 = ui->cbeClient1->text().trimmed();
    in.client2 = ui->cbeClient2->text().trimmed();
    in.status = ui->cbbStatus->currentText().trimmed();
    in.dept = ui->cbbDept->currentText().trimmed();
    const QLineEdit* zf[] = {ui->edtZF1, ui->edtZF2, ui->edtZF3, ui->edtZF4, ui->edtZF5};
    for (int i = 0; i < 5; ++i) in.zf[i] = zf[i]->text().trimmed();
    // Returns 1 when rbGD is checked, 2 when rbNotGD is, and 0 when neither is.
    in.archive = ui->rbGD->isChecked() ? 1 : ui->rbNotGD->isChecked() ? 2 : 0;
    for (int i = 0; i < 5; ++i) {
        ContractQueryInput::Range& r = in.ranges[i];
        // Bounds and dates are copied even for a row whose box is off; r.on carries that box so
        // the row can be ignored downstream.
        r.on = rangeBoxes_[i]->isChecked();
        r.fromOn = fromEdits_[i]->isChecked();
        r.from = fromEdits_[i]->date();
        r.toOn = toEdits_[i]->isChecked();
        r.to = toEdits_[i]->date();
    }
    return in;
}

bool TDLGcontractCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The list is rebuilt each time the combo gains focus. In scope 1 the salesman list is
        // left as FormShow filled it.
        if (watched == ui->cbbStatus) ContractInputs::FillCodeList(ui->cbbStatus, QStringLiteral("status"));
        else if (watched == ui->cbbempname && AppState().ScopeFlag != 1)
            ContractInputs::FillCodeList(ui->cbbempname, QStringLiteral("empname"));
    }
    // The event is always passed on, so the combos still take focus normally.
    return QDialog::eventFilter(watched, event);
}
