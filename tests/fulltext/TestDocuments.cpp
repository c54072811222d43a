/*
 * Builds the documents the full-text tests feed to the worker: JPEG scans painted with QPainter,
 * zip archives written through libzip to a temporary file and read back, and .docx files assembled
 * as a zip of two XML entries. The last two helpers fill in a PendingDocument by hand and run the
 * store's search statement to collect the matching contract ids.
 */
#include "TestDocuments.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <zip.h>

QByteArray scanOf(int width, int height, int dpi, int pixelSize, const QList<ScanLine>& lines, bool grey,
                  int quality)
{
    QImage page(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    page.fill(Qt::white);
    // The dpi is stored as dots per metre: 300 dpi gives qRound(300 / 0.0254) = 11811.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    {
        QPainter p(&page);
        p.setPen(Qt::black);
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(pixelSize);
        p.setFont(f);
        for (const ScanLine& line : lines) p.drawText(line.x, line.y, line.text);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    page.save(&buf, "JPEG", quality);
    return bytes;
}

QByteArray scannedPage()
{
    return scanOf(2480, 900, 300, 58,  // 14 points at 300 dpi
                  {{200, 250, QStringLiteral("第八条 违约责任")},
                   {200, 450, QStringLiteral("甲方未按期付款的，应向乙方支付违约金。")},
                   {200, 650, QStringLiteral("Contract No. KV-2026-118 Payment Terms")}});
}

QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    // The temporary directory, and the zip inside it, are removed when dir goes out of scope,
    // after the bytes have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    // keep holds each entry's bytes until zip_close, because zip_source_buffer with a freep of 0
    // only borrows the pointer, and libzip reads the data when the archive is closed.
    QList<QByteArray> keep = {};
    for (const auto& [name, data] : entries) {
        keep << data;
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    // A failure to open or to write the archive yields an empty array.
    if (zip_close(z) != 0) return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray docx(const QStringList& paragraphs)
{
    QByteArray body;
    for (const QString& p : paragraphs) {
        // Word splits a paragraph into runs wherever the formatting changes.
        const qsizetype half = p.size() / 2;
        body += "<w:p><w:r><w:t>" + p.left(half).toUtf8() + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"
                + p.mid(half).toUtf8() + "</w:t></w:r></w:p>";
    }
    // [Content_Types].xml holds only an empty Types element, next to the document part with its w
    // namespace.
    return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                  {QStringLiteral("word/document.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                       + body + "</w:body></w:document>"}});
}

FullText::PendingDocument pendingDocument(FullText::Source source, qint64 record, qint64 contract,
                                          const QString& name)
{
    FullText::PendingDocument d;
    d.source = source;
    d.recordId = record;
    d.contractId = contract;
    d.name = name;
    return d;
}

QSet<qint64> contractsHolding(Connection& c, const QString& phrase)
{
    // Runs the statement that ContractIdsContaining builds for this connection's engine, with its
    // bound parameters.
    const SqlWithParams q = FullText::ContractIdsContaining(c.engine(), phrase);
    const Dataset ds = c.query(q.sql, q.params);
    QSet<qint64> out;
    for (int r = 0; r < ds.rowCount(); ++r) out.insert(ds.integer(r, 0));
    return out;
}
