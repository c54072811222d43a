#pragma once
#include "details/ChangeStore.h"

#include <QObject>
#include <functional>

class DateEdit;
class MoneyEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QWidget;

// The record inputs both change editors carry (same object names in both
// forms): the change item with its four pages of before/after inputs, the
// pick buttons, and the application, requester and operator inputs. Choosing
// an item switches the page and reads the contract's current value.
class ChangeFields : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        DateEdit* dtpSTdate = nullptr;
        QComboBox* cbbBGitem = nullptr;
        QTabWidget* rpcFlag = nullptr;
        QLineEdit* edtBGbegin = nullptr;
        QLineEdit* edtBGend = nullptr;
        QToolButton* sb1 = nullptr;
        QToolButton* sb2 = nullptr;
        DateEdit* dtpBGbegin = nullptr;
        DateEdit* dtpBGend = nullptr;
        MoneyEdit* ceBGbegin = nullptr;
        MoneyEdit* ceBGend = nullptr;
        QComboBox* cbbBGbegin = nullptr;
        QComboBox* cbbBGend = nullptr;
        QPlainTextEdit* memBGreason = nullptr;
        QComboBox* cbbSTemp = nullptr;
        DateEdit* dtpBGdate = nullptr;
        QPlainTextEdit* Memo1 = nullptr;
        QLineEdit* edtOperName = nullptr;
        QLineEdit* edtEditDate = nullptr;

        // The inputs of a form that carries them under these names.
        template <class Form>
        static Widgets of(Form* f)
        {
            return {f->dtpSTdate,  f->cbbBGitem,   f->rpcFlag,  f->edtBGbegin, f->edtBGend, f->sb1,
                    f->sb2,        f->dtpBGbegin,  f->dtpBGend, f->ceBGbegin,  f->ceBGend,  f->cbbBGbegin,
                    f->cbbBGend,   f->memBGreason, f->cbbSTemp, f->dtpBGdate,  f->Memo1,    f->edtOperName,
                    f->edtEditDate};
        }
    };

    // `contractKey` gives the F_cltID the current value is read from; `mayRead`
    // (optional) is asked before reading and may refuse with its own message.
    ChangeFields(const Widgets& w, std::function<qint64()> contractKey, std::function<bool()> mayRead = {},
                 QObject* parent = nullptr);

    // Today, no item, empty texts, page 0, the signed-in operator.
    void clear();
    // A stored record, without reading the contract: its before and after stay.
    void load(const ChangeRecord& r);
    // The inputs as a record to save: operator and save date are the current ones.
    ChangeRecord collect() const;

    // The item's position, -1 when none is chosen.
    int item() const;
    // Chooses an item as the user does (page, pick buttons, current value).
    void chooseItem(int index);
    // The page shown for the item and the pick buttons' visibility.
    void showItemPage(int index);

    // The save checks: an item is chosen, a name written into the contract is
    // not empty, and the after value differs from the before value. Otherwise
    // shows the message, focuses the input, false.
    bool check(bool applyToContract);

    // The pick buttons: sb1 for the before input, sb2 for the after input.
    void pick(bool after);

    const Widgets& widgets() const { return w_; }

private:
    void alignPages();
    void onItemChanged();
    void readContractValue(int index);
    QWidget* afterInput(int index) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Widgets w_;
    std::function<qint64()> contractKey_;
    std::function<bool()> mayRead_;
    bool loading_ = false;
};
