#pragma once
// The run of the convert page. Execute starts the session on a worker thread
// and returns at once; the run reports through queued observers to the page's
// progress bar, labels and output memo (and, for a run over many files, the
// per-item bar), all on the window thread, and OnRunEnded follows on the
// window thread once the run is over, also when it failed. Stop asks the run
// to end before its next row. No event loop runs inside: the wizard's own
// modal page keeps the window alive meanwhile.
//
// The session's models belong to the run while it goes: nothing may change
// them until OnRunEnded (Wait ends the run's thread first when that cannot
// wait).

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/parts/UPartControllers.h"
#include "ui/wizard/UFileListObserver.h"

namespace velmora {

class TBatchOutputer;
class TConvertExecuteUIPackage;
class TConvertSessionExecutor;
class TProgressBatchOutputer;
class TProgressConvertOutputer;
class TQtProgressDisplay;
class TQueuedRunObserver;
class TRunObserver;
class TOutputArea;

class TConvertSessionExecuteController : public TSessionExecuteController {
public:
    TConvertSessionExecuteController();
    // Stops a run under way and waits for its thread.
    ~TConvertSessionExecuteController() override;

    // Binds the outputer to "pbConvert", "lblMessage", "memOutput",
    // "lblPercent" and "lblNotify".
    std::unique_ptr<TDataConvertView> CreateView() override;
    void SetSession(TConvertSession* session) override;
    // Connects the destination logon again when needed (false, without a run,
    // when it cannot), points the outputer at the session's log file, clears
    // it, writes "Converting..." and starts the run. True when it started.
    bool Execute() override;
    // The run stops at its next row; the application title becomes
    // "VelmoraConvert Stop".
    void Stop() override;
    bool Running() const override { return worker_.joinable(); }
    bool Resumable() const override;
    // Waits for the run's thread (after Stop, the current row).
    void Wait() override;

    TConvertSessionExecutor& Executor() const { return *executor_; }
    TProgressConvertOutputer& Outputer() const { return *outputer_; }

protected:
    // Subscribes `target` to the run through the window thread's queue.
    void Follow(TRunObserver& target);

    TConvertSession* session_ = nullptr;  // not owned

private:
    void Finished(bool succeeded, const std::string& error);

    std::unique_ptr<QObject> context_;  // the window thread's receiver of the run's calls
    std::unique_ptr<TProgressConvertOutputer> outputer_;
    std::unique_ptr<TQtProgressDisplay> display_;
    std::unique_ptr<TOutputArea> outputArea_;
    std::vector<std::unique_ptr<TQueuedRunObserver>> queued_;
    std::unique_ptr<TConvertSessionExecutor> executor_;
    std::string observerError_;  // what the window's side of the run failed with
    std::jthread worker_;
};

// A run over many files also shows its progress over the files.
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    TNItemConvertSessionExecuteController();
    ~TNItemConvertSessionExecuteController() override;
    // The per-item bar "pbBatch" with "lblBatchMessage", "lblBatchPercent" and
    // "lblBatchNotify", counting "files"; then the base's.
    std::unique_ptr<TDataConvertView> CreateView() override;

private:
    std::unique_ptr<TQtProgressDisplay> batchDisplay_;
    std::unique_ptr<TProgressBatchOutputer> batchOutputer_;
    std::unique_ptr<TFileListObserver> fileList_;  // when the page has "grdFiles"

    // The files of the session's folder, as the run reads and names them.
    std::vector<TFileListObserver::TFile> RunFiles() const;
    // Where the run moves its converted files; empty when they stay.
    std::string MoveFolder() const;
};

}  // namespace velmora
