#pragma once
#include "fulltext/DocumentText.h"

// The readers themselves (Tesseract, Poppler, the zip and XML of office
// files, text decoding). Only the child reader and the tests link them: the
// program reads documents through ReadDocumentIsolated.

// Reads in this process. fileName gives the type by its extension for attachments.
ReadOutcome ReadDocumentText(DocumentKind kind, const QByteArray& content, const QString& fileName,
                             const ReadLimits& limits);

// The child reader's main: reads the document named on the command line and
// writes the outcome to stdout. Returns the process's exit code.
int RunReaderProcess(int argc, char** argv);
