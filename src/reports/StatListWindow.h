#pragma once
#include <QObject>
#include <QString>
#include <functional>

class DataGrid;
class QDialog;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class WindowKeys;

// What one statistics list brings to the shared window shape.
struct StatListSetup {
    QString gridName;       // stored grid layout
    QString templateName;   // report template of "打印" and "设置"
    QString exportTitle;    // sheet title of "导出"
    // Computes and shows the list; returns the row count, or -1 when it failed
    // (the window then keeps what it showed).
    std::function<int()> query;
    // The period caption "memoDate" of the reports.
    std::function<QString()> periodText;
};

// The shape every statistics list window shares: the toolbar "查询", "首项",
// "前项", "后项", "末项", "打印", "设置", "导出", "退出" (found by their object
// names tbQuery … tbExit) with the navigation rules, the keys (Ctrl+Q, Esc,
// PgUp, PgDn, Home, End, Enter to the next control), the grid's context menu
// "显示字段列表" / "保存当前设置", the report variables and the status bar whose
// third panel shows "记录数/" and the count. Move, print, settings and export
// stay disabled until the first "查询".
class StatListWindow : public QObject {
    Q_OBJECT
public:
    StatListWindow(QDialog* window, DataGrid* grid, QStatusBar* statusBar, StatListSetup setup);

    // Loads the stored layout and disables the list commands. Call after the
    // grid's designed columns are set.
    void start();

    void Query();  // "查询"
    void First();
    void Prior();
    void Next();
    void Last();
    void Print();
    void Design();
    void Export();
    void ChooseColumns();  // "显示字段列表"
    void SaveLayout();     // "保存当前设置", after a question

    // Answers "memoDate" and "sCurKHname".
    QString variable(const QString& name) const;
    QString statusText(int panel) const;
    // Paints rows whose integer field equals -1 (payable) red on the button
    // face, with a key in the status bar naming whether their amounts are negative.
    void paintPayableRows(const QString& flagField, bool amountsNegative);

private:
    QToolButton* button(const char* name) const;
    void setMoveButtons(bool backward, bool forward);

    QDialog* window_;
    DataGrid* grid_;
    StatListSetup setup_;
    WindowKeys* keys_ = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* panels_[3] = {};
};
