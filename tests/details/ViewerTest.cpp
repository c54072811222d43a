/*
 * Drives the picture viewer window through its actions, keys and public methods, and checks the
 * zoom steps, loading, exporting and full-screen mode. Each test builds its own TfrmImageDisp and
 * gives it either a generated picture through setPicture or a file written under home(). Results
 * are read back through statusText, zoomLevel, the size of the Image1 child, or the files left on
 * disk. Dialog answers and expected message boxes are queued on the fixture's desktop and messages
 * members before the action that should use them, so each push must come in the order the viewer
 * asks.
 */
#include "support/Fixture.h"

#include "details/ImageView.h"
#include "details/TfrmImageDisp.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>

class Viewer : public KorvanTest {
protected:
    // Writes a solid picture of the given size and format into home() and returns its full path,
    // for tests that need a real file to load.
    QString savePicture(const QString& name, QSize size, const char* format = "JPEG")
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = home() + QLatin1Char('/') + name;
        img.save(path, format);
        return path;
    }
    // A plain white picture of w by h; the grab check in the large-scan test relies on every pixel
    // being white.
    static QImage picture(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
};

TEST_F(Viewer, ZoomStepsUpAndDownWithTheirEndsDisabled)
{
    TfrmImageDisp v;
    // A fresh 200x100 picture starts at the 100% step, which status field 3 shows.
    v.setPicture(QStringLiteral("页.jpg"), picture(200, 100));
    EXPECT_EQ(v.statusText(3), QStringLiteral("100%"));
    QAction* in = v.command(QStringLiteral("actZoomIn"));
    QAction* out = v.command(QStringLiteral("actZoomOut"));
    QStringList seen;
    // Steps in until the action disables itself at the top step, recording each step shown, so an
    // extra or missing step changes the list.
    while (in->isEnabled()) {
        in->trigger();
        seen << v.statusText(3);
    }
    EXPECT_EQ(seen, QStringList({"150%", "200%", "300%", "500%", "700%", "1000%"}));
    EXPECT_TRUE(out->isEnabled());
    // Own size returns to the 100% level, so zooming out starts from there and not from 1000%.
    v.command(QStringLiteral("actOwnSize"))->trigger();
    EXPECT_EQ(v.zoomLevel(), TfrmImageDisp::kOwnSizeLevel);
    seen.clear();
    // Steps out until the action disables itself at the bottom step, again recording every step.
    while (out->isEnabled()) {
        out->trigger();
        seen << v.statusText(3);
    }
    EXPECT_EQ(seen, QStringList({"70%", "50%", "30%", "20%", "15%", "10%", "7%", "5%"}));
    EXPECT_TRUE(in->isEnabled());
    // At the bottom step of 5%, the 200x100 picture is shown at 200*0.05 by 100*0.05, that is
    // 10x5.
    EXPECT_EQ(v.findChild<ImageView*>(QStringLiteral("Image1"))->size(), QSize(10, 5));
    // Space is expected to reset the zoom to 100% and to leave the name in field 1 and the pixel
    // size in field 2 as they were.
    QTest::keyClick(&v, Qt::Key_Space);
    EXPECT_EQ(v.statusText(3), QStringLiteral("100%"));
    EXPECT_EQ(v.statusText(1), QStringLiteral("页.jpg"));
    EXPECT_EQ(v.statusText(2), QStringLiteral("200x100"));
}

TEST_F(Viewer, ALargeScanAtTenTimesIsNeverCopiedAtThatSize)
{
    TfrmImageDisp v;
    v.setPicture(QStringLiteral("scan.jpg"), picture(2480, 3508));
    // Six steps up from 100% pass 150, 200, 300, 500 and 700 and reach 1000%, so the view becomes
    // ten times 2480x3508.
    for (int i = 0; i < 6; ++i) v.ZoomIn();
    auto* view = v.findChild<ImageView*>(QStringLiteral("Image1"));
    EXPECT_EQ(view->size(), QSize(24800, 35080));
    // The window is 600x400, far smaller than the 24800x35080 view, and a grab of a 300x200 corner
    // must still show the picture's white.
    v.resize(600, 400);
    v.show();
    const QImage shot = view->grab(QRect(0, 0, 300, 200)).toImage();  // paints only this part
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(Viewer, LoadTakesTheNameOnlyAfterASuccessfulRead)
{
    TfrmImageDisp v;
    // A good picture is put in place first, so the test can see that a failed load leaves it
    // alone.
    v.setPicture(QStringLiteral("旧.jpg"), picture(30, 20));
    const QString bad = home() + QStringLiteral("/坏.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts like an image but cannot be decoded.
    f.write("\xff\xd8\xff junk");
    f.close();
    // The error message is queued before the call that raises it and names the full path of the
    // bad file.
    messages.expect(QStringLiteral("读取文件：") + bad + QStringLiteral("时发生错误！"));
    EXPECT_FALSE(v.LoadImageFile(bad));
    EXPECT_EQ(v.fileName(), QStringLiteral("旧.jpg"));
    EXPECT_EQ(v.picture().size(), QSize(30, 20));
    EXPECT_FALSE(v.LoadImageFile(home() + QStringLiteral("/missing.jpg")));  // silently nothing

    const QString good = savePicture(QStringLiteral("新.bmp"), QSize(40, 50), "BMP");
    // The queued answer is the path the open dialog behind actLoad is expected to return.
    desktop.answers.push_back(good);
    v.command(QStringLiteral("actLoad"))->trigger();
    EXPECT_EQ(v.fileName(), good);
    EXPECT_EQ(v.statusText(2), QStringLiteral("40x50"));
    EXPECT_TRUE(v.loaded());
}

TEST_F(Viewer, DecodeLimitRefusesAHugePicture)
{
    // A 20000 × 20000 BMP header over a short body: refused before any large allocation.
    QByteArray bmp(54, '\0');
    // Stores v little-endian in the four bytes at offset at, the byte order BMP header fields use.
    auto put32 = [&bmp](int at, quint32 v) { for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xff); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + 100);
    put32(10, 54);
    put32(14, 40);
    // A width and height of 20000 at 24 bits per pixel claim 20000*20000*3, about 1.2 GB of
    // pixels, while only 100 bytes follow the 54-byte header.
    put32(18, 20000);
    put32(22, 20000);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.append(100, '\x7f');
    const QString path = home() + QStringLiteral("/huge.bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp);
    f.close();
    TfrmImageDisp v;
    messages.expect(QStringLiteral("huge.bmp时发生错误！"));
    EXPECT_FALSE(v.LoadImageFile(path));
}

TEST_F(Viewer, ExportWritesWholeFilesAndRefusesAnEmptyPicture)
{
    TfrmImageDisp v;
    v.setPicture(QStringLiteral("页.jpg"), picture(30, 20));
    // chosen is the name the save dialog returns, written is the file expected afterwards, format
    // is what QImageReader reports for it, and replaces marks a row whose written name already
    // exists.
    struct Case { const char* chosen; const char* written; const char* format; bool replaces = false; };
    // The rows run in order on one home folder. out.png is turned into out.jpg, which the first
    // row has already written, so only that row raises the replace question; reordering the rows
    // would lose it.
    for (const Case& c : {Case{"out.jpg", "out.jpg", "jpeg"}, Case{"out.bmp", "out.bmp", "bmp"}, Case{"out.png", "out.jpg", "jpeg", true},
                          Case{"plain", "plain.jpg", "jpeg"}}) {
        desktop.answers.push_back(home() + QLatin1Char('/') + QLatin1String(c.chosen));
        // The name changed to one that is there already: asked, and here replaced.
        if (c.replaces) messages.expect(QStringLiteral("已经存在"), 1);
        EXPECT_TRUE(v.Export()) << c.chosen;
        const QString written = home() + QLatin1Char('/') + QLatin1String(c.written);
        EXPECT_EQ(QImageReader(written).format(), QByteArray(c.format)) << c.chosen;
        // The 30x20 size check shows the whole picture was written, not just a file of the right
        // type.
        EXPECT_EQ(QImage(written).size(), QSize(30, 20)) << c.chosen;
    }

    // A folder that cannot be written (here: a path through a plain file, which
    // stops root too): a clear message and no file, not even a partial one.
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // x.jpg lies under a path whose parent is a plain file, so no folder can hold it.
    desktop.answers.push_back(blocker.fileName() + QStringLiteral("/x.jpg"));
    messages.expect(QStringLiteral("输出文件："));
    EXPECT_FALSE(v.Export());
    // Hidden entries are listed too, and filter matches substrings, so a leftover temporary file
    // whose name contains x.jpg also fails the check.
    const QStringList left = QDir(home()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QStringLiteral("x.jpg")), QStringList());

    // After Clear there is no picture, and Export must refuse without any dialog answer being
    // queued.
    v.Clear();
    messages.expect(QStringLiteral("当前没有图片，不能输出！"));
    EXPECT_FALSE(v.Export());
}

namespace {
// One row of the export-type table: the type and name entered in the save dialog, a file that may
// already exist, and the outcome expected.
struct ExportTypeCase {
    const char* name;
    const char* type;        // the file type chosen in the dialog
    const char* typed;       // the name typed
    const char* existing;    // a file already there (nullptr: none)
    int answer;              // to the question about replacing it (0: no question expected)
    const char* written;     // the file holding the picture afterwards (nullptr: nothing written)
    // The format QImageReader should report for the written file.
    const char* format;
};
// The filter strings as the save dialog offers them; both begin with the same label, so only their
// patterns tell them apart.
const char* const kJpegType = "Bitmap Files (*.jpg *.jpeg)";
const char* const kBitmapType = "Bitmap Files (*.bmp)";
// In these rows answer 1 replaces the existing file and answer 2 keeps it. The e row answers 2, so
// nothing is written and Export returns false; the f row answers 1 and f.bmp gets the picture.
const ExportTypeCase kExportTypeCases[] = {
    {"JpegTypeOverBmpName", kJpegType, "a.bmp", nullptr, 0, "a.jpg", "jpeg"},
    {"BitmapTypeOverJpgName", kBitmapType, "b.jpg", nullptr, 0, "b.bmp", "bmp"},
    {"BitmapTypeWithoutExtension", kBitmapType, "c", nullptr, 0, "c.bmp", "bmp"},
    {"JpegKeepsJpeg", kJpegType, "d.jpeg", nullptr, 0, "d.jpeg", "jpeg"},
    {"ChangedNameOverExistingKept", kBitmapType, "e.jpg", "e.bmp", 2, nullptr, nullptr},
    {"ChangedNameOverExistingReplaced", kBitmapType, "f.jpg", "f.bmp", 1, "f.bmp", "bmp"},
    {"TypedNameAskedByTheDialogOnly", kJpegType, "g.jpg", "g.jpg", 0, "g.jpg", "jpeg"},
};
class ViewerExportType : public Viewer, public ::testing::WithParamInterface<ExportTypeCase> {};
}

TEST_P(ViewerExportType, TheChosenTypeDecidesAndAChangedNameIsConfirmed)
{
    const ExportTypeCase& c = GetParam();
    TfrmImageDisp v;
    v.setPicture(QStringLiteral("页.jpg"), picture(30, 20));
    // Known contents for the file already there, read back when it must survive.
    const QByteArray old("an older file of the user's");
    if (c.existing) {
        QFile f(home() + QLatin1Char('/') + QLatin1String(c.existing));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    desktop.answers.push_back(home() + QLatin1Char('/') + QLatin1String(c.typed));
    desktop.fileTypes.push_back(QLatin1String(c.type));
    // The question is expected only when the viewer itself changed the typed name into one that
    // exists. In the g row the typed name already existed, and no question is expected from the
    // viewer.
    if (c.answer) messages.expect(QStringLiteral("已经存在"), c.answer);
    // Export should succeed exactly when some file is expected to be written.
    EXPECT_EQ(v.Export(), c.written != nullptr);
    messages.verifyDone();
    if (c.written) {
        const QString written = home() + QLatin1Char('/') + QLatin1String(c.written);
        EXPECT_EQ(QImageReader(written).format(), QByteArray(c.format));
        EXPECT_EQ(QImage(written).size(), QSize(30, 20));
    }
    // When the old file was kept, its bytes must be unchanged and the typed name must not have
    // been created either.
    if (c.existing && !c.written) {
        QFile f(home() + QLatin1Char('/') + QLatin1String(c.existing));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_FALSE(QFileInfo::exists(home() + QLatin1Char('/') + QLatin1String(c.typed)));
    }
}

// Each row is named by its name field, so failures show the row by name.
INSTANTIATE_TEST_SUITE_P(Rows, ViewerExportType, ::testing::ValuesIn(kExportTypeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Viewer, FullScreenAndBackWithEsc)
{
    TfrmImageDisp v;
    v.setPicture(QStringLiteral("页.jpg"), picture(30, 20));
    v.show();
    // Zooming away from own size first lets the test see the reset to own size when full screen
    // starts.
    v.ZoomIn();
    v.command(QStringLiteral("actFullScreen"))->trigger();
    EXPECT_TRUE(v.isFullScreenView());
    EXPECT_EQ(v.zoomLevel(), TfrmImageDisp::kOwnSizeLevel);
    EXPECT_FALSE(v.findChild<QWidget*>(QStringLiteral("StatusBar1"))->isVisible());
    // Escape leaves full screen but keeps the window open, with its status bar shown again.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isFullScreenView());
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.findChild<QWidget*>(QStringLiteral("StatusBar1"))->isVisible());
}
