// The path from sign-in to the main window showing its contract list and the
// detail list in front, on the demo databases; and five characters typed into
// the search box of that window at once, as a quick typist does while the list
// is being read, ending with the list of the whole text.
#include "BenchData.h"

#include "access/OperAccess.h"
#include "access/TfrmOperLogin.h"
#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/Schema.h"
#include "platform/Messages.h"
#include "platform/Password.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {
// A program folder holding a copy of the demo database, whose "admin" password
// hash is made at the cheap cost: the password check is not what is measured.
QString programFolder(int contracts)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> homes;
    auto& home = homes[contracts];
    if (!home) {
        home = std::make_unique<QTemporaryDir>();
        QDir(home->path()).mkpath(QStringLiteral("data"));
        const QString file = QDir(home->path()).filePath(QStringLiteral("data/Contract.mdb"));
        QFile::copy(BenchData::demoFile(contracts), file);
        setPasswordCost(PasswordCost::Fast);
        auto c = Connection::open(file, Schema::databasePassword());
        c->exec(QStringLiteral("update OperList set F_PassWord = ? where F_name = 'admin'"), {SavePass(QString())});
    }
    return home->path();
}

// Everything up to the moment the operator presses "确定" in the login window:
// the data module connected to a newly opened file (its page cache empty), as
// at start-up.
struct Session {
    TdmData dm;
    explicit Session(int contracts)
    {
        ProgramFolder::set(programFolder(contracts));
        dmData = &dm;
        dm.reloadSettings();
        dm.attach(Connection::open(QDir(ProgramFolder::path()).filePath(QStringLiteral("data/Contract.mdb")),
                                   Schema::databasePassword()));
    }
    ~Session() { dmData = nullptr; }
};

void signInAsAdmin()
{
    Gateways::setModalHandler([](QDialog* d) {
        if (auto* login = qobject_cast<TfrmOperLogin*>(d)) {
            login->findChild<QComboBox*>(QStringLiteral("cbbOperName"))->setEditText(QStringLiteral("admin"));
            login->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return login->result();
        }
        return int(QDialog::Rejected);
    });
    if (!OperLogin(0)) std::fprintf(stderr, "sign-in failed\n");
    Gateways::setModalHandler(nullptr);
}

void firstShow(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(contracts);
        state.ResumeTiming();
        {
            TFrmMain main;
            signInAsAdmin();
            main.resize(1200, 760);
            main.show();
            QApplication::processEvents();
            auto* browser = main.findChild<ContractBrowser*>();
            rows = browser ? browser->QryMain().rowCount() : -1;
            benchmark::DoNotOptimize(main.grab().width());  // painted once with its list
            state.PauseTiming();
        }
        session.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (rows <= 0) state.SkipWithError("the main window showed no contracts");
}

// Five characters posted to the search box before the event loop turns: they
// arrive together, as keys typed while a refresh runs do.
void typing(benchmark::State& state)
{
    const int contracts = static_cast<int>(state.range(0));
    Session session(contracts);
    TFrmMain main;
    signInAsAdmin();
    main.resize(1200, 760);
    main.show();
    QApplication::processEvents();
    auto* browser = main.findChild<ContractBrowser*>();
    auto* field = main.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* edit = main.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    const QString typed = BenchData::typedText();
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        field->setCurrentIndex(BenchData::typedField());
        edit->clear();  // the whole list again
        for (int turn = 0; turn < 1000 && browser->searchRefreshPending(); ++turn) QApplication::processEvents();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const QChar ch : typed)
            QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch)));
        for (int turn = 0; turn < 1000 && (edit->text() != typed || browser->searchRefreshPending()); ++turn)
            QApplication::processEvents();
        QApplication::processEvents();
        state.PauseTiming();
        const int expected = session.dm.ADOcnn()
                                 .scalar(BenchData::typedCountSql(), {BenchData::typedPattern()})
                                 .toInt();
        right = right && edit->text() == typed && browser->QryMain().rowCount() == expected
                && browser->countText() == QStringLiteral("合同总数： %1 个").arg(expected);
        if (!right)
            std::fprintf(stderr, "typed %s: box \"%s\", %d rows listed, %d expected\n", typed.toUtf8().constData(),
                         edit->text().toUtf8().constData(), browser->QryMain().rowCount(), expected);
        state.counters["rows"] = expected;
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the list does not match the typed text");
}
}

BENCHMARK(firstShow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(typing)->Arg(100000)->Unit(benchmark::kMillisecond);
