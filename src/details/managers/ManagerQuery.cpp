/*
 * Describes the four record managers (receipts, execution, changes and attachments): their table
 * and alias, selected columns, grid columns, search fields, extra groups, layouts, export texts
 * and editor. Each description is built once, in a function-local static, on first use.
 * ManagerListQuery turns a description and a ManagerFilter into one parameterised statement. It
 * starts from baseSql's join with the contract, then adds conditions for the operator's scope, the
 * date range, the search text and the group value, and ends with an order by the date column.
 * ManagerGroupNames chooses the statement that lists the values of the chosen group.
 */
#include "details/managers/ManagerQuery.h"

#include "data/AppState.h"
#include "details/ChangeEditors.h"
#include "details/DetailRecordEditors.h"
#include "details/GroupList.h"
#include "details/ReceiptEditors.h"

namespace {
// The captions in this file are UTF-8 literals, converted here.
QString u(const char* text) { return QString::fromUtf8(text); }

// Column names are ASCII, so they are wrapped as Latin-1 strings.
QStringList latin(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names) out << QLatin1String(n);
    return out;
}

// The contract's columns every manager lists first; the salesman column as named.
// Codes, dates and amounts widen to their values; the short texts are kept
// narrow so that the record's own columns start within a 1280-pixel screen.
QVector<GridColumn> contractColumns(const char* salesman)
{
    // makeGridColumn takes the field name, the caption and the width in pixels.
    const auto col = makeGridColumn;
    return {col("F_code", "合同编号", 110), col("F_name", "合同名称", 150), col("F_type", "类型", 80),
            col("c_date", "签订日期", 80), col("F_totalprice", "合同金额", 90), col("F_priceUnit", "币种", 54),
            col("F_beginDate", "合同开始日期", 84), col("F_endDate", "合同截止日期", 84), col("F_dept", "所属部门", 70),
            col("F_status", "合同状态", 58), col(salesman, "业务员", 52)};
}

// A column of the record's own amounts: its footer sums it (the contract's
// amount repeats on every record of the contract and is not summed).
GridColumn summed(GridColumn c)
{
    c.footerType = 2;
    return c;
}

// The left list is taken by value and extended, so the contract columns come first and the
// record's columns follow.
QVector<GridColumn> operator+(QVector<GridColumn> a, const QVector<GridColumn>& b)
{
    a += b;
    return a;
}

// The column stays in the grid description but is not shown.
GridColumn hidden(GridColumn c)
{
    c.visible = false;
    return c;
}

ManagerDescription::GroupType salesmen(const char* caption, const char* column)
{
    // A salesman group lists the same names as the contract's salesman group (ManagerGroupNames
    // falls back to group 1), but it filters on the given record column.
    return {u(caption), QLatin1String(column), ManagerDescription::GroupType::Salesmen};
}

// An editor whose saves never write into a contract.
ManagerDescription::Editor editorWritingNoContract(void (*show)(int, DataGrid*, std::function<void()>, QWidget*))
{
    // Adapts a show function that returns nothing to the Editor signature; the wrapper always
    // returns false.
    return [show](int mode, DataGrid* list, std::function<void()> refresh, QWidget* parent) {
        show(mode, list, std::move(refresh), parent);
        return false;
    };
}

ManagerDescription makeReceipts()
{
    const auto col = makeGridColumn;
    ManagerDescription d;
    d.className = QStringLiteral("TfrmShouKuanMan");
    d.caption = u("合同收付款管理");
    d.table = QStringLiteral("t_SKrec");
    d.alias = QStringLiteral("sk");
    // baseSql prefixes each of these with the alias, e.g. sk.F_ID, sk.F_date.
    d.recordColumns = latin({"F_ID", "F_date", "F_Oldcode", "F_YSprice", "F_YSdate", "F_SKprice", "F_SKdate",
                             "F_KPprice", "F_memo1", "F_operName"});
    d.dateColumn = QStringLiteral("F_date");
    // Each entry is a caption and the qualified column that ManagerListQuery matches with like.
    d.searchFields = {{u("合同编号"), QStringLiteral("c.F_code")}, {u("合同名称"), QStringLiteral("c.F_name")},
                      {u("原始单号"), QStringLiteral("sk.F_OLDcode")}, {u("备    注"), QStringLiteral("sk.F_memo1")}};
    d.deleteDateField = QStringLiteral("F_date");
    d.deleteTail = u("日的收付款记录吗？");
    d.layoutLoad = QStringLiteral("ShouKuanMan");
    d.layoutSave = QStringLiteral("shouKuanMan");
    d.templateName = QStringLiteral("frShouKuanMan");
    d.exportTitle = u("合同收付款记录统计列表");
    // salesmanAsCEmpName is false here, so baseSql selects c.F_empName under its own name, and the
    // salesman column is F_empName.
    d.columns = contractColumns("F_empName")
        + QVector<GridColumn>{col("F_date", "日期", 80), col("F_Oldcode", "原始单号", 100),
                              summed(col("F_YSprice", "应收(付)金额", 90)), col("F_YSdate", "应收(付)日期", 90),
                              summed(col("F_SKprice", "实收(付)金额", 90)), col("F_SKdate", "实收(付)日期", 90),
                              summed(col("F_KPprice", "开票金额", 90)), col("F_memo1", "备注", 200),
                              col("F_operName", "录入人员", 70)};
    // The contract's signing date appears under its c_date alias.
    d.emptyDateFields = latin({"c_date", "F_beginDate", "F_endDate", "F_date", "F_YSdate", "F_SKdate"});
    d.editor = editorWritingNoContract(&ShowReceiptManagerEditor);
    return d;
}

ManagerDescription makeExecution()
{
    const auto col = makeGridColumn;
    ManagerDescription d;
    d.className = QStringLiteral("TfrmHTZXman");
    d.caption = u("合同执行情况管理");
    d.table = QStringLiteral("t_ZXrec");
    d.alias = QStringLiteral("zx");
    d.recordColumns = latin({"F_ID", "F_ZXdate", "F_ZXmem", "F_GZL", "F_JD", "F_empName", "F_editDate", "F_memo1"});
    // t_ZXrec has its own F_empName, selected in recordColumns; the c_empName alias keeps the
    // contract's salesman apart from it.
    d.salesmanAsCEmpName = true;
    d.dateColumn = QStringLiteral("F_ZXdate");
    d.searchFields = {{u("合同编号"), QStringLiteral("c.F_code")}, {u("合同名称"), QStringLiteral("c.F_name")},
                      {u("执行工作量"), QStringLiteral("zx.F_GZL")}, {u("执行情况"), QStringLiteral("zx.F_ZXmem")},
                      {u("执行进度"), QStringLiteral("zx.F_JD")}, {u("备    注"), QStringLiteral("zx.F_memo1")}};
    // This becomes group type 3 and filters on zx.F_empName.
    d.extraGroups = {salesmen("经手人员", "zx.F_empName")};
    // The list holds no F_date; the execution date is what the user recognises.
    d.deleteDateField = QStringLiteral("F_ZXdate");
    d.deleteTail = u("日的合同执行情况记录吗？");
    d.layoutLoad = d.layoutSave = QStringLiteral("HTZXman");
    d.templateName = QStringLiteral("frHTZXman");
    d.exportTitle = u("合同执行情况统计列表");
    d.columns = contractColumns("c_empName")
        + QVector<GridColumn>{col("F_ZXdate", "执行时间", 80), col("F_ZXmem", "执行情况", 200),
                              col("F_GZL", "执行工作量", 80), col("F_JD", "执行进度", 70),
                              col("F_empName", "经手人员", 70), col("F_editDate", "编辑日期", 80),
                              col("F_memo1", "备注", 200)};
    d.emptyDateFields = latin({"c_date", "F_beginDate", "F_endDate", "F_ZXdate", "F_editDate"});
    d.editor = editorWritingNoContract(&ShowExecutionManagerEditor);
    return d;
}

ManagerDescription makeChanges()
{
    const auto col = makeGridColumn;
    ManagerDescription d;
    d.className = QStringLiteral("TfrmContractBGman");
    d.caption = u("合同变更记录管理");
    d.table = QStringLiteral("t_BGrec");
    d.alias = QStringLiteral("bg");
    d.recordColumns = latin({"F_ID", "F_STdate", "F_BGitem", "F_HTcode", "F_HTname", "F_BGbegin", "F_BGend",
                             "F_BGreason", "F_STemp", "F_memo1", "F_PZemp", "F_PZdate", "F_operName", "F_editDate",
                             "F_BGdate"});
    // Both the date range and the order use bg.F_BGdate.
    d.dateColumn = QStringLiteral("F_BGdate");
    d.searchFields = {{u("合同编号"), QStringLiteral("c.F_code")}, {u("合同名称"), QStringLiteral("c.F_name")},
                      {u("变更理由"), QStringLiteral("bg.F_BGreason")}, {u("备    注"), QStringLiteral("bg.F_memo1")},
                      {QStringLiteral(" "), QString()}};
    // Group type 3 filters by change item and type 4 by applicant.
    d.extraGroups = {{u("变更项目"), QStringLiteral("bg.F_BGitem"), ManagerDescription::GroupType::ChangeItems},
                     salesmen("申请人员", "bg.F_STemp")};
    d.deleteDateField = QStringLiteral("F_editdate");
    d.deleteTail = u("日的合同变更记录吗？");
    d.layoutLoad = QStringLiteral("contractBGman");
    d.layoutSave = QStringLiteral("ContractBGman");
    d.templateName = QStringLiteral("frContractBGman");
    d.exportTitle = u("合同变更记录统计列表");
    // The record keeps the contract's code and name as they were when it was made.
    d.columns = contractColumns("F_empName")
        + QVector<GridColumn>{col("F_BGdate", "变更日期", 80), col("F_BGitem", "变更项目", 90),
                              col("F_BGbegin", "变 更 前", 120), col("F_BGend", "变 更 后", 120),
                              col("F_BGreason", "变更理由", 160), col("F_STemp", "申请人", 60),
                              col("F_STdate", "申请日期", 80), col("F_PZemp", "批准人", 60),
                              col("F_PZdate", "批准日期", 80), col("F_operName", "操作员", 60),
                              col("F_editDate", "制单日期", 80), col("F_memo1", "备注", 200),
                              hidden(col("F_HTcode", "记录合同编号", 110)), hidden(col("F_HTname", "记录合同名称", 160))};
    d.emptyDateFields = latin({"c_date", "F_beginDate", "F_endDate", "F_STdate", "F_PZdate", "F_editDate", "F_BGdate"});
    // This editor's own result is passed on, unlike the other three managers, whose wrappers
    // return false.
    d.editor = [](int mode, DataGrid* list, std::function<void()> refresh, QWidget* parent) {
        return ShowChangeManagerEditor(mode, list, std::move(refresh), parent);
    };
    return d;
}

ManagerDescription makeAttachments()
{
    const auto col = makeGridColumn;
    ManagerDescription d;
    d.className = QStringLiteral("TfrmHTFJman");
    d.caption = u("合同附件管理");
    d.table = QStringLiteral("t_FJrec");
    d.alias = QStringLiteral("fj");
    // Without the stored content (F_fileOLE): the editor reads it by F_ID when it opens a file.
    d.recordColumns = latin({"F_ID", "F_filePos", "F_fileName", "F_fileExt", "F_memo1", "F_empName", "F_editDate"});
    // t_FJrec also selects an F_empName, so the contract's salesman is aliased c_empName, as in
    // the execution manager.
    d.salesmanAsCEmpName = true;
    d.dateColumn = QStringLiteral("F_editdate");
    d.searchFields = {{u("合同编号"), QStringLiteral("c.F_code")}, {u("合同名称"), QStringLiteral("c.F_name")},
                      {u("文件名称"), QStringLiteral("fj.F_fileName")}, {u("文件类型"), QStringLiteral("fj.F_fileExt")},
                      {u("备    注"), QStringLiteral("fj.F_memo1")}};
    d.extraGroups = {salesmen("经 手 人", "fj.F_empName")};
    d.deleteDateField = QStringLiteral("F_editDate");
    d.deleteTail = u("日的合同附件记录吗？");
    d.layoutLoad = d.layoutSave = QStringLiteral("HTFJman");
    d.templateName = QStringLiteral("frHTFJman");
    d.exportTitle = u("合同附件记录统计列表");
    d.columns = contractColumns("c_empName")
        + QVector<GridColumn>{col("F_fileName", "文件名", 120), col("F_fileExt", "文件类型", 70),
                              col("F_filePos", "所在位置", 200), col("F_memo1", "主要内容", 200),
                              col("F_empName", "经手人", 60), col("F_editDate", "编辑日期", 80)};
    d.emptyDateFields = latin({"c_date", "F_beginDate", "F_endDate", "F_editDate"});
    d.editor = editorWritingNoContract(&ShowAttachmentManagerEditor);
    return d;
}
}

QString ManagerDescription::baseSql() const
{
    // For receipts this yields "select c.F_cltID,…,c.F_empName, sk.F_ID,…,sk.F_operName FROM
    // t_SKrec as sk Left join contract as c on sk.F_cltID = c.F_cltID where (1=1) ". The left join
    // keeps records that have no matching contract, with null contract columns. "(1=1)" lets every
    // filter simply append "and …". The trailing space separates the next clause.
    QString sql = QStringLiteral(
        "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice, c.F_priceUnit,"
        "c.F_beginDate,c.F_endDate,c.F_dept,c.F_status,c.F_empName%1, ")
                      .arg(salesmanAsCEmpName ? QStringLiteral(" as c_empName") : QString());
    QStringList cols;
    for (const QString& c : recordColumns) cols << alias + QLatin1Char('.') + c;
    sql += cols.join(QLatin1Char(','));
    sql += QStringLiteral(" FROM %1 as %2 Left join contract as c on %2.F_cltID = c.F_cltID where (1=1) ").arg(table, alias);
    return sql;
}

QStringList ManagerDescription::groupCaptions() const
{
    QStringList out;
    // The three contract groups come first and the extra groups follow, so a caption's index is
    // the groupType that ManagerListQuery and ManagerGroupNames expect.
    for (int t = 0; t < 3; ++t) out << GroupList::caption(t);
    for (const GroupType& g : extraGroups) out << g.caption;
    return out;
}

const ManagerDescription& ManagerDescription::receipts()
{
    // Built on the first call; the reference stays valid for the rest of the run.
    static const ManagerDescription d = makeReceipts();
    return d;
}

const ManagerDescription& ManagerDescription::execution()
{
    static const ManagerDescription d = makeExecution();
    return d;
}

const ManagerDescription& ManagerDescription::changes()
{
    static const ManagerDescription d = makeChanges();
    return d;
}

const ManagerDescription& ManagerDescription::attachments()
{
    static const ManagerDescription d = makeAttachments();
    return d;
}

ManagerFilter ManagerFilter::forOperator()
{
    ManagerFilter f;
    // An administrator gets scope 0, to which ManagerListQuery adds no condition; other operators
    // get their ScopeFlag.
    f.scope = AppState().isAdmin() ? 0 : AppState().ScopeFlag;
    f.operName = AppState().OperName;
    f.deptList = AppState().DeptList;
    return f;
}

SqlWithParams ManagerListQuery(const ManagerDescription& d, const ManagerFilter& f)
{
    SqlWithParams q;
    q.sql = d.baseSql();
    // Scope 1 keeps only the operator's own contracts; scope 2 keeps the contracts of the
    // departments in deptList.
    if (f.scope == 1) {
        q.sql += QStringLiteral("and (c.F_empName = ?) ");
        q.params << f.operName;
    } else if (f.scope == 2) {
        // DeptInClause appends its values to q.params, so the parameters stay in the order of
        // their placeholders.
        q.sql += QStringLiteral("and ") + DeptInClause(QStringLiteral("c.F_dept"), f.deptList, q.params) + QLatin1Char(' ');
    }
    // The date column is qualified with the alias, e.g. "sk.F_date" for receipts.
    const QString date = d.alias + QLatin1Char('.') + d.dateColumn;
    static const QString kDay = QStringLiteral("yyyy-MM-dd");
    // A bound counts only when it is ticked and is a valid date; it is sent as a yyyy-MM-dd
    // string.
    if (f.fromTicked && f.from.isValid()) {
        q.sql += QStringLiteral("and %1 >= ? ").arg(date);
        q.params << f.from.toString(kDay);
    }
    // Stored dates may carry a time of day: the to-date counts the whole day.
    if (f.toTicked && f.to.isValid()) {
        q.sql += QStringLiteral("and %1 < ? ").arg(date);
        // A to-date of the 5th becomes "< the 6th", which includes any time on the 5th.
        q.params << f.to.addDays(1).toString(kDay);
    }
    // An index outside the search fields, or one whose column is empty, adds no condition.
    if (f.searchField >= 0 && f.searchField < d.searchFields.size()) {
        const QString& column = d.searchFields[f.searchField].column;
        if (!column.isEmpty()) {
            q.sql += QStringLiteral("and %1 like ? ESCAPE '\\' ").arg(column);
            // The trimmed text goes through LikeAnywhere, and backslash is declared as the like
            // escape character.
            q.params << LikeAnywhere(f.searchText.trimmed());
        }
    }
    // An empty group value means no group filter.
    if (!f.groupValue.isEmpty()) {
        static const char* const kContractColumns[] = {"c.F_status", "c.F_empName", "c.F_dept"};
        QString column;
        // Types 0 to 2 are the contract's status, salesman and department; types from 3 up index
        // extraGroups. For changes, type 4 gives bg.F_STemp. Any other value adds nothing.
        if (f.groupType >= 0 && f.groupType < 3) column = QLatin1String(kContractColumns[f.groupType]);
        else if (f.groupType >= 3 && f.groupType - 3 < d.extraGroups.size()) column = d.extraGroups[f.groupType - 3].column;
        if (!column.isEmpty()) {
            q.sql += QStringLiteral("and %1 = ? ").arg(column);
            q.params << f.groupValue;
        }
    }
    // Rows come in ascending order of the record's date column.
    q.sql += QStringLiteral("order by %1 ").arg(date);
    return q;
}

bool ManagerGroupIsChangeItems(const ManagerDescription& d, int groupType)
{
    // Group types from 3 up map onto extraGroups starting at index 0.
    const int extra = groupType - 3;
    return extra >= 0 && extra < d.extraGroups.size()
        && d.extraGroups[extra].names == ManagerDescription::GroupType::ChangeItems;
}

SqlWithParams ManagerGroupNames(const ManagerDescription& d, int groupType)
{
    if (groupType < 3) return GroupList::namesQuery(groupType);
    // For change items the statement's condition is never true, so it returns no rows.
    if (ManagerGroupIsChangeItems(d, groupType)) return {QStringLiteral("select F_name from t_code where (1<>1)"), {}};
    // Any other extra group is a salesman group, which lists the contract salesmen's names (group
    // 1).
    return GroupList::namesQuery(1);
}
