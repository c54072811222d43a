/*
 * Field groups of the execution, reminder and attachment editors, plus helpers that fill code
 * combo boxes from t_code. Each group clears, loads and collects its record the way ReceiptFields
 * does. AttachmentPanel also browses for a file and decides whether file content must be stored.
 * It opens either the local file or a copy of the stored content that AttachmentStore writes.
 */
#include "details/RecordFields.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/db/DbError.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

void FillCodeCombo(QComboBox* combo, const char* codeType)
{
    // The typed or selected text is put back after the refill, so refilling does not lose it.
    const QString text = combo->currentText();
    // distinct lists a name stored more than once only once.
    dmData->FillCombo(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = ?"), combo,
                      {QString::fromLatin1(codeType)});
    combo->setCurrentText(text);
}

namespace {
class FillOnEntry : public QObject {
public:
    // Parented to the combo, so the filter is deleted with it.
    FillOnEntry(QComboBox* combo, const char* codeType) : QObject(combo), combo_(combo), codeType_(codeType) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == combo_ && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Each focus gained by keyboard or mouse refills the list with current t_code names.
            // Focus returning from window activation or a closed popup is skipped, so closing the
            // combo's own dropdown does not refill it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) FillCodeCombo(combo_, codeType_);
        }
        // Returning false passes the focus event on to the combo unchanged.
        return false;
    }

private:
    QComboBox* combo_;
    const char* codeType_;
};
}

void FillCodeComboWhenEntered(QComboBox* combo, const char* codeType)
{
    // Filled once now, so the list is not empty before the first focus.
    FillCodeCombo(combo, codeType);
    combo->installEventFilter(new FillOnEntry(combo, codeType));
}

// --- execution ---

void ExecutionFields::prepare()
{
    dtpZXdate->setShowCheckBox(false);
    edtEditDate->setReadOnly(true);
    cbbEmpName->setEditable(true);
}

void ExecutionFields::clear()
{
    dtpZXdate->setDate(Clock::today());
    for (QPlainTextEdit* m : {ZXmem, Memo1}) m->clear();
    edtGZL->clear();
    edtJD->clear();
    cbbEmpName->setCurrentText(AppState().OperName);
    edtEditDate->setText(entryTime());
}

void ExecutionFields::load(const ExecutionRecord& r)
{
    const QDate d = QDate::fromString(r.zxDate, QStringLiteral("yyyy-MM-dd"));
    dtpZXdate->setDate(d.isValid() ? d : Clock::today());
    ZXmem->setPlainText(r.zxMem);
    edtGZL->setText(r.gzl);
    edtJD->setText(r.jd);
    cbbEmpName->setCurrentText(r.empName);
    edtEditDate->setText(r.editDate);
    Memo1->setPlainText(r.memo1);
}

ExecutionRecord ExecutionFields::collect() const
{
    ExecutionRecord r;
    r.zxDate = dtpZXdate->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The execution memo is trimmed; Memo1 stays as typed.
    r.zxMem = ZXmem->toPlainText().trimmed();
    r.gzl = edtGZL->text().trimmed();
    r.jd = edtJD->text().trimmed();
    r.empName = cbbEmpName->currentText().trimmed();
    r.editDate = edtEditDate->text();
    r.memo1 = Memo1->toPlainText();
    return r;
}

// --- reminders ---

void ReminderFields::clear()
{
    dtpAwokeDate->setDate(Clock::today());
    // A new reminder starts with an empty time and caption.
    cbbAwokeTime->setCurrentText(QString());
    cbbCaption->setCurrentText(QString());
    Mem1->clear();
    edtOperName->setText(AppState().OperName);
    edtEditDate->setText(entryTime());
}

void ReminderFields::load(const ReminderRecord& r)
{
    const QDate d = QDate::fromString(r.awokeDate, QStringLiteral("yyyy-MM-dd"));
    dtpAwokeDate->setDate(d.isValid() ? d : Clock::today());
    cbbAwokeTime->setCurrentText(r.awokeTime);
    cbbCaption->setCurrentText(r.caption);
    Mem1->setPlainText(r.memo1);
    edtOperName->setText(r.operName);
    edtEditDate->setText(r.editDate);
}

ReminderRecord ReminderFields::collect() const
{
    ReminderRecord r;
    r.awokeDate = dtpAwokeDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    r.awokeTime = cbbAwokeTime->currentText().trimmed();
    r.caption = cbbCaption->currentText().trimmed();
    r.memo1 = Mem1->toPlainText();
    r.operName = edtOperName->text().trimmed();
    r.editDate = edtEditDate->text();
    return r;
}

// --- attachments ---

void AttachmentPanel::install(QWidget* window, std::function<qint64()> currentId)
{
    window_ = window;
    currentId_ = std::move(currentId);
    edtEditDate->setReadOnly(true);
    cbbEmpName->setEditable(true);
    // Each call adds another connection, so calling install twice would run browse and open twice
    // per click.
    connect(sbFilePos, &QToolButton::clicked, this, &AttachmentPanel::browse);
    connect(sbOpenFilePos, &QToolButton::clicked, this, &AttachmentPanel::open);
}

void AttachmentPanel::clear()
{
    // Clearing browsed_ here and in load means a modified record stores file content only after a
    // new browse.
    browsed_ = false;
    for (QLineEdit* e : {edtFilePos, edtFileName, edtFileExt}) e->clear();
    Memo1->clear();
    cbbEmpName->setCurrentText(AppState().OperName);
    edtEditDate->setText(entryTime());
}

void AttachmentPanel::load(const AttachmentRecord& r)
{
    browsed_ = false;
    edtFilePos->setText(r.filePos);
    edtFileName->setText(r.fileName);
    edtFileExt->setText(r.fileExt);
    Memo1->setPlainText(r.memo1);
    cbbEmpName->setCurrentText(r.empName);
    edtEditDate->setText(r.editDate);
}

AttachmentRecord AttachmentPanel::collect() const
{
    AttachmentRecord r;
    r.filePos = edtFilePos->text().trimmed();
    r.fileName = edtFileName->text().trimmed();
    r.fileExt = edtFileExt->text().trimmed();
    r.memo1 = Memo1->toPlainText();
    r.empName = cbbEmpName->currentText().trimmed();
    r.editDate = edtEditDate->text();
    return r;
}

void AttachmentPanel::browse()
{
    const QString start = QFileInfo(edtFilePos->text().trimmed()).absolutePath();
    // "*": on this system a file name need not have a dot.
    const QString path =
        Desktop::instance().openFileName(window_, QStringLiteral("请选择文件"), start, QStringLiteral("所有文件 (*)"));
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    // The path is shown with native separators, for example a/b.txt as a\b.txt on Windows.
    edtFilePos->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    edtFileName->setText(info.fileName());
    // suffix() starts after the last dot, so "b.tar.gz" gives ".gz" and a name without a dot gives
    // no extension.
    edtFileExt->setText(info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    browsed_ = true;
}

bool AttachmentPanel::prepareContent(bool modify, AttachmentStore::Content& content, bool* store)
{
    const QString path = edtFilePos->text().trimmed();
    *store = !path.isEmpty() && (!modify || browsed_);
    if (!*store) return true;
    // An empty refusal means the content was opened; any other text is shown and the save is
    // stopped.
    const QString refusal = AttachmentStore::openContent(path, content);
    if (refusal.isEmpty()) return true;
    ShowMess(refusal, MessWarning);
    edtFilePos->setFocus();
    return false;
}

void AttachmentPanel::open()
{
    const QString source = edtFilePos->text().trimmed();
    // An existing local file opens directly; only otherwise is the stored content used.
    if (!source.isEmpty() && QFileInfo(source).isFile()) {
        if (!Desktop::instance().openDocument(source))
            ShowMess(QStringLiteral("无法打开文件“%1”，系统中没有能打开该类型文件的程序！").arg(source), MessWarning);
        return;
    }
    // The stored content needs a saved record id, so an unsaved record gets a message instead.
    const qint64 id = currentId_ ? currentId_() : 0;
    if (id <= 0) {
        ShowMess(source.isEmpty() ? QStringLiteral("请先选择要打开的文件！")
                                  : QStringLiteral("文件“%1”不存在！").arg(source),
                 MessWarning);
        return;
    }
    // The copy's path comes from the record id and the file name, and writeCopy may report an
    // existing copy as Reused.
    const QString target = AttachmentStore::copyPath(id, edtFileName->text());
    QString error;
    AttachmentStore::CopyResult result;
    try {
        result = AttachmentStore::writeCopy(dmData->ADOcnn(), id, target, &error);
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("读取附件内容失败！") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    switch (result) {
    case AttachmentStore::CopyResult::RecordGone:
        ShowMess(QStringLiteral("当前记录已经被其他用户删除！"), MessWarning);
        return;
    case AttachmentStore::CopyResult::NoContent:
        ShowMess(QStringLiteral("该附件记录没有保存文件内容，原文件“%1”也不存在！").arg(source), MessWarning);
        return;
    case AttachmentStore::CopyResult::Failed:
        ShowMess(QStringLiteral("附件内容无法写出到临时文件夹！") + QLatin1Char('\n') + error, MessError);
        return;
    case AttachmentStore::CopyResult::Written:
    // Both a fresh and a reused copy go on to be opened.
    case AttachmentStore::CopyResult::Reused: break;
    }
    if (!Desktop::instance().openDocument(target))
        ShowMess(QStringLiteral("无法打开文件“%1”，系统中没有能打开该类型文件的程序！").arg(QDir::toNativeSeparators(target)),
                 MessWarning);
}
