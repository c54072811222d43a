#include "support/Fixture.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "details/DetailTabs.h"
#include "data/Schema.h"
#include "platform/Messages.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "widgets/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <map>

// Every command of the main window, and the entry buttons of the windows it
// opens, run while the database cannot be used: each says so in one message,
// the program goes on, and nothing is half written.
namespace {

// How the database is made unusable.
enum class Outage {
    Locked,  // another instance holds it alone past the lock wait
    Killed,  // the server ends the program's session (server engine only)
};

std::string outageName(Outage o) { return o == Outage::Locked ? "Locked" : "Killed"; }

class UnusableDatabase : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        savedWait_ = Connection::lockWaitMs();
        Connection::setLockWaitMs(150);
        for (int i = 1; i <= 2; ++i) {
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date,F_totalPrice,F_SFflag) "
                                     "values(?,?,?,'2026-03-01',1000,1)"),
                      {i, QStringLiteral("HT-%1").arg(i), QStringLiteral("合同%1").arg(i)});
            // Dated this month, so that the managers list them when they open.
            db().exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt) values(?,'页','.jpg')"), {i});
            for (const auto& [table, date] : {std::pair{"t_SKrec", "F_date"}, {"t_ZXrec", "F_ZXdate"}, {"t_TXrec", "F_awokeDate"},
                                              {"t_BGrec", "F_BGdate"}, {"t_FJrec", "F_editDate"}})
                db().exec(QStringLiteral("insert into %1(F_cltID,%2) values(?,'2026-03-05')")
                              .arg(QLatin1String(table), QLatin1String(date)),
                          {i});
        }
        db().exec(QStringLiteral("insert into Client(F_code,F_name) values('0001','客户甲')"));
        frm = std::make_unique<TFrmMain>();
        frm->show();
        frm->browser()->mainGrid()->setCurrentRow(0);
        other_ = secondConnection();
        before_ = fingerprint();

        // Questions are answered yes, so that a command goes on to the database.
        // A lost server's message, which asks whether to connect again, is the
        // report; it is declined (the list read anew would bring the picture
        // page's own words on its test pictures).
        Gateways::setMessageHandler([this](const QString& text, int kind) {
            const bool offersReconnect = text.contains(ConnectionLoss::question());
            if (kind == MessQuestion && !offersReconnect) return 1;
            reports << text;
            return offersReconnect ? 2 : 1;
        });
        Gateways::setModalHandler([this](QDialog* d) { return onModal(d); });
    }
    void TearDown() override
    {
        release();
        Gateways::setMessageHandler(nullptr);
        Gateways::setModalHandler(nullptr);
        frm.reset();
        other_.reset();
        Connection::setLockWaitMs(savedWait_);
        KorvanTest::TearDown();
    }

    // Row counts of every table: a half-written save shows in them.
    QList<qint64> fingerprint()
    {
        QList<qint64> n;
        for (const Schema::Table& t : Schema::tables())
            n << db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t.name))).toLongLong();
        return n;
    }

    void makeUnusable(Outage o)
    {
        if (o == Outage::Killed) {
            const qint64 pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
            other_->scalar(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), {pid});
            return;
        }
        if (other_->engine() == Connection::Engine::File) {
            other_->execScript(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            QStringList tables;
            for (const Schema::Table& t : Schema::tables()) tables << QString::fromLatin1(t.name);
            other_->execScript(QStringLiteral("BEGIN; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QLatin1Char(','))));
        }
        held_ = true;
    }
    void release()
    {
        if (held_) other_->execScript(QStringLiteral("ROLLBACK"));
        held_ = false;
    }

    // A window opened by a command: its entry button, if the row names one, is
    // pressed while the database is unusable; the window is then closed.
    int onModal(QDialog* d)
    {
        opened << QString::fromLatin1(d->metaObject()->className());
        d->show();  // a window lists its records when it is first shown
        if (!answer_.isEmpty() && opened.size() == 1) {
            auto* input = d->findChild<QLineEdit*>();
            EXPECT_TRUE(input) << "nothing to type into";
            if (input) input->setText(answer_);
            d->hide();
            return int(QDialog::Accepted);
        }
        if (!pressInWindow_.isEmpty() && opened.size() == 1) {
            auto* button = d->findChild<QAbstractButton*>(pressInWindow_);
            auto* action = d->findChild<QAction*>(pressInWindow_);
            EXPECT_TRUE(button || action) << "no entry " << pressInWindow_.toStdString();
            reports.clear();  // what opening the window said is not this entry's
            makeUnusable(outage_);
            if (button) button->click();
            else if (action) action->trigger();
            release();
        }
        d->hide();
        return int(QDialog::Rejected);
    }

    std::unique_ptr<TFrmMain> frm;
    QStringList reports;  // messages other than questions
    QStringList opened;   // modal windows, by class
    QString pressInWindow_;
    QString answer_;
    Outage outage_ = Outage::Locked;
    QList<qint64> before_;

private:
    std::unique_ptr<Connection> other_;
    bool held_ = false;
    int savedWait_ = 0;
};

// One command of the main window; `entry` names a button or action of the
// window it opens, pressed while the database is unusable (the window itself
// opens on a usable database). Every window opened is shown, then closed.
struct CommandRow {
    const char* name;
    int code;
    const char* entry = nullptr;
    // Nothing it does before its window is closed uses the database (a
    // dialog that only asks, a file dialog that is cancelled, an editor of a
    // new record): it may say nothing.
    bool silent = false;
    // Typed into the first input of the first window, which is then accepted
    // (a name or value the command asks for).
    const char* answer = nullptr;
    int detailPage = -1;  // the detail page brought to the front first
};

std::ostream& operator<<(std::ostream& os, const CommandRow& r) { return os << r.name; }

const CommandRow kCommands[] = {
    {"CompanyInfo", 101},
    {"PasswordChange", 102, nullptr, true},
    {"Operators", 103},
    {"CodeLists", 104},
    {"ContractTypes", 105},
    {"ClientTypes", 106},
    {"ProjectTypes", 107},
    {"CustomSettings", 108, nullptr, true},
    {"NewContract", 201},
    {"ModifyContract", 202},
    {"DeleteContract", 203},
    {"SortList", 204, nullptr, true},
    {"ChooseColumns", 205, nullptr, true},
    {"SaveLayout", 206},
    {"CopyContract", 207},
    {"ClientRegister", 208},
    {"ReceiptManager", 209},
    {"ExecutionManager", 210},
    {"ChangeManager", 211},
    {"AttachmentManager", 212},
    {"BatchType", 213, nullptr, false, "工程"},
    {"BatchDepartment", 214, nullptr, false, "销售部"},
    {"ExportList", 301, nullptr, true},
    {"ReportManager", 302, nullptr, true},
    {"ContractSheet", 303},
    {"ReceiptSheet", 304},
    {"ExecutionSheet", 305},
    {"ChangeSheet", 306},
    {"ContractList", 307},
    {"Layout1", 308},
    {"Layout2", 309},
    {"Layout3", 310},
    {"Layout4", 311},
    {"Chart", 401, nullptr, true},
    {"Reminders", 402},
    {"ReceiptDetails", 403},
    {"ReceiptTotals", 404},
    {"ClientTotals", 405},
    {"ExecutionList", 406},
    {"ReminderList", 407},
    {"ChangeList", 408},
    {"ImportContracts", 501},
    {"DataClearing", 502, nullptr, true},
    {"Backup", 503},
    {"Compaction", 504},
    {"DatabaseFolder", 505, nullptr, true},
    {"ImportClients", 506},
    {"DetailAdd", 901, nullptr, true},
    {"DetailModify", 902},
    {"DetailDelete", 903},
    {"DetailSort", 904, nullptr, true},
    {"DetailColumns", 905, nullptr, true},
    {"DetailSaveLayout", 906},
    {"DetailRename", 907, nullptr, false, "新名", 4},
    {"DetailExport", 31, nullptr, true},
    // Entry buttons of the windows the commands open.
    {"ClientRegisterNew", 208, "tbNew", true},
    {"ClientRegisterEdit", 208, "tbEdit"},
    {"ClientRegisterDelete", 208, "tbDel"},
    {"ClientRegisterSearch", 208, "SpeedButton1"},
    {"ReceiptManagerNew", 209, "tbNew", true},
    {"ReceiptManagerEdit", 209, "tbEdit"},
    {"ReceiptManagerDelete", 209, "tbDel"},
    {"ReceiptManagerSearch", 209, "SpeedButton1"},
    {"ExecutionManagerEdit", 210, "tbEdit"},
    {"ExecutionManagerDelete", 210, "tbDel"},
    {"ChangeManagerEdit", 211, "tbEdit"},
    {"ChangeManagerDelete", 211, "tbDel"},
    {"AttachmentManagerEdit", 212, "tbEdit"},
    {"AttachmentManagerDelete", 212, "tbDel"},
    {"ChartQuery", 401, "btnQuery"},
    {"ReceiptDetailsQuery", 403, "tbQuery"},
    {"ReceiptTotalsQuery", 404, "tbQuery"},
    {"ClientTotalsQuery", 405, "tbQuery"},
    {"ExecutionListQuery", 406, "tbQuery"},
    {"ReminderListQuery", 407, "tbQuery"},
    {"ChangeListQuery", 408, "tbQuery"},
    {"DataClearingOK", 502, "btnOK"},
    {"BackupNow", 503, "BackData"},
    {"CompanySave", 101, "btnSave"},
};

class CommandOnUnusableDatabase : public UnusableDatabase,
                                  public ::testing::WithParamInterface<std::tuple<CommandRow, Outage>> {};

TEST_P(CommandOnUnusableDatabase, SaysSoOnceAndWritesNothing)
{
    const auto& [row, outage] = GetParam();
    if (outage == Outage::Killed && !onServer()) GTEST_SKIP() << "only a server ends sessions";
    ASSERT_TRUE(frm->commandAvailable(row.code)) << row.code;
    desktop.answers = {QString(), QString(), QString()};  // file dialogs cancelled
    outage_ = outage;
    if (row.detailPage >= 0) {
        frm->browser()->SelectDetailTab(row.detailPage);
        if (auto* tabs = frm->findChild<DetailTabs*>(QStringLiteral("DetailTabs"))) {
            tabs->finishImages();
            if (QListWidget* pictures = tabs->pictureView(); pictures && pictures->count() > 0) {
                pictures->setCurrentItem(pictures->item(0));
                pictures->item(0)->setSelected(true);
            }
        }
        reports.clear();  // the page's own words on its pictures
    }
    answer_ = QString::fromUtf8(row.answer);
    if (row.entry) pressInWindow_ = QString::fromLatin1(row.entry);
    else makeUnusable(outage);
    EXPECT_TRUE(frm->runCommand(row.code));
    release();
    QTest::qWait(0);  // whatever the command left queued runs too
    if (outage == Outage::Killed) {
        // A command that never reached the database has not yet noticed its
        // session is gone: the first statement does, the next reconnects.
        try {
            db().scalar(QStringLiteral("select 1"));
        } catch (const DbError&) {
        }
    }

    if (row.silent) EXPECT_LE(reports.size(), 1) << reports.join(QLatin1Char('|')).toStdString();
    else EXPECT_EQ(reports.size(), 1) << reports.join(QLatin1Char('|')).toStdString() << " windows: "
                                      << opened.join(QLatin1Char(',')).toStdString();
    if (row.entry) EXPECT_FALSE(opened.isEmpty());
    EXPECT_EQ(fingerprint(), before_);
    // The program goes on: the main window still lists its contracts.
    EXPECT_TRUE(frm->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOnUnusableDatabase,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::Values(Outage::Locked, Outage::Killed)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + outageName(std::get<1>(info.param));
                         });

// The last guard: a failure that escapes an event handler is one message, and
// the event loop goes on.
TEST_F(UnusableDatabase, AFailureEscapingAHandlerIsReportedOnce)
{
    QAction probe;
    QObject::connect(&probe, &QAction::triggered, [] { throw std::runtime_error("坏了"); });
    QTimer::singleShot(0, &probe, [&] { probe.trigger(); });
    QTest::qWait(20);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), QStringLiteral("操作失败：坏了"));
}

}  // namespace
