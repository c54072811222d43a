/*
 * Moves one ReceiptRecord between the receipt editor inputs and back. prepare sets widget options,
 * clear resets the inputs for a new record, load shows a stored record and collect reads the
 * inputs into a record. All nine pointers must be set before any call.
 */
#include "details/ReceiptFields.h"

#include "data/AppState.h"
#include "platform/Clock.h"
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void ReceiptFields::prepare()
{
    edtOperName->setReadOnly(true);
    dtpDate->setShowCheckBox(false);
    dtpYSdate->setShowCheckBox(true);
    dtpSKdate->setShowCheckBox(true);
    // The three amounts accept up to four decimal places.
    for (MoneyEdit* m : {ceYSprice, ceSKprice, ceKPprice}) m->setMaxDecimals(4);
}

void ReceiptFields::clear()
{
    dtpDate->setDate(Clock::today());
    edtOldcode->clear();
    for (MoneyEdit* m : {ceYSprice, ceSKprice, ceKPprice}) m->setValue(0);
    for (DateEdit* d : {dtpYSdate, dtpSKdate}) {
        d->setDate(Clock::today());
        d->setChecked(false);
    }
    memo1->clear();
    edtOperName->setText(AppState().OperName);
}

void ReceiptFields::load(const ReceiptRecord& r)
{
    const QDate date = QDate::fromString(r.date, QStringLiteral("yyyy-MM-dd"));
    // A text that does not parse as yyyy-MM-dd, an empty one included, shows today instead of an
    // invalid date.
    dtpDate->setDate(date.isValid() ? date : Clock::today());
    edtOldcode->setText(r.oldCode);
    ceYSprice->setValue(r.ysPrice);
    // The optional dates go through the stored text in both directions rather than through a
    // QDate.
    dtpYSdate->setStoredText(r.ysDate);
    ceSKprice->setValue(r.skPrice);
    dtpSKdate->setStoredText(r.skDate);
    ceKPprice->setValue(r.kpPrice);
    memo1->setPlainText(r.memo1);
    edtOperName->setText(r.operName);
}

ReceiptRecord ReceiptFields::collect() const
{
    ReceiptRecord r;
    r.date = dtpDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The old code and the operator are trimmed; the memo stays as typed.
    r.oldCode = edtOldcode->text().trimmed();
    r.ysPrice = ceYSprice->value();
    r.ysDate = dtpYSdate->storedText();
    r.skPrice = ceSKprice->value();
    r.skDate = dtpSKdate->storedText();
    r.kpPrice = ceKPprice->value();
    r.memo1 = memo1->toPlainText();
    r.operName = edtOperName->text().trimmed();
    return r;
}
