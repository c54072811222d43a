#pragma once
#include "fulltext/TfrmFTfailed.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ContractBrowser;
class FullTextSearchPanel;
class FullTextWorker;
class QAction;
class QLabel;
class TFrmMain;

// The background reading of documents as the main window shows it: one
// worker started after sign-in on the data module's connection and stopped
// when the window closes; in the status bar "正在识别文档 n/N" ("识别已暂停"
// while paused) and the worker's problem line; in the data menu "暂停识别" /
// "继续识别" (remembered in config.ini) and "识别失败的文档…".
class FullTextWorkerControl : public QObject {
    Q_OBJECT
public:
    FullTextWorkerControl(TFrmMain* frm, FullTextSearchPanel* search);
    ~FullTextWorkerControl() override;

    FullTextWorker* worker() const { return worker_.get(); }
    QLabel* progressLabel() const { return progress_; }
    QLabel* problemLabel() const { return problem_; }
    QAction* pauseAction() const { return pause_; }
    QAction* failedAction() const { return failed_; }
    TfrmFTfailed* failedWindow() const { return failedWindow_; }

    // Runs action with no worker holding the database (a restore or a
    // compaction needs it alone); a running worker starts again afterwards,
    // on the database then connected, whatever action did.
    void runWithoutWorker(const std::function<void()>& action);
    static FullTextWorkerControl* of(QObject* mainWindow);

    void TogglePause();
    void ShowFailed();
    // Shows a pass's progress; hidden when nothing waits.
    void showProgress(int done, int total);
    void showProblem(const QString& text);

private:
    void startWorker();
    void stopWorker();
    bool pausedSetting() const;
    void updatePauseText();

    TFrmMain* frm_;
    FullTextSearchPanel* search_;
    std::unique_ptr<FullTextWorker> worker_;
    QLabel* progress_ = nullptr;
    QLabel* problem_ = nullptr;
    QAction* pause_ = nullptr;
    QAction* failed_ = nullptr;
    QPointer<TfrmFTfailed> failedWindow_;
    int done_ = 0, total_ = 0;
};

// Puts the full-text search, its snippets and the background reading on the main window.
void InstallFullText(TFrmMain* frm, ContractBrowser* browser);
// Runs action while the main window's worker is stopped (see runWithoutWorker).
void RunWithoutReading(QObject* mainWindow, const std::function<void()>& action);
