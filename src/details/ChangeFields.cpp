/*
 * Drives the inputs shared by both contract change editors. The item combo picks one of twelve
 * change items, and that item's page (text, date, number or selection) is shown on rpcFlag, whose
 * tab bar is hidden so only the item decides it. Choosing an item by hand reads the contract's
 * current value through ChangeStore into both the before and the after input; clear and load raise
 * loading_ so that their own item changes skip the read. collect turns the shown page into a
 * ChangeRecord in stored text forms, check validates it, and the editable combos fill their code
 * lists on focus.
 */
#include "details/ChangeFields.h"

#include "contracts/ContractCommands.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/PubUnit.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/db/DbError.h"
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
using ChangeItems::Page;
const QString kDay = QStringLiteral("yyyy-MM-dd");

QDate dateOf(const QString& text)
{
    // Only the first ten characters, the yyyy-MM-dd part, are parsed, so a stored value carrying a
    // time still reads as its day.
    const QDate d = QDate::fromString(text.trimmed().left(10), kDay);
    // A contract without the date holds the empty date; show that rather than a made-up day.
    return d.isValid() ? d : QDate::fromString(kEmptyDate, kDay);
}

// No item (-1) shows the text page; otherwise the item's Page value is used directly as the tab
// index by setCurrentIndex.
Page pageOf(int index) { return index < 0 ? Page::Text : ChangeItems::at(index).page; }
}

ChangeFields::ChangeFields(const Widgets& w, std::function<qint64()> contractKey, std::function<bool()> mayRead,
                           QObject* parent)
    : QObject(parent), w_(w), contractKey_(std::move(contractKey)), mayRead_(std::move(mayRead))
{
    // Only the twelve items: each one names the contract column it changes.
    w_.cbbBGitem->setEditable(false);
    // The list order is the ChangeItems table order, so a combo index is an item index everywhere
    // in this class.
    w_.cbbBGitem->addItems(ChangeItems::texts());
    // Hiding the tab bar leaves the item combo as the only way to change pages.
    w_.rpcFlag->tabBar()->hide();
    alignPages();
    // Without a checkbox these date inputs cannot be switched off.
    for (DateEdit* d : {w_.dtpSTdate, w_.dtpBGbegin, w_.dtpBGend, w_.dtpBGdate}) d->setShowCheckBox(false);
    for (MoneyEdit* m : {w_.ceBGbegin, w_.ceBGend}) m->setMaxDecimals(4);
    // These combos accept free text, and the event filter fills their code lists when they get
    // focus.
    for (QComboBox* c : {w_.cbbBGbegin, w_.cbbBGend, w_.cbbSTemp}) {
        c->setEditable(true);
        c->installEventFilter(this);
    }
    w_.edtOperName->setReadOnly(true);
    w_.edtEditDate->setReadOnly(true);
    // Also fires for the item changes made by clear and load, which loading_ silences, and for
    // chooseItem, which it does not.
    connect(w_.cbbBGitem, &QComboBox::currentIndexChanged, this, &ChangeFields::onItemChanged);
    connect(w_.sb1, &QToolButton::clicked, this, [this] { pick(false); });
    connect(w_.sb2, &QToolButton::clicked, this, [this] { pick(true); });
}

void ChangeFields::alignPages()
{
    // Every page holds before input, pick button, "变 更 后", after input, pick
    // button in the same columns, so the after input stays under its label
    // whichever item is chosen. Pages without pick buttons keep their room.
    const int buttonRoom = w_.sb1->sizeHint().width();
    // Hidden pick buttons keep their width, so pages with and without them line up.
    for (QToolButton* b : {w_.sb1, w_.sb2}) {
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
    }
    for (int i = 0; i < w_.rpcFlag->count(); ++i) {
        auto* row = qobject_cast<QHBoxLayout*>(w_.rpcFlag->widget(i)->layout());
        if (!row) continue;
        // A page without pick buttons holds just before, label and after; spacers at positions 1
        // and 4 make it five items like the others, so the same stretch indexes apply.
        if (row->count() == 3) {
            // A spacer takes no layout spacing beside it; a button does.
            const int gap = qMax(0, row->spacing());
            // Each spacer takes the button width plus the spacing the missing button would have
            // brought, e.g. a 24-pixel button and 6-pixel spacing give 30.
            row->insertSpacing(1, buttonRoom + gap);
            row->addSpacing(buttonRoom + gap);
        }
        if (row->count() != 5) continue;
        // The two inputs, at positions 0 and 3, share the spare width equally while the label
        // keeps its own size.
        row->setStretch(0, 1);
        row->setStretch(3, 1);
        if (QWidget* label = row->itemAt(2)->widget())
            label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
        for (int input : {0, 3})
            if (QWidget* w = row->itemAt(input)->widget())
                w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    }
}

bool ChangeFields::eventFilter(QObject* watched, QEvent* event)
{
    // Filled once each time the user enters the box. The window coming back
    // (for instance when a message about a failed fill closes) or a closing
    // drop-down list is no new entry: filling then would repeat a failure's
    // message for ever.
    const auto reason = event->type() == QEvent::FocusIn ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    // Tab and mouse focus count as an entry; window reactivation and a closing popup do not.
    if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        if (watched == w_.cbbSTemp) {
            ContractInputs::FillCodeList(w_.cbbSTemp, QStringLiteral("empname"));
        } else if (watched == w_.cbbBGbegin || watched == w_.cbbBGend) {
            const int index = item();
            // Only selection items carry a code list type; for the others, or with no item, the
            // before and after combos are left alone.
            if (index >= 0 && ChangeItems::at(index).codeType)
                ContractInputs::FillCodeList(static_cast<QComboBox*>(watched),
                                             QString::fromLatin1(ChangeItems::at(index).codeType));
        }
    }
    // The event always goes on to the combo; filling its list does not consume the focus.
    return QObject::eventFilter(watched, event);
}

int ChangeFields::item() const { return w_.cbbBGitem->currentIndex(); }

void ChangeFields::showItemPage(int index)
{
    w_.rpcFlag->setCurrentIndex(int(pageOf(index)));
    const bool aid = index >= 0 && ChangeItems::at(index).aid != ChangeItems::Aid::None;
    w_.sb1->setVisible(aid);
    w_.sb2->setVisible(aid);
}

void ChangeFields::clear()
{
    // The rollback puts loading_ back when the function leaves, so the item changes below skip the
    // contract read.
    const QScopedValueRollback<bool> loading(loading_, true);
    w_.dtpSTdate->setDate(Clock::today());
    w_.cbbBGitem->setCurrentIndex(-1);
    showItemPage(-1);
    for (QLineEdit* e : {w_.edtBGbegin, w_.edtBGend}) e->clear();
    for (DateEdit* d : {w_.dtpBGbegin, w_.dtpBGend}) d->setDate(Clock::today());
    for (MoneyEdit* m : {w_.ceBGbegin, w_.ceBGend}) m->setValue(0);
    for (QComboBox* c : {w_.cbbBGbegin, w_.cbbBGend, w_.cbbSTemp}) c->setEditText(QString());
    w_.memBGreason->clear();
    w_.dtpBGdate->setDate(Clock::today());
    w_.Memo1->clear();
    w_.edtOperName->setText(AppState().OperName);
    w_.edtEditDate->setText(Clock::today().toString(kDay));
}

void ChangeFields::load(const ChangeRecord& r)
{
    // Setting the item must not read the contract: the stored values stay.
    const QScopedValueRollback<bool> loading(loading_, true);
    const QDate st = QDate::fromString(r.stDate, kDay);
    w_.dtpSTdate->setDate(st.isValid() ? st : Clock::today());
    // An item text not in the table gives -1: no item is chosen, the text page shows, and the
    // stored before and after are not shown.
    const int index = ChangeItems::indexOf(r.item);
    w_.cbbBGitem->setCurrentIndex(index);
    showItemPage(index);
    if (index >= 0) {
        switch (pageOf(index)) {
        case Page::Text:
            w_.edtBGbegin->setText(r.before);
            w_.edtBGend->setText(r.after);
            break;
        case Page::Date:
            w_.dtpBGbegin->setDate(dateOf(r.before));
            w_.dtpBGend->setDate(dateOf(r.after));
            break;
        case Page::Number:
            // A stored amount that is not a number reads as 0.
            w_.ceBGbegin->setValue(r.before.trimmed().toDouble());
            w_.ceBGend->setValue(r.after.trimmed().toDouble());
            break;
        case Page::Selection:
            w_.cbbBGbegin->setEditText(r.before);
            w_.cbbBGend->setEditText(r.after);
            break;
        }
    }
    w_.memBGreason->setPlainText(r.reason);
    w_.cbbSTemp->setEditText(r.stEmp);
    // A missing or malformed stored date shows as today rather than an invalid date.
    const QDate bg = QDate::fromString(r.bgDate, kDay);
    w_.dtpBGdate->setDate(bg.isValid() ? bg : Clock::today());
    w_.Memo1->setPlainText(r.memo1);
    w_.edtOperName->setText(r.operName);
    w_.edtEditDate->setText(r.editDate);
}

ChangeRecord ChangeFields::collect() const
{
    ChangeRecord r;
    r.stDate = w_.dtpSTdate->date().toString(kDay);
    const int index = item();
    // The stored item text comes from the table, not from the combo's display text.
    r.item = index < 0 ? QString() : QString::fromUtf8(ChangeItems::at(index).text);
    if (index >= 0) {
        switch (pageOf(index)) {
        case Page::Text:
            r.before = w_.edtBGbegin->text().trimmed();
            r.after = w_.edtBGend->text().trimmed();
            break;
        case Page::Date:
            r.before = w_.dtpBGbegin->date().toString(kDay);
            r.after = w_.dtpBGend->date().toString(kDay);
            break;
        case Page::Number:
            // amountText gives the stored form, e.g. 1234.5 becomes "1234.5" and 100 becomes
            // "100".
            r.before = ChangeItems::amountText(w_.ceBGbegin->value());
            r.after = ChangeItems::amountText(w_.ceBGend->value());
            break;
        case Page::Selection:
            r.before = w_.cbbBGbegin->currentText().trimmed();
            r.after = w_.cbbBGend->currentText().trimmed();
            break;
        }
    }
    r.reason = w_.memBGreason->toPlainText().trimmed();
    r.stEmp = w_.cbbSTemp->currentText().trimmed();
    r.bgDate = w_.dtpBGdate->date().toString(kDay);
    r.memo1 = w_.Memo1->toPlainText().trimmed();
    // Whoever saves is the operator, each time.
    r.operName = AppState().OperName;
    r.editDate = Clock::today().toString(kDay);
    return r;
}

QWidget* ChangeFields::afterInput(int index) const
{
    switch (pageOf(index)) {
    case Page::Text: return w_.edtBGend;
    case Page::Date: return w_.dtpBGend;
    case Page::Number: return w_.ceBGend;
    case Page::Selection: return w_.cbbBGend;
    }
    return w_.edtBGend;
}

bool ChangeFields::check(bool applyToContract)
{
    const int index = item();
    if (index < 0) {
        ShowMess(QStringLiteral("当前合同变更项目不能为空！"), MessInfo);
        w_.cbbBGitem->setFocus();
        return false;
    }
    const ChangeRecord r = collect();
    // A contract must keep its name, as its own editor insists.
    if (applyToContract && index == ChangeItems::kName && r.after.isEmpty()) {
        ShowMess(QStringLiteral("当前合同名称不能为空！"), MessInfo);
        afterInput(index)->setFocus();
        return false;
    }
    // The texts compare as stored: trimmed texts, dates by day, amounts by value.
    if (r.before == r.after) {
        ShowMess(QStringLiteral("变更前项目和变更后项目不能相同！"), MessInfo);
        afterInput(index)->setFocus();
        return false;
    }
    return true;
}

void ChangeFields::chooseItem(int index) { w_.cbbBGitem->setCurrentIndex(index); }

void ChangeFields::onItemChanged()
{
    // Set by clear and load, and by the refusal below, so their item changes neither ask mayRead_
    // nor read the contract.
    if (loading_) return;
    const int index = item();
    if (index < 0) return;
    if (mayRead_ && !mayRead_()) {
        // Refused: no item stays chosen without its page.
        const QScopedValueRollback<bool> loading(loading_, true);
        w_.cbbBGitem->setCurrentIndex(-1);
        showItemPage(-1);
        return;
    }
    showItemPage(index);
    readContractValue(index);
}

void ChangeFields::readContractValue(int index)
{
    QVariant value;
    try {
        // Without a contractKey_ the read asks for key 0.
        value = ChangeStore::contractValue(dmData->ADOcnn(), contractKey_ ? contractKey_() : 0, index);
    } catch (const DbError& e) {
        // A database error leaves the inputs as they were after showing its message.
        ShowMess(e.message(), MessError);
        return;
    }
    if (value.isNull()) return;  // no such contract: the inputs stay as they are
    switch (pageOf(index)) {
    case Page::Text:
        w_.edtBGbegin->setText(value.toString());
        // The after input starts equal to the before input, so check refuses a save until the user
        // changes it.
        w_.edtBGend->setText(w_.edtBGbegin->text());
        break;
    case Page::Selection:
        w_.cbbBGbegin->setEditText(value.toString());
        w_.cbbBGend->setEditText(w_.cbbBGbegin->currentText());
        break;
    case Page::Date:
        w_.dtpBGbegin->setDate(dateOf(value.toString()));
        w_.dtpBGend->setDate(w_.dtpBGbegin->date());
        break;
    case Page::Number:
        w_.ceBGbegin->setValue(value.toDouble());
        w_.ceBGend->setValue(w_.ceBGbegin->value());
        break;
    }
}

void ChangeFields::pick(bool after)
{
    const int index = item();
    if (index < 0) return;
    // Only the text items carry a pick aid, so both buttons always fill the text page's line
    // edits.
    QLineEdit* box = after ? w_.edtBGend : w_.edtBGbegin;
    // The editor's window is passed to the pick as its parent.
    QWidget* parent = w_.cbbBGitem->window();
    switch (ChangeItems::at(index).aid) {
    case ChangeItems::Aid::ContractType: ContractInputs::PickType(box, parent); break;
    case ChangeItems::Aid::Client: ContractInputs::PickParty(box, parent); break;
    case ChangeItems::Aid::None: break;
    }
}
