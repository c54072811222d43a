/*
 * Keeps the extracted words of contracts, their scans and their attachments in t_FTtext, and
 * answers which contracts hold a phrase and with what snippets. The file engine indexes those rows
 * in an fts4 table, while the server uses a GIN-indexed tsvector column. EnsureSchema creates the
 * tables and triggers. Pending and PendingCount find records without any text row, and
 * ContractTexts and ReadContent fetch what is to be read. StoreText, StoreFailure and StoreResults
 * re-check a record and then replace its rows inside one transaction. Triggers drop a record's
 * rows when the record or its content changes, which makes it pending again; their source values
 * 0, 1 and 2 must match int(Source) for contract, scan and attachment.
 */
#include "fulltext/FullTextStore.h"

#include "fulltext/TextPieces.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QHash>
#include <QSet>
#include <optional>

namespace FullText {
namespace {
using Engine = Connection::Engine;

// The names schemaComplete counts. The first, tr_ft_text_del, exists only in the file schema.
constexpr const char* kTriggers[] = {"tr_ft_text_del",  "tr_ft_contract_del", "tr_ft_contract_upd", "tr_ft_tprec_del",
                                     "tr_ft_tprec_upd", "tr_ft_fjrec_del",    "tr_ft_fjrec_upd"};

// A long text is stored in overlapping pieces of about this many characters:
// a server keeps word positions only up to 16383, and a phrase found in a
// piece is confirmed on that piece alone.
constexpr int kChunkChars = 4000;
// Each piece starts 100 characters before the previous one ends, so a phrase of about 100
// characters that straddles a cut still lies whole in one piece.
constexpr int kChunkOverlap = 100;

// Around a phrase in a snippet, and the most hits listed for one contract.
constexpr int kSnippetContext = 20;
// Snippets adds no more hits for a contract once it holds this many.
constexpr int kMaxHitsPerContract = 20;

// The contract's own texts, each a page of its one document, with its title.
struct ContractField {
    const char* column;
    const char* title;
};
// Position gives the page number: F_name is page 1 and F_ZF5 is page 10. ContractTexts and
// fieldTitle both rely on this order, and the update triggers watch these same columns.
constexpr ContractField kContractFields[] = {
    {"F_name", "合同名称"},       {"F_memo1", "合同主要内容"}, {"F_memo2", "合同异常描述"},
    {"F_client1", "甲方单位"},    {"F_client2", "乙方单位"},   {"F_ZF1", "自定义字段1"},
    {"F_ZF2", "自定义字段2"},     {"F_ZF3", "自定义字段3"},    {"F_ZF4", "自定义字段4"},
    {"F_ZF5", "自定义字段5"}};

// t_FTindex's docid is the F_ID of its t_FTtext row, and tr_ft_text_del removes the index row
// along with it. Deleting from t_FTtext is therefore enough everywhere. The update triggers fire
// only on content, owner and name columns.
const char* const kFileSchema = R"SQL(
CREATE TABLE IF NOT EXISTS t_FTtext (
  F_ID INTEGER PRIMARY KEY,
  F_cltID INTEGER NOT NULL,
  F_source INTEGER NOT NULL,
  F_recID INTEGER NOT NULL,
  F_page INTEGER NOT NULL DEFAULT 1,
  F_name TEXT,
  F_hash TEXT,
  F_text TEXT,
  F_failed INTEGER NOT NULL DEFAULT 0,
  F_reason TEXT,
  F_editDate TEXT);
CREATE INDEX IF NOT EXISTS ix_fttext_rec ON t_FTtext(F_source, F_recID);
CREATE INDEX IF NOT EXISTS ix_fttext_cltid ON t_FTtext(F_cltID);
CREATE VIRTUAL TABLE IF NOT EXISTS t_FTindex USING fts4(F_pieces);
CREATE TRIGGER IF NOT EXISTS tr_ft_text_del AFTER DELETE ON t_FTtext
BEGIN DELETE FROM t_FTindex WHERE docid = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_contract_del AFTER DELETE ON Contract
BEGIN DELETE FROM t_FTtext WHERE F_cltID = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_contract_upd AFTER UPDATE ON Contract
WHEN old.F_name IS NOT new.F_name OR old.F_memo1 IS NOT new.F_memo1 OR old.F_memo2 IS NOT new.F_memo2
  OR old.F_client1 IS NOT new.F_client1 OR old.F_client2 IS NOT new.F_client2 OR old.F_ZF1 IS NOT new.F_ZF1
  OR old.F_ZF2 IS NOT new.F_ZF2 OR old.F_ZF3 IS NOT new.F_ZF3 OR old.F_ZF4 IS NOT new.F_ZF4
  OR old.F_ZF5 IS NOT new.F_ZF5 OR old.F_ID IS NOT new.F_ID
BEGIN DELETE FROM t_FTtext WHERE F_source = 0 AND F_recID = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_tprec_del AFTER DELETE ON t_TPrec
BEGIN DELETE FROM t_FTtext WHERE F_source = 1 AND F_recID = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_tprec_upd AFTER UPDATE OF F_HTimage, F_cltID, F_FileName ON t_TPrec
BEGIN DELETE FROM t_FTtext WHERE F_source = 1 AND F_recID = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_fjrec_del AFTER DELETE ON t_FJrec
BEGIN DELETE FROM t_FTtext WHERE F_source = 2 AND F_recID = old.F_ID; END;
CREATE TRIGGER IF NOT EXISTS tr_ft_fjrec_upd AFTER UPDATE OF F_fileOLE, F_cltID, F_fileName ON t_FJrec
BEGIN DELETE FROM t_FTtext WHERE F_source = 2 AND F_recID = old.F_ID; END;
)SQL";

// The searchable words live in F_tsv, so no trigger has to keep a second table. ft_forget_contract
// deletes every row of the contract on DELETE, and only its source-0 rows otherwise.
const char* const kServerSchema = R"SQL(
CREATE TABLE IF NOT EXISTS t_FTtext (
  F_ID bigserial PRIMARY KEY,
  F_cltID bigint NOT NULL,
  F_source integer NOT NULL,
  F_recID bigint NOT NULL,
  F_page integer NOT NULL DEFAULT 1,
  F_name text,
  F_hash text,
  F_text text,
  F_failed integer NOT NULL DEFAULT 0,
  F_reason text,
  F_editDate text,
  F_tsv tsvector);
CREATE INDEX IF NOT EXISTS ix_fttext_rec ON t_FTtext(F_source, F_recID);
CREATE INDEX IF NOT EXISTS ix_fttext_cltid ON t_FTtext(F_cltID);
CREATE INDEX IF NOT EXISTS ix_fttext_tsv ON t_FTtext USING gin(F_tsv);
CREATE OR REPLACE FUNCTION ft_forget_contract() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF TG_OP = 'DELETE' THEN
    DELETE FROM t_FTtext WHERE F_cltID = OLD.F_ID;
  ELSE
    DELETE FROM t_FTtext WHERE F_source = 0 AND F_recID = OLD.F_ID;
  END IF;
  RETURN NULL;
END $f$;
CREATE OR REPLACE FUNCTION ft_forget_scan() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN DELETE FROM t_FTtext WHERE F_source = 1 AND F_recID = OLD.F_ID; RETURN NULL; END $f$;
CREATE OR REPLACE FUNCTION ft_forget_attachment() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN DELETE FROM t_FTtext WHERE F_source = 2 AND F_recID = OLD.F_ID; RETURN NULL; END $f$;
CREATE OR REPLACE TRIGGER tr_ft_contract_del AFTER DELETE ON Contract
  FOR EACH ROW EXECUTE FUNCTION ft_forget_contract();
CREATE OR REPLACE TRIGGER tr_ft_contract_upd AFTER UPDATE ON Contract FOR EACH ROW
  WHEN (OLD.F_name IS DISTINCT FROM NEW.F_name OR OLD.F_memo1 IS DISTINCT FROM NEW.F_memo1
     OR OLD.F_memo2 IS DISTINCT FROM NEW.F_memo2 OR OLD.F_client1 IS DISTINCT FROM NEW.F_client1
     OR OLD.F_client2 IS DISTINCT FROM NEW.F_client2 OR OLD.F_ZF1 IS DISTINCT FROM NEW.F_ZF1
     OR OLD.F_ZF2 IS DISTINCT FROM NEW.F_ZF2 OR OLD.F_ZF3 IS DISTINCT FROM NEW.F_ZF3
     OR OLD.F_ZF4 IS DISTINCT FROM NEW.F_ZF4 OR OLD.F_ZF5 IS DISTINCT FROM NEW.F_ZF5
     OR OLD.F_ID IS DISTINCT FROM NEW.F_ID)
  EXECUTE FUNCTION ft_forget_contract();
CREATE OR REPLACE TRIGGER tr_ft_tprec_del AFTER DELETE ON t_TPrec
  FOR EACH ROW EXECUTE FUNCTION ft_forget_scan();
CREATE OR REPLACE TRIGGER tr_ft_tprec_upd AFTER UPDATE OF F_HTimage, F_cltID, F_FileName ON t_TPrec
  FOR EACH ROW EXECUTE FUNCTION ft_forget_scan();
CREATE OR REPLACE TRIGGER tr_ft_fjrec_del AFTER DELETE ON t_FJrec
  FOR EACH ROW EXECUTE FUNCTION ft_forget_attachment();
CREATE OR REPLACE TRIGGER tr_ft_fjrec_upd AFTER UPDATE OF F_fileOLE, F_cltID, F_fileName ON t_FJrec
  FOR EACH ROW EXECUTE FUNCTION ft_forget_attachment();
)SQL";

// Counts how many of the expected trigger names exist: 7 for the file engine, 6 for the server. It
// then checks for the fts table or the tsv index. Any missing piece makes EnsureSchema run the
// whole script again, which the IF NOT EXISTS and OR REPLACE clauses make repeatable.
bool schemaComplete(Connection& c)
{
    if (!c.hasTable(QStringLiteral("t_FTtext"))) return false;
    QStringList names;
    for (const char* t : kTriggers) names << QString::fromLatin1(t);
    // The file's text-row trigger keeps the FTS table; a server has none.
    const int expected = c.engine() == Engine::File ? names.size() : names.size() - 1;
    QString sql = c.engine() == Engine::File
                      ? QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name in (%1)")
                      : QStringLiteral("select count(distinct tgname) from pg_trigger where not tgisinternal and "
                                       "lower(tgname) in (%1)");
    QVariantList params;
    QStringList marks;
    for (const QString& n : names) {
        marks << QStringLiteral("?");
        params << n;
    }
    const int have = c.scalar(sql.arg(marks.join(QLatin1Char(','))), params).toInt();
    if (have < expected) return false;
    return c.engine() == Engine::Server ? c.hasIndex(QStringLiteral("ix_fttext_tsv"))
                                        : c.hasTable(QStringLiteral("t_FTindex"));
}

QString recordTable(Source s)
{
    switch (s) {
    case Source::Contract: return QStringLiteral("Contract");
    case Source::Scan: return QStringLiteral("t_TPrec");
    case Source::Attachment: return QStringLiteral("t_FJrec");
    }
    return {};
}

QString contentColumn(Source s)
{
    return s == Source::Scan ? QStringLiteral("F_HTimage") : QStringLiteral("F_fileOLE");
}

QString byteLength(Engine e) { return e == Engine::File ? QStringLiteral("length") : QStringLiteral("octet_length"); }

// The record is still there, under the same contract, with content of the size read.
bool recordUnchanged(Connection& c, const PendingDocument& d)
{
    if (d.source == Source::Contract)
        return c.scalar(QStringLiteral("select count(*) from Contract where F_ID = ?"), {d.recordId}).toInt() > 0;
    const QVariant size =
        c.scalar(QStringLiteral("select coalesce(%1(r.%2), 0) from %3 r where r.F_ID = ? and r.F_cltID = ? and "
                                "exists (select 1 from Contract k where k.F_ID = r.F_cltID)")
                     .arg(byteLength(c.engine()), contentColumn(d.source), recordTable(d.source)),
                 {d.recordId, d.contractId});
    if (!size.isValid()) return false;
    return d.contentBytes < 0 || size.toLongLong() == d.contentBytes;
}

// Pages 1 to 10 map to kContractFields titles. Any other page, such as 0 or 11, gets an empty
// title.
QString fieldTitle(int page)
{
    if (page >= 1 && page <= int(std::size(kContractFields))) return QString::fromUtf8(kContractFields[page - 1].title);
    return {};
}

// The pieces a long text is stored in; a short one stays whole.
QStringList chunksOf(const QString& text)
{
    // A 9000-character text gives the pieces [0,4000), [3900,7900) and [7800,9000). The loop stops
    // at the first piece that reaches the end.
    if (text.size() <= kChunkChars) return {text};
    QStringList out;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype n = qMin<qsizetype>(kChunkChars, text.size() - from);
        // Never between the two halves of one character.
        if (from + n < text.size() && text.at(from + n - 1).isHighSurrogate()) --n;
        out << text.mid(from, n);
        if (from + n >= text.size()) break;
        from += n - kChunkOverlap;
        // Moves the next start past a low surrogate, so no piece begins with half a pair.
        if (text.at(from).isLowSurrogate()) ++from;
    }
    return out;
}

// A failed row gets no searchable words: the server stores to_tsvector of an empty string, and the
// file engine writes no t_FTindex row. A file index row takes the new row's id as its docid, which
// is how tr_ft_text_del finds it.
void insertRow(Connection& c, const PendingDocument& d, int page, const QString& name, const QString& hash,
               const QString& text, bool failed, const QString& reason)
{
    const QString when = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QVariantList values{d.contractId, int(d.source), d.recordId, page, name, hash, text, failed ? 1 : 0,
                              reason, when};
    if (c.engine() == Engine::Server) {
        c.exec(QStringLiteral("insert into t_FTtext(F_cltID,F_source,F_recID,F_page,F_name,F_hash,F_text,F_failed,"
                              "F_reason,F_editDate,F_tsv) values (?,?,?,?,?,?,?,?,?,?,to_tsvector('simple', ?))"),
               QVariantList(values) << (failed ? QString() : IndexPieces(text)));
        return;
    }
    c.exec(QStringLiteral("insert into t_FTtext(F_cltID,F_source,F_recID,F_page,F_name,F_hash,F_text,F_failed,"
                          "F_reason,F_editDate) values (?,?,?,?,?,?,?,?,?,?)"),
           values);
    if (failed) return;
    const qint64 id = c.lastInsertId();
    c.exec(QStringLiteral("insert into t_FTindex(docid, F_pieces) values (?, ?)"), {id, IndexPieces(text)});
}

// Removes every row of the record, failed or not. On the file engine, the index rows go with them
// through the trigger.
void forget(Connection& c, Source s, qint64 recordId)
{
    c.exec(QStringLiteral("delete from t_FTtext where F_source = ? and F_recID = ?"), {int(s), recordId});
}

// A record is pending when no t_FTtext row of its source names it, so a failure row also counts as
// done. Scans and attachments whose contract is missing are skipped. Rows ascend by F_ID after
// afterId, so the last one returned serves as the cursor for the next call. The contract query
// selects F_ID twice, so columns 0 and 1 are record id and contract id for every source.
QList<PendingDocument> pendingOf(Connection& c, Source s, int limit, qint64 afterId)
{
    QList<PendingDocument> out;
    if (limit <= 0) return out;
    Dataset ds;
    if (s == Source::Contract) {
        ds = c.query(QStringLiteral("select k.F_ID, k.F_ID, k.F_name from Contract k where k.F_ID > ? and not exists "
                                    "(select 1 from t_FTtext t where t.F_source = 0 and t.F_recID = k.F_ID) "
                                    "order by k.F_ID limit ?"),
                     {afterId, limit});
    } else {
        const QString nameColumn = s == Source::Scan ? QStringLiteral("F_FileName") : QStringLiteral("F_fileName");
        ds = c.query(QStringLiteral("select r.F_ID, r.F_cltID, r.%1 from %2 r where r.F_ID > ? and exists (select 1 "
                                    "from Contract k where k.F_ID = r.F_cltID) and not exists (select 1 from t_FTtext "
                                    "t where t.F_source = ? and t.F_recID = r.F_ID) order by r.F_ID limit ?")
                         .arg(nameColumn, recordTable(s)),
                     {afterId, int(s), limit});
    }
    for (int r = 0; r < ds.rowCount(); ++r) {
        PendingDocument d;
        d.source = s;
        d.recordId = ds.integer(r, 0);
        d.contractId = ds.integer(r, 1);
        d.name = s == Source::Contract ? QString() : ds.text(r, 2);
        out << d;
    }
    return out;
}

QString hexHash(const QByteArray& hash) { return QString::fromLatin1(hash.toHex()); }
}  // namespace

// Does nothing once the schema is complete. Otherwise it opens its own transaction, unless the
// caller already has one, and leaves the commit to that caller.
void EnsureSchema(Connection& c)
{
    if (schemaComplete(c)) return;
    std::optional<Connection::Transaction> tx;
    if (!c.inTransaction()) tx.emplace(c, true);
    c.execScript(QString::fromUtf8(c.engine() == Engine::File ? kFileSchema : kServerSchema));
    if (tx) tx->commit();
}

// Walks contract, scan, then attachment. Sources before after->source are skipped, after's own
// source resumes past after->recordId, and later sources start from 0. Example: with limit 10 and
// after set to scan 57, contracts are skipped, scans above 57 fill up to 10 rows, and attachments
// fill what is left. The skip compares int(Source), so the enum's order must match this walk.
QList<PendingDocument> Pending(Connection& c, int limit, const PendingDocument* after)
{
    QList<PendingDocument> out;
    for (Source s : {Source::Contract, Source::Scan, Source::Attachment}) {
        if (after && int(s) < int(after->source)) continue;
        const qint64 from = after && s == after->source ? after->recordId : 0;
        out += pendingOf(c, s, limit - int(out.size()), from);
    }
    return out;
}

// Uses the same pending conditions as pendingOf, without cursor or limit, and sums the three
// sources.
int PendingCount(Connection& c)
{
    const QString contracts = QStringLiteral(
        "select count(*) from Contract k where not exists (select 1 from t_FTtext t where t.F_source = 0 and "
        "t.F_recID = k.F_ID)");
    const QString records = QStringLiteral(
        "select count(*) from %1 r where exists (select 1 from Contract k where k.F_ID = r.F_cltID) and not exists "
        "(select 1 from t_FTtext t where t.F_source = ? and t.F_recID = r.F_ID)");
    return c.scalar(contracts).toInt() + c.scalar(records.arg(recordTable(Source::Scan)), {int(Source::Scan)}).toInt()
           + c.scalar(records.arg(recordTable(Source::Attachment)), {int(Source::Attachment)}).toInt();
}

namespace {
// Within the caller's transaction.
void storeTextIn(Connection& c, const PendingDocument& d, const QByteArray& contentHash,
                 const QList<QPair<int, QString>>& pages)
{
    // A record deleted or replaced while it was read keeps no text of its old content.
    if (!recordUnchanged(c, d)) return;
    // The record is re-checked, its old rows are dropped and the new rows are written, all in the
    // caller's transaction, so the record never holds old and new rows together.
    forget(c, d.source, d.recordId);
    const QString hash = hexHash(contentHash);
    bool stored = false;
    // An attachment is found by its file name too (a file of no known type by its name alone).
    if (d.source == Source::Attachment) {
        const QString name = NormalizeText(d.name);
        if (!name.isEmpty()) {
            // The file-name row is stored as page 0, which hitHtml shows as the file-name note.
            insertRow(c, d, 0, d.name, hash, name, false, QString());
            stored = true;
        }
    }
    for (const auto& [page, raw] : pages) {
        const QString text = NormalizeText(raw);
        if (text.isEmpty()) continue;
        const QString name = d.source == Source::Contract ? fieldTitle(page) : d.name;
        // Each non-empty normalized page is stored as one row per piece, all with the same page
        // number. Contract pages are titled by their field name.
        for (const QString& chunk : chunksOf(text)) insertRow(c, d, page, name, hash, chunk, false, QString());
        stored = true;
    }
    // A document without words is done too: one empty row says so.
    if (!stored) insertRow(c, d, 1, d.source == Source::Contract ? QString() : d.name, hash, QString(), false, QString());
}

// Replaces any earlier rows, text or failure, with a single failed row on page 1 that carries the
// reason.
void storeFailureIn(Connection& c, const PendingDocument& d, const QByteArray& contentHash, const QString& reason)
{
    if (!recordUnchanged(c, d)) return;
    forget(c, d.source, d.recordId);
    insertRow(c, d, 1, d.name, hexHash(contentHash), QString(), true, reason);
}
}  // namespace

void StoreText(Connection& c, const PendingDocument& d, const QByteArray& contentHash,
               const QList<QPair<int, QString>>& pages)
{
    auto tx = c.transaction(true);
    storeTextIn(c, d, contentHash, pages);
    tx.commit();
}

void StoreFailure(Connection& c, const PendingDocument& d, const QByteArray& contentHash, const QString& reason)
{
    auto tx = c.transaction(true);
    storeFailureIn(c, d, contentHash, reason);
    tx.commit();
}

// Writes the whole batch in one transaction. Each result is re-checked on its own, so a record
// gone meanwhile is skipped without stopping the others.
void StoreResults(Connection& c, const QList<ReadResult>& results)
{
    if (results.isEmpty()) return;
    auto tx = c.transaction(true);
    for (const ReadResult& r : results) {
        if (r.failed) storeFailureIn(c, r.document, r.contentHash, r.reason);
        else storeTextIn(c, r.document, r.contentHash, r.pages);
    }
    tx.commit();
}

QList<Failure> Failures(Connection& c)
{
    // The left join keeps failures whose contract row is gone, with an empty code and name.
    // Ordering by F_editDate text is chronological because insertRow writes it as yyyy-MM-dd
    // hh:mm:ss.
    const Dataset ds = c.query(QStringLiteral(
        "select t.F_cltID, k.F_code, k.F_name, t.F_name, t.F_reason, t.F_editDate, t.F_source, t.F_recID from "
        "t_FTtext t left join Contract k on k.F_ID = t.F_cltID where t.F_failed = 1 order by t.F_editDate desc, "
        "t.F_ID desc"));
    QList<Failure> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        Failure f;
        f.contractId = ds.integer(r, 0);
        f.contractCode = ds.text(r, 1);
        f.contractName = ds.text(r, 2);
        f.documentName = ds.text(r, 3);
        f.reason = ds.text(r, 4);
        f.when = ds.text(r, 5);
        f.source = static_cast<Source>(ds.integer(r, 6));
        f.recordId = ds.integer(r, 7);
        out << f;
    }
    return out;
}

void Retry(Connection& c, Source source, qint64 recordId)
{
    // Deletes only a failed row, which makes the record pending again. A record with stored text
    // is left as it is.
    c.exec(QStringLiteral("delete from t_FTtext where F_source = ? and F_recID = ? and F_failed = 1"),
           {int(source), recordId});
}

namespace {
// A phrase of CJK characters only: its pieces, one after another, occur only
// inside one run of the text (every run ends in a one-character piece, which
// no two-character piece equals), so the index's match is the phrase itself.
bool onlyCjkLetters(const QString& normalized)
{
    // An empty normalized phrase gives false.
    const QList<uint> chars = normalized.toUcs4();
    return !chars.isEmpty() && std::all_of(chars.begin(), chars.end(), [](uint c) { return IsCjkLetter(c); });
}
}  // namespace

// An empty match query yields SQL that returns no rows. For a phrase of CJK letters only, the
// index match is taken as exact. Otherwise a row must also contain the normalized phrase: instr on
// the file engine, strpos of the lowercased text on the server. A contract id is returned once for
// each matching row, so it can repeat.
SqlWithParams ContractIdsContaining(Connection::Engine engine, const QString& phrase)
{
    const QString confirm = NormalizeText(phrase);
    const bool exact = onlyCjkLetters(confirm);
    const QString match = engine == Engine::File ? FileMatchQuery(phrase) : ServerMatchQuery(phrase);
    if (match.isEmpty()) return {QStringLiteral("select F_cltID from t_FTtext where 1 = 0"), {}};
    // Anything else (Latin words, punctuation) is confirmed on the stored text.
    if (engine == Engine::File) {
        const QString sql = QStringLiteral("select t.F_cltID from t_FTindex join t_FTtext t on t.F_ID = t_FTindex.docid "
                                           "where t_FTindex match ?");
        if (exact) return {sql, {match}};
        return {sql + QStringLiteral(" and instr(t.F_text, ?) > 0"), {match, confirm}};
    }
    const QString sql = QStringLiteral("select t.F_cltID from t_FTtext t where t.F_tsv @@ to_tsquery('simple', ?)");
    if (exact) return {sql, {match}};
    return {sql + QStringLiteral(" and strpos(lower(t.F_text), lower(?)) > 0"), {match, confirm}};
}

QList<Hit> Snippets(Connection& c, const QList<qint64>& contractIds, const QString& phrase)
{
    QList<Hit> out;
    const QString sought = NormalizeText(phrase);
    if (contractIds.isEmpty() || sought.isEmpty()) return out;
    QStringList marks;
    QVariantList params;
    for (qint64 id : contractIds) {
        marks << QStringLiteral("?");
        params << id;
    }
    params << sought;
    // Ordered by contract, source, record, page and id, so the first matching piece of each page
    // wins and the dedup key drops its overlapping neighbours.
    const Dataset ds = c.query(
        QStringLiteral("select F_cltID, F_source, F_recID, F_page, F_name, F_text from t_FTtext where F_cltID in (%1) "
                       "and F_failed = 0 and instr(F_text, ?) > 0 order by F_cltID, F_source, F_recID, F_page, F_ID")
            .arg(marks.join(QLatin1Char(','))),
        params);
    QSet<QString> seen;
    QHash<qint64, int> perContract;
    for (int r = 0; r < ds.rowCount(); ++r) {
        Hit h;
        h.contractId = ds.integer(r, 0);
        h.source = static_cast<Source>(ds.integer(r, 1));
        h.recordId = ds.integer(r, 2);
        h.page = int(ds.integer(r, 3));
        // Overlapping pieces of one page find the same words twice.
        const QString key = QStringLiteral("%1/%2/%3").arg(int(h.source)).arg(h.recordId).arg(h.page);
        if (seen.contains(key) || perContract.value(h.contractId) >= kMaxHitsPerContract) continue;
        const QString text = ds.text(r, 5);
        // The SQL filter uses instr, while this second search ignores case; a row whose text does
        // not hold the phrase here is skipped.
        const qsizetype at = text.indexOf(sought, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        seen.insert(key);
        ++perContract[h.contractId];
        h.documentName = ds.text(r, 4);
        // A scan's page becomes its position among the contract's scans by F_ID. Scans with record
        // ids 10, 14 and 22 become pages 1, 2 and 3.
        if (h.source == Source::Scan)
            h.page = c.scalar(QStringLiteral("select count(*) from t_TPrec where F_cltID = ? and F_ID <= ?"),
                              {h.contractId, h.recordId})
                         .toInt();
        // Keeps 20 characters on each side, with an ellipsis where the text was cut. A 4-character
        // phrase at 50 in a 200-character text gives mid(30, 44) with "…" at both ends.
        const qsizetype from = qMax<qsizetype>(0, at - kSnippetContext);
        const qsizetype to = qMin<qsizetype>(text.size(), at + sought.size() + kSnippetContext);
        h.snippet = (from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, to - from)
                    + (to < text.size() ? QStringLiteral("…") : QString());
        out << h;
    }
    return out;
}

// Reads the contract's ten fields. Only non-blank fields become pages, numbered by field order, so
// the page numbers may skip. The hash covers every field, blank ones too, each followed by a
// separator byte, so moving text between adjacent fields changes it. found stays false when the
// contract row is missing.
ContractDocument ContractTexts(Connection& c, qint64 contractId)
{
    QStringList columns;
    for (const ContractField& f : kContractFields) columns << QString::fromLatin1(f.column);
    const Dataset ds = c.query(QStringLiteral("select %1 from Contract where F_ID = ?").arg(columns.join(QLatin1Char(','))),
                               {contractId});
    ContractDocument out;
    if (ds.rowCount() == 0) return out;
    out.found = true;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int i = 0; i < columns.size(); ++i) {
        const QString text = ds.text(0, i);
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
        if (!text.trimmed().isEmpty()) out.pages << qMakePair(i + 1, text);
    }
    out.hash = hash.result();
    return out;
}

// The byte size is asked first. An invalid result gives Gone, and a size above maxBytes gives
// TooLarge without reading. Otherwise the content is appended piece by piece and hashed as it
// goes, and the callback returns false once the content passes maxBytes. The final size check
// still says TooLarge then. A zero-size record is Read, with empty content and the hash of no
// data. content must not be null.
ContentRead ReadContent(Connection& c, const PendingDocument& d, qint64 maxBytes, QByteArray* content)
{
    ContentRead r;
    const QString table = recordTable(d.source), column = contentColumn(d.source);
    const QVariant size = c.scalar(
        QStringLiteral("select coalesce(%1(%2), 0) from %3 where F_ID = ?").arg(byteLength(c.engine()), column, table),
        {d.recordId});
    if (!size.isValid()) {
        r.status = ContentRead::Gone;
        return r;
    }
    r.bytes = size.toLongLong();
    if (r.bytes > maxBytes) {
        r.status = ContentRead::TooLarge;
        return r;
    }
    content->clear();
    content->reserve(r.bytes);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (r.bytes > 0)
        c.readBlob(table, column, d.recordId, [&](const char* data, int length) {
            content->append(data, length);
            hash.addData(QByteArrayView(data, length));
            return content->size() <= maxBytes;
        });
    r.hash = hash.result();
    r.status = content->size() > maxBytes ? ContentRead::TooLarge : ContentRead::Read;
    return r;
}

}  // namespace FullText
