#pragma once
#include "data/SqlParts.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// The words of every contract's documents and own texts, stored in the same
// database with the hash of the content they came from, and indexed: FTS4 on
// the file engine, a tsvector with a GIN index on a server. Chinese runs are
// indexed as overlapping two-character pieces; every hit is confirmed on the
// stored text, so a phrase matches exactly.
namespace FullText {

// Where a stored text came from.
enum class Source { Contract, Scan, Attachment };

// Creates the tables, index and triggers when missing (new and older
// databases). The triggers remove a record's text in the same transaction as
// the record's delete, and drop it when the picture or file is replaced.
void EnsureSchema(Connection& c);

// One document waiting to be read.
struct PendingDocument {
    Source source = Source::Scan;
    qint64 recordId = 0;  // F_ID of the contract, t_TPrec or t_FJrec row
    qint64 contractId = 0;
    QString name;         // file name shown in snippets and the failures window
    // The size of the content that was read; when not -1, a record whose
    // content has another size by the time its text is stored was replaced
    // meanwhile, and nothing is stored for it.
    qint64 contentBytes = -1;
};
// Documents without text yet (or whose content changed); contracts' own texts
// come first, then the others in record order. count() says how many in all.
// With after, only the documents that come after it in that order.
QList<PendingDocument> Pending(Connection& c, int limit, const PendingDocument* after = nullptr);
int PendingCount(Connection& c);

// Stores a read's text (pages) or its failure reason for one record, with the
// hash of its content, in one transaction with the index rows.
void StoreText(Connection& c, const PendingDocument& d, const QByteArray& contentHash,
               const QList<QPair<int, QString>>& pages);
void StoreFailure(Connection& c, const PendingDocument& d, const QByteArray& contentHash, const QString& reason);

// One read's text or failure, for storing several in one transaction: every
// write makes another program instance read its pages anew, so the worker
// writes seldom.
struct ReadResult {
    PendingDocument document;
    QByteArray contentHash;
    QList<QPair<int, QString>> pages;
    bool failed = false;
    QString reason;
};
void StoreResults(Connection& c, const QList<ReadResult>& results);

// The contract's own texts as the pages of its one document (page n is the
// n-th of name, main content, exception description, the two parties and the
// five custom fields; empty ones left out), and the hash of them all.
struct ContractDocument {
    bool found = false;
    QList<QPair<int, QString>> pages;
    QByteArray hash;
};
ContractDocument ContractTexts(Connection& c, qint64 contractId);

// Reads a scan's picture or an attachment's file, its size checked first: a
// document over maxBytes is not read at all.
struct ContentRead {
    enum Status { Read, TooLarge, Gone } status = Gone;
    qint64 bytes = 0;
    QByteArray hash;  // SHA-1 of what was read
};
ContentRead ReadContent(Connection& c, const PendingDocument& d, qint64 maxBytes, QByteArray* content);

struct Failure {
    qint64 contractId = 0;
    QString contractCode, contractName, documentName, reason, when;
    Source source = Source::Scan;
    qint64 recordId = 0;
};
QList<Failure> Failures(Connection& c);
// Reads a failed document again at the next pass (the failures window's "重试").
void Retry(Connection& c, Source source, qint64 recordId);

// The statement selecting the F_ID of the contracts whose texts hold phrase
// (bound values; for "Contract.F_ID IN (...)" in the list's statement).
SqlWithParams ContractIdsContaining(Connection::Engine engine, const QString& phrase);

struct Hit {
    qint64 contractId = 0;
    Source source = Source::Contract;
    qint64 recordId = 0;
    int page = 1;  // 0: an attachment's file name
    QString documentName;  // the field's title for a contract's own text
    QString snippet;       // the words around the phrase
};
// Hits with snippets for the given contracts (the rows on screen).
QList<Hit> Snippets(Connection& c, const QList<qint64>& contractIds, const QString& phrase);

}  // namespace FullText
