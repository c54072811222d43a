/*
 * Presents the background document reader on the main window: it adds two status-bar labels and
 * two data-menu actions, starts one FullTextWorker after sign-in, and destroys it when the window
 * closes or before a restart on a reconnected database. The pause choice lives in the settings,
 * and every start passes it to the new worker before its thread runs. The worker's progress and
 * problem signals drive the labels. runWithoutWorker and RunWithoutReading stop the worker around
 * an action and start it again afterwards.
 */
#include "fulltext/FullTextWorkerControl.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/DataDm.h"
#include "fulltext/FullTextSearchPanel.h"
#include "fulltext/FullTextWorker.h"
#include "fulltext/TfrmFTfailed.h"
#include "platform/Reported.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>

namespace {
// Settings section and key of the remembered pause choice, read by pausedSetting and written by
// TogglePause.
const QString kSection = QStringLiteral("fulltext");
const QString kPausedKey = QStringLiteral("paused");
}

FullTextWorkerControl::FullTextWorkerControl(TFrmMain* frm, FullTextSearchPanel* search)
    : QObject(frm), frm_(frm), search_(search)
{
    // of() finds this control by this name among the main window's direct children, so it must
    // stay unique there.
    setObjectName(QStringLiteral("FullTextWorkerControl"));
    progress_ = new QLabel(frm);
    progress_->setObjectName(QStringLiteral("lblFTprogress"));
    problem_ = new QLabel(frm);
    problem_->setObjectName(QStringLiteral("lblFTproblem"));
    problem_->setStyleSheet(QStringLiteral("color: #c00000;"));
    for (QLabel* l : {progress_, problem_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        l->hide();
    }
    // After the date and time, before the banner that takes the rest.
    frm->statusBar()->insertWidget(4, progress_);
    // Inserted right after the progress label, so a problem line sits to its right.
    frm->statusBar()->insertWidget(5, problem_);

    QMenu* data = frm->menuHeading(500);
    data->addSeparator();
    pause_ = new QAction(frm);
    pause_->setObjectName(QStringLiteral("miFTpause"));
    failed_ = new QAction(QStringLiteral("识别失败的文档…"), frm);
    failed_->setObjectName(QStringLiteral("miFTfailed"));
    data->addAction(pause_);
    data->addAction(failed_);
    // Reads the stored choice even before any worker exists, so the menu text is right from the
    // start.
    updatePauseText();
    connect(pause_, &QAction::triggered, this, [this] { runReported([this] { TogglePause(); }); });
    connect(failed_, &QAction::triggered, this, [this] { runReported([this] { ShowFailed(); }); });

    // A repeated sign-in keeps a worker that already runs instead of replacing it.
    connect(frm, &TFrmMain::signedIn, this, [this] { runReported([this] { if (!worker_) startWorker(); }); });
    connect(frm, &TFrmMain::closing, this, [this] { stopWorker(); });
    // Another database: the worker reads that one from now on.
    if (dmData)
        connect(dmData, &TdmData::reconnected, this, [this] {
            // Only a running worker is restarted; one that never started stays stopped.
            if (!worker_) return;
            stopWorker();
            runReported([this] { startWorker(); });
        });
}

FullTextWorkerControl::~FullTextWorkerControl() = default;

bool FullTextWorkerControl::pausedSetting() const
{
    // With no data module the worker counts as not paused.
    return dmData && dmData->settings().readBool(kSection, kPausedKey, false);
}

void FullTextWorkerControl::updatePauseText()
{
    pause_->setText(pausedSetting() ? QStringLiteral("继续识别") : QStringLiteral("暂停识别"));
}

void FullTextWorkerControl::startWorker()
{
    // Without a connection worker_ stays null, so a later sign-in tries again.
    if (!dmData || !dmData->isConnected()) return;
    worker_ = std::make_unique<FullTextWorker>(dmData->ADOcnn());
    connect(worker_.get(), &FullTextWorker::progress, this, &FullTextWorkerControl::showProgress);
    connect(worker_.get(), &FullTextWorker::problem, this, &FullTextWorkerControl::showProblem);
    // Set before start() so the thread's first round already sees the pause.
    worker_->setPaused(pausedSetting());
    worker_->start();
    showProgress(0, 0);
}

void FullTextWorkerControl::stopWorker()
{
    worker_.reset();  // waits a bounded time for the document in hand
    // worker_ is null now, so the progress label hides even when pausing is on.
    showProgress(0, 0);
    showProblem(QString());
}

void FullTextWorkerControl::runWithoutWorker(const std::function<void()>& action)
{
    const bool running = worker_ != nullptr;
    stopWorker();
    // The guard restarts the worker even when action throws; the new one opens whatever database
    // dmData is connected to by then.
    const auto restart = qScopeGuard([this, running] {
        if (running) runReported([this] { startWorker(); });
    });
    action();
}

FullTextWorkerControl* FullTextWorkerControl::of(QObject* mainWindow)
{
    return mainWindow ? mainWindow->findChild<FullTextWorkerControl*>(QStringLiteral("FullTextWorkerControl"),
                                                                      Qt::FindDirectChildrenOnly)
                      : nullptr;
}

void RunWithoutReading(QObject* mainWindow, const std::function<void()>& action)
{
    // With no control on the window, action simply runs.
    if (FullTextWorkerControl* control = FullTextWorkerControl::of(mainWindow)) control->runWithoutWorker(action);
    else action();
}

void FullTextWorkerControl::TogglePause()
{
    // Toggles the stored choice rather than the worker's state, so it also works while no worker
    // runs.
    const bool paused = !pausedSetting();
    dmData->settings().writeBool(kSection, kPausedKey, paused);
    if (worker_) worker_->setPaused(paused);
    updatePauseText();
    // Redraws the label with the last numbers so the paused text appears or goes at once.
    showProgress(done_, total_);
}

void FullTextWorkerControl::showProgress(int done, int total)
{
    done_ = done;
    total_ = total;
    // For example done 3 of total 10 shows "正在识别文档 3/10"; 10 of 10, or total 0, hides the label
    // unless paused.
    const bool waiting = total > 0 && done < total;
    // A paused worker stays in sight, so that nobody wonders why nothing is found.
    const bool paused = worker_ && worker_->isPaused();
    if (paused)
        progress_->setText(waiting ? QStringLiteral("识别已暂停 %1/%2").arg(done).arg(total) : QStringLiteral("识别已暂停"));
    else if (waiting)
        progress_->setText(QStringLiteral("正在识别文档 %1/%2").arg(done).arg(total));
    progress_->setVisible(paused || waiting);
}

void FullTextWorkerControl::showProblem(const QString& text)
{
    problem_->setText(text);
    problem_->setToolTip(text);
    problem_->setVisible(!text.isEmpty());
}

void FullTextWorkerControl::ShowFailed()
{
    // failedWindow_ turns null once the window closes and deletes itself, so only an open window
    // is reused, its list reloaded.
    if (failedWindow_) {
        failedWindow_->LoadList();
        failedWindow_->raise();
        failedWindow_->activateWindow();
        return;
    }
    FullTextSearchPanel* search = search_;
    // The callback holds the search panel, not this control.
    auto* w = new TfrmFTfailed([search](const FullText::Hit& hit) { search->openContractDocument(hit); }, frm_);
    w->setAttribute(Qt::WA_DeleteOnClose);
    failedWindow_ = w;
    w->show();
}

void InstallFullText(TFrmMain* frm, ContractBrowser* browser)
{
    auto* search = new FullTextSearchPanel(browser, frm);
    // Owned by frm through its QObject parent, like the search panel.
    new FullTextWorkerControl(frm, search);
}
