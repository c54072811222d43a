/*
 * Holds the fixed list of clearing boxes with their delete statements and runs those of the ticked
 * boxes. Clear first widens a contract tick to boxes kFirstDetail..kLastDetail, then executes
 * every statement of each ticked box, in box order, inside one immediate transaction.
 */
#include "maintenance/DataClearing.h"

#include "platform/db/Connection.h"

namespace DataClearing {
const QVector<Box>& Boxes()
{
    // Statements run in list order: the GCitem box deletes t_GCdetail before GCitem. Three boxes
    // share T_treeCode and delete only the rows with their own F_flag.
    static const QVector<Box> boxes = {
        {QStringLiteral("chkContract"), QStringLiteral("合同档案资料"), {QStringLiteral("delete from Contract")}},
        {QStringLiteral("chkSKrec"), QStringLiteral("收付款项资料"), {QStringLiteral("delete from T_SKrec")}},
        {QStringLiteral("chkZXrec"), QStringLiteral("合同执行情况"), {QStringLiteral("delete from t_ZXrec")}},
        {QStringLiteral("chkTXrec"), QStringLiteral("合同提醒"), {QStringLiteral("delete from t_TXrec")}},
        {QStringLiteral("chkBGrec"), QStringLiteral("合同变更情况"), {QStringLiteral("delete from t_BGrec ")}},
        {QStringLiteral("chkTPrec"), QStringLiteral("合同扫描图片"), {QStringLiteral("delete from t_TPrec ")}},
        {QStringLiteral("chkFJrec"), QStringLiteral("客户附件资料"), {QStringLiteral("delete from t_FJrec ")}},
        {QStringLiteral("chkClient"), QStringLiteral("客户档案资料"), {QStringLiteral("delete from Client")}},
        {QStringLiteral("chkCltType"), QStringLiteral("客户类型"),
         {QStringLiteral("delete from T_treeCode where F_flag = 'clttype' ")}},
        {QStringLiteral("chkGCitem"), QStringLiteral("工程项目资料"),
         {QStringLiteral("delete from t_GCdetail"), QStringLiteral("delete from GCitem")}},
        {QStringLiteral("chkGCtype"), QStringLiteral("项目类型"),
         {QStringLiteral("delete from T_treeCode where F_flag = 'gctype' ")}},
        {QStringLiteral("chkType"), QStringLiteral("合同类型"), {QStringLiteral("delete from T_treeCode where F_flag = 'type' ")}},
        {QStringLiteral("chkCode"), QStringLiteral("选项资料"), {QStringLiteral("delete from t_code")}},
    };
    return boxes;
}

void Clear(Connection& c, QVector<bool> ticked)
{
    // A shorter list is padded with false and a longer one cut, so every box index below is valid
    // and extra flags are ignored.
    ticked.resize(Boxes().size());
    // Example: {true} grows to 13 flags with 1..6 set, so Contract and six record tables are
    // cleared; ticking only box 3 leaves contracts alone.
    if (ticked[kContracts])
        for (int i = kFirstDetail; i <= kLastDetail; ++i) ticked[i] = true;
    // Immediate: the write lock is taken (or waited for) before anything is deleted.
    auto tx = c.transaction(true);
    for (int i = 0; i < Boxes().size(); ++i)
        if (ticked[i])
            for (const QString& sql : Boxes()[i].statements) c.exec(sql);
    // Commit comes after every statement, so a throw from any exec leaves the transaction
    // uncommitted.
    tx.commit();
}
}
