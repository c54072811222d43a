/*
 * Drives a FullTextWorker against the test database and checks the results through the pending
 * count, the failure list and phrase searches. The tests cover contract memos and text, PDF,
 * scanned and .docx attachments, resuming after a restart, recording documents that cannot be
 * read, reporting a held write lock once, pausing and closing while an external reader hangs, and
 * rereading a replaced attachment. Each test inserts rows with the fixture helpers, starts the
 * worker, then polls with waitFor, which pumps the event loop between checks so the signal lambdas
 * get to run. KORVAN_READER points the worker at a script, and TearDown resets it along with the
 * lock wait so that neither setting leaks into the next test.
 */
#include "support/Fixture.h"
#include "support/WriteLock.h"

#include "fulltext/FullTextWorker.h"
#include "fulltext/TextPieces.h"
#include "TestDocuments.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QStringEncoder>
#include <QTextStream>
#include <QThread>

using FullText::PendingDocument;
using FullText::Source;

class FullTextWorkerTest : public KorvanTest {
protected:
    // Undoes the two process-wide settings a test may change, the reader override and the lock
    // wait (put back to 5000 ms), before the base fixture tears down.
    void TearDown() override
    {
        qunsetenv("KORVAN_READER");
        Connection::setLockWaitMs(5000);
        KorvanTest::TearDown();
    }
    // The memo is text the worker indexes from the contract row itself, as the searches for memo
    // phrases below rely on; the returned row id is what those searches yield.
    qint64 addContract(const QString& code, const QString& memo)
    {
        db().exec(QStringLiteral("insert into Contract(F_code, F_name, F_memo1) values (?, ?, ?)"),
                  {code, QStringLiteral("合同") + code, memo});
        return db().lastInsertId();
    }
    // The returned row id becomes the recordId of the PendingDocument that is built for this
    // attachment.
    qint64 addAttachment(qint64 contract, const QString& name, const QByteArray& file)
    {
        db().exec(QStringLiteral("insert into t_FJrec(F_cltID, F_fileName, F_fileOLE) values (?, ?, ?)"),
                  {contract, name, file});
        return db().lastInsertId();
    }
    PendingDocument attachment(qint64 id, qint64 contract, const QString& name)
    {
        return pendingDocument(Source::Attachment, id, contract, name);
    }
    // A set, so that comparisons ignore both the order and any duplicates in the rows the search
    // returns.
    QSet<qint64> hits(const QString& phrase) { return contractsHolding(db(), phrase); }
    // A reader that never answers; it leaves `marker` behind when it was started.
    QString hangingReader(const QString& marker)
    {
        // The script first touches marker, so a test can tell that the worker launched it, and
        // then sleeps 60 s, far longer than any bound the tests use. Only a timeout, a pause or
        // closing the worker can end it.
        const QString path = home() + QStringLiteral("/hanging-reader.sh");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 60\n").arg(marker).toUtf8());
        f.close();
        // Without the owner-execute bit the script could not be run directly as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Runs the event loop until done() holds or the bound passes.
    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        // Returns false on expiry without a last check of done(). Each round processes events for
        // up to 20 ms and then sleeps 10 ms, so done() is tested about every 30 ms.
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return true;
    }
    // The inner scope destroys the painter and the writer, which finishes the PDF into bytes
    // before they are returned.
    static QByteArray latinPdf(const QString& text)
    {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            QPainter p(&pdf);
            QFont font = p.font();
            font.setPointSize(14);
            p.setFont(font);
            p.drawText(QRect(0, 0, 8000, 2000), text);
        }
        return bytes;
    }
};

TEST_F(FullTextWorkerTest, StoresAttachmentsAndContractTextsEndToEnd)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("双方约定违约责任由乙方承担"));
    const qint64 other = addContract(QStringLiteral("HT2"), QStringLiteral("无关"));
    // Encoded as GB18030 rather than UTF-8, so the file reads correctly only if that encoding is
    // handled. The newline splits 银行转账, which must still match as one phrase.
    QStringEncoder gb18030("GB18030");
    const QByteArray note = gb18030.encode(QStringLiteral("付款方式：银行\n转账"));
    addAttachment(other, QStringLiteral("说明.txt"), note);
    addAttachment(other, QStringLiteral("invoice.pdf"), latinPdf(QStringLiteral("Invoice Number 4711")));
    const qint64 signedCopy = addContract(QStringLiteral("HT3"), QStringLiteral("设备采购"));
    // The signed page goes into the separate image table, so HT3 can match 违约责任 only through text
    // read from the JPEG.
    db().exec(QStringLiteral("insert into t_TPrec(F_cltID, F_FileName, F_HTimage) values (?, ?, ?)"),
              {signedCopy, QStringLiteral("签字页.jpg"), scannedPage()});
    addAttachment(signedCopy, QStringLiteral("技术协议.docx"),
                  docx({QStringLiteral("质保期为验收合格后二十四个月"), QStringLiteral("交货地点：买方仓库")}));

    FullTextWorker worker(db());
    worker.setIdleDelay(50);
    int lastDone = -1, lastTotal = -1, documents = 0;
    QObject receiver;
    QObject::connect(&worker, &FullTextWorker::progress, &receiver, [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
    });
    QObject::connect(&worker, &FullTextWorker::documentDone, &receiver, [&] { ++documents; });
    // Counted before start, so the number of documentDone signals can be compared with everything
    // that was waiting.
    const int waiting = FullText::PendingCount(db());
    worker.start();
    // Waits for the last progress report to give a total of 0 as well as an empty queue, so the
    // final (0, 0) report has arrived before the counters are checked.
    ASSERT_TRUE(waitFor([&] { return FullText::PendingCount(db()) == 0 && lastTotal == 0; }, 60000))
        << FullText::PendingCount(db()) << " still waiting";
    EXPECT_EQ(documents, waiting);
    EXPECT_EQ(lastDone, 0);

    EXPECT_EQ(hits(QStringLiteral("违约责任")), (QSet<qint64>{k, signedCopy}));  // typed, and on the scanned page
    EXPECT_EQ(hits(QStringLiteral("验收合格后二十四个月")), QSet<qint64>{signedCopy});
    EXPECT_EQ(hits(QStringLiteral("银行转账")), QSet<qint64>{other});
    // The lowercase phrase matches "Invoice Number" in the PDF, so the search must ignore Latin
    // case.
    EXPECT_EQ(hits(QStringLiteral("invoice number")), QSet<qint64>{other});
    EXPECT_TRUE(FullText::Failures(db()).isEmpty());
}

// Simulates an earlier run by indexing two of the four attachments directly. A new worker must
// then read only the other two and leave the earlier rows, with their ids, in place.
TEST_F(FullTextWorkerTest, GoesOnAfterARestartWithoutReadingAgain)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("合同正文"));
    QList<qint64> files;
    for (int i = 0; i < 4; ++i)
        files << addAttachment(k, QStringLiteral("f%1.txt").arg(i), QStringLiteral("第%1份附件").arg(i).toUtf8());
    // The run before the restart read the first two.
    const ReadLimits limits;
    for (int i = 0; i < 2; ++i)
        FullText::IndexDocument(db(), attachment(files[i], k, QStringLiteral("f%1.txt").arg(i)), limits);
    const auto rowIds = [&] {
        const Dataset ds = db().query(QStringLiteral("select F_ID from t_FTtext where F_source = 2 and F_page > 0 order by F_ID"));
        QList<qint64> ids;
        for (int r = 0; r < ds.rowCount(); ++r) ids << ds.integer(r, 0);
        return ids;
    };
    const QList<qint64> before = rowIds();
    ASSERT_EQ(before.size(), 2);
    // Documents that were already indexed must no longer be listed as pending.
    for (const PendingDocument& d : FullText::Pending(db(), 1000))
        EXPECT_FALSE(d.source == Source::Attachment && (d.recordId == files[0] || d.recordId == files[1]));

    int documents = 0;
    {
        FullTextWorker worker(db());
        worker.setIdleDelay(50);
        QObject receiver;
        QObject::connect(&worker, &FullTextWorker::documentDone, &receiver, [&] { ++documents; });
        worker.start();
        ASSERT_TRUE(waitFor([&] { return FullText::PendingCount(db()) == 0; }, 60000));
    }
    const QList<qint64> after = rowIds();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(0, 2), before) << "the rows read before the restart are kept, not read again";
    EXPECT_EQ(hits(QStringLiteral("第3份附件")), QSet<qint64>{k});
}

// Both cases use a 100-byte file. A 10-byte limit rejects it before any reader starts, while a 1
// MiB limit lets the hanging reader start and the 500 ms timeout end it.
TEST_F(FullTextWorkerTest, UnreadableDocumentsAreRecordedAndSkipped)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QString());
    const QString marker = home() + QStringLiteral("/reader-started");
    qputenv("KORVAN_READER", hangingReader(marker).toLocal8Bit());
    const struct {
        const char* what;
        qint64 maxBytes;
        int timeoutMs;
        QString reason;  // empty: any reason
        bool readerStarted;
    } cases[] = {
        {"over the size limit: recorded without reading", 10, 60000, QStringLiteral("文件过大"), false},
        {"reader that does not answer: stopped and recorded", 1 << 20, 500, QString(), true},
    };
    for (const auto& c : cases) {
        // Cleared each round, so that finding the marker afterwards shows that this case's read
        // launched the reader.
        QFile::remove(marker);
        const qint64 f = addAttachment(k, QStringLiteral("big.txt"), QByteArray(100, 'a'));
        ReadLimits limits;
        limits.maxInputBytes = c.maxBytes;
        limits.timeoutMs = c.timeoutMs;
        QElapsedTimer t;
        t.start();
        FullText::IndexDocument(db(), attachment(f, k, QStringLiteral("big.txt")), limits);
        // 30 s is well under the script's 60 s sleep, so passing shows that the limit, not the
        // script exiting, ended the read.
        EXPECT_LT(t.elapsed(), 30000) << c.what;
        EXPECT_EQ(QFile::exists(marker), c.readerStarted) << c.what;
        const QList<FullText::Failure> failures = FullText::Failures(db());
        const auto it = std::find_if(failures.begin(), failures.end(), [&](const FullText::Failure& x) {
            return x.source == Source::Attachment && x.recordId == f;
        });
        ASSERT_NE(it, failures.end()) << c.what;
        EXPECT_FALSE(it->reason.isEmpty()) << c.what;
        if (!c.reason.isEmpty()) EXPECT_TRUE(it->reason.startsWith(c.reason)) << c.what << ": " << it->reason.toStdString();
        // A recorded failure must also take the document off the pending list.
        for (const PendingDocument& d : FullText::Pending(db(), 1000))
            EXPECT_FALSE(d.source == Source::Attachment && d.recordId == f) << c.what << ": listed again";
    }
}

// With the lock wait cut to 200 ms and a second connection holding a write lock, the worker's
// attempts fail quickly. One non-empty problem text is expected while the lock lasts, then one
// empty text once it is released.
TEST_F(FullTextWorkerTest, ALockedDatabaseIsReportedOnceAndTriedAgain)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("锁定期间的合同"));
    Connection::setLockWaitMs(200);
    auto other = secondConnection();
    auto hold = std::make_unique<WriteLockHold>(*other);

    FullTextWorker worker(db());
    worker.setRetryDelay(100);
    worker.setIdleDelay(50);
    QStringList problems;
    QObject receiver;
    QObject::connect(&worker, &FullTextWorker::problem, &receiver, [&](const QString& text) { problems << text; });
    worker.start();
    ASSERT_TRUE(waitFor([&] { return !problems.isEmpty(); }, 15000));
    // Several retries happen while the lock stays; it is said only once.
    QThread::msleep(600);
    QCoreApplication::processEvents();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_FALSE(problems[0].isEmpty());
    // The problem text must be a single line.
    EXPECT_FALSE(problems[0].contains(QLatin1Char('\n')));

    // Releasing the lock lets a later retry succeed, and the worker must then indexes the memo and
    // send the empty second problem.
    hold.reset();
    ASSERT_TRUE(waitFor([&] { return FullText::PendingCount(db()) == 0 && problems.size() == 2; }, 30000));
    EXPECT_TRUE(problems[1].isEmpty()) << "the problem is cleared once the database answers again";
    EXPECT_EQ(hits(QStringLiteral("锁定期间")), QSet<qint64>{k});
}

// The worker is heap-allocated so that its destruction can be timed while the reader is still
// hanging.
TEST_F(FullTextWorkerTest, PausesResumesAndStopsWhileAReaderHangs)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QString());
    FullTextWorker* worker = new FullTextWorker(db());
    worker->setIdleDelay(50);
    worker->setPaused(true);
    EXPECT_TRUE(worker->isPaused());
    worker->start();
    const int waiting = FullText::PendingCount(db());
    // 300 ms spans several 50 ms idle delays, so an unpaused worker would have had time to read
    // the contract.
    QThread::msleep(300);
    EXPECT_EQ(FullText::PendingCount(db()), waiting) << "nothing is read while paused";
    worker->setPaused(false);
    EXPECT_FALSE(worker->isPaused());
    ASSERT_TRUE(waitFor([&] { return FullText::PendingCount(db()) == 0; }, 30000));

    // A reader that hangs does not hold up closing the program.
    const QString marker = home() + QStringLiteral("/reader-started");
    qputenv("KORVAN_READER", hangingReader(marker).toLocal8Bit());
    // A file holding only a PDF header, added after the hanging reader has been set in the
    // environment.
    addAttachment(k, QStringLiteral("slow.pdf"), QByteArray("%PDF-1.4"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }, 30000));
    // Pausing ends the read without recording it: it waits for the next pass.
    worker->setPaused(true);
    QThread::msleep(500);
    EXPECT_TRUE(FullText::Failures(db()).isEmpty());
    // The interrupted attachment stays pending rather than being recorded as a failure.
    EXPECT_EQ(FullText::PendingCount(db()), 1);
    QFile::remove(marker);
    worker->setPaused(false);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }, 30000)) << "read again after resuming";
    QElapsedTimer t;
    t.start();
    // Deleting the worker while the script still sleeps must return within 5 s, long before the
    // script's 60 s.
    delete worker;
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(FullText::Failures(db()).isEmpty()) << "a read ended by closing is not a failure";
}

// Overwrites the attachment's bytes in place after the first read. The old words must be gone at
// once, and the new ones must appear once the worker has run again.
TEST_F(FullTextWorkerTest, AReplacedAttachmentIsReadAgain)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QString());
    const qint64 f = addAttachment(k, QStringLiteral("条款.txt"), QStringLiteral("旧版付款条款").toUtf8());
    FullTextWorker worker(db());
    worker.setIdleDelay(50);
    worker.start();
    ASSERT_TRUE(waitFor([&] { return hits(QStringLiteral("旧版付款")) == QSet<qint64>{k}; }, 30000));
    db().exec(QStringLiteral("update t_FJrec set F_fileOLE = ? where F_ID = ?"), {QStringLiteral("新版交货条款").toUtf8(), f});
    // Checked right after the update with no waiting, so the old text must be gone before the
    // worker's next pass.
    EXPECT_TRUE(hits(QStringLiteral("旧版付款")).isEmpty()) << "the old words go with the replaced file";
    ASSERT_TRUE(waitFor([&] { return hits(QStringLiteral("新版交货")) == QSet<qint64>{k}; }, 30000));
    EXPECT_TRUE(hits(QStringLiteral("旧版付款")).isEmpty());
}
