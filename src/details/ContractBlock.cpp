/*
 * Builds the read-only contract block: eleven labelled boxes laid out two per row, whose texts
 * always come from the one ContractFacts kept in facts_. clear, setFacts and a confirmed pick all
 * go through show, so the boxes and facts_ are set together. pick hands facts_.cltId and target_
 * to PickContract and emits picked only when a contract came back. requireContract reads facts_
 * and the shown name to decide whether a save may go on.
 */
#include "details/ContractBlock.h"

#include "details/RecordSave.h"
#include "platform/Messages.h"
#include "widgets/Icons.h"
#include "widgets/MoneyEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

ContractBlock::ContractBlock(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Counts the boxes placed so far: box n goes to row n/2, its label to column (n%2)*2 and its
    // edit one column to the right; the fifth box (at 4) lands in row 2, columns 0 and 1.
    int at = 0;
    auto place = [&](const char* label, QLineEdit* edit, const char* name) {
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setMinimumWidth(170);
        auto* l = new QLabel(QString::fromUtf8(label), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(edit);
        grid->addWidget(l, at / 2, (at % 2) * 2);
        grid->addWidget(edit, at / 2, (at % 2) * 2 + 1);
        ++at;
        return edit;
    };
    code_ = place("合同编号：", new QLineEdit(this), "cbeHTcode");
    name_ = place("合同名称：", new QLineEdit(this), "edtHTname");
    type_ = place("合同类型：", new QLineEdit(this), "edtType");
    date_ = place("签订日期：", new QLineEdit(this), "edtDate");
    // total_ is created before placing so the member keeps its MoneyEdit type; place takes it
    // through its QLineEdit base.
    total_ = new MoneyEdit(this);  // shown as in every list
    place("合同金额：", total_, "ceTotalPrice");
    priceUnit_ = place("币种：", new QLineEdit(this), "edtPriceUnit");
    begin_ = place("开始日期：", new QLineEdit(this), "edtBeginDate");
    end_ = place("截止日期：", new QLineEdit(this), "edtEndDate");
    dept_ = place("所属部门：", new QLineEdit(this), "edtDept");
    status_ = place("合同状态：", new QLineEdit(this), "edtStatus");
    empName_ = place("业务员：", new QLineEdit(this), "edtEmpName");

    // The code box is the way to the picker: a button inside it, and the box takes the focus for the keyboard.
    code_->setPlaceholderText(QStringLiteral("点击右侧按钮选择合同"));
    pickAction_ = code_->addAction(Icons::get("edit-find"), QLineEdit::TrailingPosition);
    pickAction_->setObjectName(QStringLiteral("actPickContract"));
    pickAction_->setToolTip(QStringLiteral("选择合同"));
    connect(pickAction_, &QAction::triggered, this, &ContractBlock::pick);
    // Only the code box keeps tab focus; the others take focus by click alone, so the keyboard
    // path leads to the picker button.
    for (QLineEdit* e : {name_, type_, date_, static_cast<QLineEdit*>(total_), priceUnit_, begin_, end_, dept_,
                         status_, empName_})
        e->setFocusPolicy(Qt::ClickFocus);
    // Starts with no contract (key -1), so requireContract refuses a save until a contract is
    // shown.
    clear();
}

void ContractBlock::clear()
{
    ContractFacts none;
    show(none);
}

void ContractBlock::setFacts(const ContractFacts& facts) { show(facts); }

void ContractBlock::show(const ContractFacts& f)
{
    facts_ = f;
    code_->setText(f.code);
    name_->setText(f.name);
    type_->setText(f.type);
    date_->setText(f.date);
    total_->setValue(f.totalPrice);
    priceUnit_->setText(f.priceUnit);
    begin_->setText(f.beginDate);
    end_->setText(f.endDate);
    dept_->setText(f.dept);
    status_->setText(f.status);
    empName_->setText(f.empName);
}

void ContractBlock::pick()
{
    // chosen keeps its default key -1 unless PickContract fills it on confirmation; the check
    // below relies on that.
    ContractFacts chosen;
    PickContract(facts_.cltId, target_, &chosen, window());
    if (chosen.cltId == -1) return;  // cancelled or nothing listed: the block stays as it was
    show(chosen);
    emit picked();
}

bool ContractBlock::requireContract()
{
    // Key -1 (nothing chosen) and a blank shown name both count as no contract.
    if (facts_.cltId < 0 || name_->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("合同名称不能为空！"), MessInfo);
        name_->setFocus();
        return false;
    }
    // Key 0 is what ContractFacts::fromRow gives for a null or missing F_cltID, so a contract read
    // without a link key ends here.
    if (facts_.cltId == 0) {
        ShowMess(RecordSave::unlinkedContractText(), MessInfo);
        return false;
    }
    return true;
}
