/*
 * Tests the contract attachment editors: a browsed file is stored byte for byte in t_FJrec, kept
 * out of the list query, and opened either from its source path or from a per-record copy under
 * the program folder's temp directory. The fixture derives from RecordEditorTest, giving it the
 * table, the list query and the manager query, and adds helpers that write source files under
 * home(), build large patterned content, read stored content back and drive the browse and open
 * buttons through the scripted desktop. A parameterised table checks that oversize, vanished and
 * overlong-name files leave the editor open with one message and nothing stored.
 */
#include "RecordEditorSupport.h"

#include "details/AttachmentStore.h"
#include "details/ContractBlock.h"
#include "details/TfrmHTFJedit.h"
#include "details/TfrmHTFJedit1.h"
#include "platform/ProgramFolder.h"
#include "widgets/RecordNavigator.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <unistd.h>

namespace {
// The manager's list joins each attachment to its contract by F_cltID; the left join keeps
// attachments whose contract is gone, and the column set leaves out the F_fileOLE content.
const QString kManagerSql = QStringLiteral(
    "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice,c.F_priceUnit,c.F_beginDate,"
    "c.F_endDate,c.F_dept,c.F_status,c.F_empName as c_empName, fj.F_ID,fj.F_fileName,fj.F_filePos,fj.F_fileExt,"
    "fj.F_memo1,fj.F_empName,fj.F_editDate from t_FJrec as fj left join contract as c on fj.F_cltID = c.F_cltID "
    "order by fj.F_editDate");

// Hashes content so megabyte buffers are compared as 32-byte SHA-256 digests.
QByteArray sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

class AttachmentEditors : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // Tells the base fixture which table, list query and manager query the editors use; it
        // must run before any editor is made.
        prepare(QStringLiteral("t_FJrec"), AttachmentStore::listSql(), kManagerSql);
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // Sources live under home()/src, which one test removes as a whole to make every source
        // vanish.
        const QString path = home() + QStringLiteral("/src/") + name;
        // Creates parent folders first so names with subfolders, such as one/ and two/, can be
        // written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Many distinct bytes, over one streaming chunk.
    static QByteArray content(char seed, int size = (1 << 20) + 4321)
    {
        // The default size is 1 MiB plus 4321 bytes, more than one streaming chunk, so chunk
        // boundaries are exercised.
        QByteArray b(size, Qt::Uninitialized);
        // The xor with i >> 9 shifts the pattern every 512 bytes, so no two chunks look alike; for
        // i = 512 and seed 'a' (97), 512*31 + 97 = 15969, xor 1 gives 15968, stored as byte 96.
        for (int i = 0; i < size; ++i) b[i] = char((i * 31 + seed) ^ (i >> 9));
        return b;
    }
    QByteArray storedContent(qint64 id)
    {
        // Reads the blob straight from the table, past the editor, so the check sees what was
        // committed.
        return db().scalar(QStringLiteral("select F_fileOLE from t_FJrec where F_ID = ?"), {id}).toByteArray();
    }
    bool hasContent(qint64 id)
    {
        // Tests for null in SQL, so an empty blob still counts as content and only a missing one
        // does not.
        return db().scalar(QStringLiteral("select F_fileOLE is not null from t_FJrec where F_ID = ?"), {id}).toInt() == 1;
    }
    // Browses to the file through the scripted file dialog.
    void browse(QDialog* e, const QString& path)
    {
        // The scripted desktop answers the next file dialog with this path, so the click returns
        // with no user input.
        desktop.answers.push_back(path);
        child<QToolButton>(e, "sbFilePos")->click();
    }
    void open(QDialog* e) { child<QToolButton>(e, "sbOpenFilePos")->click(); }
    // A new attachment of contract 1 made through the tab's editor.
    qint64 attach(const QString& path)
    {
        // Mode 0 makes a new record; unchecking CheckBox1 lets OK report Accepted, after which
        // currentId is the new record.
        auto e = tabEditor<TfrmHTFJedit>(0);
        child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
        browse(e.get(), path);
        EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
        return currentId();
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, which then fails the content comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
}

TEST_F(AttachmentEditors, StoresTheFileByteForByteAndListsLeaveItOut)
{
    const QByteArray bytes = content('a');
    const QString path = writeFile(QStringLiteral("合同 扫描.pdf"), bytes);
    auto e = tabEditor<TfrmHTFJedit>(0);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    browse(e.get(), path);
    // The first title the scripted desktop recorded for a file dialog.
    EXPECT_EQ(desktop.dialogTitles.value(0), QStringLiteral("请选择文件"));
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtFileName")->text(), QStringLiteral("合同 扫描.pdf"));
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtFileExt")->text(), QStringLiteral(".pdf"));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    const qint64 id = currentId();
    EXPECT_EQ(sha(storedContent(id)), sha(bytes));
    EXPECT_EQ(stored("F_filePos", id), path);
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09"));
    // The blob column is absent from the records' fields: the list query never loads file content.
    EXPECT_EQ(records.fieldIndex(QStringLiteral("F_fileOLE")), -1);
}

TEST_F(AttachmentEditors, BrowseOffersFilesWithoutADot)
{
    auto e = tabEditor<TfrmHTFJedit>(0);
    browse(e.get(), writeFile(QStringLiteral("README"), "text"));
    const QString filter = desktop.dialogFilters.value(0);
    EXPECT_TRUE(filter.startsWith(QStringLiteral("所有文件 ("))) << filter.toStdString();
    // The patterns between the parentheses, as the file dialog applies them.
    const QStringList patterns = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(' '));
    auto shown = [&patterns](const QString& name) {
        for (const QString& p : patterns)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
        return false;
    };
    for (const char* name : {"README", "Makefile", "合同.pdf", "a.b.c"}) EXPECT_TRUE(shown(QString::fromUtf8(name))) << name;
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtFileName")->text(), QStringLiteral("README"));
    // A name with no dot gives an empty extension rather than repeating the name.
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtFileExt")->text(), QString());
}

TEST_F(AttachmentEditors, OpenPrefersTheSourceThenAPrivateCopyPerRecord)
{
    const QByteArray first = content('x'), second = content('y', 77);
    const qint64 a = attach(writeFile(QStringLiteral("one/报告.doc"), first));
    const qint64 b = attach(writeFile(QStringLiteral("two/报告.doc"), second));
    // Positions the tab on a; mode 1 then edits it and the navigator's next reaches b.
    reopenTab(a);
    auto e = tabEditor<TfrmHTFJedit>(1);
    open(e.get());
    // While the source file exists, Open hands its own path to the desktop and writes no copy.
    EXPECT_EQ(desktop.opened.value(0), home() + QStringLiteral("/src/one/报告.doc")) << "the source while it is there";

    // With every source gone, Open must fall back to writing the stored content out.
    QDir(home() + QStringLiteral("/src")).removeRecursively();
    open(e.get());
    // The copy lives under temp/<record id>/, so two attachments with the same file name each get
    // their own folder.
    const QString copyA = ProgramFolder::file(QStringLiteral("temp/%1/报告.doc").arg(a));
    ASSERT_EQ(desktop.opened.value(1), copyA);
    EXPECT_EQ(sha(readAll(copyA)), sha(first));
    // The group and other read bits must be clear on the written copy.
    EXPECT_EQ(QFileInfo(copyA).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    child<RecordNavigator>(e.get(), "DBNavigator1")->next();
    open(e.get());
    const QString copyB = ProgramFolder::file(QStringLiteral("temp/%1/报告.doc").arg(b));
    ASSERT_EQ(desktop.opened.value(2), copyB);
    EXPECT_EQ(readAll(copyB), second) << "same-named attachments each open their own";

    // A damaged copy is written again, an identical one is reused.
    QFile damaged(copyA);
    // Overwrites the copy with short, different bytes so it no longer matches the stored content.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("partial");
    damaged.close();
    child<RecordNavigator>(e.get(), "DBNavigator1")->prior();
    open(e.get());
    EXPECT_EQ(sha(readAll(copyA)), sha(first));
    const QDateTime written = QFileInfo(copyA).lastModified();
    // Called directly with no parent widget, the store reports Reused, and the unchanged
    // modification time shows the file was not rewritten.
    EXPECT_EQ(AttachmentStore::writeCopy(db(), a, copyA, nullptr), AttachmentStore::CopyResult::Reused);
    EXPECT_EQ(QFileInfo(copyA).lastModified(), written);
}

TEST_F(AttachmentEditors, ContentChangesOnlyWithABrowseForTheShownRecord)
{
    const QByteArray one = content('1', 500), two = content('2', 600), three = content('3', 700);
    const QString pathOne = writeFile(QStringLiteral("a.bin"), one);
    const qint64 a = attach(pathOne);
    const qint64 b = attach(writeFile(QStringLiteral("b.bin"), two));

    // Path edited by hand, no browse: content kept (even though the new path names a file).
    reopenTab(a);
    auto e = tabEditor<TfrmHTFJedit>(1);
    const QString other = writeFile(QStringLiteral("c.bin"), three);
    // Typing a path, unlike browsing, only changes F_filePos and never reads the named file.
    child<QLineEdit>(e.get(), "edtFilePos")->setText(other);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(storedContent(a), one);
    EXPECT_EQ(stored("F_filePos", a), other);

    // Browse in a, move to b, save: b keeps its own content, a is untouched.
    reopenTab(a);
    auto n = tabEditor<TfrmHTFJedit>(1);
    // The browse's pending content belongs to a; moving to b before OK must not carry it over to
    // b.
    browse(n.get(), other);
    child<RecordNavigator>(n.get(), "DBNavigator1")->next();
    ASSERT_EQ(pressOk(n.get()), QDialog::Accepted);
    EXPECT_EQ(storedContent(b), two);
    EXPECT_EQ(storedContent(a), one);

    // A browse replaces the content of the record shown.
    reopenTab(a);
    auto r = tabEditor<TfrmHTFJedit>(1);
    // A browse on the shown record replaces its stored content on OK.
    browse(r.get(), other);
    ASSERT_EQ(pressOk(r.get()), QDialog::Accepted);
    EXPECT_EQ(storedContent(a), three);
}

// One row of the refusal table: whether the editor modifies the stored record or makes a new one,
// how the browsed file is made, whether it is deleted between browse and OK, and the text expected
// in the single message.
struct RefusalCase {
    const char* name;
    bool modify;  // a browse on a stored record, else a new one
    std::function<QString(const QString& home)> path;  // the file browsed to
    bool removeAfterBrowse;
    const char* message;
};

// Reuses the attachment fixture, one RefusalCase per instance.
class AttachmentRefusals : public AttachmentEditors, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AttachmentRefusals, ClearMessageNothingStoredEditorOpen)
{
    const RefusalCase& c = GetParam();
    const QByteArray kept = content('k', 300);
    // A stored record with known content, used to show that a refused save leaves it as it was.
    const qint64 id = attach(writeFile(QStringLiteral("kept.bin"), kept));
    // The record count before the attempt, so a refused new record can be shown not to have been
    // added.
    const int before = count();
    reopenTab(id);
    auto e = tabEditor<TfrmHTFJedit>(c.modify ? 1 : 0);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    const QString path = c.path(home());
    // An empty path would skip the browse entirely.
    if (!path.isEmpty()) browse(e.get(), path);
    if (c.removeAfterBrowse) QFile::remove(path);
    messages.expect(QString::fromUtf8(c.message));
    // Not Accepted: the save is refused and the dialog stays open.
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(messages.shown().size(), 1);
    // The editor keeps the mode it was opened in after the refusal.
    EXPECT_EQ(e->EditMode(), c.modify);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(storedContent(id), kept);
    EXPECT_FALSE(child<QLineEdit>(e.get(), "edtFilePos")->text().isEmpty()) << "inputs kept";
}

// A file of the given size without writing its bytes (sparse).
static QString sparseFile(const QString& home, const char* name, qint64 size)
{
    const QString path = home + QLatin1Char('/') + QString::fromUtf8(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // resize extends the file without writing data, so even a 2 GiB size costs no real disk where
    // sparse files are supported.
    f.resize(size);
    return path;
}

// The first row is one byte over kMaxContentBytes; the second is 2 << 30 = 2147483648 bytes, shown
// as 2048.0 MB; the last name is 50 Chinese characters plus .txt, 54 in all, over the 50 allowed
// for F_fileName.
const RefusalCase kRefusals[] = {
    {"OverTheLimit", false, [](const QString& h) { return sparseFile(h, "big.iso", AttachmentStore::kMaxContentBytes + 1); },
     false, "附件最大只能保存 256.0 MB"},
    {"TwoGigabytes", true, [](const QString& h) { return sparseFile(h, "huge.iso", qint64(2) << 30); },
     false, "太大（2048.0 MB）"},
    {"RemovedAfterBrowseNew", false, [](const QString& h) { return sparseFile(h, "gone.txt", 10); }, true, "不存在"},
    {"RemovedAfterBrowseModify", true, [](const QString& h) { return sparseFile(h, "gone.txt", 10); }, true, "不存在"},
    {"NameOver50", false,
     [](const QString& h) { return sparseFile(h, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十.txt", 5); },
     false, "“t_FJrec.F_fileName”最多只能保存 50 个字符"},
};
// The name lambda gives each instance its case name in the test output.
INSTANTIATE_TEST_SUITE_P(Rows, AttachmentRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttachmentEditors, TypedPathNamingNoFileIsRefusedEmptyPathStoresNoContent)
{
    auto e = tabEditor<TfrmHTFJedit>(0);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    // A typed path, never browsed, that names no file.
    child<QLineEdit>(e.get(), "edtFilePos")->setText(home() + QStringLiteral("/nowhere.doc"));
    messages.expect(QStringLiteral("nowhere.doc”不存在"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);

    // "打开" in new mode with no file there: a message, nothing written.
    messages.expect(QStringLiteral("不存在"));
    // In new mode Open has no stored content to fall back on, so it must neither reach the desktop
    // nor create the temp folder.
    open(e.get());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file(QStringLiteral("temp"))));

    // Clearing the path lets the save through with a name and no content at all.
    child<QLineEdit>(e.get(), "edtFilePos")->clear();
    child<QLineEdit>(e.get(), "edtFileName")->setText(QStringLiteral("说明"));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    const qint64 id = currentId();
    EXPECT_FALSE(hasContent(id));
    auto m = tabEditor<TfrmHTFJedit>(1);
    messages.expect(QStringLiteral("没有保存文件内容"));
    // The saved record has no content, so Open in modify mode reports that instead of opening
    // anything.
    open(m.get());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AttachmentEditors, StoredNameWithFoldersStaysInsideTemp)
{
    const QByteArray bytes = content('t', 99);
    const qint64 id = attach(writeFile(QStringLiteral("x"), bytes));
    // Plants a stored name with parent-folder steps and clears the source path, so Open must write
    // a copy.
    db().exec(QStringLiteral("update t_FJrec set F_fileName = '../../x', F_filePos = '' where F_ID = ?"), {id});
    reopenTab(id);
    auto e = tabEditor<TfrmHTFJedit>(1);
    open(e.get());
    const QString expected = ProgramFolder::file(QStringLiteral("temp/%1/x").arg(id));
    ASSERT_EQ(desktop.opened.value(0), expected);
    EXPECT_EQ(readAll(expected), bytes);
    // Nothing is written outside temp/<id>: the copy takes only the name's last part.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/x")));
    // Backslashes split the name too, and a name of only .. falls back to a fixed prefix followed
    // by the id.
    EXPECT_EQ(AttachmentStore::copyPath(7, QStringLiteral("..\\..\\a.doc")), ProgramFolder::file(QStringLiteral("temp/7/a.doc")));
    EXPECT_EQ(AttachmentStore::copyPath(7, QStringLiteral("..")), ProgramFolder::file(QStringLiteral("temp/7/附件7")));
}

TEST_F(AttachmentEditors, UnwritableTempAndFailedDesktopAreReported)
{
    const qint64 id = attach(writeFile(QStringLiteral("r.txt"), "abc"));
    // An empty source path forces Open down the copy route.
    db().exec(QStringLiteral("update t_FJrec set F_filePos = '' where F_ID = ?"), {id});
    reopenTab(id);
    auto e = tabEditor<TfrmHTFJedit>(1);
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(ProgramFolder::file(QStringLiteral("temp")));
    // An ordinary file at the temp path stops the folder from being made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    messages.expect(QStringLiteral("附件内容无法写出到临时文件夹"));
    open(e.get());
    EXPECT_TRUE(desktop.opened.isEmpty());
    // Removed so the next Open can write its copy and reach the desktop call.
    QFile::remove(blocker.fileName());

    // The scripted desktop now fails to open documents, which must be reported.
    desktop.documentsOpen = false;
    messages.expect(QStringLiteral("无法打开文件"));
    open(e.get());
}

TEST_F(AttachmentEditors, EntryDateChangesOnModifyOnlyInTheManagerEditor)
{
    const qint64 id = attach(writeFile(QStringLiteral("d.txt"), "abc"));
    // Sets an old edit date so any change to it shows.
    db().exec(QStringLiteral("update t_FJrec set F_editDate = '2025-01-01' where F_ID = ?"), {id});
    reopenTab(id);
    auto tab = tabEditor<TfrmHTFJedit>(1);
    // Saving from the tab's editor leaves F_editDate as stored.
    ASSERT_EQ(pressOk(tab.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2025-01-01"));

    reopenManager();
    auto m = managerEditor<TfrmHTFJedit1>(1);
    EXPECT_EQ(m->ContractKey(), 1);
    pickContract(QStringLiteral("HT-2"));
    // Picking moves the record to the contract with code HT-2, which is key 2 as F_cltID shows
    // below.
    m->contractBlock()->pick();
    ASSERT_EQ(pressOk(m.get()), QDialog::Accepted);
    // The manager's editor stamps the current date, moves the record and keeps its stored content.
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09"));
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("2"));
    EXPECT_EQ(storedContent(id), QByteArray("abc"));
    EXPECT_EQ(manager.integer(QStringLiteral("F_ID")), id);
}

TEST_F(AttachmentEditors, ManagerEditorNeedsAContract)
{
    auto e = managerEditor<TfrmHTFJedit1>(0);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("合同附件 - 新增"));
    browse(e.get(), writeFile(QStringLiteral("m.txt"), "m"));
    // Without a picked contract OK is refused even though a file was chosen.
    messages.expect(QStringLiteral("合同名称不能为空！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);
    pickContract(QStringLiteral("HT-2"));
    e->contractBlock()->pick();
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(storedContent(manager.integer(QStringLiteral("F_ID"))), QByteArray("m"));
}

TEST_F(AttachmentEditors, UnreadableFileIsNamed)
{
    // The superuser ignores read permissions, so the refusal could not happen.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    const QString path = writeFile(QStringLiteral("locked.txt"), "secret");
    // Write-only for the owner: the file exists but cannot be read.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    auto e = tabEditor<TfrmHTFJedit>(0);
    browse(e.get(), path);
    messages.expect(QStringLiteral("无法读取文件“") + path);
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);
}

TEST_F(AttachmentEditors, StartRemovesOnlyTheCopiesOfAttachments)
{
    const QString temp = ProgramFolder::file(QStringLiteral("temp"));
    // A numbered folder like a record's copy folder, another named folder and a loose file.
    for (const char* f : {"12/报告.doc", "notes/mine.txt", "keep.txt"}) {
        const QString path = temp + QLatin1Char('/') + QString::fromUtf8(f);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    AttachmentStore::removeCopies();
    // The record folder 12 goes; the named folder and the loose file stay.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/12")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/notes/mine.txt")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/keep.txt")));
}
