/*
 * Describes every table as a static list of typed columns and turns that list into engine-specific
 * CREATE statements through Dialect. create builds a new database in one transaction: tables, the
 * base and later indexes, full-text schema and seed rows. For existing databases,
 * addMissingIndexes, widenColumns and missingParts bring the file up to the current definition or
 * report what is absent. At static initialisation the file also registers a column speller with
 * Dialect, which maps server-folded names back to the spelling used here.
 */
#include "data/Schema.h"

#include "data/SeedData.h"
#include "fulltext/FullTextStore.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace Schema {
namespace {
using T = ColType;

// Only text columns carry a width. Every other helper passes 0.
Column txt(const char* n, int w) { return {n, T::Text, w}; }
Column memo(const char* n) { return {n, T::Memo, 0}; }
Column date(const char* n) { return {n, T::Date, 0}; }
Column dtime(const char* n) { return {n, T::DateTime, 0}; }
Column yesno(const char* n) { return {n, T::Bool, 0}; }
Column num(const char* n) { return {n, T::Real, 0}; }
Column integer(const char* n) { return {n, T::Integer, 0}; }
// Every table starts with this auto-numbered F_ID, which is the one column flagged as
// auto-increment in tableSql.
Column id() { return {"F_ID", T::AutoId, 0}; }
Column blob(const char* n) { return {n, T::Blob, 0}; }

// Column names keep their exact mixed case, for example Contract's F_code and Client's F_Code.
// programSpelling relies on this per-table spelling. The order here is the order createSql emits
// the tables in.
QVector<Table> buildTables()
{
    return {
        {"Contract",
         {id(), integer("F_cltID"), txt("F_code", 50), txt("F_name", 255), txt("F_type", 255),
          txt("F_empname", 50), date("F_date"), num("F_totalPrice"), date("F_beginDate"), date("F_endDate"),
          txt("F_status", 50), memo("F_memo1"), txt("F_filePath", 255), memo("F_memo2"), yesno("F_GDflag"),
          txt("F_GDpath", 255), date("F_editDate"), txt("F_OperName", 50), txt("F_client1", 255),
          txt("F_client2", 255), txt("F_FZR1", 50), txt("F_FZR2", 50), integer("F_SFflag"),
          txt("F_priceunit", 50), txt("F_dept", 50), txt("F_ZF1", 50), txt("F_ZF2", 50), txt("F_ZF3", 50),
          txt("F_ZF4", 50), txt("F_ZF5", 50), date("F_RQ1"), date("F_RQ2"), date("F_RQ3"), date("F_RQ4"),
          date("F_RQ5"), num("F_SZ1"), num("F_SZ2"), num("F_SZ3"), num("F_SZ4"), num("F_SZ5"),
          txt("F_SHemp", 50)}},
        {"Client",
         {id(), txt("F_Code", 50), txt("F_Name", 255), txt("F_Type", 255), txt("F_LinkMan", 50),
          txt("F_Phone", 50), txt("F_Address", 255), txt("F_Postcode", 20), txt("F_fax", 50),
          txt("F_handPhone", 50), memo("F_Mem"), yesno("F_useFlag"), txt("F_bank", 255), txt("F_account", 100),
          txt("F_ratecode", 100), txt("F_homepage", 255), txt("F_Email", 255), txt("F_Enrol", 50)}},
        {"t_SKrec",
         {id(), integer("F_cltID"), date("F_date"), txt("F_OldCode", 50), num("F_YSprice"), date("F_YSdate"),
          num("F_SKprice"), date("F_SKdate"), num("F_KPprice"), memo("F_memo1"), txt("F_operName", 50)}},
        {"t_ZXrec",
         {id(), integer("F_cltID"), date("F_ZXdate"), memo("F_ZXmem"), txt("F_GZL", 255), txt("F_JD", 255),
          txt("F_empName", 50), date("F_editDate"), memo("F_Memo1"), date("F_date"), txt("F_YWemp", 50)}},
        {"t_TXrec",
         {id(), integer("F_cltID"), date("F_awokeDate"), txt("F_awokeTime", 50), txt("F_caption", 255),
          memo("F_memo1"), txt("F_editDate", 50), txt("F_operName", 50)}},
        {"t_BGrec",
         {id(), integer("F_cltID"), txt("F_HTcode", 50), txt("F_HTname", 255), txt("F_BGitem", 50),
          memo("F_BGreason"), memo("F_BGbegin"), memo("F_BGend"), txt("F_STemp", 50), date("F_STdate"),
          txt("F_PZemp", 50), date("F_PZdate"), txt("F_operName", 50), date("F_editDate"), memo("F_memo1"),
          date("F_BGdate")}},
        {"t_TPrec",
         {id(), integer("F_cltID"), txt("F_FileName", 50), txt("F_imagePath", 255), txt("F_FileExt", 50),
          blob("F_HTimage")}},
        {"t_FJrec",
         {id(), integer("F_cltID"), txt("F_fileName", 50), txt("F_filePos", 255), txt("F_fileExt", 50),
          memo("F_memo1"), txt("F_empName", 50), date("F_editDate"), blob("F_fileOLE")}},
        {"t_code", {id(), txt("F_type", 50), txt("F_name", 50)}},
        {"t_treecode",
         {id(), txt("F_code", 60), txt("F_name", 50), txt("F_likecode", 255), txt("F_flag", 50)}},
        {"OperList",
         {id(), txt("F_Name", 50), txt("F_PassWord", 255), memo("F_Mem"), yesno("F_Flag"), yesno("F_shFlag"),
          integer("F_xtFlag"), txt("F_dept", 255)}},
        {"OperLimit", {id(), txt("F_OperName", 50), txt("F_lmtName", 50)}},
        {"Limits", {id(), txt("F_code", 10), txt("F_name", 50), yesno("F_flag")}},
        {"LogRec",
         {id(), txt("F_EmpName", 50), txt("F_OperType", 100), txt("F_OperDate", 20), txt("F_OperTime", 20)}},
        {"SysInfo",
         {id(), txt("F_Code", 50), txt("F_Name", 10), txt("F_BakPath", 255), txt("F_Manager", 50),
          txt("F_Phone", 50), txt("F_HandPhone", 50), txt("F_Email", 255), txt("F_Homepage", 255),
          txt("F_Enroler", 50), txt("F_Mem", 255)}},
        {"KeyValue", {id(), txt("F_Value", 50)}},
        {"cfg_Grid",
         {id(), txt("F_name", 50), txt("F_FieldName", 50), txt("F_Caption", 100), integer("F_Width"),
          yesno("F_Visible"), yesno("F_ReadOnly"), txt("F_DisplayFormat", 50), txt("F_FooterValue", 100),
          integer("F_FooterType"), integer("F_Alignment"), integer("F_Order")}},
        {"cfg_import",
         {id(), txt("F_tablename", 50), integer("F_iFlag"), txt("S_Field", 50), txt("F_FieldName", 50),
          txt("F_Field", 100)}},
        {"tempSKrec",
         {id(), txt("F_HTcode", 50), txt("F_HTname", 255), txt("F_EmpName", 50), txt("F_dept", 50),
          txt("F_client1", 255), txt("F_client2", 255), num("F_totalPrice"), txt("F_priceUnit", 50),
          num("F_SKprice"), num("F_wSKprice"), num("F_KPprice"), num("F_wKPprice"), yesno("F_flag"),
          integer("F_operFlag")}},
        {"GCitem",
         {id(), txt("F_code", 50), txt("F_name", 255), txt("F_type", 255), date("F_date"), memo("F_memo1")}},
        {"t_GCdetail", {id(), integer("F_GCID"), txt("F_item", 255), num("F_price"), memo("F_memo1")}},
    };
}

// AutoId maps to Integer as well. Its auto-increment nature travels separately in the ColumnDef
// flag built by tableSql. The final return is reached only for a value outside the listed
// enumerators.
FieldKind kindOf(ColType type)
{
    switch (type) {
    case T::AutoId:
    case T::Integer: return FieldKind::Integer;
    case T::Real: return FieldKind::Real;
    case T::Text: return FieldKind::Text;
    case T::Memo: return FieldKind::Memo;
    case T::Date: return FieldKind::Date;
    case T::DateTime: return FieldKind::DateTime;
    case T::Bool: return FieldKind::Bool;
    case T::Blob: return FieldKind::Blob;
    }
    return FieldKind::Text;
}
}

const QVector<Table>& tables()
{
    // Built once on first use. The vector then lives for the program's lifetime, so the pointers
    // returned by tableNamed stay valid.
    static const QVector<Table> all = buildTables();
    return all;
}

namespace {
// A server hands names back folded to lower case: result columns get back the
// spelling of their own table's column here (Contract's F_code, Client's F_Code).
QString programSpelling(const QString& table, const QString& column)
{
    // A two-level lookup keyed by lower-case table, then lower-case column, giving the column's
    // declared spelling.
    static const QHash<QString, QHash<QString, QString>> byTable = [] {
        QHash<QString, QHash<QString, QString>> out;
        for (const Table& t : tables()) {
            QHash<QString, QString>& cols = out[QString::fromLatin1(t.name).toLower()];
            for (const Column& c : t.columns) cols.insert(QString::fromLatin1(c.name).toLower(), QString::fromLatin1(c.name));
        }
        return out;
    }();
    const auto t = byTable.constFind(table.toLower());
    // An unknown table or column yields an empty string, since value() returns a
    // default-constructed QString.
    return t == byTable.constEnd() ? QString() : t->value(column.toLower());
}

// The comma expression exists only to run the registration during static initialisation. The
// lookup table itself is still built lazily on the first call.
[[maybe_unused]] const bool kSpellerSet = (Dialect::setColumnSpeller(&programSpelling), true);
}

namespace {
// Indexes added after the first databases were made; each statement also runs
// on older files (see addMissingIndexes).
constexpr const char* kLaterIndexes[][2] = {
    // The contract list is ordered by the signing date: read in that order
    // instead of sorting whole contract rows on every refresh.
    {"ix_contract_date", "CREATE INDEX IF NOT EXISTS ix_contract_date ON Contract(F_date);\n"},
    // The reminder dashboard reads a window of a few days on these dates: a
    // range on an index instead of a day count on every receipt and contract.
    {"ix_skrec_ysdate", "CREATE INDEX IF NOT EXISTS ix_skrec_ysdate ON t_SKrec(F_YSdate);\n"},
    {"ix_contract_enddate", "CREATE INDEX IF NOT EXISTS ix_contract_enddate ON Contract(F_endDate);\n"},
    {"ix_txrec_awokedate", "CREATE INDEX IF NOT EXISTS ix_txrec_awokedate ON t_TXrec(F_awokeDate);\n"},
    // The record managers list one month by default, ordered by their date.
    {"ix_skrec_date", "CREATE INDEX IF NOT EXISTS ix_skrec_date ON t_SKrec(F_date);\n"},
    {"ix_zxrec_zxdate", "CREATE INDEX IF NOT EXISTS ix_zxrec_zxdate ON t_ZXrec(F_ZXdate);\n"},
    {"ix_bgrec_bgdate", "CREATE INDEX IF NOT EXISTS ix_bgrec_bgdate ON t_BGrec(F_BGdate);\n"},
    {"ix_fjrec_editdate", "CREATE INDEX IF NOT EXISTS ix_fjrec_editdate ON t_FJrec(F_editDate);\n"},
};

// Each statement uses IF NOT EXISTS, so the same text serves both a fresh database and an older
// file.
QString laterIndexesSql()
{
    QString sql;
    for (const auto& ix : kLaterIndexes) sql += QString::fromLatin1(ix[1]);
    return sql;
}
}

// rebuild and widenColumns call this without an engine, relying on the default argument from the
// header. widenColumns compares the result verbatim with the stored statement, so any textual
// difference counts as a changed table.
QString tableSql(const Table& t, Connection::Engine engine)
{
    QVector<Dialect::ColumnDef> cols;
    for (const Column& c : t.columns)
        cols.push_back({QString::fromLatin1(c.name), kindOf(c.type), c.width, c.type == T::AutoId});
    return Dialect::createTableSql(engine, QString::fromLatin1(t.name), cols);
}

// The base indexes carry no IF NOT EXISTS, so this script is meant only for an empty database. The
// later indexes follow after all tables exist.
QString createSql(Connection::Engine engine)
{
    QString sql;
    for (const Table& t : tables()) sql += tableSql(t, engine) + QStringLiteral(";\n");
    // Lookups every list makes often.
    sql += QStringLiteral(
        "CREATE INDEX ix_contract_cltid ON Contract(F_cltID);\n"
        "CREATE INDEX ix_contract_code ON Contract(F_code);\n"
        "CREATE INDEX ix_skrec_cltid ON t_SKrec(F_cltID);\n"
        "CREATE INDEX ix_zxrec_cltid ON t_ZXrec(F_cltID);\n"
        "CREATE INDEX ix_txrec_cltid ON t_TXrec(F_cltID);\n"
        "CREATE INDEX ix_bgrec_cltid ON t_BGrec(F_cltID);\n"
        "CREATE INDEX ix_tprec_cltid ON t_TPrec(F_cltID);\n"
        "CREATE INDEX ix_fjrec_cltid ON t_FJrec(F_cltID);\n"
        "CREATE INDEX ix_client_code ON Client(F_Code);\n"
        "CREATE INDEX ix_treecode_flag ON t_treecode(F_flag, F_code);\n"
        "CREATE INDEX ix_code_type ON t_code(F_type);\n"
        "CREATE INDEX ix_operlimit_oper ON OperLimit(F_OperName);\n"
        "CREATE INDEX ix_cfggrid_name ON cfg_Grid(F_name);\n");
    sql += laterIndexesSql();
    return sql;
}

// commit is reached only after every step returns. An exception from any step leaves it
// uncommitted.
void create(Connection& c)
{
    auto tx = c.transaction(true);
    c.prepareSchema();
    c.execScript(createSql(c.engine()));
    FullText::EnsureSchema(c);
    seed(c);
    tx.commit();
}

void seed(Connection& c) { SeedData::insertAll(c); }

void addMissingIndexes(Connection& c)
{
    // Each index is checked by name and attempted on its own, so one failure does not stop the
    // remaining ones.
    for (const auto& ix : kLaterIndexes) {
        try {
            if (c.hasIndex(QString::fromLatin1(ix[0]))) continue;
            c.execScript(QString::fromLatin1(ix[1]));
        } catch (const DbError&) {
            // A read-only file or another instance's lock: next start tries again.
        }
    }
}

namespace {
// Tables whose columns were widened after the first databases were made, with
// the indexes they carry. SQLite cannot change a column's constraint in place,
// so an older table is rebuilt under the current definition.
struct Widened {
    const char* table;
    const char* indexes;
};
// An entry names a table already present in tables(). Its indexes string recreates what the
// rebuilt table loses when the renamed copy is dropped.
constexpr Widened kWidened[] = {
    // The contract's name and the values of a change are copied from the contract's longer columns.
    {"t_BGrec", "CREATE INDEX ix_bgrec_cltid ON t_BGrec(F_cltID);"},
};

const Table* tableNamed(const char* name)
{
    for (const Table& t : tables())
        if (qstrcmp(t.name, name) == 0) return &t;
    return nullptr;
}

// Data is copied by the current column list. The old table must therefore hold every current
// column, or the INSERT fails and the rebuild throws before commit.
void rebuild(Connection& c, const Table& t, const char* indexes)
{
    const QString name = QString::fromLatin1(t.name);
    const QString old = name + QStringLiteral("_old");
    QStringList cols;
    for (const Column& col : t.columns) cols << QString::fromLatin1(col.name);
    const QString list = cols.join(QLatin1Char(','));
    auto tx = c.transaction(true);
    // Renamed first, so the new table gets the constraint names that carry its own name.
    c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(name, old));
    // The old indexes moved with the renamed table, so their names stay in use until the DROP
    // below frees them for execScript.
    c.exec(tableSql(t));
    c.exec(QStringLiteral("INSERT INTO %1(%3) SELECT %3 FROM %2").arg(name, old, list));
    // Keys of records deleted before stay used, as they would without the rebuild.
    c.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {name});
    c.exec(QStringLiteral("INSERT INTO sqlite_sequence(name,seq) SELECT ?, seq FROM sqlite_sequence WHERE name = ?"),
           {name, old});
    c.exec(QStringLiteral("DROP TABLE %1").arg(old));
    c.execScript(QString::fromLatin1(indexes));
    tx.commit();
}
}

void widenColumns(Connection& c)
{
    for (const Widened& w : kWidened) {
        const Table* t = tableNamed(w.table);
        if (!t) continue;
        try {
            // Only the file keeps a table's statement; a server's tables are made by this version.
            const QString stored = c.storedTableSql(QString::fromLatin1(w.table));
            // An empty stored statement, as on a server or for an absent table, is skipped. A
            // matching statement means the table is already current.
            if (stored.isEmpty() || stored == tableSql(*t)) continue;
            rebuild(c, *t, w.indexes);
        } catch (const DbError&) {
            // A read-only file or another instance's lock: the table keeps its
            // narrower columns (an over-long value is refused in words) and the
            // next start tries again.
        }
    }
}

// Names are compared case-insensitively because a server may return them folded. Columns in the
// database that the definition lacks are not reported.
QStringList missingParts(Connection& c)
{
    QStringList missing;
    for (const Table& t : tables()) {
        const QString table = QString::fromLatin1(t.name);
        const QStringList stored = c.columnNames(table);
        // A table returning no column names is reported as a whole table, and its individual
        // columns are not listed.
        if (stored.isEmpty()) {
            missing << QStringLiteral("表 %1").arg(table);
            continue;
        }
        QSet<QString> have;
        for (const QString& name : stored) have.insert(name.toLower());
        for (const Column& col : t.columns)
            if (!have.contains(QString::fromLatin1(col.name).toLower()))
                missing << QStringLiteral("列 %1.%2").arg(table, QString::fromLatin1(col.name));
    }
    return missing;
}

QString databasePassword() { return QStringLiteral("plomavetri"); }
}
