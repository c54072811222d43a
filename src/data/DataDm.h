#pragma once
#include "platform/IniSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/InstanceLock.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A generated code could not be formed (a stored code whose tail is not digits).
class CodeError : public std::runtime_error {
public:
    explicit CodeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What a category-tree node carries (item data of the tree's first column).
struct TreeNodeData {
    int levelLength = 0;  // characters of F_code: 3 per level, 0 for the root
    QString code;
    QString name;
    QString likeCode;
    static TreeNodeData of(const QTreeWidgetItem* item);
    void storeIn(QTreeWidgetItem* item) const;
};

// Column titles a caption service can rename, implemented by the list grids.
class ColumnTitles {
public:
    virtual ~ColumnTitles() = default;
    virtual int titleCount() const = 0;
    virtual QString titleFieldName(int i) const = 0;
    virtual void setTitleText(int i, const QString& title) = 0;
};

// The data module: the one connection, the settings object and the shared data
// services every window uses. Services report failures with ShowMess and return
// as the callers expect (false, empty text, 0).
class TdmData : public QObject {
    Q_OBJECT
public:
    explicit TdmData(QObject* parent = nullptr);
    ~TdmData() override;

    // --- start-up ---
    // Opens config.ini and the database: the server of [config] server when
    // set, else the file. On failure asks for the database folder until a
    // connection succeeds or the user cancels.
    bool ConnectDatabase();
    bool ConnectOk = false;
    std::function<void(const QString&)> onSplashText;  // splash status line
    std::function<void(bool)> onSplashVisible;         // destroy (false) / create anew (true)

    // The dialog "连接网络数据库": the folder of the chosen file becomes [config] ds
    // (used from the next connection on). False when cancelled.
    bool ChooseDatabaseFolder(QWidget* parent);

    // Uses an already open connection (tests, tools). While connected to a
    // file, the instance holds the database's shared instance lock (a restore
    // waits for every instance to let go of it). Throws DbError, without a
    // connection, when the lock cannot be had (a restore holds it).
    void attach(std::unique_ptr<Connection> connection);
    // Connects again to the database of previous (after a restore), as start-up
    // does: the instance lock before the file is opened, then the same schema
    // upgrade. Throws DbError, leaving the module without a connection.
    void reconnect(const Connection& previous);
    void disconnect();
    bool isConnected() const { return static_cast<bool>(cnn_); }
    // After the server was lost and the user asked to connect again: tries,
    // and while the server stays unreachable says so and offers to try again,
    // as start-up does. Emits reconnected() once connected.
    void ReconnectServer();
    // The connection; throws DbError when there is none (after a failed reconnect).
    Connection& ADOcnn();
    QString databaseFile() const;

    IniSettings& settings() { return settings_; }
    void reloadSettings();  // opens config.ini of the program folder anew

    // --- services ---
    bool DeleteById(const QString& table, qint64 id);
    bool ExecSql(const QString& sql, const QVariantList& params = {});
    QString QueryString(const QString& sql, const QVariantList& params = {});
    int QueryInt(const QString& sql, const QVariantList& params = {});
    bool OpenQuery(const QString& sql, Dataset& ds, const QVariantList& params = {});
    void FillCombo(const QString& sql, QComboBox* combo, const QVariantList& params = {});
    void WriteLog(const QString& operation);
    bool HasPermission(const QString& code);
    QString NextDatedCode(const QString& sql, const QString& prefix, int width, const QVariantList& params = {});
    QString NextSerialCode(const QString& sql, int width, const QVariantList& params = {});
    QString NextTreeCode(const QString& code, const QString& flag, int mode);
    void LoadCodeTree(QTreeWidget* tree, const QString& rootCaption, const QString& flag);
    static QString TreeNodePath(const QTreeWidgetItem* node, int mode);
    static QString NumberFormat(int decimals, int style);
    void FillScopeCombos(QComboBox* salesmen, QComboBox* departments);
    static void ApplyCustomCaptions(ColumnTitles& grid);
    void BackupOnExit();

    // The department names of AppState().DeptList ('A','B' -> A, B), for binding.
    static QStringList deptNames(const QString& deptList);
    // "?,?,…" for n values (at least one, so an empty list still parses and matches nothing).
    static QString placeholders(int n);

signals:
    // The server is reachable again after a loss: lists read before it may
    // be out of date (a save whose outcome was unknown), so they are read anew.
    void reconnected();

private:
    // Opens file; an existing file that does not open is reported and left
    // exactly as it was. Only a missing default database is created.
    bool tryConnect(const QString& file, bool createWhenMissing);
    // Connects to [config] server; a failure is reported with its reason.
    bool tryConnectServer(const QString& conninfo);
    static bool createDatabase(const QString& file);
    // What start-up brings an opened database up to (wider columns, indexes).
    static void upgradeSchema(Connection& c);

    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<Connection> cnn_;
    IniSettings settings_;
};

extern TdmData* dmData;
