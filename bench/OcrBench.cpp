// Reading one scanned A4 page at 300 dpi, a full page of Chinese contract text
// with some Latin, as the background indexing reads it: through the child
// reader, with its start, the language data's load and the OCR. Wall time:
// the work is the child's, not this process's.
#include "fulltext/DocumentText.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const QString kPhrase = QStringLiteral("违约责任");

QByteArray fullPageScan()
{
    constexpr int dpi = 300;
    QImage page(2480, 3508, QImage::Format_RGB32);  // A4
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    const QStringList lines = {
        QStringLiteral("甲乙双方经友好协商，就办公设备采购事宜达成如下协议。"),
        QStringLiteral("乙方应于合同签订后三十日内交付全部货物，并提供安装调试服务。"),
        QStringLiteral("甲方未按期付款的，每逾期一日按未付金额的千分之五承担违约责任。"),
        QStringLiteral("Contract No. KV-2026-118, Payment Terms: 30% advance, 70% on delivery."),
    };
    {
        QPainter p(&page);
        p.setPen(Qt::black);
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(46);  // 11 points at 300 dpi
        p.setFont(f);
        int n = 0;
        for (int y = 300; y < 3300; y += 80, ++n) p.drawText(240, y, QStringLiteral("%1. ").arg(n + 1) + lines[n % lines.size()]);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    page.save(&buf, "JPEG", 85);
    return bytes;
}

// CPU seconds of the finished child processes so far: the reader's own work,
// whatever else the machine is doing.
double childCpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void ocrPage(benchmark::State& state)
{
    const QByteArray scan = fullPageScan();
    ReadLimits limits;
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, scan, QStringLiteral("page.jpg"), limits);
        if (!o.ok || o.pages.isEmpty()
            || !QString(o.pages.first().text).remove(QRegularExpression(QStringLiteral("\\s+"))).contains(kPhrase)) {
            state.SkipWithError(("the page was not read: " + o.reason).toUtf8().constData());
            return;
        }
        state.counters["chars"] = double(o.pages.first().text.size());
    }
    state.counters["readerCpuS"] = (childCpuSeconds() - cpuBefore) / double(state.iterations());
}
BENCHMARK(ocrPage)->Name("ocr/a4-300dpi")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Text is drawn with the Chinese font, which wants the GUI's font database.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
