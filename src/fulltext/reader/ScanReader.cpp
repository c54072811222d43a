#include "fulltext/reader/ReaderParts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A scanned page larger than kMaxScanPixels is scaled down before it is read
// (an A4 page at 500 dpi still fits): more pixels cost time and memory, not
// words. JPEG decodes straight to the smaller size.
// What one picture may take while it is decoded: a format that cannot decode
// to a smaller size is read whole first, then scaled.
constexpr int kMaxDecodeMb = 512;
const char* const kLanguages = "chi_sim+eng";

int resolutionOf(const QImage& image, double scale)
{
    const double dpi = image.dotsPerMeterX() * 0.0254 * scale;
    return dpi >= 70 && dpi <= 2400 ? int(std::lround(dpi)) : kScanDpi;
}

bool cancelPastDeadline(void* monitor, int)
{
    return static_cast<tesseract::ETEXT_DESC*>(monitor)->deadline_exceeded();
}

}  // namespace

ReadOutcome ReadScan(const QByteArray& content, ReadBudget& budget)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(kMaxDecodeMb);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty()) return Refused(QStringLiteral("不是可识别的图片"));
    double scale = 1.0;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxScanPixels) {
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
    if (budget.timeUp()) return Refused(budget.timeoutReason());
    PageOcr ocr;
    QString text, reason;
    bool late = false;
    if (!ocr.read(image, dpi, budget.msLeft(), &text, &reason, &late))
        return Refused(late ? budget.timeoutReason() : reason);
    budget.addPage(1, text);
    return budget.done();
}

PageOcr::PageOcr() = default;
PageOcr::~PageOcr()
{
    if (api_) api_->End();
}

bool PageOcr::read(const QImage& picture, int dpi, qint64 deadlineMs, QString* text, QString* reason, bool* late)
{
    *late = false;
    if (!api_) {
        api_ = std::make_unique<tesseract::TessBaseAPI>();
        ready_ = api_->Init(nullptr, kLanguages, tesseract::OEM_DEFAULT) == 0;
        if (ready_) {
            // Its progress notes are of no use to anyone reading the program's output.
            api_->SetVariable("debug_file", "/dev/null");
            // Keeps the spaces between Latin words as they stand on the page.
            api_->SetVariable("preserve_interword_spaces", "1");
            // The page's own layout: columns are read one after the other, so a phrase
            // that runs on to the next line of its column stays whole.
            api_->SetPageSegMode(tesseract::PSM_AUTO);
            // Layout analysis would otherwise take small strokes of Chinese characters
            // at a line's end for specks and drop them.
            api_->SetVariable("enable_noise_removal", "0");
        }
    }
    if (!ready_) {
        *reason = QStringLiteral("找不到文字识别的语言数据（%1）").arg(QLatin1String(kLanguages));
        return false;
    }
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    api_->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    api_->SetSourceResolution(dpi);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = cancelPastDeadline;
    monitor.cancel_this = &monitor;
    monitor.set_deadline_msecs(int(std::clamp<qint64>(deadlineMs, 1, INT32_MAX)));
    const int rc = api_->Recognize(&monitor);
    if (monitor.deadline_exceeded()) {
        *late = true;
        return false;
    }
    if (rc != 0) {
        *reason = QStringLiteral("图片中的文字无法识别");
        return false;
    }
    std::unique_ptr<char[]> words(api_->GetUTF8Text());
    *text = words ? QString::fromUtf8(words.get()) : QString();
    return true;
}
