/*
 * Turns text into its stored form, into the space-separated pieces written to the index, and into
 * match queries for two search engines. runsOf is the shared splitter: it folds width, lower-cases
 * Latin letters, and cuts text into CJK runs and word runs at every other character. IndexPieces
 * writes each CJK run as overlapping pairs plus its last character alone. phraseTokens rebuilds
 * the same pairs from a search phrase, so the phrase matches as a consecutive sequence of indexed
 * pieces. FileMatchQuery and ServerMatchQuery only format those tokens for each engine's syntax.
 */
#include "fulltext/TextPieces.h"

#include <QChar>
#include <QList>

namespace FullText {

bool IsCjkLetter(char32_t c)
{
    // Decides which characters join a CJK run in runsOf; a character that fails this test but is a
    // letter or number joins a Latin word run instead.
    return (c >= 0x4E00 && c <= 0x9FFF)      // unified ideographs
           || (c >= 0x3400 && c <= 0x4DBF)   // Extension A
           || (c >= 0x20000 && c <= 0x323AF) // Extensions B and beyond
           || (c >= 0xF900 && c <= 0xFAFF)   // compatibility ideographs
           || (c >= 0x3040 && c <= 0x30FA)   // kana
           || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)
           || (c >= 0xAC00 && c <= 0xD7AF)   // Hangul syllables
           || c == 0x3005 || c == 0x3007;    // 々 〇
}

bool IsCjkPunctuation(char32_t c)
{
    // Both marks fall inside the 0x3001–0x303F range below, but they are letters, so they are
    // excluded first; they then stay inside a run instead of cutting it.
    if (c == 0x3005 || c == 0x3007) return false;
    return (c >= 0x3001 && c <= 0x303F) || c == 0x30FB || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF0F)
           || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)
           || (c >= 0xFFE0 && c <= 0xFFEE);
}

namespace {
// Maps by offset from the start of each block: 0xFF15 becomes U'0' + 5, that is '5', and 0xFF21
// becomes 'A'; every other character is returned unchanged.
char32_t foldWidth(char32_t c)
{
    if (c >= 0xFF10 && c <= 0xFF19) return U'0' + (c - 0xFF10);
    if (c >= 0xFF21 && c <= 0xFF3A) return U'A' + (c - 0xFF21);
    if (c >= 0xFF41 && c <= 0xFF5A) return U'a' + (c - 0xFF41);
    return c;
}

bool isBlank(char32_t c)
{
    // Control and format characters also count as blank, so they separate words but never reach
    // the stored text.
    if (QChar::isSpace(c)) return true;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format;
}

// NormalizeText drops whitespace entirely when the characters on both sides of it are wide.
bool isWide(char32_t c) { return IsCjkLetter(c) || IsCjkPunctuation(c); }

// CJK letters are excluded even though Qt counts them as letters, because they form their own
// runs.
bool isWordLetter(char32_t c) { return !IsCjkLetter(c) && QChar::isLetterOrNumber(c); }

void append(QString& out, char32_t c)
{
    // A character above the BMP, such as an Extension B ideograph, needs a surrogate pair in
    // UTF-16; a single char16_t would cut it.
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(static_cast<char16_t>(c));
    }
}

// One searchable run of a text: CJK characters or a Latin word (lower case).
struct Run {
    // Which kind of run this is; every character in one run has the same kind.
    bool cjk = false;
    // Code points of the run; Latin characters are already lower-cased.
    QList<char32_t> chars;
};

QList<Run> runsOf(const QString& text)
{
    QList<Run> runs;
    Run cur;
    // An empty run is never pushed, so several separators in a row produce no empty runs.
    auto flush = [&] {
        if (!cur.chars.isEmpty()) runs << cur;
        cur = Run();
    };
    for (char32_t c : text.toUcs4()) {
        c = foldWidth(c);
        const bool cjk = IsCjkLetter(c);
        // Spaces, punctuation and symbols end the current run and are themselves dropped.
        if (!cjk && !isWordLetter(c)) {
            flush();
            continue;
        }
        // A switch between CJK and Latin starts a new run, so "abc合同" gives two runs.
        if (!cur.chars.isEmpty() && cur.cjk != cjk) flush();
        cur.cjk = cjk;
        if (!cjk) {
            // Lower-casing goes through QString because one character may lower-case to more than
            // one code point; each of them is appended.
            const QString lower = QString::fromUcs4(&c, 1).toLower();
            for (char32_t l : lower.toUcs4()) cur.chars << l;
        } else {
            cur.chars << c;
        }
    }
    flush();
    return runs;
}

QString textOf(const QList<char32_t>& chars, qsizetype from, qsizetype n)
{
    QString s;
    // The loop stops at the end of chars, so asking for more than remains returns a shorter
    // string.
    for (qsizetype i = from; i < from + n && i < chars.size(); ++i) append(s, chars[i]);
    return s;
}

// prefix marks a token that may match the beginning of a longer indexed piece.
struct Token {
    QString text;
    bool prefix = false;
};

// The tokens a phrase must match one after another. Inside the phrase a CJK
// run gives its pieces as the index has them; the last run may go on in the
// document, so it gives only its two-character pieces (or, one character
// long, a prefix), and a last Latin word is a prefix.
QList<Token> phraseTokens(const QString& phrase)
{
    // The phrase is normalized first, so width folding and blank handling match the stored text.
    const QList<Run> runs = runsOf(NormalizeText(phrase));
    QList<Token> out;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const bool last = r == runs.size() - 1;
        if (!run.cjk) {
            out << Token{textOf(run.chars, 0, run.chars.size()), last};
            continue;
        }
        const qsizetype n = run.chars.size();
        // A one-character run is indexed alone and as the first half of pairs; as a prefix in last
        // place it matches either form.
        if (n == 1) {
            out << Token{textOf(run.chars, 0, 1), last};
            continue;
        }
        // A run a b c d gives ab, bc and cd. Only when another run follows is d added alone,
        // matching IndexPieces. In last place the document's run may continue, so its index holds
        // "de" rather than "d".
        for (qsizetype i = 0; i + 1 < n; ++i) out << Token{textOf(run.chars, i, 2), false};
        if (!last) out << Token{textOf(run.chars, n - 1, 1), false};
    }
    return out;
}
}  // namespace

QString NormalizeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // The space is decided only when the next non-blank character arrives. As a result, trailing
    // whitespace is dropped, and previous == 0 drops leading whitespace.
    bool pendingBlank = false;
    char32_t previous = 0;  // the last character written
    for (char32_t c : text.toUcs4()) {
        if (isBlank(c)) {
            pendingBlank = true;
            continue;
        }
        c = foldWidth(c);
        // For example, "合 同" becomes "合同", "a \t b" becomes "a b", and "合 b" keeps its single
        // space.
        if (pendingBlank && previous != 0 && !(isWide(previous) && isWide(c))) out += QLatin1Char(' ');
        pendingBlank = false;
        append(out, c);
        previous = c;
    }
    return out;
}

QString IndexPieces(const QString& normalized)
{
    QString out;
    // Joins pieces with single spaces and never writes a leading one.
    auto add = [&](const QString& piece) {
        if (!out.isEmpty()) out += QLatin1Char(' ');
        out += piece;
    };
    for (const Run& run : runsOf(normalized)) {
        if (!run.cjk) {
            add(textOf(run.chars, 0, run.chars.size()));
            continue;
        }
        // "合同书" gives "合同 同书 书". A one-character run skips the loop and gives only itself.
        for (qsizetype i = 0; i + 1 < run.chars.size(); ++i) add(textOf(run.chars, i, 2));
        add(textOf(run.chars, run.chars.size() - 1, 1));
    }
    return out;
}

QString FileMatchQuery(const QString& phrase)
{
    const QList<Token> tokens = phraseTokens(phrase);
    QStringList parts;
    for (const Token& t : tokens) parts << (t.prefix ? t.text + QLatin1Char('*') : t.text);
    // No tokens gives an empty string, and one token is returned bare, such as "contr*".
    if (parts.size() <= 1) return parts.join(QString());
    // Several tokens are quoted as an FTS phrase, so they must appear consecutively.
    return QLatin1Char('"') + parts.join(QLatin1Char(' ')) + QLatin1Char('"');
}

QString ServerMatchQuery(const QString& phrase)
{
    QStringList parts;
    for (const Token& t : phraseTokens(phrase))
        parts << QLatin1Char('\'') + t.text + QLatin1Char('\'') + (t.prefix ? QStringLiteral(":*") : QString());
    return parts.join(QStringLiteral(" <-> "));
}

}  // namespace FullText
