/*
 * Runs a convert session on a worker thread and carries its reports back to the window thread.
 * SetSession makes the executor once and subscribes the convert outputer through a queued
 * observer; CreateView binds that outputer to the page's bar, labels and memo. Execute starts a
 * jthread whose result is posted to context_, so Finished runs on the window thread, joins the
 * thread and calls OnRunEnded. Follow wraps each observer in a queued one, and an error raised on
 * the window's side stops the run. The per-item subclass adds the file bar and the file grid as
 * further observers before the base binds its own.
 */
#include "ui/wizard/UConvertSessionExecuteController.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/UApp.h"
#include "engine/report/UProgressBatchOutputer.h"
#include "engine/report/UProgressConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertSession.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/write/UDBObjectFactory.h"
#include "rdf/sources/UFolderChoiceOptions.h"
#include "rdf/sources/USourceSets.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UPartServices.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UQtProgressDisplay.h"
#include "ui/wizard/UQueuedRunObserver.h"

namespace velmora {

namespace {

// The output memo; lines that come after it is gone are dropped.
class TMemoOutputArea : public TOutputArea {
public:
    explicit TMemoOutputArea(QPlainTextEdit* memo) : memo_(memo) {}
    void AddLine(const std::string& text) override {
        if (memo_) memo_->appendPlainText(QString::fromStdString(text));
    }
    void Clear() override {
        if (memo_) memo_->clear();
    }

private:
    // QPointer turns null when the memo widget is destroyed, so AddLine and Clear then do nothing.
    QPointer<QPlainTextEdit> memo_;
};

}  // namespace

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : context_(std::make_unique<QObject>()),
      outputer_(std::make_unique<TProgressConvertOutputer>()) {}

TConvertSessionExecuteController::~TConvertSessionExecuteController() {
    // Stopping first lets Wait return after the current row instead of at the end of the run.
    if (executor_) executor_->Stop();
    Wait();
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    session_ = session;
    // The executor and the outputer's subscription are made only once; a later SetSession only
    // hands the executor the new session, so the outputer is never subscribed twice.
    if (!executor_) {
        executor_ =
            Services ? Services->NewSessionExecutor() : std::make_unique<TConvertSessionExecutor>();
        Follow(*outputer_);
    }
    executor_->SetSession(session);
}

void TConvertSessionExecuteController::Follow(TRunObserver& target) {
    // The queued wrappers live in queued_ and go only after the destructor has waited for the
    // run's thread.
    queued_.push_back(std::make_unique<TQueuedRunObserver>(*context_, target));
    // A log file that cannot be written fails the run, as it would on the
    // run's own thread.
    queued_.back()->OnError = [this](const std::string& message) {
        // Only the first error is kept and stops the run; later ones return here, so the message
        // reported is the first failure.
        if (!observerError_.empty()) return;
        observerError_ = message;
        executor_->Stop();
    };
    executor_->Subscribe(*queued_.back());
}

std::unique_ptr<TDataConvertView> TConvertSessionExecuteController::CreateView() {
    auto& package =
        CheckedCast<TConvertExecuteUIPackage>(UIPackage, "TUIPackage", "TConvertExecuteUIPackage");
    TOutputUIPackage& output = package.Output;
    display_ = std::make_unique<TQtProgressDisplay>(output.pbConvert, output.lblMessage,
                                                    output.lblPercent, output.lblNotify);
    outputArea_ = std::make_unique<TMemoOutputArea>(output.memOutput);
    outputer_->Bind(display_.get(), outputArea_.get());
    // Without services or an application context the outputer keeps its own StepCap.
    if (Services && Services->AppContext())
        outputer_->StepCap = Services->AppContext()->ProgressStepCap;
    // No view object is returned; the page's widgets are driven through the outputer alone.
    return nullptr;
}

bool TConvertSessionExecuteController::Execute() {
    if (Running()) return false;
    if (Services && !Services->TargetDB().GetLogon().EnsureConnected()) return false;
    // Cleared per run, so an error from an earlier run does not fail this one.
    observerError_.clear();
    outputer_->LogFile = session_->MiscOptions->LogFile;
    outputer_->Clear();
    outputer_->WriteMessage("Converting...");
    // std::exchange reads ResumeNext and resets it to false, so "Resume" applies to this one run;
    // the next Execute starts fresh unless ResumeNext is set again.
    executor_->SetResume(std::exchange(ResumeNext, false));
    worker_ = std::jthread([this](std::stop_token stop) {
        bool succeeded = false;
        std::string error;
        // An exception becomes the error text instead of leaving the thread function, which would
        // call std::terminate.
        try {
            succeeded = executor_->Execute(stop);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The queued call runs Finished on the thread that owns context_, after the worker has
        // posted it as its last step.
        QMetaObject::invokeMethod(
            context_.get(), [this, succeeded, error] { Finished(succeeded, error); },
            Qt::QueuedConnection);
    });
    return true;
}

void TConvertSessionExecuteController::Finished(bool succeeded, const std::string& error) {
    // The worker posts this call last, so the join returns promptly and Running() is false while
    // OnRunEnded runs.
    Wait();
    if (TApp::Exists()) TApp::Instance().OfferRunErrorReport();
    // A failure on the window's side counts as failure: an executor that succeeded while a log
    // file could not be written gives OnRunEnded(false, that message). An exception's text takes
    // precedence over observerError_.
    if (OnRunEnded)
        OnRunEnded(succeeded && observerError_.empty(), error.empty() ? observerError_ : error);
}

bool TConvertSessionExecuteController::Resumable() const {
    if (!executor_ || !session_) return false;
    const TConvertRunResult& result = executor_->Result();
    // Example: 5 items with only 3 results, or a failed or stopped run, is resumable; 5 results is
    // resumable only when one of them is Failed.
    if (result.Failed || result.Stopped ||
        static_cast<int>(result.Items.size()) != session_->GetItemCount())
        return true;
    // Rejected rows are settled: only an item that failed has rows to load.
    return std::any_of(
        result.Items.begin(), result.Items.end(),
        [](const TConvertItemResult& item) { return item.State == TItemState::Failed; });
}

void TConvertSessionExecuteController::Stop() {
    if (executor_) executor_->Stop();
    QGuiApplication::setApplicationDisplayName("VelmoraConvert Stop");
}

void TConvertSessionExecuteController::Wait() {
    if (worker_.joinable()) worker_.join();
}

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController() = default;
TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() {
    // The run may still be reporting to the per-item outputer.
    if (Running()) Executor().Stop();
    Wait();
}

std::vector<TFileListObserver::TFile> TNItemConvertSessionExecuteController::RunFiles() const {
    std::vector<TFileListObserver::TFile> files;
    auto* set =
        session_ ? dynamic_cast<TNItemSourceSetOptions*>(session_->SourceSetOptions) : nullptr;
    if (!set) return files;
    TSourceSetChoiceOptions& choice = set->Choice();
    // Each file of the choice, paired with its name relative to the choice.
    for (int i = 0; i < choice.FileCount(); ++i) {
        std::string path = choice.ItemFile(i);
        files.push_back({path, choice.RelativeName(path)});
    }
    return files;
}

std::string TNItemConvertSessionExecuteController::MoveFolder() const {
    auto* set =
        session_ ? dynamic_cast<TNItemSourceSetOptions*>(session_->SourceSetOptions) : nullptr;
    auto* folder = set ? dynamic_cast<TFolderChoiceOptions*>(&set->Choice()) : nullptr;
    // Empty when the set is not a folder choice or MoveFiles is off.
    return folder && folder->MoveFiles ? folder->MoveToFolder : std::string();
}

std::unique_ptr<TDataConvertView> TNItemConvertSessionExecuteController::CreateView() {
    auto& package = CheckedCast<TNItemConvertExecuteUIPackage>(UIPackage, "TUIPackage",
                                                               "TNItemConvertExecuteUIPackage");
    auto& batch = CheckedCast<TProgressBatchUIPackage>(package.Batch.get(), "TPartUIPackage",
                                                       "TProgressBatchUIPackage");
    batchDisplay_ = std::make_unique<TQtProgressDisplay>(
        batch.pbBatch, batch.lblBatchMessage, batch.lblBatchPercent, batch.lblBatchNotify);
    batchOutputer_ = std::make_unique<TProgressBatchOutputer>();
    batchOutputer_->Bind(batchDisplay_.get(), "files");
    Follow(*batchOutputer_);
    // The file grid is optional; without "grdFiles" no file list observer is subscribed.
    if (package.grdFiles) {
        fileList_ = std::make_unique<TFileListObserver>(
            *package.grdFiles, [this] { return RunFiles(); }, [this] { return MoveFolder(); });
        Follow(*fileList_);
    }
    // The base binds the main bar, labels and memo after the per-item parts are subscribed.
    return TConvertSessionExecuteController::CreateView();
}

}  // namespace velmora
