#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Pictures of scanned contract pages: decoding within a memory limit, the
// thumbnail tile of the scanned-images tab, and picture file names.
namespace PictureImages {

// Decoded pictures above this size (in MB) are refused as unreadable: a 600 dpi
// A4 scan needs about 140 MB, a 20000 × 20000 picture 1.6 GB.
constexpr int kDecodeLimitMB = 512;

// Edge of a thumbnail tile and of the picture area inside its frame.
constexpr int kTileSize = 80;
constexpr int kTileArea = 64;

// The picture's own size read from its header only; invalid when the bytes
// are no picture Qt can read.
QSize pictureSize(const QByteArray& bytes);

// Decodes a whole picture; a null image when the bytes do not decode, decode
// to zero width or height, or exceed the decode limit.
QImage decode(const QByteArray& bytes);

// Decodes a picture straight to the size it takes in a tile (JPEG decodes at
// reduced scale, so a scan never exists at full size in memory). A null image
// on the same failures as decode(); `original` receives the picture's own size.
QImage decodeForTile(const QByteArray& bytes, QSize* original = nullptr);

// Where a picture of the given size is drawn inside its tile: wider than high,
// 64 wide and centred vertically; otherwise 64 high and centred across. The
// rectangle is empty for a size without width or height.
QRect tileImageRect(const QSize& picture);

// The 80 × 80 tile: button-face ground, raised frame, a sunken frame around
// the picture, the picture stretched into tileImageRect(original).
QImage makeTile(const QImage& picture, const QSize& original);
// The tile of a row whose picture cannot be read.
QImage brokenTile();
// The tile of a GIF row, which is not decoded.
QImage gifTile();

// Reads a picture file if it decodes as the kind its extension names (bmp,
// jpg, jpeg). Returns false, with an empty picture, otherwise.
bool readPictureFile(const QString& path, QByteArray* bytes, QImage* picture);

// "a.b.jpg" -> name "a" (up to the first dot, without folder), extension ".jpg"
// (from the last dot, with the dot).
QString namePart(const QString& fileName);
QString extensionPart(const QString& fileName);

// The unreadable-file message for one name or several.
QString unreadableMessage(const QString& names);
}
