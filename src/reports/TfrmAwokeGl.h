#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>
#include <array>
#include <functional>

namespace Ui { class TfrmAwokeGl; }
class DataGrid;
class QMenu;
class QSpinBox;
struct ReportJob;

// "业务提醒": what falls due in the next days, on three pages of two lists
// each (receivable side above, payable side below): receipts and payments due,
// contracts ending, reminder entries. Each page has its own day window.
//
// Every show reads the settings ([set] awokeflag, awokeday, awokeday1,
// awokeday2), opens the six lists and loads their layouts "awokegl1" …
// "awokegl6"; every close writes the four settings back.
class TfrmAwokeGl : public QDialog {
    Q_OBJECT
public:
    // Makes the contract current in the main list; false when the list does not hold it.
    using Locator = std::function<bool(qint64 contractId)>;

    explicit TfrmAwokeGl(QWidget* parent = nullptr);
    ~TfrmAwokeGl() override;

    void setLocator(Locator locator) { locator_ = std::move(locator); }
    // The start-up dashboard is not modal: locating a contract leaves it open.
    void setStartupMode(bool on) { startup_ = on; }
    bool startupMode() const { return startup_; }

    // Settings, the six lists, their layouts and the admin-only button, as on every show.
    void FormShow();
    // "刷新(&R)": all six lists again with the day windows as they stand.
    void btnRefreshClick();
    // "打印(&P)" / "报表设置": the page's template over its two lists; nothing
    // when neither list of the page is open.
    void btnPrintClick();
    void btnReportSetClick();
    // "定位到此合同" and a double click: the current row's contract in the main list.
    void LocateContract(int list);
    // "保存当前设置" of a list's context menu.
    void SaveLayout(int list);

    DataGrid* grid(int list) const;     // 1..6
    Dataset& QryTable(int list) { return qry_[list - 1]; }
    bool listOpen(int list) const { return open_[list - 1]; }
    QSpinBox* dayInput(int page) const;  // 1..3
    QMenu* contextMenu(int list) const { return menus_[list - 1]; }
    bool allEmpty() const;               // no row in any of the six lists
    int currentPage() const;             // 1..3

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setupGrids();
    void OpenLists();
    bool PageJob(ReportJob& job);  // the page's template over its two lists
    void WriteSettings();

    Ui::TfrmAwokeGl* ui;
    std::array<Dataset, 6> qry_;
    std::array<bool, 6> open_ = {};
    std::array<QMenu*, 6> menus_ = {};
    Locator locator_;
    bool startup_ = false;
};
