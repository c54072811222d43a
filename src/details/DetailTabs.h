#pragma once
#include <QObject>
#include <QString>

class CommandSurface;
class ContractBrowser;
class DataGrid;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QWidget;
class ThumbnailBuilder;

// The detail area under the contract list: the detail toolbar and context
// menu with the commands 901 … 907 and 31 for the tab in front, which commands
// each tab shows, the memo boxes beside the receipts and changes grids, and the
// scanned-images tab with its thumbnails. Installed once on the main window.
class DetailTabs : public QObject {
    Q_OBJECT
public:
    DetailTabs(CommandSurface* surface, ContractBrowser* browser);
    ~DetailTabs() override;

    // --- the commands, by CurDetailTab ---
    void Add();        // 901
    void Modify();     // 902
    void Delete();     // 903
    void Sort();       // 904
    void Columns();    // 905
    void SaveLayout(); // 906
    void Rename();     // 907
    void Export();     // 31
    // tbPZ: approves the current change record, or revokes its approval.
    void tbPZClick();

    // Rebuilds the thumbnail view from the picture list (QryDetail5); tiles
    // arrive from the event loop unless finishImages() is called.
    void LoadImageTab();
    void finishImages();
    bool imagesPending() const;
    // Selects the thumbnail of the picture with this F_ID; false when absent.
    bool selectPicture(qint64 id);
    // Stores edited memos (leaving a row, contract, tab or the window).
    void storeMemos();
    // After a window that changes detail records (a manager) closes: the list
    // in front is read again, on the same record while it exists, so that
    // neither its grid, its memo box nor an editor opened from it shows
    // values older than the database.
    void reopenDetailList();

    // The detail area installed on this main window; nullptr when none.
    static DetailTabs* of(QWidget* mainWindow);

    QToolBar* toolBar() const { return toolBar_; }
    QMenu* contextMenu() const { return menu_; }
    QListWidget* pictureView() const { return view_; }

private:
    // A memo box and the record whose F_memo1 it shows.
    struct Memo {
        QPlainTextEdit* box = nullptr;
        DataGrid* grid = nullptr;
        int tab = 0;
        QString table;
        qint64 id = 0;
    };
    void applyTabCommands(int page);
    void updateChangeApproval();
    void installMemo(Memo& m);
    void storeMemo(Memo& m);
    void loadMemo(Memo& m);
    void reopenAt(int tab, qint64 id);
    bool contractListEmpty(int tab);
    bool refuseUnlinkedContract();
    void AddPicture();
    void ViewPicture();
    void DeletePicture();
    QListWidgetItem* selectedPicture() const;
    qint64 pictureId(const QListWidgetItem* item) const;
    int pictureRow(qint64 id) const;
    void reloadPictures(qint64 selectId);
    bool eventFilter(QObject* watched, QEvent* event) override;

    CommandSurface* surface_;
    QWidget* frm_;  // the window of the commands
    ContractBrowser* browser_;
    QToolBar* toolBar_ = nullptr;
    QMenu* menu_ = nullptr;
    QListWidget* view_ = nullptr;
    ThumbnailBuilder* thumbnails_ = nullptr;
    Memo memos_[2];  // receipts, changes
};

// Puts the detail commands on the main window.
DetailTabs* InstallDetailTabs(CommandSurface* surface, ContractBrowser* browser);
