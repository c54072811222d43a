#pragma once
#include "data/SqlParts.h"
#include "details/managers/ManagerQuery.h"
#include "platform/db/Dataset.h"
#include "widgets/GridMoveButtons.h"

#include <QDialog>

namespace Ui { class RecordManager; }
class DataGrid;
class QLabel;
class QMenu;
class QTimer;
class WindowKeys;

// A detail-record manager: the records of one kind across every contract the
// operator may see, joined with their contracts' facts, narrowed by a search
// field, a date range and a grouping list, with the commands that add, change,
// delete, move through, print and export them. The description tells the four
// managers apart; each of them is a subclass named after its window.
class RecordManager : public QDialog {
    Q_OBJECT
public:
    RecordManager(const ManagerDescription& description, QWidget* parent = nullptr);
    ~RecordManager() override;

    // Builds the statement from the scope, dates, search field and text and the
    // selected grouping row, opens the list and shows its count.
    void RefreshRecordList();
    // Fills the grouping list with the names of the current grouping type, row
    // "全部" selected, and refreshes the list.
    void FillGroupList();
    // Re-runs the statement last built (the editors call it after a save).
    void reopenList();

    ManagerFilter currentFilter() const;
    const SqlWithParams& lastQuery() const { return lastQuery_; }
    DataGrid* grid() const;
    const Dataset& list() const { return QryMain; }
    QString statusText(int panel) const;
    // Whether an editor's save changed a contract while the window was open.
    bool contractsChanged() const { return contractsChanged_; }
    const ManagerDescription& description() const { return d_; }

private slots:
    void tbNewClick();
    void tbEditClick();
    void tbDelClick();
    void tbFirstClick();
    void tbPriorClick();
    void tbNextClick();
    void tbLastClick();
    void tbPrintClick();
    void tbsetClick();
    void tbExportClick();
    void ComboBox1Change();
    void Edit1Change();
    void vleListClick();
    void SpeedButton2Click(bool shown);
    void N1Click();
    void N2Click();

private:
    void FormShow();
    void setupToolbar();
    void setupGrid();
    void openEditor(int mode);
    void setMoveButtons(bool backward, bool forward);
    QString reportVariable(const QString& name) const;

    const ManagerDescription& d_;
    Ui::RecordManager* ui;
    WindowKeys* keys_ = nullptr;
    GridMoveButtons moves_;
    QMenu* PopupMenu1 = nullptr;
    QLabel* panels_[4] = {};
    QTimer* searchSettle_ = nullptr;
    bool searchPending_ = false;
    Dataset QryMain;
    SqlWithParams lastQuery_;
    bool contractsChanged_ = false;
};

// "合同收付款管理"
class TfrmShouKuanMan : public RecordManager {
    Q_OBJECT
public:
    explicit TfrmShouKuanMan(QWidget* parent = nullptr) : RecordManager(ManagerDescription::receipts(), parent) {}
};

// "合同执行情况管理"
class TfrmHTZXman : public RecordManager {
    Q_OBJECT
public:
    explicit TfrmHTZXman(QWidget* parent = nullptr) : RecordManager(ManagerDescription::execution(), parent) {}
};

// "合同变更记录管理"
class TfrmContractBGman : public RecordManager {
    Q_OBJECT
public:
    explicit TfrmContractBGman(QWidget* parent = nullptr) : RecordManager(ManagerDescription::changes(), parent) {}
};

// "合同附件管理"
class TfrmHTFJman : public RecordManager {
    Q_OBJECT
public:
    explicit TfrmHTFJman(QWidget* parent = nullptr) : RecordManager(ManagerDescription::attachments(), parent) {}
};
