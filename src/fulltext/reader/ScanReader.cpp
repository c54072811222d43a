/*
 * Recognizes the text of one scanned image with Tesseract. The image is decoded with QImageReader,
 * scaled down when it exceeds kMaxScanPixels, converted to 8-bit grey, and handed to Tesseract
 * together with its resolution and a deadline taken from the budget's remaining time. The result
 * is a single page. A timeout, missing language data or a recognition failure becomes a refusal.
 */
#include "fulltext/reader/ReaderParts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <cmath>
#include <memory>

namespace {

// A scanned page larger than this is scaled down before it is read: an A4 page
// at 600 dpi still fits, and a picture claiming more cannot exhaust the reader.
constexpr qint64 kMaxScanPixels = 36ll * 1000 * 1000;
// Used whenever the image's own resolution is missing or implausible.
constexpr int kDefaultDpi = 300;
const char* const kLanguages = "chi_sim+eng";

int resolutionOf(const QImage& image, double scale)
{
    // Dots per metre times 0.0254 gives dots per inch, scaled by the same factor as the image:
    // 11811 dots per metre gives 300 dpi, and at scale 0.5 gives 150 dpi.
    const double dpi = image.dotsPerMeterX() * 0.0254 * scale;
    return dpi >= 70 && dpi <= 2400 ? int(std::lround(dpi)) : kDefaultDpi;
}

bool cancelPastDeadline(void* monitor, int)
{
    // Tesseract's cancel callback: recognition stops once it returns true.
    return static_cast<tesseract::ETEXT_DESC*>(monitor)->deadline_exceeded();
}

}  // namespace

ReadOutcome ReadScan(const QByteArray& content, ReadBudget& budget)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file before the size is read.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty()) return Refused(QStringLiteral("不是可识别的图片"));
    double scale = 1.0;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxScanPixels) {
        // The square root shrinks both sides by the same factor, so the area lands at the limit: a
        // 72-million-pixel image gets scale sqrt(0.5), about 0.707.
        scale = std::sqrt(double(kMaxScanPixels) / double(pixels));
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Refused(QStringLiteral("图片无法读取：") + reader.errorString());
    if (image.width() * qint64(image.height()) > kMaxScanPixels) {
        // A format that cannot decode at a smaller size was read whole first.
        image = image.scaled(reader.scaledSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const int dpi = resolutionOf(image, scale);
    // One byte per pixel, matching the bytes-per-pixel value of 1 passed to SetImage.
    image = image.convertToFormat(QImage::Format_Grayscale8);
    if (budget.timeUp()) return Refused(budget.timeoutReason());

    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, kLanguages, tesseract::OEM_DEFAULT) != 0)
        return Refused(QStringLiteral("找不到文字识别的语言数据（%1）").arg(QLatin1String(kLanguages)));
    // Keeps the spaces between Latin words as they stand on the page.
    api->SetVariable("preserve_interword_spaces", "1");
    // bytesPerLine is passed because QImage rows may be padded beyond the image width.
    api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    api->SetSourceResolution(dpi);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = cancelPastDeadline;
    monitor.cancel_this = &monitor;
    // The deadline is the budget's remaining time, clamped to fit an int.
    monitor.set_deadline_msecs(int(std::min<qint64>(budget.msLeft(), INT32_MAX)));
    const int rc = api->Recognize(&monitor);
    // Timeout is checked before rc, so a cancelled run is reported as a timeout rather than as
    // unreadable.
    if (monitor.deadline_exceeded() || budget.timeUp()) return Refused(budget.timeoutReason());
    if (rc != 0) return Refused(QStringLiteral("图片中的文字无法识别"));
    // GetUTF8Text returns an array allocated with new[]; unique_ptr<char[]> releases it with
    // delete[].
    std::unique_ptr<char[]> text(api->GetUTF8Text());
    api->End();
    budget.addPage(1, text ? QString::fromUtf8(text.get()) : QString());
    return budget.done();
}
