/*
 * The backup and restore window: a folder edit, four automatic-backup mode buttons, and buttons to
 * store the settings, back up now and restore. "确定" checks or creates the folder, stores it in the
 * database and saves the mode to the settings. "备份" writes a backup file named by today's date
 * into the folder and may compact the database afterwards. A restore asks for the fixed restore
 * password and checks the chosen file. It then releases the data module's connection, restores
 * through a separately reopened connection, reattaches the data module to it, and offers a restart
 * through a replaceable handler.
 */
#include "maintenance/TFrmDataBack.h"

#include "ui_TFrmDataBack.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/DatabaseCheck.h"
#include "maintenance/DataBackup.h"
#include "maintenance/Maintenance.h"
#include "maintenance/TDlgSelectPath.h"
#include "platform/Clock.h"
#include "platform/Compaction.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Reported.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

void ShowDataBack(QWidget* parent)
{
    TFrmDataBack frm(parent);
    DispFormPos(&frm, 1);
    execModal(&frm);
}

// A function-local static, so one handler serves every window and can be replaced or cleared; when
// it is empty, answering "restart" does nothing beyond the reconnect.
std::function<void()>& TFrmDataBack::restartHandler()
{
    static std::function<void()> handler = [] { QCoreApplication::exit(0); };
    return handler;
}

TFrmDataBack::TFrmDataBack(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmDataBack), modes_(new QButtonGroup(this))
{
    ui->setupUi(this);
    setFixedSize(size());
    int id = 0;
    // Button ids 0 to 3 are the stored backup mode values, read through checkedId() and set
    // through button(id).
    for (QAbstractButton* b : {ui->rbBak0, ui->rbBak1, ui->rbBak2, ui->rbBak3}) modes_->addButton(b, id++);
    connect(ui->btnPath, &QAbstractButton::clicked, this, &TFrmDataBack::btnPathClick);
    // After a failed reconnect there is no database: each button says so.
    connectReported(ui->btnOK, &QPushButton::clicked, this, &TFrmDataBack::btnOKClick);
    connectReported(ui->BackData, &QPushButton::clicked, this, &TFrmDataBack::BackDataClick);
    connectReported(ui->RecoverData, &QPushButton::clicked, this, &TFrmDataBack::RecoverDataClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    WindowKeys::forEditor(this, ui->btnOK, ui->btnClose);
    // A server's backups are written by this computer's dump program, into a folder of this computer.
    if (dmData->isConnected() && dmData->ADOcnn().engine() == Connection::Engine::Server)
        ui->Label2->setText(QStringLiteral("注意：路径指的是本机上的目录，备份由本机的 pg_dump 写入"));

    // A failed read leaves the folder edit blank, but the window still opens.
    try {
        ui->edtPath->setText(DataBackup::StoredFolder(dmData->ADOcnn()));
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
    // A stored mode outside 0..3 finds no button and leaves none checked; btnOKClick then stores
    // 0, because checkedId() gives -1 and qMax turns it into 0.
    if (QAbstractButton* b = modes_->button(AppState().BackupMode)) b->setChecked(true);
}

TFrmDataBack::~TFrmDataBack() { delete ui; }

void TFrmDataBack::btnPathClick()
{
    const QString current = ui->edtPath->text().trimmed();
    const QString chosen = TDlgSelectPath::SelectPath(current, this);
    if (chosen != current) ui->edtPath->setText(chosen);
}

bool TFrmDataBack::ensureFolder(const QString& folder, bool saving)
{
    // "确定" and "备份" word the failure slightly differently.
    const QString cannotCreate = QStringLiteral("目录") + folder
                                 + (saving ? QStringLiteral("创建失败,请检测路径是否合法!")
                                           : QStringLiteral(" 创建失败,请检测路径是否合法!"));
    // Shows the message and returns focus to the path only for "确定". It yields false, so each case
    // below can return it directly.
    auto refuse = [&](const QString& text) {
        ShowMess(text, MessError);
        if (saving) ui->edtPath->setFocus();
        return false;
    };
    switch (DataBackup::CheckFolder(folder)) {
    case DataBackup::FolderState::Ready:
        return true;
    case DataBackup::FolderState::Illegal:
        // Blank or relative: no folder of this machine, nothing to create.
        return refuse(cannotCreate);
    case DataBackup::FolderState::NotWritable:
        return refuse(QStringLiteral("目录") + folder + QStringLiteral(" 不能写入文件,请检测路径是否合法!"));
    case DataBackup::FolderState::Missing:
        break;
    }
    // An answer of 2 is taken as refusal, and the folder is not created.
    if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), MessQuestion) == 2) {
        if (saving) ui->edtPath->setFocus();
        return false;
    }
    // mkpath can succeed on a folder that still cannot take files, so the state is checked again
    // after creating it.
    if (!QDir().mkpath(folder) || DataBackup::CheckFolder(folder) != DataBackup::FolderState::Ready)
        return refuse(cannotCreate);
    return true;
}

void TFrmDataBack::btnOKClick()
{
    const QString folder = ui->edtPath->text().trimmed();
    // The folder is checked before anything is stored, so a bad path changes neither the database
    // nor the mode.
    if (!ensureFolder(folder, true)) return;
    try {
        DataBackup::StoreFolder(dmData->ADOcnn(), folder);
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    // The mode is saved only after the folder was stored in the database.
    AppState().BackupMode = qMax(0, modes_->checkedId());
    dmData->settings().writeInt(QStringLiteral("config"), QStringLiteral("ibak"), AppState().BackupMode);
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
    accept();
}

void TFrmDataBack::BackDataClick()
{
    const QString folder = ui->edtPath->text().trimmed();
    if (!ensureFolder(folder, false)) return;
    // The name comes from today's date, so a second backup on the same day targets the same file
    // and brings up the overwrite question.
    const QString target = QDir::toNativeSeparators(QDir(folder).filePath(DataBackup::DayFileName(Clock::today())));
    if (QFileInfo::exists(target)
        && ShowMess(QStringLiteral("备份文件 \"") + target + QStringLiteral("\" 已经存在，\n真的要复盖当前备份吗？"),
                    MessQuestion)
               == 2)
        return;
    try {
        DataBackup::WriteBackup(dmData->ADOcnn(), target);
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("数据备份失败！") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    // Compaction is offered only after a successful write. A failed compaction is reported, but
    // the success message for the backup still follows.
    if (ShowMess(QStringLiteral("是否需要压缩当前数据库！"), MessQuestion) == 1) compactAfterBackup();
    ShowMess(QStringLiteral("数据备份成功！"), MessInfo);
}

void TFrmDataBack::compactAfterBackup()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CompactDatabase(dmData->ADOcnn());
    QApplication::restoreOverrideCursor();
    if (!ok) ShowMess(QStringLiteral("压缩数据库失败！"), MessError);
}

// quiet suppresses the error box so the caller can show a more specific message of its own.
bool TFrmDataBack::reconnect(const Connection& via, bool quiet)
{
    try {
        dmData->reconnect(via);
        return true;
    } catch (const DbError& e) {
        if (!quiet) ShowMess(QStringLiteral("无法重新连接数据库：") + e.message(), MessError);
        return false;
    }
}

void TFrmDataBack::RecoverDataClick()
{
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("密码提示"));
    ask.setLabelText(QStringLiteral("请输入恢复密码"));
    ask.setTextEchoMode(QLineEdit::Password);
    ask.setOkButtonText(QStringLiteral("确定"));
    ask.setCancelButtonText(QStringLiteral("取消"));
    if (execModal(&ask) != QDialog::Accepted) return;
    // A wrong entry ends here, before any file is chosen or the button is disabled.
    if (ask.textValue() != kRestorePassword) {
        ShowMess(QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"), MessError);
        return;
    }
    // The connection stays open until the chosen file is proven and the user agrees.
    ui->RecoverData->setEnabled(false);
    setWindowTitle(QStringLiteral("正在恢复数据...."));
    const QString backup = Desktop::instance().openFileName(this, QStringLiteral("打开"), ui->edtPath->text().trimmed(),
                                                            QStringLiteral("备份文件 (*.back);;所有文件 (*)"));
    if (!backup.isEmpty() && restoreFrom(backup)) ui->RecoverData->setEnabled(true);
    setWindowTitle(QStringLiteral("数据备份及恢复"));
}

bool TFrmDataBack::restoreFrom(const QString& backup)
{
    const QString unchanged = QStringLiteral("当前数据库没有任何改变。");
    // Every refusal returns true, since a restore was attempted, and tells the user the current
    // database is unchanged.
    auto refuse = [&](const QString& why) {
        ShowMess(QStringLiteral("恢复失败！") + QLatin1Char('\n') + why + QLatin1Char('\n') + unchanged, MessError);
        return true;
    };
    // The backup file is checked on the still-open connection, before anything is released.
    const DatabaseCheck check = DataBackup::CheckBackup(dmData->ADOcnn(), backup);
    if (!check.ok()) return refuse(check.text(backup));
    if (ShowMess(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), MessQuestion) == 2) return false;

    // The restore runs on a connection of its own: the data module lets go of
    // the database, as every other instance must have.
    std::unique_ptr<Connection> own;
    try {
        // Reopened before disconnecting, so a failure here leaves the data module connected and
        // nothing changed.
        own = dmData->ADOcnn().reopen();
    } catch (const DbError& e) {
        return refuse(e.message());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The data module drops its connection so that the restore, running on own, is not competing
    // with it for the database.
    dmData->disconnect();
    const DataBackup::RestoreOutcome r = DataBackup::Restore(*own, backup, Clock::now());
    QApplication::restoreOverrideCursor();

    switch (r.status) {
    case DataBackup::RestoreStatus::Restored: {
        QString question = QStringLiteral("数据恢复成功,重新启动当前程序吗？");
        if (!r.keptFile.isEmpty())
            question += QLatin1Char('\n')
                        + QStringLiteral("（原来的数据库已保留为：%1）").arg(QDir::toNativeSeparators(r.keptFile));
        // The answer is taken before reconnecting, but it is acted on only after the data module
        // is attached to the restored database.
        const int answer = ShowMess(question, MessQuestion);
        // Quiet, because a failed reconnect gets the specific damaged-data message below instead
        // of the generic one.
        if (!reconnect(*own, true)) {
            ShowMess(QStringLiteral("恢复失败,数据文件已破坏，请联系技术人员处理..."), MessError);
            return true;
        }
        if (answer == 1 && restartHandler()) restartHandler()();
        return true;
    }
    // Each case other than success reattaches the data module through own before reporting, so the
    // window can keep working afterwards.
    case DataBackup::RestoreStatus::InUse:
        reconnect(*own);
        ShowMess(QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"), MessWarning);
        ShowMess(QStringLiteral("恢复失败！"), MessError);
        return true;
    case DataBackup::RestoreStatus::Refused:
        reconnect(*own);
        return refuse(r.check.text(backup));
    case DataBackup::RestoreStatus::Failed:
        break;
    }
    // Failed reaches here, with the restore's own detail as the reason.
    reconnect(*own);
    return refuse(r.detail);
}
