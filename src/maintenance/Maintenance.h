#pragma once
#include <QString>

class QWidget;

// Maintenance windows as the rest of the program opens them.

// 503: backup folder, automatic backup mode, backup and restore.
void ShowDataBack(QWidget* parent);
// 502: empties chosen tables in one step.
void ShowDataClear(QWidget* parent);
// 101: the company's particulars.
void ShowUserInfo(QWidget* parent);
// Help menu "关于我们".
void ShowAboutInfo(QWidget* parent);
// Help menu "浏览作者的网站": the product's web site in the browser.
void OpenMakerWebSite();

// The product maker's addresses shown by the about box.
namespace Maker {
inline const QString WebSite = QStringLiteral("https://korvan.example.com/");
inline const QString Email = QStringLiteral("support@korvan.example.com");
inline const QString Phone = QStringLiteral("400-000-0000");
}

// 501 (target "contract") and 506 (target "client"): the spreadsheet import
// wizard. True when rows were imported.
bool ImportFromExcel(const QString& target, QWidget* parent);
