/*
 * Turns the contract filter's inputs into SQL clauses with bound values, and builds the panel
 * widget that collects those inputs. BuildContractFilter walks the shape's clause order and
 * appends one "and … " fragment per non-empty input, pushing that clause's parameters in the same
 * pass, so text and params stay aligned only while each case appends both together. The panel
 * creates its inputs in the constructor, and initialise fills the scope drop-downs and presets the
 * dates. values reads the widgets back into a ContractFilterValues and skips inputs that are
 * hidden. Entering the salesman, status or extra drop-down refills its list through the event
 * filter.
 */
#include "reports/ContractFilter.h"

#include "clients/ClientPicker.h"
#include "codes/CategoryPicker.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "platform/Clock.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

// Copies the scope flag, operator name and department list from AppState() at the moment of the
// call, so the returned value does not follow later changes.
OperatorScope OperatorScope::current()
{
    OperatorScope s;
    s.flag = AppState().ScopeFlag;
    s.operName = AppState().OperName;
    s.deptList = AppState().DeptList;
    return s;
}

// The order decides where each clause's ? lands in the text. Params are pushed during the same
// walk, so any order keeps them matched; the detail lists pass their own order.
QVector<FilterClause> ContractFilterShape::defaultOrder()
{
    using C = FilterClause;
    return {C::Name, C::Code, C::Type, C::Salesman, C::Dept, C::Status, C::Extra, C::Client1, C::Client2,
            C::Direction, C::Archive, C::Scope, C::From, C::To};
}

namespace {
// Every LIKE here uses backslash as its escape character. The pattern is expected to come from
// LikeAnywhere or LikeBeginning, so that typed %, _ and backslashes match literally.
void likeClause(SqlWithParams& q, const QString& column, const QString& pattern)
{
    q.sql += QStringLiteral("and %1 like ? ESCAPE '\\' ").arg(column);
    q.params << pattern;
}
}

// Each case checks its own input and adds nothing when it is empty, so an all-empty
// ContractFilterValues with scope flag 0 gives empty sql and no params. Example: code " A1 " with
// the default shape adds "and c.F_code like ? ESCAPE '\' " and pushes LikeBeginning("A1").
SqlWithParams BuildContractFilter(const ContractFilterValues& v, const OperatorScope& scope,
                                  const ContractFilterShape& shape)
{
    SqlWithParams q;
    for (FilterClause clause : shape.order) {
        switch (clause) {
        case FilterClause::Name:
            // Contains the text as typed, blanks included.
            if (!v.name.isEmpty()) likeClause(q, QStringLiteral("c.F_name"), LikeAnywhere(v.name));
            break;
        case FilterClause::Code:
            // Code is trimmed before matching, unlike name, so blanks around it are ignored.
            if (!v.code.trimmed().isEmpty()) likeClause(q, QStringLiteral("c.F_code"), LikeBeginning(v.code.trimmed()));
            break;
        case FilterClause::Type: {
            // CategoryClause is handed q.params to push its own bound values, so they follow those
            // of the clauses already added.
            const QString path = v.type.trimmed();
            // The root of the tree ("\\") stands for every type.
            if (!path.isEmpty() && path != QLatin1String("\\\\"))
                q.sql += QStringLiteral("and ") + CategoryClause(QStringLiteral("c.F_type"), path, q.params);
            break;
        }
        case FilterClause::Salesman:
            // The salesman input matches shape.salesmanColumn, which a shape may point at a column
            // of another table instead of the contract's.
            if (!v.salesman.trimmed().isEmpty()) likeClause(q, shape.salesmanColumn, LikeBeginning(v.salesman.trimmed()));
            break;
        case FilterClause::Dept:
            if (!v.dept.trimmed().isEmpty()) likeClause(q, QStringLiteral("c.F_dept"), LikeBeginning(v.dept.trimmed()));
            break;
        case FilterClause::Status:
            if (!v.status.trimmed().isEmpty()) likeClause(q, QStringLiteral("c.F_status"), LikeAnywhere(v.status.trimmed()));
            break;
        case FilterClause::Extra: {
            const QString t = v.extra.trimmed();
            // With no extra columns the list has no extra input, so typed extra text is ignored.
            if (t.isEmpty() || shape.extraColumns.isEmpty()) break;
            QStringList parts;
            // Each column gets its own bound copy of the same pattern. The alternatives are joined
            // with "or" inside parentheses so they do not break the surrounding "and" chain.
            // Example: columns z.F_ZXmem and z.F_Memo1 with text "x" give "and (z.F_ZXmem like ?
            // ESCAPE '\' or z.F_Memo1 like ? ESCAPE '\') " and two params.
            for (const QString& column : shape.extraColumns) {
                parts << QStringLiteral("%1 like ? ESCAPE '\\'").arg(column);
                q.params << LikeAnywhere(t);
            }
            q.sql += QStringLiteral("and (%1) ").arg(parts.join(QStringLiteral(" or ")));
            break;
        }
        case FilterClause::Client1:
            if (!v.client1.trimmed().isEmpty()) likeClause(q, QStringLiteral("c.F_client1"), LikeBeginning(v.client1.trimmed()));
            break;
        case FilterClause::Client2:
            if (!v.client2.trimmed().isEmpty()) likeClause(q, QStringLiteral("c.F_client2"), LikeBeginning(v.client2.trimmed()));
            break;
        // Direction 1 and 2 map to F_SFflag 1 and -1; 0 or any other value adds nothing.
        case FilterClause::Direction:
            if (v.direction == 1) q.sql += QStringLiteral("and c.F_SFflag = 1 ");
            else if (v.direction == 2) q.sql += QStringLiteral("and c.F_SFflag = -1 ");
            break;
        // Archive 1 keeps rows with F_GDflag 0, and archive 2 keeps rows with F_GDflag 1; other
        // values add nothing.
        case FilterClause::Archive:
            if (v.archive == 1) q.sql += QStringLiteral("and c.F_GDflag = 0 ");
            else if (v.archive == 2) q.sql += QStringLiteral("and c.F_GDflag = 1 ");
            break;
        // Flag 1 limits the rows to the operator's own name. Flag 2 expands the stored department
        // list into names and binds each one through a generated placeholder list. Flag 0 or any
        // other value adds nothing.
        case FilterClause::Scope:
            if (scope.flag == 1) {
                q.sql += QStringLiteral("and (c.F_empName = ?) ");
                q.params << scope.operName;
            } else if (scope.flag == 2) {
                const QStringList depts = TdmData::deptNames(scope.deptList);
                q.sql += QStringLiteral("and (c.F_dept in (%1)) ").arg(TdmData::placeholders(static_cast<int>(depts.size())));
                for (const QString& d : depts) q.params << d;
            }
            break;
        case FilterClause::From:
            // A bound applies only when it is both ticked and valid. Dates are bound as yyyy-MM-dd
            // text.
            if (v.fromTicked && v.from.isValid()) {
                q.sql += QStringLiteral("and %1 >= ? ").arg(shape.dateColumn);
                q.params << v.from.toString(QStringLiteral("yyyy-MM-dd"));
            }
            break;
        case FilterClause::To:
            if (v.toTicked && v.to.isValid()) {
                // Stored dates may carry a time of day; the whole day counts.
                q.sql += QStringLiteral("and %1 < ? ").arg(shape.dateColumn);
                // Example: a to-date of the 31st binds the 1st of the next month, and the clause
                // uses "<", so rows stamped later on the 31st still pass.
                q.params << v.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
            }
            break;
        }
    }
    return q;
}

// --- the panel ---

namespace {
// Editable drop-downs that never insert typed text into their list, so the user can type freely
// while the list keeps only the filled items.
QComboBox* makeCombo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    return c;
}

QLineEdit* makeEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(120);
    return e;
}

// NoFocus keeps tabbing on the text inputs and off the picker buttons.
QToolButton* makePickButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Puts an edit and its picker button into a margin-free row, so the pair fills one grid cell and
// the edit takes the stretch.
QWidget* withButton(QLineEdit* edit, QToolButton* button, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(edit, 1);
    h->addWidget(button);
    return w;
}

// The box must already have a layout, which makeGroup gives it. Radios are added to that layout in
// the order they are created.
QRadioButton* makeRadio(const char* name, const char* text, QGroupBox* box)
{
    auto* r = new QRadioButton(QString::fromUtf8(text), box);
    r->setObjectName(QString::fromLatin1(name));
    box->layout()->addWidget(r);
    return r;
}

QGroupBox* makeGroup(const char* name, QWidget* parent)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(g);
    h->setContentsMargins(6, 2, 6, 2);
    return g;
}

// Labels are right-aligned so they sit against the input in the next grid column.
QLabel* makeLabel(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
}

// Creates every input as a child of the panel and lays them out as label/input pairs in a grid of
// four rows and six columns. Then it connects the picker buttons and installs this panel as event
// filter on the three refilled drop-downs.
ContractFilterPanel::ContractFilterPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlFilter"));
    edtHTname = makeEdit("edtHTname", this);
    edtHTcode = makeEdit("edtHTcode", this);
    edtHTtype = makeEdit("edtHTtype", this);
    btnHTtype = makePickButton("btnHTtype", this);
    cbbEmpName = makeCombo("cbbEmpName", this);
    cbbDept = makeCombo("cbbDept", this);
    cbbStatus = makeCombo("cbbStatus", this);
    edtClient1 = makeEdit("edtClient1", this);
    btnClient1 = makePickButton("btnClient1", this);
    edtClient2 = makeEdit("edtClient2", this);
    btnClient2 = makePickButton("btnClient2", this);
    cbbExtra = makeCombo("cbbExtra", this);
    lblStatus = makeLabel("合同状态：", this);
    // The extra label starts empty; setExtraInput gives it its text.
    lblExtra = makeLabel("", this);
    lblDate = makeLabel("合同日期：", this);
    lblDate->setObjectName(QStringLiteral("lblDate"));

    rgSFflag = makeGroup("rgSFflag", this);
    rbSFall = makeRadio("rbSFall", "全部", rgSFflag);
    rbSFin = makeRadio("rbSFin", "收款", rgSFflag);
    rbSFout = makeRadio("rbSFout", "付款", rgSFflag);
    // With "all" checked, values() yields direction 0 until the user picks another button; the
    // archive group below works the same way.
    rbSFall->setChecked(true);
    rgGDflag = makeGroup("rgGDflag", this);
    rbGDall = makeRadio("rbGDall", "全部", rgGDflag);
    rbGDno = makeRadio("rbGDno", "未归档", rgGDflag);
    rbGDyes = makeRadio("rbGDyes", "已归档", rgGDflag);
    rbGDall->setChecked(true);

    dtpBeginDate = new DateEdit(this);
    dtpBeginDate->setObjectName(QStringLiteral("dtpBeginDate"));
    dtpEndDate = new DateEdit(this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    auto* dates = new QWidget(this);
    auto* dh = new QHBoxLayout(dates);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->addWidget(new QLabel(QStringLiteral("自"), dates));
    dh->addWidget(dtpBeginDate);
    dh->addWidget(new QLabel(QStringLiteral("至"), dates));
    dh->addWidget(dtpEndDate);
    dh->addStretch();

    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 2, 4, 2);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    g->addWidget(makeLabel("合同名称：", this), 0, 0);
    g->addWidget(edtHTname, 0, 1);
    g->addWidget(makeLabel("合同编号：", this), 0, 2);
    g->addWidget(edtHTcode, 0, 3);
    g->addWidget(makeLabel("合同类型：", this), 0, 4);
    g->addWidget(withButton(edtHTtype, btnHTtype, this), 0, 5);
    g->addWidget(makeLabel("业 务 员：", this), 1, 0);
    g->addWidget(cbbEmpName, 1, 1);
    g->addWidget(makeLabel("所属部门：", this), 1, 2);
    g->addWidget(cbbDept, 1, 3);
    g->addWidget(lblStatus, 1, 4);
    g->addWidget(cbbStatus, 1, 5);
    g->addWidget(makeLabel("甲方单位：", this), 2, 0);
    g->addWidget(withButton(edtClient1, btnClient1, this), 2, 1);
    g->addWidget(makeLabel("乙方单位：", this), 2, 2);
    g->addWidget(withButton(edtClient2, btnClient2, this), 2, 3);
    g->addWidget(lblExtra, 2, 4);
    g->addWidget(cbbExtra, 2, 5);
    g->addWidget(lblDate, 3, 0);
    g->addWidget(dates, 3, 1, 1, 3);
    auto* groups = new QWidget(this);
    auto* gh = new QHBoxLayout(groups);
    gh->setContentsMargins(0, 0, 0, 0);
    gh->addWidget(rgSFflag);
    gh->addWidget(rgGDflag);
    gh->addStretch();
    g->addWidget(groups, 3, 4, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    // These stay hidden until setExtraInput is called. values() reads the extra text only while
    // lblExtra is not hidden, so a list that never calls setExtraInput never filters on it.
    lblExtra->hide();
    cbbExtra->hide();

    connect(btnHTtype, &QToolButton::clicked, this, &ContractFilterPanel::pickType);
    connect(btnClient1, &QToolButton::clicked, this, [this] { pickClient(edtClient1); });
    connect(btnClient2, &QToolButton::clicked, this, [this] { pickClient(edtClient2); });
    // Only these three drop-downs are watched; the department drop-down keeps whatever
    // FillScopeCombos gave it.
    cbbEmpName->installEventFilter(this);
    cbbStatus->installEventFilter(this);
    cbbExtra->installEventFilter(this);
}

void ContractFilterPanel::initialise()
{
    dmData->FillScopeCombos(cbbEmpName, cbbDept);
    // An operator limited to his own contracts keeps his name; others start with no choice.
    if (AppState().ScopeFlag != 1) cbbEmpName->setCurrentIndex(-1);
    cbbDept->setCurrentIndex(-1);
    const QDate today = Clock::today();
    // The begin date is set to the first of the current month and the end date to today. Both are
    // unticked, so they add no clause until the user ticks them.
    dtpBeginDate->setDate(QDate(today.year(), today.month(), 1));
    dtpBeginDate->setChecked(false);
    dtpEndDate->setDate(today);
    dtpEndDate->setChecked(false);
}

// Status is read only while its label would be visible in this panel, extra only while its label
// is not hidden, and direction only while its group is not hidden. Otherwise these keep their
// empty or 0 defaults and add no clause. Dates are read even when unticked; BuildContractFilter
// checks the ticks.
ContractFilterValues ContractFilterPanel::values() const
{
    ContractFilterValues v;
    v.name = edtHTname->text();
    v.code = edtHTcode->text();
    v.type = edtHTtype->text();
    v.salesman = cbbEmpName->currentText();
    v.dept = cbbDept->currentText();
    if (lblStatus->isVisibleTo(this)) v.status = cbbStatus->currentText();
    v.client1 = edtClient1->text();
    v.client2 = edtClient2->text();
    if (!lblExtra->isHidden()) v.extra = cbbExtra->currentText();
    // Example: rbSFout checked gives 2; with neither "in" nor "out" checked the result is 0.
    if (!rgSFflag->isHidden()) v.direction = rbSFin->isChecked() ? 1 : rbSFout->isChecked() ? 2 : 0;
    v.archive = rbGDno->isChecked() ? 1 : rbGDyes->isChecked() ? 2 : 0;
    v.fromTicked = dtpBeginDate->isChecked();
    v.from = dtpBeginDate->date();
    v.toTicked = dtpEndDate->isChecked();
    v.to = dtpEndDate->date();
    return v;
}

void ContractFilterPanel::setDateLabel(const QString& label) { lblDate->setText(label); }

void ContractFilterPanel::setStatusVisible(bool on)
{
    lblStatus->setVisible(on);
    cbbStatus->setVisible(on);
}

void ContractFilterPanel::setDirectionVisible(bool on) { rgSFflag->setVisible(on); }

// A second call replaces the label and the code list. An empty code-list type leaves the drop-down
// without a refill on entry.
void ContractFilterPanel::setExtraInput(const QString& label, const QString& codeListType)
{
    lblExtra->setText(label);
    lblExtra->show();
    cbbExtra->show();
    extraCodeList_ = codeListType;
}

// Acts only on FocusIn, and skips the salesman list while it is disabled. The event is then passed
// on to QWidget, so it is never swallowed here.
bool ContractFilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == cbbEmpName && cbbEmpName->isEnabled()) refill(cbbEmpName, QStringLiteral("empname"));
        else if (watched == cbbStatus) refill(cbbStatus, QStringLiteral("status"));
        else if (watched == cbbExtra && !extraCodeList_.isEmpty()) refill(cbbExtra, extraCodeList_);
    }
    return QWidget::eventFilter(watched, event);
}

// The order matters. The typed text is saved before FillCombo replaces the items. Clearing the
// index then leaves no item selected, and restoring the saved text as edit text keeps what the
// user typed.
void ContractFilterPanel::refill(QComboBox* combo, const QString& codeListType)
{
    // Entering a drop-down brings its list up to date; what is typed stays.
    const QString typed = combo->currentText();
    // The code-list type is bound as a parameter. Only distinct, non-empty names of that type are
    // listed.
    dmData->FillCombo(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = ? "), combo,
                      {codeListType});
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
}

// The current path, trimmed, is passed to PickCategory. Only when it returns true is the variable
// written back into the input; otherwise the input is left as it was.
void ContractFilterPanel::pickType()
{
    QString path = edtHTtype->text().trimmed();
    if (PickCategory(2, path, window())) edtHTtype->setText(path);
}

// A picked result that is empty after trimming leaves the input unchanged.
void ContractFilterPanel::pickClient(QLineEdit* edit)
{
    const QString picked = PickClient(edit->text(), window());
    if (!picked.trimmed().isEmpty()) edit->setText(picked);
}
