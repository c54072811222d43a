#pragma once
#include <QString>
#include <QStringList>

// How text is made searchable. Chinese has no spaces between words and OCR
// puts spaces between characters, so the stored text drops whitespace between
// two CJK characters and shortens every other whitespace run to one space;
// full-width Latin letters and digits become their plain forms. The index
// holds pieces: every run of CJK characters as overlapping two-character
// pieces and its last character alone, and Latin words lower-cased. CJK
// punctuation separates runs.
namespace FullText {

// An ideograph (basic block, Extension A and beyond, compatibility forms),
// kana or Hangul syllable: a character of a CJK run.
bool IsCjkLetter(char32_t c);
// CJK and full-width punctuation and the ideographic space: separates runs,
// and whitespace beside it is dropped like whitespace between characters.
bool IsCjkPunctuation(char32_t c);

// The stored, searchable form of a text.
QString NormalizeText(const QString& text);

// The pieces of a (normalized) text, space-separated, for the index.
QString IndexPieces(const QString& normalized);

// The query matching a phrase's pieces consecutively, for each engine: an
// FTS4 MATCH text ("违约 约责 责任") and a tsquery text ('违约' <-> '约责').
// A phrase ending in one CJK character or a Latin word matches it as the
// beginning of a piece. Empty when the phrase has nothing to search for.
QString FileMatchQuery(const QString& phrase);
QString ServerMatchQuery(const QString& phrase);

}  // namespace FullText
