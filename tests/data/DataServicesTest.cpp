/*
 * Tests the query and code helpers of TdmData on the fixture database dmData, seeded from the
 * schema and read with a fixed clock. Scalar helpers return 0 or an empty string for NULL and for
 * no row, and any failing statement shows one message and returns an empty result instead of
 * throwing. Values go in as bound parameters and are checked against column widths before storing.
 * The code generators read the current maximum with a caller's query and add one within a fixed
 * width, while the tree helpers build codes and paths from three-digit segments. The Jet-style SQL
 * functions added to the connection and the seeded rows are checked last.
 */
#include "support/Fixture.h"

#include "platform/db/Dialect.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "data/Schema.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QTreeWidget>

class DataServices : public KorvanTest {};

TEST_F(DataServices, ScalarLookupsOnNullAndNoRow)
{
    // max over an empty table gives NULL, read as 0 or an empty string; a where clause that finds
    // no row gives the same.
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select max(F_cltID) from Contract")), 0);
    EXPECT_EQ(dmData->QueryString(QStringLiteral("select max(F_code) from Contract")), QString());
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select F_ID from Contract where F_ID = 5")), 0);
    EXPECT_EQ(dmData->QueryString(QStringLiteral("select F_name from Contract where F_ID = 5")), QString());
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select count(*) from Limits")), 53);
    // KeyValue holds 14 rows, so QueryString returns the first row of the result and ignores the
    // rest.
    EXPECT_EQ(dmData->QueryString(QStringLiteral("select F_Value from KeyValue order by F_ID desc")), QStringLiteral("2"));
}

TEST_F(DataServices, FailuresAreReportedAndReturnEmpty)
{
    // One message per failure: QueryInt and ExecSql share a fragment, while DeleteById and
    // OpenQuery each have their own.
    messages.expect(QStringLiteral("操作失败，请检查数据连接"), 1).expect(QStringLiteral("操作失败，请检查数据连接"), 1)
        .expect(QStringLiteral("删除操作失败"), 1).expect(QStringLiteral("打开操作失败"), 1);
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select nosuch from Contract")), 0);
    EXPECT_FALSE(dmData->ExecSql(QStringLiteral("update nosuch set a = 1")));
    EXPECT_FALSE(dmData->DeleteById(QStringLiteral("nosuch"), 1));
    Dataset ds;
    EXPECT_FALSE(dmData->OpenQuery(QStringLiteral("select * from nosuch"), ds));
    // All four messages are of the same kind.
    EXPECT_EQ(messages.kinds(), (QList<int>{3, 3, 3, 3}));
}

TEST_F(DataServices, ValuesWithQuotesAreBoundNotPasted)
{
    // Each stores, is found by equality and by a literal like-pattern, and matches nothing else.
    const QStringList texts{QStringLiteral("O'Neil 100% \\ 合同"), QStringLiteral("a_b"), QStringLiteral("a%b"),
                            QStringLiteral("$$; drop table Contract; $$"), QStringLiteral("\"q\" ''x'' \\\\"),
                            QStringLiteral("$1 :name ? #2026-01-01#")};
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(dmData->ExecSql(QStringLiteral("insert into Contract(F_cltID,F_name) values(?,?)"), {i + 1, texts[i]}));
    // aXb is a decoy: if _ in a_b acted as a wildcard, the like count for a_b would be 2 instead
    // of 1.
    ASSERT_TRUE(dmData->ExecSql(QStringLiteral("insert into Contract(F_cltID,F_name) values(99,'aXb')")));
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(dmData->QueryString(QStringLiteral("select F_name from Contract where F_name = ?"), {t}), t);
        // likeEscape marks %, _ and the backslash with a backslash to match ESCAPE, so the pattern
        // for a_b matches only a_b and not aXb or a%b.
        EXPECT_EQ(dmData->QueryInt(QStringLiteral("select count(*) from Contract where F_name like ? ESCAPE '\\'"),
                                   {QLatin1Char('%') + Dialect::likeEscape(t) + QLatin1Char('%')}),
                  1);
    }
    // Six texts plus aXb make seven rows; deleting the row with F_cltID 1 leaves six, which is
    // texts.size().
    EXPECT_TRUE(dmData->DeleteById(QStringLiteral("Contract"),
                                   dmData->QueryInt(QStringLiteral("select F_ID from Contract where F_cltID = 1"))));
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select count(*) from Contract")), texts.size());
}

TEST_F(DataServices, OverLongTextIsRefusedWithItsLimitAndNothingStored)
{
    // F_code is 50 wide, so 51 characters are refused before storing, with a message naming the
    // limit.
    messages.expect(QStringLiteral("最多只能保存 50 个字符"), 1);
    const QString longCode(51, QLatin1Char('x'));
    EXPECT_FALSE(dmData->ExecSql(QStringLiteral("insert into Contract(F_cltID,F_code) values(1,?)"), {longCode}));
    EXPECT_EQ(dmData->QueryInt(QStringLiteral("select count(*) from Contract")), 0);
    // Width counts characters, not bytes.
    EXPECT_TRUE(dmData->ExecSql(QStringLiteral("insert into Contract(F_cltID,F_code) values(1,?)"),
                                {QString(50, QChar(0x5408))}));
}

TEST_F(DataServices, FillComboSkipsBlanksKeepsDuplicatesAndRowOrder)
{
    // The entry of spaces only is dropped; the repeated name and the name padded with spaces are
    // kept as stored.
    for (const QString& n : {QStringLiteral("李四"), QStringLiteral("  "), QStringLiteral("张三"), QStringLiteral("李四"),
                             QStringLiteral(" 王五 ")})
        db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname',?)"), {n});
    QComboBox box;
    // The old item must be gone afterwards, so FillCombo clears the box before filling it.
    box.addItem(QStringLiteral("old"));
    dmData->FillCombo(QStringLiteral("select F_name from t_code where F_type = 'empname' order by F_ID"), &box);
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("李四"),
                                  QStringLiteral(" 王五 ")}));
}

// NextDatedCode takes the largest code matching the day's pattern, adds one to the part after the
// prefix and day, and pads it to 3 digits: none gives 001, 041 gives 042, and 999 wraps to 000.
TEST_F(DataServices, DatedCodesRollOverAndStartAtOne)
{
    const QString sql = QStringLiteral("select max(F_code) from Contract where F_code Like ?");
    const QVariantList today{QStringLiteral("HT-20260309-%")};
    EXPECT_EQ(dmData->NextDatedCode(sql, QStringLiteral("HT-"), 3, today), QStringLiteral("HT-20260309-001"));
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code) values(1,'HT-20260309-041')"));
    EXPECT_EQ(dmData->NextDatedCode(sql, QStringLiteral("HT-"), 3, today), QStringLiteral("HT-20260309-042"));
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code) values(2,'HT-20260309-999')"));
    EXPECT_EQ(dmData->NextDatedCode(sql, QStringLiteral("HT-"), 3, today), QStringLiteral("HT-20260309-000"));
    // As text ZZ sorts after every digit, so max returns this code and its non-numeric tail throws
    // CodeError.
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code) values(3,'HT-20260309-ZZ')"));
    EXPECT_THROW(dmData->NextDatedCode(sql, QStringLiteral("HT-"), 3, today), CodeError);
}

// NextSerialCode keeps any letters in front and adds one to the trailing 4 digits: no rows gives
// 0001, KH0012 gives KH0013 and 9999 wraps to 0000.
TEST_F(DataServices, SerialCodes)
{
    const QString sql = QStringLiteral("select max(F_Code) from Client");
    EXPECT_EQ(dmData->NextSerialCode(sql, 4), QStringLiteral("0001"));
    db().exec(QStringLiteral("insert into Client(F_Code) values('KH0012')"));
    EXPECT_EQ(dmData->NextSerialCode(sql, 4), QStringLiteral("KH0013"));
    db().exec(QStringLiteral("delete from Client"));
    db().exec(QStringLiteral("insert into Client(F_Code) values('9999')"));
    EXPECT_EQ(dmData->NextSerialCode(sql, 4), QStringLiteral("0000"));
    // K sorts after 9, so max now returns KH00AB, whose tail is not a number, and CodeError is
    // thrown.
    db().exec(QStringLiteral("insert into Client(F_Code) values('KH00AB')"));
    EXPECT_THROW(dmData->NextSerialCode(sql, 4), CodeError);
}

namespace {
// Codes grow by three digits per level, and the path starts with two backslashes and adds one
// backslash and a name per level; flag keeps trees of different kinds apart.
void addCategory(Connection& c, const QString& code, const QString& name, const QString& path,
                 const QString& flag = QStringLiteral("type"))
{
    c.exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values(?,?,?,?)"),
           {code, name, path, flag});
}
}

TEST_F(DataServices, TreeCodes)
{
    const QString type = QStringLiteral("type");
    // Mode 2 asks for the next child of the given code and mode 1 for its next sibling; the root
    // 000 has no children, so its first child is 001.
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("000"), type, 2), QStringLiteral("001"));  // first below the root
    addCategory(db(), QStringLiteral("001"), QStringLiteral("A"), QStringLiteral("\\\\A"));
    addCategory(db(), QStringLiteral("001001"), QStringLiteral("B"), QStringLiteral("\\\\A\\B"));
    addCategory(db(), QStringLiteral("001001001"), QStringLiteral("C"), QStringLiteral("\\\\A\\B\\C"));
    addCategory(db(), QStringLiteral("001003"), QStringLiteral("D"), QStringLiteral("\\\\A\\D"));
    addCategory(db(), QStringLiteral("002"), QStringLiteral("E"), QStringLiteral("\\\\E"), QStringLiteral("dept"));
    // 002 exists only under the dept flag, so among type codes the sibling after 001 is still 002.
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("001"), type, 1), QStringLiteral("002"));
    // The children of 001 are 001001 and 001003, so the next child is the largest plus one,
    // 001004; the gap at 002 is not reused.
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("001"), type, 2), QStringLiteral("001004"));
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("001001"), type, 1), QStringLiteral("001004"));
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("001003"), type, 2), QStringLiteral("001003001"));  // no child yet
    EXPECT_EQ(dmData->NextTreeCode(QStringLiteral("001001"), type, 2), QStringLiteral("001001002"));
}

TEST_F(DataServices, LoadCodeTreeAndPaths)
{
    addCategory(db(), QStringLiteral("001"), QStringLiteral("A"), QStringLiteral("\\\\A"));
    addCategory(db(), QStringLiteral("001001"), QStringLiteral("B"), QStringLiteral("\\\\A\\B"));
    addCategory(db(), QStringLiteral("001001001"), QStringLiteral("C"), QStringLiteral("\\\\A\\B\\C"));
    addCategory(db(), QStringLiteral("001002"), QStringLiteral("D"), QStringLiteral("\\\\A\\D"));
    addCategory(db(), QStringLiteral("002"), QStringLiteral("E"), QStringLiteral("\\\\E"));
    addCategory(db(), QStringLiteral("003"), QStringLiteral("X"), QStringLiteral("\\\\X"), QStringLiteral("dept"));
    QTreeWidget tree;
    // Only rows with flag type are loaded, under one root node that carries the caption given
    // here.
    dmData->LoadCodeTree(&tree, QStringLiteral("合同类型"), QStringLiteral("type"));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(TreeNodeData::of(root).likeCode, QStringLiteral("\\\\"));
    // The root gets code 000 and a path of just the two leading backslashes, matching the tree
    // codes above.
    EXPECT_EQ(TreeNodeData::of(root).code, QStringLiteral("000"));
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* a = root->child(0);
    EXPECT_EQ(a->text(0), QStringLiteral("A"));
    // The first level below the root is expanded.
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 2);
    QTreeWidgetItem* c = a->child(0)->child(0);
    EXPECT_EQ(c->text(0), QStringLiteral("C"));
    EXPECT_EQ(a->child(1)->text(0), QStringLiteral("D"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("E"));
    // levelLength equals the code length, 9 for the third level.
    EXPECT_EQ(TreeNodeData::of(c).levelLength, 9);

    // A second argument of 1 gives the node's own path, and 2 drops its last segment.
    EXPECT_EQ(TdmData::TreeNodePath(c, 1), QStringLiteral("\\\\A\\B\\C"));
    EXPECT_EQ(TdmData::TreeNodePath(c, 2), QStringLiteral("\\\\A\\B"));
    EXPECT_EQ(TdmData::TreeNodePath(a, 1), QStringLiteral("\\\\A"));
    EXPECT_EQ(TdmData::TreeNodePath(a->child(0), 1), TreeNodeData::of(a->child(0)).likeCode);
}

// HasPermission looks up the operator in AppState, joins its OperLimit rows by right name to
// Limits, and compares the Limits code.
TEST_F(DataServices, PermissionTestJoinsNameToCode)
{
    AppState().OperName = QStringLiteral("张三");
    const QString name = dmData->QueryString(QStringLiteral("select F_name from Limits where F_code = '201'"));
    db().exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values('张三',?)"), {name});
    EXPECT_TRUE(dmData->HasPermission(QStringLiteral("201")));
    EXPECT_FALSE(dmData->HasPermission(QStringLiteral("202")));
    AppState().OperName = QStringLiteral("李四");
    EXPECT_FALSE(dmData->HasPermission(QStringLiteral("201")));
}

TEST_F(DataServices, WriteLogRecordsOperatorDateAndTime)
{
    // An empty operator name is stored as empty, not refused.
    AppState().OperName = QString();
    dmData->WriteLog(QStringLiteral("登录失败！"));
    Dataset ds = db().query(QStringLiteral("select * from LogRec"));
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.text(QStringLiteral("F_EmpName")), QString());
    EXPECT_EQ(ds.text(QStringLiteral("F_OperType")), QStringLiteral("登录失败！"));
    // Date and time come from the fixture's clock, stored as separate text in yyyy-MM-dd and
    // HH:mm:ss form.
    EXPECT_EQ(ds.text(QStringLiteral("F_OperDate")), QStringLiteral("2026-03-09"));
    EXPECT_EQ(ds.text(QStringLiteral("F_OperTime")), QStringLiteral("10:00:00"));
}

TEST_F(DataServices, JetFunctionsAroundToday)
{
    // Row 1 is due three days after the fixture's day, row 2 was due before it and already
    // received, and row 3 is due on the day itself.
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_YSdate,F_SKdate) values(1,'2026-03-12','1900-08-14')"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_YSdate,F_SKdate) values(2,'2026-03-08','2026-03-01')"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_YSdate,F_SKdate) values(3,'2026-03-09','1901-08-14')"));
    // Due within the next 3 days and not yet received.
    const Dataset due = db().query(QStringLiteral(
        "select F_cltID, DateDiff('d', date(), F_YSdate) as d from t_SKrec "
        "where F_SKdate <= #1901-08-14# and DateDiff('d',date(),F_YSdate) between 0 and 3 order by F_cltID"));
    ASSERT_EQ(due.rowCount(), 2);
    EXPECT_EQ(due.integer(0, 0), 1);
    EXPECT_EQ(due.integer(0, 1), 3);
    EXPECT_EQ(due.integer(1, 0), 3);  // 1901-08-14 itself counts as not yet set in queries
    // The y unit counts days between the dates, hence -365 across one year backwards.
    EXPECT_EQ(db().scalar(QStringLiteral("select DateDiff('y', '2026-03-09', '2025-03-09')")).toInt(), -365);
    // Only whole hours are counted: 23.5 hours gives 23.
    EXPECT_EQ(db().scalar(QStringLiteral("select DateDiff('h', '2026-03-09 10:00:00', '2026-03-10 09:30:00')")).toInt(), 23);
    // The d unit counts day boundaries crossed, so one second before midnight to midnight is 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select DateDiff('d', '2026-03-09 23:59:59', '2026-03-10')")).toInt(), 1);
    // Likewise m counts month boundaries, so two dates a day apart across a year end give 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select DateDiff('m', '2025-12-31', '2026-01-01')")).toInt(), 1);
    // A date that does not exist makes DateDiff return NULL.
    EXPECT_TRUE(db().scalar(QStringLiteral("select DateDiff('d', '2026-13-40', '2026-03-10')")).isNull());
    // len counts 4 characters, and inStr finds cd at position 3 ignoring case, so 4 + 3 * 10 = 34.
    EXPECT_EQ(db().scalar(QStringLiteral("select len('合同AB') + inStr('abcD','cd') * 10")).toInt(), 34);
    EXPECT_EQ(db().scalar(QStringLiteral("select Right('HT-20260309-007', 3)")).toString(), QStringLiteral("007"));
    // true is accepted as a literal, and all 53 seeded limits carry the flag.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Limits where F_flag = true")).toInt(), 53);
    // top 1 is accepted as a row limit, returning the largest code.
    EXPECT_EQ(db().scalar(QStringLiteral("select top 1 F_code from Limits order by F_code desc")).toString(),
              QStringLiteral("907"));
}

TEST_F(DataServices, SeedRows)
{
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct F_name) from Limits")).toInt(), 53);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KeyValue")).toInt(), 14);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SysInfo")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_code where F_type = 'bgitem'")).toInt(), 12);
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from cfg_import where F_tablename = 'contract' and F_iFlag = 1")).toInt(), 10);
    EXPECT_GT(db().scalar(QStringLiteral("select count(*) from cfg_import where F_tablename = 'client' and F_iFlag = 1")).toInt(), 10);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_code where F_type = 'status' and F_name = '未执行'")).toInt(), 1);
    // missingParts compares the database to the schema, and an empty list means every table and
    // index is present.
    EXPECT_TRUE(Schema::missingParts(db()).isEmpty());
}
