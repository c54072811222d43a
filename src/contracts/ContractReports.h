#pragma once
#include "reports/ReportServices.h"

class ContractBrowser;
class TFrmMain;

// The main window's reports: 303 … 311 over the current contract and the
// contract list, and 302, the report manager.
namespace ContractReports {

// The template name of command 303 … 311; empty for other codes.
QString templateOf(int code);

// "frxMain" (the contract list: every field, the grid's formats and shown
// columns, the current contract) and "frxDetail1" … "frxDetail6" (receipts and
// payments, execution, reminders, changes, scanned pages, attachments). The six
// detail lists are first opened for the current contract, so that no report
// ever lists another contract's records.
ReportJob makeJob(ContractBrowser* browser, const QString& name, QWidget* parent);

// Preview and designer of a contract report; nothing when the list is empty.
void preview(ContractBrowser* browser, const QString& name, QWidget* parent);
void design(ContractBrowser* browser, const QString& name, QWidget* parent);

// Gives the main window's commands 302 … 311 their handlers.
void install(TFrmMain* frm, ContractBrowser* browser);
}
