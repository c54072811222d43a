/*
 * Runs the korvan-admin tool's index command as a child process against the test database twice,
 * once plain and once with --rebuild. Before each run a stale text is stored for the attachment.
 * The plain run must keep that text and index only the contract memo, while the rebuild must
 * replace it with the file's real words. Each run must exit with 0, print its progress text and
 * leave nothing pending.
 */
#include "MaintenanceSupport.h"

#include "fulltext/FullTextStore.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
// The contracts whose words hold phrase.
QList<qint64> contractsHolding(Connection& c, const QString& phrase)
{
    const SqlWithParams q = FullText::ContractIdsContaining(c.engine(), phrase);
    const Dataset ds = c.query(q.sql, q.params);
    QList<qint64> ids;
    for (int r = 0; r < ds.rowCount(); ++r) ids << ds.integer(r, 0);
    return ids;
}
}  // namespace

// korvan-admin reads what waits headless, and --rebuild reads everything again.
TEST_F(KorvanTest, AdminToolIndexesTheDocumentsAndRebuilds)
{
    db().exec(QStringLiteral("insert into Contract(F_code, F_name, F_memo1) values (?, ?, ?)"),
              {QStringLiteral("HT1"), QStringLiteral("采购"), QStringLiteral("交货地点为甲方仓库")});
    const qint64 k = db().lastInsertId();
    db().exec(QStringLiteral("insert into t_FJrec(F_cltID, F_fileName, F_fileOLE) values (?, ?, ?)"),
              {k, QStringLiteral("清单.txt"), QStringLiteral("螺纹钢二十吨").toUtf8()});
    const qint64 file = db().lastInsertId();

    const struct {
        const char* what;
        QStringList extra;
        bool staleTextGone;
    } cases[] = {
        {"what waits is read, what was read stays", {}, false},
        {"--rebuild reads everything again", {QStringLiteral("--rebuild")}, true},
    };
    for (const auto& c : cases) {
        // A text stored earlier for the attachment, which only a rebuild replaces.
        FullText::PendingDocument d;
        d.source = FullText::Source::Attachment;
        d.recordId = file;
        d.contractId = k;
        d.name = QStringLiteral("清单.txt");
        // Stored before each case so that both runs start from the same stale state. The plain run
        // then treats the attachment as already read.
        FullText::StoreText(db(), d, QByteArray("old"), {{1, QStringLiteral("早先读到的文字")}});

        QProcess admin;
        // The tool is looked for under tools, one directory up from the test binary.
        admin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/korvan-admin"),
                    MaintenanceSupport::adminArgs(db(), QStringLiteral("index"), c.extra));
        // Two minutes are allowed for the whole run; a timeout fails this case.
        ASSERT_TRUE(admin.waitForFinished(120000)) << c.what;
        // Both output streams are joined so the progress text is found whichever one the tool
        // writes it to.
        const QString out = QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError());
        EXPECT_EQ(admin.exitCode(), 0) << c.what << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("正在识别文档"))) << c.what << ": " << out.toStdString();
        EXPECT_EQ(FullText::PendingCount(db()), 0) << c.what;
        // The memo phrase must match in both cases, whether or not the attachment was reread.
        EXPECT_EQ(contractsHolding(db(), QStringLiteral("甲方仓库")), QList<qint64>{k}) << c.what;
        EXPECT_EQ(contractsHolding(db(), QStringLiteral("早先读到")).isEmpty(), c.staleTextGone) << c.what;
        EXPECT_EQ(contractsHolding(db(), QStringLiteral("螺纹钢")).isEmpty(), !c.staleTextGone) << c.what;
    }
}
