#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Documents the full-text tests make themselves.

// A part of an A4 page scanned at 300 dpi: a heading and two lines of a
// contract, Chinese and Latin, in the Chinese font, as a JPEG. It holds
// "违约责任" and "KV-2026-118".
QByteArray scannedPage();
// A zip archive of the given entries, as an office file is one.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries);
// A .docx of the paragraphs, each split into two runs as Word does.
QByteArray docx(const QStringList& paragraphs);
