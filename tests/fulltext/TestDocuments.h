#pragma once
#include "fulltext/FullTextStore.h"

#include <QByteArray>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Documents the full-text tests make themselves.

// One line of text on a scan, its baseline starting at (x, y).
struct ScanLine {
    int x, y;
    QString text;
};
// A scanned picture of the lines in the Chinese font, as a JPEG at dpi.
QByteArray scanOf(int width, int height, int dpi, int pixelSize, const QList<ScanLine>& lines,
                  bool grey = false, int quality = 90);

// A part of an A4 page scanned at 300 dpi: a heading and two lines of a
// contract, Chinese and Latin, in the Chinese font, as a JPEG. It holds
// "违约责任" and "KV-2026-118".
QByteArray scannedPage();
// A zip archive of the given entries, as an office file is one.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries);
// A .docx of the paragraphs, each split into two runs as Word does.
QByteArray docx(const QStringList& paragraphs);

// What the reader hands over for one record.
FullText::PendingDocument pendingDocument(FullText::Source source, qint64 record, qint64 contract,
                                          const QString& name);
// The contracts the search statement gives for phrase.
QSet<qint64> contractsHolding(Connection& c, const QString& phrase);
