/*
 * Tests the ContractOperations calls that delete a contract with its records, set its approver and
 * change one column across many contracts. Each test seeds rows through the fixture's db() and
 * then checks table counts directly. A delete must reach the contract's key in every detail table
 * and no other key. It must leave everything in place when another connection holds the write
 * lock. A batch change reports each failing id and still writes the others.
 */
#include "support/Fixture.h"
#include "support/WriteLock.h"

#include "contracts/ContractOperations.h"

namespace {
// The detail tables that addContract seeds with one row per contract key and that a delete has to
// clear.
const char* const kDetails[] = {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_TPrec", "t_FJrec"};
}

class ContractOps : public KorvanTest {
protected:
    qint64 addContract(int cltId, const QString& name = QStringLiteral("合同"))
    {
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(?,?)"), {cltId, name});
        // Read the contract's id before the detail inserts, because each later insert would
        // replace lastInsertId.
        const qint64 id = db().lastInsertId();
        for (const char* t : kDetails)
            db().exec(QStringLiteral("insert into %1(F_cltID) values(?)").arg(QLatin1String(t)), {cltId});
        return id;
    }
    int rows(const char* table, int cltId)
    {
        return db().scalar(QStringLiteral("select count(*) from %1 where F_cltID = ?").arg(QLatin1String(table)), {cltId}).toInt();
    }
};

TEST_F(ContractOps, DeleteRemovesEveryRecordUnderTheContractOnly)
{
    const qint64 a = addContract(1);
    addContract(2);
    ASSERT_TRUE(ContractOperations::DeleteWithRecords(a, 1));
    for (const char* t : kDetails) {
        EXPECT_EQ(rows(t, 1), 0) << t;
        EXPECT_EQ(rows(t, 2), 1) << t;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract")).toInt(), 1);
}

TEST_F(ContractOps, DeleteWithKeyZeroRemovesOnlyThatRow)
{
    // Both contracts share key 0. The Contract row is matched by id but detail rows by key, so the
    // other contract's name survives while both t_SKrec rows go (count 0, not 1).
    const qint64 a = addContract(0, QStringLiteral("甲"));
    addContract(0, QStringLiteral("乙"));
    ASSERT_TRUE(ContractOperations::DeleteWithRecords(a, 0));
    EXPECT_EQ(db().scalar(QStringLiteral("select F_name from Contract")).toString(), QStringLiteral("乙"));
    EXPECT_EQ(rows("t_SKrec", 0), 0);  // detail rows with key 0 go with it
}

TEST_F(ContractOps, DeleteRollsBackWhileAnotherInstanceHoldsTheLock)
{
    const qint64 a = addContract(1);
    auto other = secondConnection();
    other->setBusyTimeout(0);
    WriteLockHold hold(*other);
    QString error;
    // The delete fails while the second connection holds the lock, and it reports the cause
    // through the error string.
    EXPECT_FALSE(ContractOperations::DeleteWithRecords(a, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("占用")));
    // Let go of the lock before counting, so the counting reads don't run against it.
    hold.release();
    // Every detail row is still there, so nothing was partly deleted before the failure.
    for (const char* t : kDetails) EXPECT_EQ(rows(t, 1), 1) << t;
}

TEST_F(ContractOps, ApproverOfADeletedContractIsRefused)
{
    const qint64 a = addContract(1);
    EXPECT_TRUE(ContractOperations::SetApprover(a, QStringLiteral("admin")));
    EXPECT_EQ(db().scalar(QStringLiteral("select F_SHemp from Contract")).toString(), QStringLiteral("admin"));
    db().exec(QStringLiteral("delete from Contract"));
    QString error;
    // A missing id gives false with a message, and no row is created for it (the count stays 0).
    EXPECT_FALSE(ContractOperations::SetApprover(a, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract")).toInt(), 0);
}

TEST_F(ContractOps, BatchChangeSkipsFailingRowsAndNamesThem)
{
    const qint64 a = addContract(1), b = addContract(2);
    // The tests treat sixty characters as more than F_dept accepts, so this single-id batch must
    // report id a.
    const QString tooLong(60, QLatin1Char('d'));
    auto failed = ContractOperations::SetColumn(QStringLiteral("F_dept"), tooLong, {a});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].id, a);
    // Of a, 999 (no such contract) and b, only 999 fails. The value's backslashes and quote are
    // stored as written, so both real rows match it (count 2).
    failed = ContractOperations::SetColumn(QStringLiteral("F_type"), QStringLiteral("\\\\O'Neil"), {a, 999, b});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].id, 999);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract where F_type = ?"), {QStringLiteral("\\\\O'Neil")}).toInt(), 2);
}
