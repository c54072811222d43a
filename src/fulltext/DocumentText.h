#pragma once
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

// Reading the words of a contract's documents: scanned pages by OCR, and the
// attachments' own text (PDF, .docx, .xlsx, .txt/.csv). Every read is bounded
// in input size, unpacked size, text length and time; a document that cannot
// be read yields a reason in the user's words, never an exception or a crash
// of the program (the isolated read runs in a child process).

enum class DocumentKind { Scan, Attachment };

// The named limits of one read; ReadLimits::fromSettings() reads the program's
// settings ([fulltext] in config.ini) over these defaults.
struct ReadLimits {
    qint64 maxInputBytes = 50ll * 1024 * 1024;     // larger documents are recorded, not read
    qint64 maxUnpackedBytes = 200ll * 1024 * 1024;  // a .docx/.xlsx unpacking past this is refused
    qint64 maxTextChars = 5ll * 1000 * 1000;       // text beyond this is cut, and the cut is said
    int timeoutMs = 120 * 1000;                     // one document's reading time
    qint64 maxMemoryBytes = 1536ll * 1024 * 1024;   // the child reader's address space
    static ReadLimits fromSettings();
};

struct DocumentPage {
    int page = 1;  // 1-based: the PDF's page, or 1 for a document without pages
    QString text;
};

struct ReadOutcome {
    bool ok = false;
    QList<DocumentPage> pages;  // empty text is fine (a blank page, a picture without words)
    QString reason;             // when !ok: why, in the user's words ("PDF 文件已加密" …); when ok, a note such as the cut
    bool truncated = false;     // the text was cut at maxTextChars
};

// The outcome as the child reader sends it to the program.
QDataStream& operator<<(QDataStream& out, const ReadOutcome& outcome);
QDataStream& operator>>(QDataStream& in, ReadOutcome& outcome);

// Reads in a child process (korvan-reader) under the time and memory limits:
// a reader that hangs is stopped, one that crashes is reported, and neither
// touches the caller.
ReadOutcome ReadDocumentIsolated(DocumentKind kind, const QByteArray& content, const QString& fileName,
                                 const ReadLimits& limits);

// The child reader's path: $KORVAN_READER, else korvan-reader beside the
// running program, else the one the build made.
QString ReaderProgramPath();
