/*
 * Checks that the data-clearing dialog deletes exactly the tables behind the ticked boxes and
 * nothing else. SetUp puts one row in every table listed in kCleared, plus rows in tables that
 * must survive, and records the counts of both. Each test ticks boxes and scripts the confirmation
 * and outcome messages through clear(), then clicks OK and compares fresh counts with after() or
 * with the saved snapshot. Further tests cover rolling back on a failing statement, waiting on a
 * lock held by another connection, a declined question, and the rule that a ticked contracts box
 * keeps the six record boxes ticked.
 */
#include "MaintenanceSupport.h"

#include "maintenance/DataClearing.h"
#include "maintenance/TFrmDataClear.h"

#include <QSignalSpy>

#include <QCheckBox>
#include <QPushButton>

using namespace MaintenanceSupport;

namespace {
// Every table a box clears, with the condition of its rows.
const std::pair<const char*, const char*> kCleared[] = {
    {"Contract", ""},          {"t_SKrec", ""},  {"t_ZXrec", ""}, {"t_TXrec", ""},
    {"t_BGrec", ""},           {"t_TPrec", ""},  {"t_FJrec", ""}, {"Client", ""},
    {"t_treecode", "F_flag = 'clttype'"}, {"GCitem", ""}, {"t_treecode", "F_flag = 'gctype'"},
    {"t_treecode", "F_flag = 'type'"},    {"t_code", ""}};
}

// One row in every table data clearing can empty, and rows it must never touch.
class DataClear : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        Connection& c = db();
        c.exec(QStringLiteral("insert into Contract(F_cltID,F_Code,F_Name,F_client1) values(1,'HT-1','合同一','甲公司')"));
        // Each of the six record tables gets one row with link key 1, the F_cltID of the contract
        // above, so clearing contracts has a row to empty in every one of them.
        for (const char* t : {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_TPrec", "t_FJrec"})
            c.exec(QStringLiteral("insert into %1(F_cltID) values(1)").arg(QLatin1String(t)));
        addClient(c, QStringLiteral("甲公司"));
        // One tree-code row per flag: the first three are emptied by their own boxes, while 'dept'
        // is never cleared and is counted in snapshotUntouched.
        for (const char* flag : {"clttype", "gctype", "type", "dept"})
            c.exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_flag,F_likecode) values('001','一类',?,'\\\\一类')"),
                   {QLatin1String(flag)});
        c.exec(QStringLiteral("insert into GCitem(F_name) values('工程一')"));
        // A detail row for the project; the chkGCitem case expects it to go along with its
        // project, although no kCleared entry counts it.
        c.exec(QStringLiteral("insert into t_GCdetail(F_GCID,F_item) values(1,'细目')"));
        // t_code may already hold rows from the base setup; one is added only when it is empty, so
        // its entry in before is never 0.
        if (count(c, QStringLiteral("t_code")) == 0)
            c.exec(QStringLiteral("insert into t_code(F_type,F_name) values('status','执行中')"));
        // Both snapshots are taken after seeding, so a 0 afterwards can only come from the
        // clearing.
        untouched = snapshotUntouched();
        before = counts();
    }
    // The counts expected when the tables marked '1' (in kCleared order) are empty.
    QVector<int> after(const char* emptied) const
    {
        // emptied needs one character per kCleared entry; for example '1111111000000' zeroes
        // Contract and the six record tables and leaves the other six counts as seeded.
        QVector<int> n = before;
        for (int i = 0; i < n.size(); ++i)
            if (emptied[i] == '1') n[i] = 0;
        return n;
    }
    QVector<int> counts()
    {
        QVector<int> n;
        // An empty condition counts the whole table; the three t_treecode entries differ only by
        // their F_flag condition.
        for (const auto& [table, where] : kCleared) n << count(db(), QLatin1String(table), QLatin1String(where));
        return n;
    }
    QVector<int> snapshotUntouched()
    {
        QVector<int> n;
        for (const auto& [table, where] : {std::pair{"OperList", ""}, {"Limits", ""}, {"t_treecode", "F_flag = 'dept'"},
                                           {"SysInfo", ""}, {"KeyValue", ""}, {"LogRec", ""}, {"cfg_import", ""}})
            n << count(db(), QLatin1String(table), QLatin1String(where));
        return n;
    }
    // Ticks the named boxes, confirms, and answers the outcome.
    void clear(TFrmDataClear& frm, const QStringList& ticked, const QString& outcome)
    {
        // findChild returns null for an unknown name, so a misspelled box name crashes the test
        // instead of being silently skipped.
        for (const QString& name : ticked) frm.findChild<QCheckBox*>(name)->setChecked(true);
        // The question is scripted with reply 1 and is followed by the expected outcome, in the
        // order the dialog shows them.
        messages.expect(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n建议您在清理之前，备份当前数据，真的要清除当前数据吗？"), 1)
            .expect(outcome);
        frm.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    }
    QVector<int> untouched;
    QVector<int> before;  // every entry at least 1
};

struct ClearRow {
    const char* name;
    QStringList ticked;
    const char* emptied;  // per kCleared entry: '1' emptied, '0' left as it was
};
// gtest names each parameter by this overload when it prints a failing case.
inline void PrintTo(const ClearRow& r, std::ostream* os) { *os << r.name; }


class ClearCase : public DataClear, public ::testing::WithParamInterface<ClearRow> {};

const ClearRow kClearRows[] = {
    {"NoneTicked", {}, "0000000000000"},
    {"ClientsOnly", {QStringLiteral("chkClient")}, "0000000100000"},
    {"ContractsTakeTheirRecords", {QStringLiteral("chkContract")}, "1111111000000"},
    {"ProjectsAndTheirDetails", {QStringLiteral("chkGCitem"), QStringLiteral("chkType")}, "0000000001010"},
    {"Everything", {QStringLiteral("chkContract"), QStringLiteral("chkClient"), QStringLiteral("chkCltType"),
                    QStringLiteral("chkGCitem"), QStringLiteral("chkGCtype"), QStringLiteral("chkType"), QStringLiteral("chkCode")},
     "1111111111111"},
};

TEST_P(ClearCase, EmptiesExactlyTheTickedTables)
{
    TFrmDataClear frm;
    // Shown so that isVisible() at the end tells whether the dialog closed itself.
    frm.show();
    QSignalSpy finished(&frm, &QDialog::finished);
    clear(frm, GetParam().ticked, QStringLiteral("数据清理成功！"));
    // After each case, only the tables marked '1' in the mask are empty and every other count
    // matches the seeded one.
    EXPECT_EQ(counts(), after(GetParam().emptied));
    EXPECT_EQ(snapshotUntouched(), untouched);
    if (GetParam().ticked.contains(QStringLiteral("chkGCitem")))
        EXPECT_EQ(count(db(), QStringLiteral("t_GCdetail")), 0);
    // The window stays open: neither accepted nor rejected.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(frm.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearCase, ::testing::ValuesIn(kClearRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataClear, AFailingLaterStatementUndoesTheEarlierOnes)
{
    // Deletes from t_code are made to fail, so the deletes of Contract and Client in the same run
    // have to be undone.
    refuseDeletes(db(), QStringLiteral("t_code"));
    TFrmDataClear frm;
    clear(frm, {QStringLiteral("chkContract"), QStringLiteral("chkClient"), QStringLiteral("chkCode")},
          QStringLiteral("操作失败，请检查连接..."));
    // Equal to before means the whole run behaves as a single unit: nothing stays deleted.
    EXPECT_EQ(counts(), before);
    // The failure report must be the last message, shown with kind 3.
    EXPECT_EQ(messages.kinds().last(), 3);
}

TEST_F(DataClear, WaitsForAnotherInstanceThenFailsWithNothingChanged)
{
    auto other = secondConnection();
    {
        // The other connection keeps its transaction open for the whole block, so the clearing
        // meets its lock and reports failure; leaving the block ends that transaction before the
        // counts are read.
        auto tx = other->transaction(true);
        TFrmDataClear frm;
        clear(frm, {QStringLiteral("chkClient")}, QStringLiteral("操作失败，请检查连接..."));
    }
    EXPECT_EQ(counts(), before);
}

TEST_F(DataClear, DecliningTheQuestionChangesNothing)
{
    TFrmDataClear frm;
    frm.findChild<QPushButton*>(QStringLiteral("btnAll"))->click();
    // The question is matched by its opening words and answered with 2, and no outcome message is
    // scripted after it.
    messages.expect(QStringLiteral("数据清理，将删除"), 2);
    frm.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(counts(), before);
}

TEST_F(DataClear, TickedContractsKeepTheirSixRecordBoxesTicked)
{
    TFrmDataClear frm;
    const QVector<QCheckBox*>& boxes = frm.boxes();
    // One box per kCleared entry, in the same order as the captions in DataClearing::Boxes().
    ASSERT_EQ(boxes.size(), 13);
    for (int i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->text(), DataClearing::Boxes()[i].caption);
    // One character per record box from kFirstDetail to kLastDetail: '1' or '0' for ticked,
    // followed by 'x' when the box is disabled; six ticked and disabled boxes give '1x1x1x1x1x1x'.
    auto details = [&] {
        std::string s;
        for (int i = DataClearing::kFirstDetail; i <= DataClearing::kLastDetail; ++i) {
            s += boxes[i]->isChecked() ? '1' : '0';
            if (!boxes[i]->isEnabled()) s += 'x';
        }
        return s;
    };
    // A record box is ticked before contracts, so ticking contracts must keep it ticked while
    // disabling it.
    boxes[2]->setChecked(true);
    boxes[0]->setChecked(true);
    EXPECT_EQ(details(), "1x1x1x1x1x1x");
    boxes[2]->click();  // a disabled box does not untick
    EXPECT_EQ(details(), "1x1x1x1x1x1x");
    boxes[0]->setChecked(false);  // unticking leaves them ticked, free again
    EXPECT_EQ(details(), "111111");
    boxes[0]->setChecked(true);
    // btnNone unticks every box, the disabled record boxes included, and the check after the loop
    // shows they are enabled again.
    frm.findChild<QPushButton*>(QStringLiteral("btnNone"))->click();
    for (QCheckBox* b : boxes) EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(details(), "000000");
    frm.findChild<QPushButton*>(QStringLiteral("btnAll"))->click();
    for (QCheckBox* b : boxes) EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();

    // The store holds to the same rule when asked directly.
    QVector<bool> ticked(13, false);
    // Only the contracts flag is set, yet Clear also empties the record tables, as the dialog
    // does.
    ticked[DataClearing::kContracts] = true;
    DataClearing::Clear(db(), ticked);
    EXPECT_EQ(count(db(), QStringLiteral("t_SKrec")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("t_FJrec")), 0);
}
