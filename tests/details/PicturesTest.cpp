/*
 * Drives the picture tab of the contract details window through its command codes: 901 adds a
 * picture, 902 opens the viewer to replace one, 903 deletes one and 907 renames one. Each test
 * seeds contracts and picture rows, opens the window and shows the picture tab. File choices are
 * queued in desktop.answers, dialogs are answered through modals.expect, and expected message
 * boxes go through messages.expect. Thumbnails are built after the list loads, so tests call
 * tabs().finishImages() before checking the view. Rows in t_TPrec hold the name, the extension,
 * the picture bytes and the owning F_cltID.
 */
#include "DetailsTestSupport.h"

#include "details/PictureImages.h"
#include "details/TfrmImageDisp.h"

#include <QAction>
#include <QLineEdit>

#include "widgets/DataGrid.h"


// The queued path answers the file dialog; the name dialog is intercepted to record the name it
// offers and to replace it.
TEST_F(DetailsTest, AddTakesTheNameUpToTheFirstDotAndStoresTheFileAsIs)
{
    addContract(1, QStringLiteral("合同1"));
    openWindow();
    showPictures();
    const QByteArray bytes = pictureBytes(640, 480);
    desktop.answers.push_back(writeFile(QStringLiteral("a.b.jpg"), bytes));
    QString offered;
    modals.expect(QStringLiteral("TDLGeditCurList"), [&offered](QDialog* d) {
        offered = d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("提示 "));
        // An apostrophe and a percent sign check that the name is stored exactly as typed, not
        // pasted into the SQL text.
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("它's 100%"));
        return int(QDialog::Accepted);
    });
    frm->runCommand(901);
    EXPECT_EQ(offered, QStringLiteral("a"));
    const Dataset row = db().query(QStringLiteral("select F_FileName,F_FileExt,F_HTimage,F_cltID from t_TPrec"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, 0), QStringLiteral("它's 100%"));
    EXPECT_EQ(row.text(0, 1), QStringLiteral(".jpg"));
    // The stored blob must equal the file's bytes exactly: adding does not re-encode the picture.
    EXPECT_EQ(row.blob(0, 2), bytes);
    EXPECT_EQ(row.integer(0, 3), 1);
    tabs().finishImages();
    ASSERT_EQ(view().count(), 1);
    EXPECT_EQ(view().item(0)->text(), QStringLiteral("它's 100%"));
    // The new thumbnail is selected, so later commands act on the picture just added.
    EXPECT_TRUE(view().item(0)->isSelected());
}

// Each file fails to decode as the kind its extension names: garbage, a cut-off JPEG, PNG bytes
// named .bmp, and GIF bytes named .gif. Each one is refused with an error naming the path, and no
// row is stored.
TEST_F(DetailsTest, AddRefusesFilesThatAreNoPictureOfTheirKind)
{
    addContract(1, QStringLiteral("合同1"));
    openWindow();
    showPictures();
    const QString cases[] = {
        writeFile(QStringLiteral("garbage.jpg"), QByteArray("not a picture at all")),
        writeFile(QStringLiteral("truncated.jpg"), pictureBytes(640, 480).left(200)),
        writeFile(QStringLiteral("png.bmp"), pictureBytes(20, 20, "PNG")),
        writeFile(QStringLiteral("typed.gif"), pictureBytes(20, 20, "GIF")),
    };
    for (const QString& path : cases) {
        desktop.answers.push_back(path);
        messages.expect(QStringLiteral("读取文件：") + path + QStringLiteral("时发生错误！"));
        frm->runCommand(901);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_TPrec")).toInt(), 0);
}

TEST_F(DetailsTest, AddFailsClearlyWhenAnotherInstanceDeletedTheContract)
{
    addContract(1, QStringLiteral("合同1"));
    openWindow();
    showPictures();
    desktop.answers.push_back(writeFile(QStringLiteral("scan.jpg"), pictureBytes(300, 400)));
    answerName(QStringLiteral("第一页"));
    // The contract is deleted through a separate connection after the window has loaded it, so the
    // window only finds out when it adds the picture.
    secondConnection()->exec(QStringLiteral("delete from Contract where F_cltID = 1"));
    messages.expect(QStringLiteral("当前合同已经被其他用户删除"));
    frm->runCommand(901);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_TPrec")).toInt(), 0);
}

TEST_F(DetailsTest, AddAndRenameRefuseANameOverFiftyCharacters)
{
    addContract(1, QStringLiteral("合同1"));
    // One existing picture gives the rename command a row to select.
    const qint64 id = addPicture(1, QStringLiteral("旧名"), QStringLiteral(".jpg"), pictureBytes(60, 40));
    openWindow();
    showPictures();
    // Fifty-one copies of one character sit just past the limit; fifty copies are accepted below.
    const QString longName(51, QChar(0x540d));
    desktop.answers.push_back(writeFile(QStringLiteral("scan.jpg"), pictureBytes(60, 40)));
    answerName(longName);
    messages.expect(QStringLiteral("不能超过50个字符"));
    frm->runCommand(901);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_TPrec")).toInt(), 1);

    selectThumb(0);
    answerName(longName);
    messages.expect(QStringLiteral("不能超过50个字符"));
    frm->runCommand(907);
    // After the refused rename both the stored name and the thumbnail caption keep the old name.
    EXPECT_EQ(scalar(QStringLiteral("select F_FileName from t_TPrec where F_ID = ?"), {id}), QStringLiteral("旧名"));
    EXPECT_EQ(view().item(0)->text(), QStringLiteral("旧名"));

    answerName(QString(50, QChar(0x540d)));
    frm->runCommand(907);
    EXPECT_EQ(scalar(QStringLiteral("select F_FileName from t_TPrec where F_ID = ?"), {id}), QString(50, QChar(0x540d)));
    EXPECT_EQ(view().item(0)->text(), QString(50, QChar(0x540d)));
}

TEST_F(DetailsTest, EmptyListAndNoSelectionMessagesOfThePictureCommands)
{
    openWindow();
    showPictures();
    messages.expect(QStringLiteral("请先选择要增加合同扫描图片的合同！"));
    // With no contract at all, adding is refused before any file dialog opens.
    frm->runCommand(901);
    // The window is closed so that it can be reopened on the contracts added next.
    frm.reset();

    addContract(1, QStringLiteral("合同1"));
    addContract(2, QStringLiteral("合同2"));
    addPicture(1, QStringLiteral("页"), QStringLiteral(".jpg"), pictureBytes(60, 40));
    openWindow();
    showPictures();
    struct Case { int code; const char* text; int kind; };
    // Contract 1 has a picture but none is selected, so each command shows its no-selection
    // message with kind 0.
    for (const Case& c : {Case{902, "没有图片选择，请选择需要修改的合同图片！", 0}, Case{903, "没有图片选择，请选择需要删除的配件图片！", 0},
                          Case{907, "没有图片选择，请选择需要更名的合同图片！", 0}}) {
        messages.clear();
        messages.expect(QString::fromUtf8(c.text));
        frm->runCommand(c.code);
        EXPECT_EQ(messages.kinds().value(0), c.kind) << c.code;
    }
    // Contract 2 has no pictures, so the same commands instead report an empty table with kind 3.
    b().mainGrid()->setCurrentRow(1);  // a contract without pictures
    tabs().finishImages();
    for (const Case& c : {Case{902, "此表为空，没有合同图片需要修改！", 3}, Case{903, "此表为空，没有图片信息记录需要删除！", 3},
                          Case{907, "此表为空，没有合同图片名称需要修改！", 3}}) {
        messages.clear();
        messages.expect(QString::fromUtf8(c.text));
        frm->runCommand(c.code);
        EXPECT_EQ(messages.kinds().value(0), c.kind) << c.code;
    }
}

// A bad row between two good ones gets a broken tile; the commands on the last
// thumbnail act on the last row, not on a row shifted by the bad one.
TEST_F(DetailsTest, AnUnreadableRowKeepsItsPlaceAndTheCommandsActOnTheRightRow)
{
    addContract(1, QStringLiteral("合同1"));
    addPicture(1, QStringLiteral("好一"), QStringLiteral(".jpg"), pictureBytes(640, 480));
    // The bytes begin like a JPEG but cannot be decoded, so this row gets a broken tile.
    const qint64 bad = addPicture(1, QStringLiteral("坏"), QStringLiteral(".jpg"), QByteArray("\xff\xd8garbage", 9));
    const qint64 last = addPicture(1, QStringLiteral("好二"), QStringLiteral(".bmp"), pictureBytes(480, 640, "BMP"));
    // The GIF row gets the fixed GIF tile without being decoded, so only the bad JPEG row raises
    // an error message.
    addPicture(1, QStringLiteral("动图"), QStringLiteral(".gif"), QByteArray("GIF89a"));
    openWindow();
    // The broken row is reported while the tab is first shown, naming it by name and extension.
    messages.expect(QStringLiteral("读取文件：坏.jpg时发生错误！"));
    showPictures();
    ASSERT_EQ(view().count(), 4);
    EXPECT_EQ(view().item(1)->text(), QStringLiteral("坏"));
    // Each item keeps its row id in Qt::UserRole, which is how commands find their row whatever
    // the other rows decoded to.
    EXPECT_EQ(view().item(1)->data(Qt::UserRole).toLongLong(), bad);

    selectThumb(2);
    answerName(QStringLiteral("好二改"));
    frm->runCommand(907);
    EXPECT_EQ(scalar(QStringLiteral("select F_FileName from t_TPrec where F_ID = ?"), {last}), QStringLiteral("好二改"));
    EXPECT_EQ(scalar(QStringLiteral("select F_FileName from t_TPrec where F_ID = ?"), {bad}), QStringLiteral("坏"));

    // View and change the last good one: the new file replaces exactly that row.
    const QByteArray replacement = pictureBytes(100, 50);
    const QString file = writeFile(QStringLiteral("新.jpg"), replacement);
    modals.expect(QStringLiteral("TfrmImageDisp"), [file](QDialog* d) {
        auto* v = static_cast<TfrmImageDisp*>(d);
        EXPECT_EQ(v->fileName(), QStringLiteral("好二改.bmp"));
        EXPECT_EQ(v->picture().size(), QSize(480, 640));
        EXPECT_TRUE(v->LoadImageFile(file));
        return int(QDialog::Accepted);
    });
    // Rebuilding the thumbnails after the change reports the bad row a second time.
    messages.expect(QStringLiteral("坏.jpg"));  // the rebuild names the bad row again
    selectThumb(2);
    frm->runCommand(902);
    tabs().finishImages();
    const Dataset row = db().query(QStringLiteral("select F_FileName,F_FileExt,F_HTimage from t_TPrec where F_ID = ?"), {last});
    // The loaded file's name and extension replace both the old name and the .bmp extension, and
    // its bytes are stored unchanged.
    EXPECT_EQ(row.text(0, 0), QStringLiteral("新"));
    EXPECT_EQ(row.text(0, 1), QStringLiteral(".jpg"));
    EXPECT_EQ(row.blob(0, 2), replacement);
    EXPECT_TRUE(view().item(2)->isSelected());

    // The bad row itself can be deleted.
    selectThumb(1);
    // The deletion confirmation names the picture, and answering it with 1 lets the delete go
    // ahead.
    messages.expect(QStringLiteral("真的要删除当前图片 “坏”吗？"), 1);
    frm->runCommand(903);
    tabs().finishImages();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_TPrec where F_ID = ?"), {bad}).toInt(), 0);
    EXPECT_EQ(view().count(), 3);
}

// Checks which ways of closing the viewer write new bytes: only a load that is still there when
// the viewer is accepted stores anything.
TEST_F(DetailsTest, ViewerResultsDecideWhatIsStored)
{
    addContract(1, QStringLiteral("合同1"));
    const QByteArray original = pictureBytes(64, 48);
    const qint64 id = addPicture(1, QStringLiteral("scan"), QStringLiteral(".jpg"), original);
    openWindow();
    showPictures();
    const QByteArray sameNameNew = pictureBytes(64, 48, "JPEG", Qt::red);
    // The file has the same name as the stored picture, so a stored name that stays "scan" does
    // not prove that nothing was saved.
    const QString sameName = writeFile(QStringLiteral("scan.jpg"), sameNameNew);

    struct Case {
        const char* name;
        std::function<void(TfrmImageDisp*)> act;
        bool accept;
        bool stores;
    };
    const Case cases[] = {
        {"save without load", [](TfrmImageDisp*) {}, true, false},
        {"clear then save", [](TfrmImageDisp* v) { v->Clear(); }, true, false},
        {"load, clear, save", [&](TfrmImageDisp* v) { v->LoadImageFile(sameName); v->Clear(); }, true, false},
        {"load then cancel", [&](TfrmImageDisp* v) { v->LoadImageFile(sameName); }, false, false},
        {"same-name load then save", [&](TfrmImageDisp* v) { v->LoadImageFile(sameName); }, true, true},
    };
    for (const Case& c : cases) {
        // The original bytes are written back before each case, so a store in one case cannot
        // change the result of the next.
        db().exec(QStringLiteral("update t_TPrec set F_HTimage = ? where F_ID = ?"), {original, id});
        selectThumb(0);
        modals.expect(QStringLiteral("TfrmImageDisp"), [&c](QDialog* d) {
            c.act(static_cast<TfrmImageDisp*>(d));
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        frm->runCommand(902);
        tabs().finishImages();
        const QByteArray stored = db().scalar(QStringLiteral("select F_HTimage from t_TPrec where F_ID = ?"), {id}).toByteArray();
        EXPECT_EQ(stored, c.stores ? sameNameNew : original) << c.name;
        // In every case the name stays "scan", because the loaded file is also named scan.jpg.
        EXPECT_EQ(scalar(QStringLiteral("select F_FileName from t_TPrec where F_ID = ?"), {id}), QStringLiteral("scan")) << c.name;
    }
}

TEST_F(DetailsTest, PicturesFollowTheContractAndTheListHoldsNoPictureBytes)
{
    addContract(1, QStringLiteral("合同1"));
    addContract(2, QStringLiteral("合同2"));
    addPicture(1, QStringLiteral("一"), QStringLiteral(".jpg"), pictureBytes(60, 40));
    addPicture(2, QStringLiteral("二甲"), QStringLiteral(".jpg"), pictureBytes(60, 40));
    addPicture(2, QStringLiteral("二乙"), QStringLiteral(".jpg"), pictureBytes(60, 40));
    openWindow();
    // Tab index 4 is the picture tab, and its list query is detail 5.
    b().SelectDetailTab(4);
    // The list query has no picture column: bytes are fetched per row only while thumbnails are
    // built.
    EXPECT_LT(b().QryDetail(5).fieldIndex(QStringLiteral("F_HTimage")), 0);
    EXPECT_TRUE(tabs().imagesPending());
    // Moving to contract 2 while tiles are still pending drops contract 1's build and starts one
    // for contract 2.
    b().mainGrid()->setCurrentRow(1);  // abandons the build in progress
    tabs().finishImages();
    ASSERT_EQ(view().count(), 2);
    EXPECT_EQ(view().item(0)->text(), QStringLiteral("二甲"));
    // A non-null icon shows that the second row's tile arrived from the new build.
    EXPECT_FALSE(view().item(1)->icon().isNull());
}
