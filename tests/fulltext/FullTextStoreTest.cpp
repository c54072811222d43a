/*
 * Tests the full-text store in two layers. First the pure text functions: normalization, the
 * pieces an index stores, and the query strings built for the file engine and for the server's
 * tsquery syntax. Then, against the fixture's connection, how stored texts lead back to contracts:
 * matching rules, hits removed or queued again by changes to the source rows, the order of the
 * pending queue, failures and retries, snippets, very long texts, schema upgrade and server
 * restores. The FullTextStore fixture inserts source rows directly and stores texts the way the
 * worker does.
 */
#include "support/Fixture.h"
#include "TestDocuments.h"

#include "fulltext/FullTextStore.h"
#include "fulltext/TextPieces.h"

#include <QCryptographicHash>
#include <QSet>

using FullText::PendingDocument;
using FullText::Source;

// Normalization drops line breaks and spaces between CJK characters, keeps one space between Latin
// words and folds full-width forms. Indexing lowercases Latin words and turns each CJK run into
// overlapping two-character pieces plus its last character alone. For example, 违约责任 becomes 违约 约责
// 责任 任. Punctuation ends a run, so 甲方，乙方。 becomes 甲方 方 乙方 方.
TEST(TextPieces, NormalizesIndexesAndQueries)
{
    const struct {
        const char* what;
        const char* text;
        const char* normalized;
        const char* pieces;
    } cases[] = {
        {"line break inside a phrase", "违约\n责任", "违约责任", "违约 约责 责任 任"},
        {"OCR spaces between characters", "违 约  责 任", "违约责任", "违约 约责 责任 任"},
        {"Latin words keep one space", "Payment   Terms\tapply", "Payment Terms apply", "payment terms apply"},
        {"Chinese beside Latin keeps its space", "合同 ABC", "合同 ABC", "合同 同 abc"},
        {"full-width Latin and digits folded", "ＰＤＦ２０２６", "PDF2026", "pdf2026"},
        {"CJK punctuation separates runs", "甲方， 乙方。", "甲方，乙方。", "甲方 方 乙方 方"},
        {"ideographic space", "甲方\u3000乙方", "甲方乙方", "甲方 方乙 乙方 方"},
        {"Extension A characters", "\u3400\u3401", "\u3400\u3401", "\u3400\u3401 \u3401"},
        {"a single character", "章", "章", "章"},
        {"only blanks", " \n\t ", "", ""},
    };
    for (const auto& c : cases) {
        const QString normalized = FullText::NormalizeText(QString::fromUtf8(c.text));
        EXPECT_EQ(normalized, QString::fromUtf8(c.normalized)) << c.what;
        EXPECT_EQ(FullText::IndexPieces(normalized), QString::fromUtf8(c.pieces)) << c.what;
    }

    // A phrase becomes its consecutive pieces without the final lone character. One character or a
    // Latin word becomes a prefix search. A phrase with nothing left after normalization gives an
    // empty query for both engines.
    const struct {
        const char* what;
        const char* phrase;
        const char* file;
        const char* server;
    } queries[] = {
        {"phrase: consecutive pieces, not the last character alone", "违约责任", "\"违约 约责 责任\"",
         "'违约' <-> '约责' <-> '责任'"},
        {"one character: any piece beginning with it", "违", "违*", "'违':*"},
        {"Latin word: case folded, its beginning", "PayMent", "payment*", "'payment':*"},
        {"run inside the phrase keeps its last character", "合同 abc", "\"合同 同 abc*\"", "'合同' <-> '同' <-> 'abc':*"},
        {"nothing to search for", "，。", "", ""},
    };
    for (const auto& q : queries) {
        EXPECT_EQ(FullText::FileMatchQuery(QString::fromUtf8(q.phrase)), QString::fromUtf8(q.file)) << q.what;
        EXPECT_EQ(FullText::ServerMatchQuery(QString::fromUtf8(q.phrase)), QString::fromUtf8(q.server)) << q.what;
    }
}

class FullTextStore : public KorvanTest {
protected:
    qint64 addContract(const QString& code, const QString& name, const QString& memo = QString())
    {
        db().exec(QStringLiteral("insert into Contract(F_code, F_name, F_memo1) values (?, ?, ?)"), {code, name, memo});
        // lastInsertId gives the new row's F_ID, which the other rows then use as their F_cltID.
        return db().lastInsertId();
    }
    qint64 addScan(qint64 contract, const QString& name, const QByteArray& picture)
    {
        db().exec(QStringLiteral("insert into t_TPrec(F_cltID, F_FileName, F_HTimage) values (?, ?, ?)"),
                  {contract, name, picture});
        return db().lastInsertId();
    }
    qint64 addAttachment(qint64 contract, const QString& name, const QByteArray& file)
    {
        db().exec(QStringLiteral("insert into t_FJrec(F_cltID, F_fileName, F_fileOLE) values (?, ?, ?)"),
                  {contract, name, file});
        return db().lastInsertId();
    }
    // Stores a contract's own texts as the worker does.
    void indexContract(qint64 id)
    {
        // ContractTexts collects the contract's own fields as pages together with their hash. They
        // are stored with the contract id as both record and contract.
        const FullText::ContractDocument doc = FullText::ContractTexts(db(), id);
        PendingDocument d;
        d.source = Source::Contract;
        d.recordId = d.contractId = id;
        FullText::StoreText(db(), d, doc.hash, doc.pages);
    }
    PendingDocument document(Source s, qint64 record, qint64 contract, const QString& name)
    {
        return pendingDocument(s, record, contract, name);
    }
    void store(Source s, qint64 record, qint64 contract, const QString& name, const QList<QPair<int, QString>>& pages)
    {
        // All texts stored through this helper share the hash "h". The tests here never compare
        // hashes.
        FullText::StoreText(db(), document(s, record, contract, name), QByteArray("h"), pages);
    }
    QSet<qint64> hits(const QString& phrase) { return contractsHolding(db(), phrase); }
    int textRows(Source s, qint64 record)
    {
        return db().scalar(QStringLiteral("select count(*) from t_FTtext where F_source = ? and F_recID = ?"),
                           {int(s), record})
            .toInt();
    }
    bool isPending(Source s, qint64 record)
    {
        // Checks whether the document is among the first 1000 pending documents.
        for (const PendingDocument& d : FullText::Pending(db(), 1000))
            if (d.source == s && d.recordId == record) return true;
        return false;
    }
};

// Each case lists exactly the contracts expected to hold the phrase. Words that appear apart, or
// with different punctuation between them, do not count.
TEST_F(FullTextStore, FindsExactlyTheContractsHoldingThePhrase)
{
    const qint64 whole = addContract(QStringLiteral("HT1"), QStringLiteral("设备采购"), QStringLiteral("本合同违约责任由乙方承担"));
    const qint64 apart = addContract(QStringLiteral("HT2"), QStringLiteral("租赁"), QStringLiteral("违约金另计，责任自负"));
    const qint64 broken = addContract(QStringLiteral("HT3"), QStringLiteral("服务"));
    const qint64 latin = addContract(QStringLiteral("HT4"), QStringLiteral("进口"));
    const qint64 none = addContract(QStringLiteral("HT5"), QStringLiteral("维修"), QStringLiteral("无关内容"));
    const qint64 stop = addContract(QStringLiteral("HT6"), QStringLiteral("会签"), QStringLiteral("由甲方。乙方签字"));
    for (qint64 id : {whole, apart, broken, latin, none, stop}) indexContract(id);
    const qint64 file = addAttachment(broken, QStringLiteral("条款.pdf"), QByteArray("pdf"));
    // The phrase is split by a line break in the attachment's text and still matches as 违约责任.
    store(Source::Attachment, file, broken, QStringLiteral("条款.pdf"), {{1, QStringLiteral("第三条 违约\n责任条款")}});
    const qint64 quote = addAttachment(none, QStringLiteral("报价单.xyz"), QByteArray("?"));
    // This attachment has no pages, yet it is found by its file name in the "an attachment's file
    // name" case.
    store(Source::Attachment, quote, none, QStringLiteral("报价单.xyz"), {});
    const qint64 scan = addScan(latin, QStringLiteral("p1.jpg"), QByteArray("jpg"));
    store(Source::Scan, scan, latin, QStringLiteral("p1.jpg"), {{1, QStringLiteral("Payment Terms apply to ALL orders")}});

    const struct {
        const char* what;
        const char* phrase;
        QSet<qint64> expected;
    } cases[] = {
        {"phrase in a contract's text and across a line break", "违约责任", {whole, broken}},
        {"the same words apart do not match", "违约金另计", {apart}},
        {"one character", "违", {whole, apart, broken}},
        {"one character at the end of a run", "章", {}},
        {"Latin word, other case", "PAYMENT", {latin}},
        {"Latin phrase", "terms apply", {latin}},
        {"beginning of a Latin word", "ord", {latin}},
        {"phrase with OCR spaces typed", "责任 条款", {broken}},
        {"contract name", "设备采购", {whole}},
        {"an attachment's file name", "报价单", {none}},
        {"punctuation as typed", "甲方。乙方", {stop}},
        {"other punctuation between the same words", "甲方，乙方", {}},
        {"nothing matches", "保密协议", {}},
        {"punctuation only", "，", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hits(QString::fromUtf8(c.phrase)), c.expected) << c.what;
}

// Each case builds a fresh contract with one scan and one attachment, all indexed, then changes
// one row. Deleting a record drops its hits without queueing anything. Replacing a file or picture
// drops the hits and queues the record again. Changing another column keeps everything. Deleting
// the contract leaves none of its text rows.
TEST_F(FullTextStore, DeletedOrReplacedRecordsLeaveNoHit)
{
    const struct {
        const char* what;
        std::function<void(Connection&, qint64 contract, qint64 scan, qint64 file)> change;
        bool contractHit, scanHit, fileHit;
        bool scanPending, filePending;
    } cases[] = {
        {"attachment deleted",
         [](Connection& db, qint64, qint64, qint64 f) {
             db.exec(QStringLiteral("delete from t_FJrec where F_ID = ?"), {f});
         },
         true, true, false, false, false},
        {"scan deleted",
         [](Connection& db, qint64, qint64 s, qint64) {
             db.exec(QStringLiteral("delete from t_TPrec where F_ID = ?"), {s});
         },
         true, false, true, false, false},
        {"attachment replaced",
         [](Connection& db, qint64, qint64, qint64 f) {
             db.exec(QStringLiteral("update t_FJrec set F_fileOLE = ? where F_ID = ?"), {QByteArray("new"), f});
         },
         true, true, false, false, true},
        {"picture replaced",
         [](Connection& db, qint64, qint64 s, qint64) {
             db.exec(QStringLiteral("update t_TPrec set F_HTimage = ? where F_ID = ?"), {QByteArray("new"), s});
         },
         true, false, true, true, false},
        {"another column of the attachment changed",
         [](Connection& db, qint64, qint64, qint64 f) {
             db.exec(QStringLiteral("update t_FJrec set F_memo1 = ? where F_ID = ?"), {QStringLiteral("备注"), f});
         },
         true, true, true, false, false},
        {"contract deleted",
         [](Connection& db, qint64 k, qint64, qint64) {
             db.exec(QStringLiteral("delete from Contract where F_ID = ?"), {k});
         },
         false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The case name goes into the code so that each case's contract gets a distinct code.
        const qint64 k = addContract(QStringLiteral("HT-%1").arg(c.what), QStringLiteral("甲方合同"),
                                     QStringLiteral("主要条款"));
        indexContract(k);
        const qint64 s = addScan(k, QStringLiteral("p.jpg"), QByteArray("jpg"));
        store(Source::Scan, s, k, QStringLiteral("p.jpg"), {{1, QStringLiteral("扫描页面文字")}});
        const qint64 f = addAttachment(k, QStringLiteral("a.txt"), QByteArray("txt"));
        store(Source::Attachment, f, k, QStringLiteral("a.txt"), {{1, QStringLiteral("附件正文内容")}});
        c.change(db(), k, s, f);
        EXPECT_EQ(hits(QStringLiteral("主要条款")).contains(k), c.contractHit) << c.what;
        EXPECT_EQ(hits(QStringLiteral("扫描页面")).contains(k), c.scanHit) << c.what;
        EXPECT_EQ(hits(QStringLiteral("附件正文")).contains(k), c.fileHit) << c.what;
        EXPECT_EQ(isPending(Source::Scan, s), c.scanPending) << c.what;
        EXPECT_EQ(isPending(Source::Attachment, f), c.filePending) << c.what;
        if (!c.contractHit) {
            EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_FTtext where F_cltID = ?"), {k}).toInt(), 0)
                << c.what;
        }
    }
}

// Changing a column that is not searched leaves the contract read. Changing its name drops the old
// words at once and queues it until it is indexed again.
TEST_F(FullTextStore, ContractTextsAreReadAgainWhenTheyChange)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("旧名称"));
    indexContract(k);
    EXPECT_FALSE(isPending(Source::Contract, k));
    db().exec(QStringLiteral("update Contract set F_status = ? where F_ID = ?"), {QStringLiteral("执行中"), k});
    EXPECT_FALSE(isPending(Source::Contract, k)) << "a column that is not searched";
    db().exec(QStringLiteral("update Contract set F_name = ? where F_ID = ?"), {QStringLiteral("新名称"), k});
    EXPECT_TRUE(isPending(Source::Contract, k));
    EXPECT_TRUE(hits(QStringLiteral("旧名称")).isEmpty());
    indexContract(k);
    EXPECT_EQ(hits(QStringLiteral("新名称")), QSet<qint64>{k});
}

// Pending lists every contract before any scan or attachment. It skips records of missing
// contracts, and PendingCount agrees with it. Starting after a document returns only what follows
// it. A stored failure leaves the queue until Retry.
TEST_F(FullTextStore, PendingListsContractsFirstAndNeverAFailureAgain)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("合同"));
    // F_cltID k + 1000 points at no contract created here, and this scan must never be listed.
    const qint64 orphan = addScan(k + 1000, QStringLiteral("orphan.jpg"), QByteArray("x"));
    const qint64 s = addScan(k, QStringLiteral("p.jpg"), QByteArray("jpg"));
    const qint64 f = addAttachment(k, QStringLiteral("a.pdf"), QByteArray("pdf"));
    const int before = FullText::PendingCount(db());
    QList<PendingDocument> pending = FullText::Pending(db(), 1000);
    ASSERT_FALSE(pending.isEmpty());
    // Seeded contracts may be there too: every contract comes before any record.
    int lastContract = -1, firstRecord = int(pending.size());
    for (int i = 0; i < pending.size(); ++i) {
        if (pending[i].source == Source::Contract) lastContract = i;
        else firstRecord = qMin(firstRecord, i);
        EXPECT_NE(pending[i].recordId == orphan && pending[i].source == Source::Scan, true) << "record of no contract";
    }
    EXPECT_LT(lastContract, firstRecord);
    EXPECT_EQ(before, pending.size());
    EXPECT_TRUE(isPending(Source::Scan, s));
    // Going on after a document skips everything before it in that order.
    const PendingDocument scan = document(Source::Scan, s, k, QStringLiteral("p.jpg"));
    // Only attachment f follows scan s. Contract k itself, still pending, comes earlier in the
    // order.
    const QList<PendingDocument> after = FullText::Pending(db(), 1000, &scan);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].source, Source::Attachment);
    EXPECT_EQ(after[0].recordId, f);

    FullText::StoreFailure(db(), document(Source::Attachment, f, k, QStringLiteral("a.pdf")), QByteArray("h"),
                           QStringLiteral("PDF 文件已加密"));
    EXPECT_FALSE(isPending(Source::Attachment, f));
    // Storing the failure takes exactly one document off the pending count.
    EXPECT_EQ(FullText::PendingCount(db()), before - 1);
    const QList<FullText::Failure> failures = FullText::Failures(db());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].contractCode, QStringLiteral("HT1"));
    EXPECT_EQ(failures[0].documentName, QStringLiteral("a.pdf"));
    EXPECT_EQ(failures[0].reason, QStringLiteral("PDF 文件已加密"));
    EXPECT_EQ(failures[0].recordId, f);

    FullText::Retry(db(), Source::Attachment, f);
    EXPECT_TRUE(isPending(Source::Attachment, f));
    EXPECT_TRUE(FullText::Failures(db()).isEmpty());
}

TEST_F(FullTextStore, NothingIsStoredForARecordGoneOrReplacedWhileRead)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("合同"));
    const qint64 f = addAttachment(k, QStringLiteral("a.txt"), QByteArray("12345"));
    const qint64 g = addAttachment(k, QStringLiteral("b.txt"), QByteArray("12345"));
    PendingDocument read = document(Source::Attachment, f, k, QStringLiteral("a.txt"));
    // The document was read when its content was 5 bytes, the length of "12345". The update below
    // makes it 7 bytes, so the text read earlier is expected to be discarded and the record to
    // stay pending.
    read.contentBytes = 5;
    db().exec(QStringLiteral("update t_FJrec set F_fileOLE = ? where F_ID = ?"), {QByteArray("1234567"), f});
    FullText::StoreText(db(), read, QByteArray("h"), {{1, QStringLiteral("旧的内容")}});
    EXPECT_EQ(textRows(Source::Attachment, f), 0);
    EXPECT_TRUE(isPending(Source::Attachment, f));

    // The record is deleted before its failure is stored, and no text row may appear for it.
    db().exec(QStringLiteral("delete from t_FJrec where F_ID = ?"), {g});
    FullText::StoreFailure(db(), document(Source::Attachment, g, k, QStringLiteral("b.txt")), QByteArray("h"),
                           QStringLiteral("读取超时"));
    EXPECT_EQ(textRows(Source::Attachment, g), 0);
    EXPECT_TRUE(hits(QStringLiteral("旧的内容")).isEmpty());
}

// Snippets returns the hits only for the contracts asked for: 'other' also holds the phrase but is
// left out. The contract's own text comes before the scan, and 第一页 has no hit. A long page is cut
// to 20 characters on each side of the phrase, with ellipses, and its line break removed.
TEST_F(FullTextStore, SnippetsNameTheDocumentPageAndWords)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("采购"), QStringLiteral("甲方应按期付款，否则承担违约责任。"));
    indexContract(k);
    const qint64 s1 = addScan(k, QStringLiteral("第一页.jpg"), QByteArray("1"));
    const qint64 s2 = addScan(k, QStringLiteral("第二页.jpg"), QByteArray("2"));
    store(Source::Scan, s1, k, QStringLiteral("第一页.jpg"), {{1, QStringLiteral("封面")}});
    const QString longBefore = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五");
    store(Source::Scan, s2, k, QStringLiteral("第二页.jpg"), {{1, longBefore + QStringLiteral("违约\n责任") + longBefore}});
    const qint64 other = addContract(QStringLiteral("HT2"), QStringLiteral("其它"), QStringLiteral("违约责任"));
    indexContract(other);

    const QList<FullText::Hit> hits = FullText::Snippets(db(), {k}, QStringLiteral("违约责任"));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].source, Source::Contract);
    EXPECT_EQ(hits[0].documentName, QStringLiteral("合同主要内容"));
    EXPECT_EQ(hits[0].snippet, QStringLiteral("甲方应按期付款，否则承担违约责任。"));
    EXPECT_EQ(hits[1].source, Source::Scan);
    EXPECT_EQ(hits[1].recordId, s2);
    EXPECT_EQ(hits[1].page, 2);
    EXPECT_EQ(hits[1].documentName, QStringLiteral("第二页.jpg"));
    EXPECT_EQ(hits[1].snippet, QStringLiteral("…") + longBefore.right(20) + QStringLiteral("违约责任") + longBefore.left(20)
                                   + QStringLiteral("…"));
}

TEST_F(FullTextStore, LongTextsAreFoundAnywhere)
{
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("长文档"));
    const qint64 f = addAttachment(k, QStringLiteral("long.txt"), QByteArray("x"));
    QString text;
    while (text.size() < 20000) text += QStringLiteral("这是一段很长的普通文字。");
    // One phrase at the end, one across where a long text is cut into pieces.
    text.insert(4000 - 3, QStringLiteral("保密义务"));
    text += QStringLiteral("知识产权归属");
    store(Source::Attachment, f, k, QStringLiteral("long.txt"), {{1, text}});
    EXPECT_EQ(hits(QStringLiteral("知识产权归属")), QSet<qint64>{k});
    EXPECT_EQ(hits(QStringLiteral("保密义务")), QSet<qint64>{k});
    // The phrase yields a single snippet even though the text is stored in several pieces.
    EXPECT_EQ(FullText::Snippets(db(), {k}, QStringLiteral("保密义务")).size(), 1);
}

// Dropping the text tables (and, on the server, the trigger functions) brings the database back to
// the state before full text. EnsureSchema must recreate all of it, run twice without error, and
// bring back the deletion triggers.
TEST_F(FullTextStore, OlderDatabasesGetTheTablesAndTriggers)
{
    const QStringList drop = db().engine() == Connection::Engine::File
                                 ? QStringList{QStringLiteral("DROP TABLE t_FTindex"), QStringLiteral("DROP TABLE t_FTtext")}
                                 : QStringList{QStringLiteral("DROP TABLE t_FTtext"),
                                               QStringLiteral("DROP FUNCTION ft_forget_contract() CASCADE"),
                                               QStringLiteral("DROP FUNCTION ft_forget_scan() CASCADE"),
                                               QStringLiteral("DROP FUNCTION ft_forget_attachment() CASCADE")};
    for (const QString& s : drop) db().execScript(s);
    ASSERT_FALSE(db().hasTable(QStringLiteral("t_FTtext")));
    FullText::EnsureSchema(db());
    FullText::EnsureSchema(db());  // a second time changes nothing
    const qint64 k = addContract(QStringLiteral("HT1"), QStringLiteral("旧库合同"));
    indexContract(k);
    EXPECT_EQ(hits(QStringLiteral("旧库合同")), QSet<qint64>{k});
    db().exec(QStringLiteral("delete from Contract where F_ID = ?"), {k});
    EXPECT_TRUE(hits(QStringLiteral("旧库合同")).isEmpty());
}

// A restore brings back the words stored with its own data and no others, together with the
// triggers. A backup taken before the text tables existed leaves an empty t_FTtext after the
// restore.
TEST_F(FullTextStore, ServerRestoresKeepTheWordsOfTheirOwnData)
{
    KORVAN_SERVER_ENGINE_ONLY();
    const qint64 kept = addContract(QStringLiteral("HT1"), QStringLiteral("备份时的合同"));
    indexContract(kept);
    const QString withWords = home() + QStringLiteral("/new.back");
    db().backupTo(withWords);
    // A backup made before the documents' words existed.
    db().execScript(QStringLiteral("DROP TABLE t_FTtext; DROP FUNCTION ft_forget_contract() CASCADE; "
                                   "DROP FUNCTION ft_forget_scan() CASCADE; DROP FUNCTION ft_forget_attachment() CASCADE"));
    const QString older = home() + QStringLiteral("/old.back");
    db().backupTo(older);
    FullText::EnsureSchema(db());
    const qint64 later = addContract(QStringLiteral("HT2"), QStringLiteral("备份后的合同"));
    indexContract(later);

    db().restoreFrom(withWords, QStringLiteral("1"), home());
    // The restored database is read through a fresh connection.
    auto restored = db().reopen();
    const auto hitsIn = [](Connection& c, const QString& phrase) {
        // ContractIdsContaining builds the engine's SQL for the phrase, so the restored connection
        // is searched directly, without the fixture's connection.
        const SqlWithParams q = FullText::ContractIdsContaining(c.engine(), phrase);
        return c.query(q.sql, q.params).rowCount();
    };
    EXPECT_EQ(hitsIn(*restored, QStringLiteral("备份时的合同")), 1);
    EXPECT_EQ(hitsIn(*restored, QStringLiteral("备份后的合同")), 0);
    restored->exec(QStringLiteral("delete from Contract where F_ID = ?"), {kept});
    EXPECT_EQ(hitsIn(*restored, QStringLiteral("备份时的合同")), 0) << "the triggers came back with their tables";
    // The first restored connection is released before the next restore.
    restored.reset();

    db().restoreFrom(older, QStringLiteral("2"), home());
    restored = db().reopen();
    EXPECT_EQ(restored->scalar(QStringLiteral("select count(*) from t_FTtext")).toInt(), 0)
        << "an older backup leaves no words of the data it replaced";
}
