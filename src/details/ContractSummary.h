#pragma once
#include <QString>

class Dataset;
class QPlainTextEdit;

// The facts of a contract as the detail editors show them in their read-only
// summary box: one line each, two blanks, a label and the field's plain text
// (dates as stored, amounts without format); an empty begin or end date leaves
// its line out.
QString ContractSummaryText(const Dataset& contracts, int row);

// Fills the box with the summary of the list's current row (empty when the
// list has none) and makes it read-only.
void ContractSummary(QPlainTextEdit* box, const Dataset& contracts);
