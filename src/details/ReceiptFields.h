#pragma once
#include "details/ReceiptStore.h"

class DateEdit;
class MoneyEdit;
class QLineEdit;
class QPlainTextEdit;

// The record inputs both receipt editors carry (same object names in both
// forms): cleared for a new record, filled from a stored one, read back.
struct ReceiptFields {
    DateEdit* dtpDate = nullptr;
    QLineEdit* edtOldcode = nullptr;
    MoneyEdit* ceYSprice = nullptr;
    DateEdit* dtpYSdate = nullptr;
    MoneyEdit* ceSKprice = nullptr;
    DateEdit* dtpSKdate = nullptr;
    MoneyEdit* ceKPprice = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QLineEdit* edtOperName = nullptr;

    // Today, empty texts, zero amounts, both optional dates unticked, the
    // signed-in operator.
    void clear();
    // Empty stored dates (before 1901-08-14) show today unticked.
    void load(const ReceiptRecord& r);
    ReceiptRecord collect() const;
    // Which dates take a tick box. The amounts show as every amount does (MoneyText).
    void prepare();
};
