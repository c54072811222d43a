#pragma once
#include "details/AttachmentStore.h"
#include "details/DetailRecords.h"

#include <QObject>
#include <functional>

class DateEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// Fills an editable drop-down with a code list of t_code ("empname",
// "awoketime", "txcaption"); the typed text stays free.
void FillCodeCombo(QComboBox* combo, const char* codeType);

// Fills it as above now and again each time the user enters it, so entries
// added meanwhile to the code list are offered. The window coming back or a
// closing drop-down is no new entry.
void FillCodeComboWhenEntered(QComboBox* combo, const char* codeType);

// The record inputs both execution editors carry (same object names in both).
struct ExecutionFields {
    DateEdit* dtpZXdate = nullptr;
    QPlainTextEdit* ZXmem = nullptr;
    QLineEdit* edtGZL = nullptr;
    QLineEdit* edtJD = nullptr;
    QComboBox* cbbEmpName = nullptr;
    QLineEdit* edtEditDate = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void prepare();
    // Today, empty texts, the signed-in operator, now as the entry time.
    void clear();
    void load(const ExecutionRecord& r);
    ExecutionRecord collect() const;
};

// The inputs of the reminder editor.
struct ReminderFields {
    DateEdit* dtpAwokeDate = nullptr;
    QComboBox* cbbAwokeTime = nullptr;
    QComboBox* cbbCaption = nullptr;
    QPlainTextEdit* Mem1 = nullptr;
    QLineEdit* edtOperName = nullptr;
    QLineEdit* edtEditDate = nullptr;

    // Today, empty texts, the signed-in operator, now as the entry time.
    void clear();
    void load(const ReminderRecord& r);
    ReminderRecord collect() const;
};

// The inputs and the two file buttons both attachment editors carry, with the
// browse flag: set by a successful browse, cleared whenever the inputs are
// reloaded, so a save replaces content only with a file chosen for the record
// now shown.
class AttachmentPanel : public QObject {
    Q_OBJECT
public:
    QLineEdit* edtFilePos = nullptr;
    QLineEdit* edtFileName = nullptr;
    QLineEdit* edtFileExt = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* cbbEmpName = nullptr;
    QLineEdit* edtEditDate = nullptr;
    QToolButton* sbFilePos = nullptr;
    QToolButton* sbOpenFilePos = nullptr;

    // `window` parents the file dialog; `currentId` gives the record "打开"
    // reads (0 in new mode).
    void install(QWidget* window, std::function<qint64()> currentId);
    void clear();
    void load(const AttachmentRecord& r);
    AttachmentRecord collect() const;
    bool browsed() const { return browsed_; }

    // "请选择文件": fills path, name and extension and sets the browse flag.
    void browse();
    // "打开": the file at the path when it is there, else a private copy of the
    // stored content; every failure is a message.
    void open();
    // Opens the file the save stores: new records, or a changed record after a
    // browse. *store false when nothing is to be read (empty path, or no
    // browse on a change). False (after a message) refuses the save.
    bool prepareContent(bool modify, AttachmentStore::Content& content, bool* store);

private:
    QWidget* window_ = nullptr;
    std::function<qint64()> currentId_;
    bool browsed_ = false;
};
