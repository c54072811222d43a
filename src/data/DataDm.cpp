/*
 * Data module that owns the program's single database connection, either a file or a server,
 * together with the instance lock a file needs, and is reached through the global dmData.
 * ConnectDatabase reads config.ini, tries the configured server once and otherwise the data
 * folder, and keeps asking for a folder until a connection succeeds or the picker is cancelled;
 * tryConnect takes the lock before it touches the file, creates a missing database and upgrades
 * its schema. The query helpers turn a DbError into a message box and a neutral return value. It
 * also generates codes, builds code trees from t_treecode, fills scope combo boxes and makes the
 * daily backup.
 */
#include "data/DataDm.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "data/Schema.h"
#include "data/SqlParts.h"
#include "fulltext/FullTextStore.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/InputLook.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/db/DbCodes.h"
#include "platform/db/OpenFailure.h"

#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTreeWidget>

// The destructor clears this pointer when it points at the module being destroyed, and the
// reconnect handler checks it for null before use.
TdmData* dmData = nullptr;

namespace {
const QString kFailed = QStringLiteral("操作失败，请检查数据连接... ");
const QString kUnchanged = QStringLiteral("\n文件未做任何改动，请选择数据库所在的文件夹。");

// "1" + tail, plus one, without its first character: keeps the width and
// leading zeros; 999 rolls over to 000.
QString incrementTail(const QString& tail)
{
    // Every character must be a digit; otherwise the user is asked to enter the code by hand.
    for (const QChar c : tail)
        if (!c.isDigit()) throw CodeError(QStringLiteral("编号“%1”的末尾不是数字，无法自动生成下一个编号，请手工输入。").arg(tail));
    bool ok = false;
    // The leading "1" keeps leading zeros through the number: "007" becomes 1007, then 1008, and
    // mid(1, 3) gives "008". A tail of 20 or more digits overflows qulonglong, so ok is false.
    const qulonglong n = (QStringLiteral("1") + tail).toULongLong(&ok);
    if (!ok) throw CodeError(QStringLiteral("编号“%1”无法自动递增，请手工输入。").arg(tail));
    return QString::number(n + 1).mid(1, tail.size());
}

// The code after the largest stored one: its last `width` characters counted
// up; after none, the first of `width` digits.
QString codeAfter(const QString& largest, int width)
{
    // With no stored code and a width of 3, "000" is counted up to "001".
    if (largest.isEmpty()) return incrementTail(QString(width, QLatin1Char('0')));
    // For "HT-0041" with a width of 3, "HT-0" is kept and "041" becomes "042".
    return largest.left(largest.size() - width) + incrementTail(largest.right(width));
}
}

TreeNodeData TreeNodeData::of(const QTreeWidgetItem* item)
{
    TreeNodeData d;
    if (!item) return d;
    // The four roles must match those written by storeIn; a null item yields a default-constructed
    // record.
    d.levelLength = item->data(0, Qt::UserRole).toInt();
    d.code = item->data(0, Qt::UserRole + 1).toString();
    d.name = item->data(0, Qt::UserRole + 2).toString();
    d.likeCode = item->data(0, Qt::UserRole + 3).toString();
    return d;
}

void TreeNodeData::storeIn(QTreeWidgetItem* item) const
{
    item->setData(0, Qt::UserRole, levelLength);
    item->setData(0, Qt::UserRole + 1, code);
    item->setData(0, Qt::UserRole + 2, name);
    item->setData(0, Qt::UserRole + 3, likeCode);
}

TdmData::TdmData(QObject* parent) : QObject(parent)
{
    // The program's data module answers for its one connection.
    ConnectionLoss::setReconnectHandler([] {
        if (dmData) dmData->ReconnectServer();
    });
}

void TdmData::ReconnectServer()
{
    if (!cnn_) return;
    // Retries until reconnect succeeds, which emits reconnected, or until the user gives any
    // answer other than 1 to the question.
    for (;;) {
        try {
            cnn_->reconnect();
            emit reconnected();
            return;
        } catch (const DbError& e) {
            if (ShowMess(e.message() + QLatin1Char('\n') + ConnectionLoss::question(), MessQuestion) != 1) return;
        }
    }
}

TdmData::~TdmData()
{
    if (dmData == this) dmData = nullptr;
}

void TdmData::reloadSettings() { settings_.load(ProgramFolder::file(QStringLiteral("config.ini"))); }

void TdmData::attach(std::unique_ptr<Connection> connection)
{
    Schema::tables();  // the names' spellings, before the first result
    // A server tells its clients apart itself; only a file needs the side lock.
    // A refused lock leaves the module without a connection.
    std::unique_ptr<InstanceLock> lock;
    if (connection && connection->engine() == Connection::Engine::File) lock = InstanceLock::forUse(connection->path());
    lock_ = std::move(lock);
    cnn_ = std::move(connection);
    // A null connection leaves ConnectOk false.
    ConnectOk = static_cast<bool>(cnn_);
}

void TdmData::reconnect(const Connection& previous)
{
    // The old connection and lock are released before a new lock is taken on the same path. If
    // reopening or upgrading throws, the module stays disconnected, because disconnect has already
    // cleared ConnectOk.
    disconnect();
    std::unique_ptr<InstanceLock> lock;
    if (previous.engine() == Connection::Engine::File) lock = InstanceLock::forUse(previous.path());
    auto c = previous.reopen();
    upgradeSchema(*c);
    Schema::tables();
    lock_ = std::move(lock);
    cnn_ = std::move(c);
    ConnectOk = true;
}

void TdmData::upgradeSchema(Connection& c)
{
    // Widened tables are rebuilt first, so that the later indexes land on the rebuilt ones.
    if (c.engine() == Connection::Engine::File) Schema::widenColumns(c);
    // Any other DbError from the upgrade reaches the caller; only the full-text step is allowed to
    // fail quietly.
    Schema::addMissingIndexes(c);
    try {
        FullText::EnsureSchema(c);
    } catch (const DbError&) {
        // A read-only file or another instance's lock: the words of the
        // documents are searchable from the next start that can add them.
    }
}

void TdmData::disconnect()
{
    // The connection closes before the lock is released, which is the reverse of the order in
    // which tryConnect takes them.
    cnn_.reset();
    lock_.reset();
    ConnectOk = false;
}

Connection& TdmData::ADOcnn()
{
    // Every helper goes through this method, so a missing connection becomes a DbError that their
    // own handlers report.
    if (!cnn_) throw DbError(21, QStringLiteral("数据库未连接，请重新启动程序。"));
    return *cnn_;
}

QString TdmData::databaseFile() const { return cnn_ ? cnn_->path() : QString(); }

bool TdmData::createDatabase(const QString& file)
{
    // Built under a name of its own and moved into place only when complete,
    // never over a file that appeared meanwhile: a failure leaves nothing
    // behind but what this start made.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    // The temporary file is placed next to the target, so the final rename stays within the same
    // folder.
    QTemporaryFile fresh(file + QStringLiteral(".new-XXXXXX"));
    if (!fresh.open()) return false;
    // The file is closed so that Connection::open can open it by name.
    fresh.close();
    try {
        // The connection is closed at the end of the try block, before the file is renamed.
        auto c = Connection::open(fresh.fileName(), Schema::databasePassword(), Connection::OpenMode::Create);
        Schema::create(*c);
    } catch (const DbError&) {
        return false;
    }
    // QFile::rename fails when the target already exists, so a file that appeared in the meantime
    // is never overwritten.
    if (!QFile::rename(fresh.fileName(), file)) return false;
    // Automatic removal is switched off only after a successful rename; on every earlier return
    // the temporary file is deleted.
    fresh.setAutoRemove(false);
    return true;
}

bool TdmData::tryConnect(const QString& file, bool createWhenMissing)
{
    const bool missing = !QFileInfo::exists(file);
    // This is the only failure that shows no message.
    if (missing && !createWhenMissing) return false;  // a folder that does not hold the file: just ask
    const QString cannotCreate = QStringLiteral("无法创建数据库文件“%1”：文件夹不可写，或磁盘已满。").arg(file);
    if (missing && !QDir().mkpath(QFileInfo(file).absolutePath())) {
        ShowMess(cannotCreate, MessWarning);
        return false;
    }
    // The instance lock comes before the file is touched at all: a restore that
    // holds it alone is about to swap the file, and whatever this instance
    // wrote into the old one would be lost with it.
    std::unique_ptr<InstanceLock> lock;
    try {
        lock = InstanceLock::forUse(file);
    } catch (const DbError& e) {
        ShowMess(e.message(), MessWarning);
        return false;
    }
    if (missing && !createDatabase(file)) {
        ShowMess(cannotCreate, MessWarning);
        return false;
    }
    std::unique_ptr<Connection> c;
    try {
        c = Connection::open(file, Schema::databasePassword());
    } catch (const DbError& e) {
        ShowMess(DiagnoseOpenFailure(file, e).text + kUnchanged, MessWarning);
        return false;
    }
    try {
        // A non-empty text means the file opened but is not usable, so the connection is closed
        // before the message is shown.
        const OpenDiagnosis d = DiagnoseOpenedFile(file, *c);
        if (!d.text.isEmpty()) {
            c.reset();
            ShowMess(d.text + kUnchanged, MessWarning);
            return false;
        }
        upgradeSchema(*c);
    } catch (const DbError& e) {
        c.reset();
        ShowMess(DiagnoseOpenFailure(file, e).text + kUnchanged, MessWarning);
        return false;
    }
    // The connection and lock are kept only on success; ConnectOk is set by the caller.
    cnn_ = std::move(c);
    lock_ = std::move(lock);
    return true;
}

bool TdmData::tryConnectServer(const QString& conninfo)
{
    std::unique_ptr<Connection> c;
    try {
        // The password comes from the user's ~/.pgpass (or PGPASSWORD), or is
        // asked for when the server wants one; it is never kept in config.ini.
        try {
            c = Connection::openServer(conninfo);
        } catch (const DbError& e) {
            // Only a password request is retried, and only once; an empty or cancelled password
            // rethrows the first error to the outer handler.
            if (e.code() != DbCode::NeedsPassword) throw;
            const QString password = Desktop::instance().password(
                nullptr, QStringLiteral("连接数据库服务器"), QStringLiteral("数据库服务器的登录密码："));
            if (password.isEmpty()) throw;
            c = Connection::openServer(conninfo, password);
        }
        // A database without the Contract table is rejected before its schema is upgraded.
        if (!c->hasTable(QStringLiteral("Contract"))) {
            ShowMess(QStringLiteral("服务器上的数据库不是本系统的数据库（没有合同表）：%1\n"
                                    "请先用 korvan-admin --server 初始化它，或选择数据库文件。")
                         .arg(conninfo),
                     MessWarning);
            return false;
        }
        upgradeSchema(*c);
    } catch (const DbError& e) {
        ShowMess(serverUnreachableText(e.message()) + QStringLiteral("\n请选择数据库文件所在的文件夹。"), MessWarning);
        return false;
    }
    Schema::tables();
    cnn_ = std::move(c);
    return true;
}

bool TdmData::ConnectDatabase()
{
    // This ensures the server is tried at most once per call; after it fails, every pass uses the
    // file settings.
    bool serverFailed = false;  // after a failed server the folder prompt offers the file
    for (;;) {
        // Settings are reloaded on each pass so that the folder just written by
        // ChooseDatabaseFolder is read.
        reloadSettings();
        const QString server = settings_.readString(QStringLiteral("config"), QStringLiteral("server")).trimmed();
        if (!server.isEmpty() && !serverFailed) {
            // How long a silent server is waited for, in seconds ([config] serverwait).
            const int wait = settings_.readInt(QStringLiteral("config"), QStringLiteral("serverwait"), 0);
            // A value of zero or less leaves the network wait unchanged.
            if (wait > 0) Connection::setNetworkWaitMs(wait * 1000);
            if (onSplashText) onSplashText(QStringLiteral("正在连接数据库 ....."));
            cnn_.reset();
            lock_.reset();
            if (tryConnectServer(server)) {
                ConnectOk = true;
                if (onSplashText) onSplashText(QStringLiteral("连接成功，正在登录 ..."));
                return true;
            }
            serverFailed = true;
            ConnectOk = false;
            if (onSplashVisible) onSplashVisible(false);
            // false is returned only when the folder picker is cancelled.
            if (!ChooseDatabaseFolder(nullptr)) return false;
            if (onSplashVisible) onSplashVisible(true);
            continue;
        }
        const QString ds = settings_.readString(QStringLiteral("config"), QStringLiteral("ds"));
        // Only the default folder creates a missing database; a configured folder without the file
        // leads to the folder picker.
        const bool useDefault = ds.trimmed().isEmpty();
        // The folder is glued to the file name as it stands: a folder without its
        // trailing separator names another file, which then fails to open.
        const QString folder = useDefault ? ProgramFolder::defaultDataFolder() : ds;
        const QString file = folder + QStringLiteral("Contract.mdb");
        if (onSplashText) onSplashText(QStringLiteral("正在连接数据库 ....."));
        cnn_.reset();
        lock_.reset();
        if (tryConnect(file, useDefault)) {
            ConnectOk = true;
            if (onSplashText) onSplashText(QStringLiteral("连接成功，正在登录 ..."));
            return true;
        }
        ConnectOk = false;
        if (onSplashVisible) onSplashVisible(false);
        if (!ChooseDatabaseFolder(nullptr)) return false;
        if (onSplashVisible) onSplashVisible(true);
    }
}

bool TdmData::ChooseDatabaseFolder(QWidget* parent)
{
    const QString picked = Desktop::instance().openFileName(parent, QStringLiteral("连接网络数据库"), ProgramFolder::path(),
                                                            QStringLiteral("Access数据库 (*.mdb *.MDB)"));
    if (picked.isEmpty()) return false;
    // The folder is stored with a trailing '/', which the file-name concatenation in
    // ConnectDatabase relies on.
    settings_.writeString(QStringLiteral("config"), QStringLiteral("ds"), QFileInfo(picked).absolutePath() + QLatin1Char('/'));
    return true;
}

bool TdmData::DeleteById(const QString& table, qint64 id)
{
    try {
        // The table name is formatted into the SQL text, while the id is bound as a parameter.
        ADOcnn().exec(QStringLiteral("delete from %1 where F_ID = ?").arg(table), {id});
        return true;
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("删除操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
        return false;
    }
}

bool TdmData::ExecSql(const QString& sql, const QVariantList& params)
{
    try {
        ADOcnn().exec(sql, params);
        return true;
    } catch (const DbError& e) {
        ShowMess(kFailed + QLatin1Char('\n') + e.message(), MessError);
        return false;
    }
}

QString TdmData::QueryString(const QString& sql, const QVariantList& params)
{
    try {
        const QVariant v = ADOcnn().scalar(sql, params);
        // Doubles are printed with 15 significant digits, so 12.5 gives "12.5" and 3.0 gives "3".
        if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    } catch (const DbError& e) {
        ShowMess(kFailed + QLatin1Char('\n') + e.message(), MessError);
        return {};
    }
}

int TdmData::QueryInt(const QString& sql, const QVariantList& params)
{
    try {
        const QVariant v = ADOcnn().scalar(sql, params);
        // Text is trimmed and converted, so non-numeric text gives 0; an empty result also gives
        // 0.
        if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toInt();
        return static_cast<int>(v.toLongLong());
    } catch (const DbError& e) {
        ShowMess(kFailed + QLatin1Char('\n') + e.message(), MessError);
        return 0;
    }
}

bool TdmData::OpenQuery(const QString& sql, Dataset& ds, const QVariantList& params)
{
    try {
        ds = ADOcnn().query(sql, params);
        return true;
    } catch (const DbError& e) {
        // On failure the dataset is emptied, so callers never see a previous result.
        ds = Dataset();
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
        return false;
    }
}

void TdmData::FillCombo(const QString& sql, QComboBox* combo, const QVariantList& params)
{
    // The combo box is cleared even when the query then fails.
    combo->clear();
    try {
        const Dataset ds = ADOcnn().query(sql, params);
        for (int r = 0; r < ds.rowCount(); ++r) {
            const QString v = ds.text(r, 0);
            // Values that are blank after trimming are skipped.
            if (!v.trimmed().isEmpty()) combo->addItem(v);
        }
    } catch (const DbError& e) {
        ShowMess(kFailed + QLatin1Char('\n') + e.message(), MessError);
    }
}

void TdmData::WriteLog(const QString& operation)
{
    try {
        const QDateTime now = Clock::now();
        ADOcnn().exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                                  "values(:EmpName,:OperType,:OperDate,:OperTime)"),
                   QVariantMap{{QStringLiteral("EmpName"), AppState().OperName},
                               {QStringLiteral("OperType"), operation},
                               {QStringLiteral("OperDate"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
                               {QStringLiteral("OperTime"), now.time().toString(QStringLiteral("hh:mm:ss"))}});
    } catch (const DbError&) {
        // The log never stops the operation that writes it.
    }
}

bool TdmData::HasPermission(const QString& code)
{
    // true only when the first matching F_ID is above 0; no row, or a database error, which is
    // reported, gives false.
    return QueryInt(QStringLiteral("Select o.F_ID from OperLimit as O left join Limits as l On O.F_lmtName = L.F_name "
                                   "Where (O.F_OperName = ? COLLATE NOCASE)And(l.F_code = ?) "),
                    {AppState().OperName, code})
           > 0;
}

QString TdmData::NextDatedCode(const QString& sql, const QString& prefix, int width, const QVariantList& params)
{
    const QString largest = ADOcnn().scalar(sql, params).toString();
    // With no stored code the result is the prefix, today's yyyyMMdd, a dash and the first code of
    // the given width, for example 001 for a width of 3. Otherwise only the last width characters
    // are counted up, so the stored date part is kept. Errors propagate here instead of being
    // reported.
    if (largest.isEmpty())
        return prefix + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + codeAfter(largest, width);
    return codeAfter(largest, width);
}

QString TdmData::NextSerialCode(const QString& sql, int width, const QVariantList& params)
{
    return codeAfter(ADOcnn().scalar(sql, params).toString(), width);
}

QString TdmData::NextTreeCode(const QString& code, const QString& flag, int mode)
{
    // Mode 1 looks for a sibling, searching under the parent's code, which is the code minus its
    // last three characters; any other mode looks for a child of the code itself.
    const QString prefix = mode == 1 ? code.left(qMax(0, code.size() - 3)) : code;
    QString m;
    if (!prefix.isEmpty())
        m = ADOcnn().scalar(QStringLiteral("select Max(F_code) from t_treecode where F_code like ? ESCAPE '\\' and f_flag = ? "),
                         {LikeBeginning(prefix), flag})
                .toString();
    else
        m = ADOcnn().scalar(QStringLiteral("select Max(F_code) from t_treecode where len(F_code) = 3 and f_flag = ? "),
                         {flag})
                .toString();
    // For a sibling of "001002" the largest match "001005007" is cut to "001005" and gives
    // "001006".
    if (mode == 1) {
        if (m.size() > code.size()) m = m.left(code.size());
    } else {
        // For a child of "001", "001004002" is cut to "001004" and gives "001005"; when only "001"
        // itself matches, it becomes "001000" and gives "001001".
        if (m.size() > code.size() + 3) m = m.left(code.size() + 3);
        if (m.size() == code.size()) m += QStringLiteral("000");
    }
    QString head, tail;
    // A match shorter than three characters leaves head and tail empty, and the result is then
    // "001" in either mode.
    if (m.size() >= 3) {
        head = m.left(m.size() - 3);
        tail = m.right(3);
    }
    if (!tail.isEmpty()) tail = incrementTail(tail);
    else tail = mode == 1 ? QStringLiteral("001") : head + QStringLiteral("001");
    return head + tail;
}

void TdmData::LoadCodeTree(QTreeWidget* tree, const QString& rootCaption, const QString& flag)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootCaption});
    // The root stores level length 0, so every stored code counts as longer than it.
    TreeNodeData{0, QStringLiteral("000"), rootCaption, QStringLiteral("\\\\")}.storeIn(root);
    const Dataset ds = ADOcnn().query(
        QStringLiteral("select F_code,F_name,F_likecode from t_treecode where F_flag = ? order by F_code"), {flag});
    QTreeWidgetItem* cursor = root;
    int previous = 0;
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QString code = ds.text(r, 0);
        const int len = static_cast<int>(code.size());
        QTreeWidgetItem* parent;
        // A longer code than the previous one becomes that item's child.
        if (len > previous) {
            parent = cursor;
        } else {
            // Otherwise the cursor climbs until its level is no longer than the new code, and the
            // new item becomes its sibling. For 001, 001001, 001001001 and then 002, the cursor
            // climbs from the nine-character item to 001, so 002 is placed under the root.
            while (len < previous && cursor->parent()) {
                cursor = cursor->parent();
                previous = TreeNodeData::of(cursor).levelLength;
            }
            parent = cursor->parent() ? cursor->parent() : root;
        }
        auto* item = new QTreeWidgetItem(parent, QStringList{ds.text(r, 1)});
        TreeNodeData{len, code, ds.text(r, 1), ds.text(r, 2)}.storeIn(item);
        // Top-level codes of three characters are expanded.
        if (len == 3) item->setExpanded(true);
        cursor = item;
        previous = len;
    }
}

QString TdmData::TreeNodePath(const QTreeWidgetItem* node, int mode)
{
    // Mode 1 starts at the node itself; other modes start at its parent.
    const QTreeWidgetItem* n = mode == 1 ? node : (node ? node->parent() : nullptr);
    if (!n) return QString();
    QString path = QLatin1Char('\\') + n->text(0);
    // Level 1 sits directly below the root.
    while (n->parent() && n->parent()->parent()) {
        n = n->parent();
        path.prepend(QLatin1Char('\\') + n->text(0));
    }
    return QLatin1Char('\\') + path;
}

QString TdmData::NumberFormat(int decimals, int style)
{
    // Style 1 makes every decimal optional: 2 gives "0.##".
    if (style == 1) return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('#'));
    if (style == 2 || style == 3) {
        QString tail;
        // Styles 2 and 3 fix the first two decimals: 4 gives ",0.00##", and 0 gives ",0.".
        for (int i = 0; i < decimals; ++i) tail += i < 2 ? QLatin1Char('0') : QLatin1Char('#');
        return QStringLiteral(",0.") + tail;
    }
    return QString();
}

QStringList TdmData::deptNames(const QString& deptList)
{
    QStringList names;
    QString current;
    bool inQuote = false;
    // Reads a list such as 'Sales','R''D' as Sales and R'D. Characters outside quotes are ignored,
    // and a name whose closing quote is missing is dropped.
    for (int i = 0; i < deptList.size(); ++i) {
        const QChar c = deptList[i];
        if (c == QLatin1Char('\'')) {
            if (inQuote && i + 1 < deptList.size() && deptList[i + 1] == QLatin1Char('\'')) {
                current += c;  // '' inside a name stands for one quote
                ++i;
            } else if (inQuote) {
                names << current;
                current.clear();
                inQuote = false;
            } else {
                inQuote = true;
            }
        } else if (inQuote) {
            current += c;
        }
    }
    return names;
}

QString TdmData::placeholders(int n)
{
    // For an empty list, "in (NULL)" matches no row, so the combo box is left empty.
    if (n <= 0) return QStringLiteral("NULL");
    QString s = QStringLiteral("?");
    for (int i = 1; i < n; ++i) s += QStringLiteral(",?");
    return s;
}

void TdmData::FillScopeCombos(QComboBox* salesmen, QComboBox* departments)
{
    const QString deptSql = QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'dept' ");
    // Flag 1 fixes the salesman to the operator and locks the box; flag 2 limits the departments
    // to DeptList and leaves the salesman box untouched; any other value lists all salesmen and
    // departments.
    switch (AppState().ScopeFlag) {
    case 1:
        salesmen->clear();
        salesmen->addItem(AppState().OperName);
        salesmen->setCurrentIndex(0);
        salesmen->setEnabled(false);
        InputLook::set(salesmen, InputLook::Locked);
        FillCombo(deptSql, departments);
        break;
    case 2: {
        const QStringList names = deptNames(AppState().DeptList);
        QVariantList params;
        for (const QString& n : names) params << n;
        FillCombo(deptSql + QStringLiteral("and (F_name in (%1)) ").arg(placeholders(static_cast<int>(names.size()))),
                  departments, params);
        break;
    }
    default:
        FillCombo(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'empName' "),
                  salesmen);
        FillCombo(deptSql, departments);
        break;
    }
}

void TdmData::ApplyCustomCaptions(ColumnTitles& grid)
{
    static const struct { const char* key; int entry; } map[] = {
        {"zf1", 1}, {"zf2", 2}, {"zf3", 3}, {"zf4", 4}, {"zf5", 5}, {"sz1", 6},
        {"sz2", 7}, {"sz3", 8}, {"rq1", 9}, {"rq2", 10}, {"rq3", 11}};
    for (int i = 0; i < grid.titleCount(); ++i) {
        // Field names are lowercased and matched by substring, and the first key found in the
        // table wins; entries 1 to 11 are the captions edited in the settings dialog.
        const QString field = grid.titleFieldName(i).toLower();
        for (const auto& m : map)
            if (field.contains(QLatin1String(m.key))) {
                grid.setTitleText(i, AppState().Captions[m.entry]);
                break;
            }
    }
}

void TdmData::BackupOnExit()
{
    QString dir;
    try {
        dir = ADOcnn().scalar(QStringLiteral("select f_BakPath from sysInfo")).toString().trimmed();
    } catch (const DbError& e) {
        // Without the stored folder there is nothing sensible to ask about.
        ShowMess(QStringLiteral("数据备份失败！") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        // An answer of 2 cancels; any other answer goes on to create the folder, and an empty path
        // always ends in the failure message.
        if (ShowMess(QStringLiteral("当前目录") + dir + QStringLiteral(" 不存在，是否创建！"), MessQuestion) == 2) return;
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            ShowMess(QStringLiteral("目录") + dir + QStringLiteral(" 创建失败,请检测路径是否合法!"), MessError);
            return;
        }
    }
    const QString target = QDir(dir).filePath(QStringLiteral("dp") + Clock::today().toString(QStringLiteral("yyyyMMdd"))
                                              + QStringLiteral(".back"));
    if (QFileInfo::exists(target)) return;  // one backup a day; the first one stays
    try {
        ADOcnn().backupTo(target);
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("数据备份失败！") + QLatin1Char('\n') + e.message(), MessError);
    }
}
