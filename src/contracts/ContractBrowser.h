#pragma once
#include "contracts/ContractQuery.h"
#include "platform/db/Dataset.h"

#include <QWidget>
#include <array>

namespace Ui { class ContractBrowser; }
class DataGrid;
class QComboBox;
class QLineEdit;
class QTimer;

// The contract register as the main window shows it: the category tree and
// project list at the left, the search bar, the contract list, and below it the
// records of the current contract in six detail lists that follow it by F_cltID.
class ContractBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ContractBrowser(QWidget* parent = nullptr);
    ~ContractBrowser() override;

    // First show: tree, project list, contract list, layouts and captions.
    void firstShow();

    void RefreshContracts();
    // Reopens the list with the statement it shows now (simple filters or an
    // advanced query alike), as after a save in an editor.
    void ReopenContracts();
    void OpenDetail(bool all);
    void FillProjectList(const QString& sql, int type, const QVariantList& params = {});
    void LoadTree();                      // reloads the contract-type tree (root selected)
    void RebuildDetailKinds();            // the detail-kind list by the operator's permissions
    void SelectDetailTab(int page);       // brings a detail page to the front and opens its list
    // Brings a detail page to the front through its entry in the detail-kind
    // list; false when the operator may not see that page. -1: the first entry.
    bool showDetailKind(int page);

    QComboBox* searchFieldBox() const;    // ComboBox1
    QLineEdit* searchTextBox() const;     // Edit1
    // Places a panel at the right of the detail pages.
    void addDetailSidePanel(QWidget* panel);

    // Makes the contract with this F_ID the current row of the list; false when
    // the list (as filtered now) does not hold it.
    bool locateContract(qint64 id);

    ContractFilter currentFilter() const;  // what the filter controls say now

    // Shows a complete statement from the advanced query (keeps the toggle down)
    // or, with an empty one, goes back to the simple filters.
    void showQueryResult(const SqlWithParams& query);

    Dataset& QryMain() { return qryMain_; }
    Dataset& QryDetail(int n) { return qryDetail_[n - 1]; }  // 1..6
    DataGrid* mainGrid() const;
    DataGrid* detailGrid(int n) const;    // 1..4 and 6; nullptr for 5 (images)
    int CurDetailTab() const { return curDetailTab_; }
    int currentCltId() const;             // F_cltID of the current contract, 0 when none
    QString countText() const;
    bool queryMode() const;               // the advanced-query toggle is down
    // A search-text change is waiting for the event loop to deliver the rest of
    // the keys typed meanwhile; the list then follows the latest text once.
    bool searchRefreshPending() const { return searchPending_; }

signals:
    // The current contract changed (after scroll).
    void contractScrolled();
    // The advanced-query toggle was pressed: the owner opens the query dialog
    // and answers with showQueryResult().
    void advancedQueryRequested();
    // The small button at the left end of the search bar: show or hide the
    // navigation panel, as "导航树" does.
    void navigationToggleRequested();
    // A detail page came to the front (its list is open).
    void detailTabSelected(int page);

private:
    void setupGrids();
    void connectHandlers();
    void openMain(const SqlWithParams& q);
    void updateCount();
    void onMainRowChanged();
    void onTreeDoubleClicked();
    void onProjectRowClicked();
    void onListTypeChanged();
    void onSearchFieldChanged();
    void onSearchTextChanged();
    void onSearchSettled();
    void onAdvancedToggled(bool down);
    void releaseAdvanced();
    void paintTreePictures();

    Ui::ContractBrowser* ui;
    Dataset qryMain_;
    std::array<Dataset, 6> qryDetail_;
    int curDetailTab_ = 0;
    bool suspendProjectClick_ = false;
    bool suspendSearch_ = false;
    bool openingMain_ = false;  // openMain opens the detail list once, after the row is placed
    // Runs once the event loop has turned after a refresh; keys typed while the
    // refresh ran are delivered before it, so they make one refresh, not one each.
    QTimer* searchSettle_ = nullptr;
    bool searchPending_ = false;
};
