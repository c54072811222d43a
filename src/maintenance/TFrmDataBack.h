#pragma once
#include <QDialog>
#include <functional>

namespace Ui { class TFrmDataBack; }
class QButtonGroup;
class Connection;

// Backup folder, automatic backup on close, backup and restore of the database in use.
class TFrmDataBack : public QDialog {
    Q_OBJECT
public:
    // The fixed password that allows a restore.
    static inline const QString kRestorePassword = QStringLiteral("582903");

    explicit TFrmDataBack(QWidget* parent = nullptr);
    ~TFrmDataBack() override;

    // What answering "restart" after a restore does; ends the event loops by default.
    static std::function<void()>& restartHandler();

private slots:
    void btnPathClick();
    void btnOKClick();
    void BackDataClick();
    void RecoverDataClick();

private:
    // Whether the folder can take files, after creating it when the user agrees.
    // `saving`: the wording and focus of "确定", else of "备份".
    bool ensureFolder(const QString& folder, bool saving);
    void compactAfterBackup();
    // True when a restore was attempted (the button is enabled again after it).
    bool restoreFrom(const QString& backup);
    // Attaches a new connection to the database `via` leads to.
    bool reconnect(const Connection& via, bool quiet = false);

    Ui::TFrmDataBack* ui;
    QButtonGroup* modes_;
};
