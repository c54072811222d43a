/*
 * Reads a document's text in a separate reader program, so that its memory, time and crashes stay
 * out of this process. readIsolated writes the content to a temporary file and starts the reader
 * with the file, its kind, its name and the limits as arguments, at lower priority and with a
 * capped address space. It waits up to the time limit, then decodes the reader's standard output
 * with operator>>, which expects the header that operator<< writes. ReadLimits::fromSettings reads
 * the limits from config.ini, and every failure becomes a ReadOutcome that carries only a reason.
 */
#include "fulltext/DocumentText.h"

#include "platform/IniSettings.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <sys/resource.h>

namespace {

// The child reader writes this before the outcome, so that anything else on
// its standard output is not taken for one.
constexpr quint32 kOutcomeMagic = 0x4B565244;
// The reader and this side must agree on this version; a different one makes the output
// unreadable.
constexpr quint16 kOutcomeVersion = 1;
// The reader runs below the windows and the worker's own thread.
constexpr int kReaderNice = 10;
// Time to wait for a killed reader to be gone.
constexpr int kKillWaitMs = 5000;

// Rounds milliseconds up to whole seconds, never below 1: 1500 gives 2, and 0 gives 1.
QString seconds(int ms) { return QString::number(std::max(1, (ms + 999) / 1000)); }

}  // namespace

QDataStream& operator<<(QDataStream& out, const ReadOutcome& outcome)
{
    // The field order here is the order operator>> reads, with the page count written as qint32
    // before the pages.
    out << kOutcomeMagic << kOutcomeVersion << outcome.ok << outcome.reason << outcome.truncated
        << qint32(outcome.pages.size());
    for (const DocumentPage& p : outcome.pages) out << qint32(p.page) << p.text;
    return out;
}

QDataStream& operator>>(QDataStream& in, ReadOutcome& outcome)
{
    // The outcome is reset first, so a rejected header leaves an empty outcome.
    outcome = ReadOutcome();
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // A wrong magic or version marks the stream corrupt, which readIsolated reports as
    // unrecognised output.
    if (magic != kOutcomeMagic || version != kOutcomeVersion) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    qint32 count = 0;
    in >> outcome.ok >> outcome.reason >> outcome.truncated >> count;
    // Reading stops at the first stream error, so short output leaves a non-Ok status; a zero or
    // negative count reads no pages.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DocumentPage p;
        qint32 page = 0;
        in >> page >> p.text;
        p.page = page;
        outcome.pages << p;
    }
    return in;
}

ReadLimits ReadLimits::fromSettings()
{
    ReadLimits l;
    const IniSettings ini(ProgramFolder::file(QStringLiteral("config.ini")));
    const QString s = QStringLiteral("fulltext");
    constexpr qint64 mb = 1024 * 1024;
    // A value that is missing, zero or negative keeps the default.
    auto positive = [&](const QString& key, qint64 def, qint64 unit) {
        const int v = ini.readInt(s, key, 0);
        // The product is taken as qint64 so large settings do not overflow int: a memorymb of 4096
        // gives 4294967296 bytes.
        return v > 0 ? qint64(v) * unit : def;
    };
    l.maxInputBytes = positive(QStringLiteral("maxmb"), l.maxInputBytes, mb);
    l.maxUnpackedBytes = positive(QStringLiteral("unpackedmb"), l.maxUnpackedBytes, mb);
    l.maxTextChars = positive(QStringLiteral("maxchars"), l.maxTextChars, 1);
    // Seconds become milliseconds, capped at one day so the result fits an int: a value of 30
    // gives 30000.
    l.timeoutMs = int(std::min<qint64>(positive(QStringLiteral("seconds"), l.timeoutMs, 1000), 24 * 3600 * 1000));
    l.maxMemoryBytes = positive(QStringLiteral("memorymb"), l.maxMemoryBytes, mb);
    return l;
}

QString ReaderProgramPath()
{
    const QString fromEnv = qEnvironmentVariable("KORVAN_READER");
    // The environment variable takes precedence and is used as given; readIsolated checks that it
    // is executable.
    if (!fromEnv.isEmpty()) return fromEnv;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korvan-reader"));
        // The program beside the application is used only when the application object exists and
        // the file is executable; otherwise the build path, or else the bare name, is used.
        if (QFileInfo(beside).isExecutable()) return beside;
    }
#ifdef KORVAN_READER_BUILD_PATH
    return QStringLiteral(KORVAN_READER_BUILD_PATH);
#else
    return QStringLiteral("korvan-reader");
#endif
}

static ReadOutcome failed(const QString& reason)
{
    ReadOutcome o;
    o.reason = reason;
    return o;
}

static ReadOutcome readIsolated(DocumentKind kind, const QByteArray& content, const QString& fileName,
                                const ReadLimits& limits)
{
    // The size is checked before anything is written; the message gives the limit in whole MB.
    if (content.size() > limits.maxInputBytes)
        return failed(QStringLiteral("文件过大（超过 %1 MB），没有读取").arg(limits.maxInputBytes / (1024 * 1024)));
    const QString program = ReaderProgramPath();
    if (!QFileInfo(program).isExecutable())
        return failed(QStringLiteral("找不到读取程序“%1”").arg(QDir::toNativeSeparators(program)));

    // The XXXXXX part becomes a unique suffix, and the file is removed when `file` is destroyed on
    // return, after the reader has finished.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("korvan-doc-XXXXXX")));
    // A short write or a failed flush is reported as a failure instead of giving the reader a
    // partial file.
    if (!file.open() || file.write(content) != content.size() || !file.flush())
        return failed(QStringLiteral("无法写入临时文件：") + file.errorString());
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One document at a time on one core: the OCR's own threads would only compete with the windows.
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The cap is at least 64 MB, so a small memorymb setting still lets the reader start.
    const rlim_t memory = rlim_t(std::max<qint64>(limits.maxMemoryBytes, 64ll * 1024 * 1024));
    child.setChildProcessModifier([memory] {
        // Only async-signal-safe calls between fork and exec.
        setpriority(PRIO_PROCESS, 0, kReaderNice);
        rlimit r{memory, memory};
        // The soft and hard limits are both set, so the reader cannot raise its address space
        // again.
        setrlimit(RLIMIT_AS, &r);
    });
    // The arguments are the temp file, the kind, the original name, the input, unpacked and text
    // limits, and the time limit in ms.
    child.start(program, {file.fileName(), kind == DocumentKind::Scan ? QStringLiteral("scan") : QStringLiteral("attachment"),
                          fileName, QString::number(limits.maxInputBytes), QString::number(limits.maxUnpackedBytes),
                          QString::number(limits.maxTextChars), QString::number(limits.timeoutMs)});
    if (!child.waitForStarted(kKillWaitMs))
        return failed(QStringLiteral("无法启动读取程序“%1”：%2").arg(QDir::toNativeSeparators(program), child.errorString()));

    QElapsedTimer clock;
    clock.start();
    // The wait runs in slices of at most one second, and the timeout counts from the start, so the
    // total wait stays close to timeoutMs.
    while (child.state() != QProcess::NotRunning) {
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0) {
            child.kill();
            child.waitForFinished(kKillWaitMs);
            return failed(QStringLiteral("读取超时（超过 %1 秒）").arg(seconds(limits.timeoutMs)));
        }
        child.waitForFinished(int(std::min<qint64>(left, 1000)));
    }
    // A crash or a non-zero exit code gives a failure; the first 200 characters of standard error
    // are added only for a normal exit.
    if (child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0) {
        const QString said = QString::fromUtf8(child.readAllStandardError()).trimmed().left(200);
        return failed(said.isEmpty() || child.exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("读取程序异常退出")
                          : QStringLiteral("读取程序异常退出：") + said);
    }
    const QByteArray out = child.readAllStandardOutput();
    QDataStream in(out);
    // This must match the stream version the reader writes.
    in.setVersion(QDataStream::Qt_6_0);
    ReadOutcome outcome;
    in >> outcome;
    if (in.status() != QDataStream::Ok) return failed(QStringLiteral("读取程序的输出无法识别"));
    return outcome;
}

ReadOutcome ReadDocumentIsolated(DocumentKind kind, const QByteArray& content, const QString& fileName,
                                 const ReadLimits& limits)
{
    // Exceptions thrown while reading, such as a failed allocation, become a failed outcome, so
    // callers always get a ReadOutcome.
    try {
        return readIsolated(kind, content, fileName, limits);
    } catch (const std::exception& e) {
        return failed(QStringLiteral("读取失败：") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(QStringLiteral("读取失败"));
    }
}
