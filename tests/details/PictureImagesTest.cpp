/*
 * Tests the picture helpers and two small pieces of the details window: name and extension
 * splitting, tile geometry and drawing, and broken-picture handling in ThumbnailBuilder, plus the
 * value-entry dialog and the contract summary text. The anonymous helpers build picture bytes in
 * memory, so no test reads picture files from disk. Builder tests connect to its tileReady and
 * finished signals and then call finish(), after which every signal the test checks has been
 * delivered.
 */
#include "support/Fixture.h"

#include "data/PubUnit.h"
#include "details/ContractSummary.h"
#include "details/PictureImages.h"
#include "details/TDLGeditCurList.h"
#include "details/ThumbnailBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace PictureImages;

namespace {
// Saves the image into a byte array in the given format through a QBuffer, like the bytes held in
// the database.
QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}
// A single-colour image makes pixel checks exact: any point inside the picture rectangle must show
// this colour.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
}

TEST(PictureNames, NameUpToTheFirstDotExtensionFromTheLast)
{
    struct Case { const char* file; const char* name; const char* ext; };
    const Case cases[] = {{"/tmp/x/a.b.jpg", "a", ".jpg"}, {"scan.JPEG", "scan", ".JPEG"}, {"noext", "noext", ""},
                          {"目录/第一页.bmp", "第一页", ".bmp"}};
    for (const Case& c : cases) {
        EXPECT_EQ(namePart(QString::fromUtf8(c.file)), QString::fromUtf8(c.name)) << c.file;
        EXPECT_EQ(extensionPart(QString::fromUtf8(c.file)), QString::fromUtf8(c.ext)) << c.file;
    }
}

TEST(PictureTiles, PictureRectangleInsideTheTile)
{
    struct Case { QSize picture; QRect rect; };
    const Case cases[] = {
        {{640, 480}, QRect(QPoint(8, 16), QPoint(70, 63))},  // h = 48, y = 8: from (8, 16) up to (71, 64)
        {{480, 640}, QRect(QPoint(16, 8), QPoint(63, 70))},  // w = 48, x = 8
        {{100, 100}, QRect(QPoint(8, 8), QPoint(71, 70))},   // square: the "otherwise" branch, full 64
        {{0, 480}, QRect()},
        {{640, 0}, QRect()},
    };
    // A picture with zero width or height has no rectangle and yields a null QRect.
    for (const Case& c : cases) EXPECT_EQ(tileImageRect(c.picture), c.rect) << c.picture.width() << "x" << c.picture.height();
}

TEST(PictureTiles, TileDrawsThePictureInItsRectangleOnButtonFace)
{
    QSize original;
    const QImage scaled = decodeForTile(encode(solid(640, 480, Qt::red), "BMP"), &original);
    EXPECT_EQ(original, QSize(640, 480));
    // The decoded image already has the rectangle size of the first tileImageRect case, so
    // makeTile only has to place it.
    EXPECT_EQ(scaled.size(), QSize(63, 48));  // decoded at tile size
    const QImage tile = makeTile(scaled, original);
    ASSERT_EQ(tile.size(), QSize(80, 80));
    // The tile centre, at (40, 40), falls inside the picture rectangle, which begins at (8, 16)
    // and is offset by the 8-pixel tile border.
    EXPECT_EQ(tile.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(40, 12), Colors::buttonFace());  // above the picture
    EXPECT_EQ(tile.pixelColor(0, 0), QColor(Qt::white));       // raised frame
    // Pixel (7, 15) is one step above and left of the rectangle's corner at (8, 16), where the
    // sunken frame is drawn.
    EXPECT_EQ(tile.pixelColor(7, 15), QColor(128, 128, 128));  // sunken frame around the picture
}

TEST(PictureTiles, BadBytesGiveABrokenTileNeverACrash)
{
    struct Case { const char* name; QByteArray bytes; };
    const QByteArray jpeg = encode(solid(640, 480, Qt::blue), "JPEG");
    const Case cases[] = {
        {"garbage", QByteArray("nothing to see here")},
        {"truncated jpeg", jpeg.left(300)},
        {"empty", QByteArray()},
        {"zero-size bmp header", [] {
             QByteArray b = encode(solid(4, 4, Qt::blue), "BMP");
             // Bytes 18 to 25 are the width and height fields of the BMP info header, so zeroing
             // them leaves a file that claims a zero size.
             for (int i = 18; i < 26; ++i) b[i] = 0;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        bool broken = false;
        // Every kind of unreadable input must give the shared broken tile and set the flag, and
        // plain decode must return a null image for it too.
        const QImage tile = ThumbnailBuilder::tileFor({1, QStringLiteral("x"), QStringLiteral(".jpg")}, c.bytes, &broken);
        EXPECT_TRUE(broken) << c.name;
        EXPECT_EQ(tile, brokenTile()) << c.name;
        EXPECT_TRUE(decode(c.bytes).isNull()) << c.name;
    }
    bool broken = true;
    // A ".GIF" extension gets the fixed GIF tile without any bytes, even when the loader has none,
    // and that does not count as broken.
    EXPECT_EQ(ThumbnailBuilder::tileFor({1, QStringLiteral("x"), QStringLiteral(".GIF")}, std::nullopt, &broken), gifTile());
    EXPECT_FALSE(broken);
}

TEST(PictureTiles, BuilderAbandonsAnOldBuildAndReportsBrokenRowsOnce)
{
    const QByteArray good = encode(solid(50, 40, Qt::green), "JPEG");
    // The loader is called with each row's id; returning nullopt stands for a row deleted after
    // the list was read.
    ThumbnailBuilder builder([&](qint64 id) -> std::optional<QByteArray> {
        if (id == 2) return QByteArray("bad");
        if (id == 3) return std::nullopt;  // deleted meanwhile
        return good;
    });
    QList<int> tiles;
    QList<QStringList> reports;
    QObject::connect(&builder, &ThumbnailBuilder::tileReady, [&](int i, const QImage&, bool) { tiles << i; });
    QObject::connect(&builder, &ThumbnailBuilder::finished, [&](const QStringList& b) { reports << b; });
    // The second start replaces this build, so row 9 never produces a tile or a report.
    builder.start({{9, QStringLiteral("old"), QStringLiteral(".jpg")}});
    builder.start({{1, QStringLiteral("a"), QStringLiteral(".jpg")}, {2, QStringLiteral("b"), QStringLiteral(".jpg")},
                   {3, QStringLiteral("c"), QStringLiteral(".bmp")}});
    builder.finish();
    EXPECT_EQ(tiles, QList<int>({0, 1, 2}));
    ASSERT_EQ(reports.size(), 1);
    // Broken rows are named as name plus extension, and both the undecodable row 2 and the missing
    // row 3 appear in the one finished report.
    EXPECT_EQ(reports[0], QStringList({"b.jpg", "c.bmp"}));
}

// KorvanTest supplies home(), the database and the messages and modals interceptors used below.
class ValueEntry : public KorvanTest {};

TEST_F(ValueEntry, RefusesEmptyTextAndAnExistingImageFileName)
{
    // An empty file named 已有 under home()/images makes that name count as taken.
    QDir(home()).mkpath(QStringLiteral("images"));
    QFile f(home() + QStringLiteral("/images/已有"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TDLGeditCurList d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("批量修改当前列"));
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOK"));
    struct Case { const char* text; const char* message; };
    // Text of only spaces counts as empty, and each refusal shows its message and leaves the
    // dialog open with result 0.
    for (const Case& c : {Case{"   ", "当前输入不能为空！"}, Case{"已有", "当前文件名已经存在，请更换图片名！"}}) {
        edit->setText(QString::fromUtf8(c.text));
        messages.expect(QString::fromUtf8(c.message));
        ok->click();
        EXPECT_EQ(d.result(), 0) << c.text;
    }
    edit->setText(QStringLiteral("新的"));
    ok->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    // EditCurList runs the dialog modally; the interceptor checks that the edit is prefilled with
    // the second argument and rejects it, so an empty string comes back.
    modals.expect(QStringLiteral("TDLGeditCurList"), [](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("批量修改当前列"));
        EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("F_name"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(EditCurList(QString(), QStringLiteral("F_name")), QString());
}

class Summary : public KorvanTest {};

TEST_F(Summary, LinesOfTheCurrentContractWithEmptyDatesLeftOut)
{
    db().exec(QStringLiteral("insert into Contract(F_code,F_name,F_type,F_empName,F_date,F_totalprice,F_priceUnit,F_beginDate,"
                             "F_endDate,F_client1,F_client2,F_status) values('HT-1','甲','\\\\A','张三','2026-01-02',12000.5,'人民币',"
                             "'2026-02-01','1900-08-14','甲方','乙方','执行中')"));
    // The second contract fills only its code, name and two dates, so its summary lines are built
    // from partly empty columns.
    db().exec(QStringLiteral("insert into Contract(F_code,F_name,F_beginDate,F_endDate) values('HT-2','乙','1901-08-13','1901-08-14')"));
    const Dataset ds = db().query(QStringLiteral("select * from Contract order by F_ID"));
    // 12000.5 is shown as "12,000.50", with thousands separators and two decimals; the backslash
    // type text passes through unchanged, and the first row's end date is left out.
    EXPECT_EQ(ContractSummaryText(ds, 0),
              QStringLiteral("  合同编号:HT-1\n  合同名称:甲\n  合同类型:\\\\A\n  业 务 员:张三\n  签订日期:2026-01-02\n"
                             "  合同金额:12,000.50\n  币种:人民币\n  开始日期:2026-02-01\n  甲方单位:甲方\n  乙方单位:乙方\n"
                             "  合同状态:执行中"));
    const QString second = ContractSummaryText(ds, 1);
    EXPECT_FALSE(second.contains(QStringLiteral("开始日期")));
    // The second row drops its start date but keeps its end date.
    EXPECT_TRUE(second.contains(QStringLiteral("  截止日期:1901-08-14")));
    // A row index past the dataset gives an empty string rather than an error.
    EXPECT_EQ(ContractSummaryText(ds, 5), QString());
}
