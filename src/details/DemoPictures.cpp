/*
 * Generates scan-like contract pages as JPEG bytes and stores them as pictures of demo contracts.
 * DemoScanPage draws a page from a seed and then adds noise to every pixel; FillDemoPictures picks
 * contracts that have no pictures yet and inserts one to three pages for each inside one
 * transaction.
 */
#include "details/DemoPictures.h"

#include "platform/db/Connection.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

QByteArray DemoScanPage(int seed, int dpi, int quality)
{
    // Integer arithmetic: at 150 dpi the page is 827*150/100 = 1240 by 1169*150/100 = 1753 pixels.
    const int w = 827 * dpi / 100, h = 1169 * dpi / 100;  // A4 at dpi
    QImage page(w, h, QImage::Format_RGB32);
    // The generator is seeded from seed alone, so the same seed and size always draw the same
    // lines and noise.
    QRandomGenerator rng(static_cast<quint32>(seed) * 2654435761u + 17u);
    page.fill(QColor(246, 244, 238));
    QPainter p(&page);
    const double u = dpi / 75.0;  // drawing unit: one 75 dpi pixel
    // Heading and text lines drawn as bars: no fonts needed, reads as a page.
    p.fillRect(QRectF(w * 0.3, 60 * u, w * 0.4, 16 * u), QColor(60, 60, 60));
    double y = 120 * u;
    while (y < h - 140 * u) {
        // One line in four is indented and one in four shortened to 40 to 80 percent of the width;
        // one gap in six is wider, like a paragraph break.
        const double indent = rng.bounded(4) == 0 ? 40 * u : 0;
        const double len = (w - 120 * u - indent) * (rng.bounded(4) == 0 ? 0.4 + rng.generateDouble() * 0.4 : 1.0);
        p.fillRect(QRectF(60 * u + indent, y, len, 5 * u), QColor(110, 110, 110));
        y += rng.bounded(6) == 0 ? 26 * u : 15 * u;
    }
    // A red seal near the signature.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30, 200), 4 * u));
    p.drawEllipse(QPointF(w * 0.72, h - 90 * u), 45 * u, 45 * u);
    p.drawLine(QPointF(w * 0.72 - 25 * u, h - 90 * u), QPointF(w * 0.72 + 25 * u, h - 90 * u));
    p.end();
    // Scanner noise, so the JPEG is as large as a real scan's.
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(row));
        for (int x = 0; x < w; ++x) {
            // Noise from -8 to 8 is added equally to all three channels and clamped to 0..255.
            const int n = int(rng.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", quality);
    return bytes;
}

int FillDemoPictures(Connection& c, int every, int limit)
{
    // every below 1 would never advance the row index, so it is raised to 1.
    if (every < 1) every = 1;
    const Dataset contracts = c.query(QStringLiteral(
        "select F_cltID from Contract where F_cltID > 0 and not exists (select 1 from t_TPrec where t_TPrec.F_cltID = Contract.F_cltID) "
        "order by F_ID"));
    auto tx = c.transaction(true);
    int added = 0;
    // r steps through the list by every while done counts the contracts taken, up to limit; with
    // every 7 and limit 40 the rows are 0, 7, 14 … 273.
    for (int r = 0, done = 0; r < contracts.rowCount() && done < limit; r += every, ++done) {
        const qint64 cltId = contracts.integer(r, 0);
        // One to three pages by the key: contract 10 gets 1 + 10 % 3 = 2 pages.
        const int pages = 1 + int(cltId % 3);
        for (int page = 1; page <= pages; ++page) {
            c.exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt,F_HTimage) values(?,?,?,?)"),
                   {cltId, QStringLiteral("第%1页").arg(page), QStringLiteral(".jpg"), DemoScanPage(int(cltId) * 10 + page)});
            ++added;
        }
    }
    // Commit comes only after every insert; an exception from exec skips it.
    tx.commit();
    return added;
}
