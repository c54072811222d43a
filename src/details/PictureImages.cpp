/*
 * Decodes picture bytes with QImageReader under a fixed decode cap and builds 80×80 thumbnail
 * tiles. Every decode passes through readFrom, which reads the header size first, refuses pictures
 * whose 4-byte pixels would exceed kDecodeLimitMB, and can decode straight to a smaller size.
 * decodeForTile computes the tile rectangle from the header size and decodes to that size.
 * makeTile then draws the picture into that same rectangle on a framed ground, while brokenTile
 * and gifTile draw symbols instead. The rest reads picture files by their extension kind and
 * splits file names.
 */
#include "details/PictureImages.h"

#include "data/PubUnit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <functional>

namespace PictureImages {
namespace {
// Set once: tiles are decoded on several threads at a time.
void limitDecoding()
{
    // Initialising a function-local static is thread-safe in C++, so the process-wide allocation
    // limit is set once even when several threads enter together. The comma expression sets the
    // limit and yields true.
    static const bool set = (QImageReader::setAllocationLimit(kDecodeLimitMB), true);
    Q_UNUSED(set);
}

QImage readFrom(const QByteArray& bytes, const QByteArray& format, const QSize& scaled, QSize* original)
{
    limitDecoding();
    QByteArray data = bytes;  // shared, not copied
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With a format given, autodetection is off, so bytes in another format fail instead of being
    // decoded as that format.
    if (!format.isEmpty()) reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (original) *original = size;
    // No width or height: nothing to draw, and the tile formula divides by them.
    if (!size.isValid() || size.isEmpty()) return {};
    // For example, 20000×20000×4 = 1.6e9 bytes exceeds 512 × 1024 × 1024 = 536,870,912, so the
    // picture is refused. The 64-bit product cannot overflow.
    if (qint64(size.width()) * size.height() * 4 > qint64(kDecodeLimitMB) * 1024 * 1024) return {};
    // An invalid or empty `scaled` means a full-size decode.
    if (scaled.isValid() && !scaled.isEmpty()) {
        reader.setScaledSize(scaled);
        // A tile needs no exact colours: the fast integer transform, no fancy upsampling.
        reader.setQuality(25);
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
    return image;
}

QImage tileGround()
{
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    tile.fill(Colors::buttonFace());
    QPainter p(&tile);
    // The ground shared by every tile: button-face fill and one bevel frame along the tile's edge.
    DrawBevelFrame(p, 0, 0, 1, kTileSize - 1, kTileSize - 1);
    return tile;
}

// A tile with a drawn picture inside a sunken 64 × 64 frame.
QImage symbolTile(const std::function<void(QPainter&, const QRect&)>& draw)
{
    QImage tile = tileGround();
    QPainter p(&tile);
    DrawBevelFrame(p, 7, 7, 2, kTileArea + 1, kTileArea + 1);
    // The white area spans pixels 8 to 70 in both directions, just inside the frame drawn at 7.
    const QRect area(8, 8, kTileArea - 1, kTileArea - 1);
    p.fillRect(area, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, area);
    return tile;
}
}

QSize pictureSize(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only the header is read, and the format is autodetected; nothing is decoded, so the
    // allocation limit is not involved.
    QImageReader reader(&buffer);
    return reader.size();
}

QImage decode(const QByteArray& bytes) { return readFrom(bytes, {}, {}, nullptr); }

QImage decodeForTile(const QByteArray& bytes, QSize* original)
{
    // The header size is read here because the tile rectangle must be known before readFrom is
    // called. `original` is set even when the later decode fails.
    QSize size;
    {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        size = QImageReader(&buffer).size();
    }
    if (original) *original = size;
    const QRect target = tileImageRect(size);
    if (target.isEmpty()) return {};
    // readFrom checks the decode limit against the full header size, so an oversized picture is
    // refused even though it would be decoded smaller.
    return readFrom(bytes, {}, target.size(), nullptr);
}

QRect tileImageRect(const QSize& picture)
{
    const int width = picture.width(), height = picture.height();
    if (width <= 0 || height <= 0) return {};
    if (width > height) {
        // For example, 4000×3000 gives h = 3000·64/4000 = 48 and y = 8, so the rectangle starts at
        // row 16 and is 48 rows high. The 64-bit product keeps huge widths from overflowing.
        const int h = int(qint64(height) * kTileArea / width);
        const int y = (kTileArea - h) / 2;
        return QRect(QPoint(8, y + 8), QPoint(70, y + h + 7));  // from (8, y+8) up to (71, y+h+8)
    }
    // Square and portrait pictures take the full height. For example, 3000×4000 gives w = 48 and x
    // = 8, so the rectangle starts at column 16.
    const int w = int(qint64(width) * kTileArea / height);
    const int x = (kTileArea - w) / 2;
    return QRect(QPoint(x + 8, 8), QPoint(x + w + 7, 70));
}

QImage makeTile(const QImage& picture, const QSize& original)
{
    const QRect target = tileImageRect(original);
    // A null picture, or an original size without width or height, yields the broken-picture tile.
    if (picture.isNull() || target.isEmpty()) return brokenTile();
    QImage tile = tileGround();
    QPainter p(&tile);
    const int width = original.width(), height = original.height();
    // The sunken frame hugs the picture on its short side and spans the whole area on its long
    // side.
    if (width > height)
        DrawBevelFrame(p, 7, target.top() - 1, 2, target.height() + 1, kTileArea);
    else
        DrawBevelFrame(p, target.left() - 1, 7, 2, kTileArea, target.width() + 1);
    // Smooth transform matters when the picture given is larger than the rectangle, for example a
    // full decode rather than one from decodeForTile.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    return tile;
}

QImage brokenTile()
{
    return symbolTile([](QPainter& p, const QRect& r) {
        p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 4, Qt::SolidLine, Qt::RoundCap));
        // The cross is inset 16 pixels on every side of the white area.
        const QRect cross = r.adjusted(16, 16, -16, -16);
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
    });
}

QImage gifTile()
{
    return symbolTile([](QPainter& p, const QRect& r) {
        // A small landscape: the sign of a picture that is not drawn here.
        const QRect frame = r.adjusted(8, 14, -8, -14);
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2));
        p.drawRect(frame);
        p.setBrush(QColor(0xf9, 0xa8, 0x25));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(frame.left() + 10, frame.top() + 9), 4, 4);
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        const QPoint hills[] = {{frame.left() + 2, frame.bottom() - 1}, {frame.left() + 18, frame.top() + 12},
                                {frame.left() + 28, frame.bottom() - 8}, {frame.left() + 36, frame.top() + 8},
                                {frame.right() - 1, frame.bottom() - 1}};
        p.drawPolygon(hills, 5);
    });
}

bool readPictureFile(const QString& path, QByteArray* bytes, QImage* picture)
{
    // Both outputs are cleared first, so every false return leaves them empty.
    if (bytes) bytes->clear();
    if (picture) *picture = QImage();
    const int kind = ImageKind(path);
    // Only kinds 1 and 2 are accepted. Kind 1 is read as BMP and kind 2 as JPEG.
    if (kind != 1 && kind != 2) return false;
    QFile file(path);
    // A file larger than any picture we accept is not read into memory at all.
    if (file.size() > qint64(kDecodeLimitMB) * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    // Because the format is fixed and autodetection is off, a file whose content is another format
    // than its kind fails here.
    const QImage image = readFrom(data, kind == 1 ? QByteArray("bmp") : QByteArray("jpeg"), {}, nullptr);
    if (image.isNull()) return false;
    // The bytes handed back are the file's raw content, not a re-encoding of the decoded image.
    if (bytes) *bytes = data;
    if (picture) *picture = image;
    return true;
}

QString namePart(const QString& fileName)
{
    const QString base = QFileInfo(fileName).fileName();
    // The first dot ends the name: "a.b.jpg" gives "a", and ".profile" gives an empty name.
    const int dot = base.indexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}

QString extensionPart(const QString& fileName)
{
    const QString base = QFileInfo(fileName).fileName();
    // The last dot starts the extension: "a.b.jpg" gives ".jpg", and "README" gives an empty
    // extension.
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : base.mid(dot);
}

QString unreadableMessage(const QString& names)
{
    return QStringLiteral("读取文件：") + names + QStringLiteral("时发生错误！\r该文件不是标准格式的文件，或者该文件已经被损坏！");
}
}
