/*
 * Runs a class profile on a detached thread that reads its own TRdfFileStruct and posts the result
 * to the application's event loop. There `done` runs only if the receiver is alive and the job was
 * not stopped. A process-wide TWorkers counts the running threads and keeps weak handles to their
 * jobs. At exit, a Qt post routine stops them all and waits until the count is zero.
 */
#include "ui/parts/UProfileJob.h"

#include <QApplication>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "rdf/views/URdfFileStruct.h"

namespace velmora {

namespace {

// The workers still running. The application stops them and waits for them
// as it ends: a worker that outlived it would use the log, the application
// object and the caches after they are gone.
class TWorkers {
public:
    // Never destroyed: workers may still report while statics go.
    static TWorkers& Instance() {
        static auto* workers = new TWorkers;
        return *workers;
    }

    void Add(const std::shared_ptr<TProfileJob>& job) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!waitAtExit_) {
            // Registered once, on the first job; StopAndWait clears the flag, so a job after it
            // registers again.
            qAddPostRoutine(&TWorkers::StopAndWait);
            waitAtExit_ = true;
        }
        ++running_;
        // Jobs held by no one (worker ended, owner gone) are dropped here, so the list does not
        // grow with every profile.
        std::erase_if(jobs_, [](const auto& weak) { return weak.expired(); });
        jobs_.push_back(job);
    }

    void Done() {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        ended_.notify_all();
    }

private:
    static void StopAndWait() {
        TWorkers& w = Instance();
        std::unique_lock<std::mutex> lock(w.mutex_);
        for (const auto& weak : w.jobs_)
            if (auto job = weak.lock()) job->Stop();
        w.jobs_.clear();
        // The wait releases the lock between checks, so a worker's Done can decrement the count
        // and notify.
        w.ended_.wait(lock, [&w] { return w.running_ == 0; });
        w.waitAtExit_ = false;
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
    std::vector<std::weak_ptr<TProfileJob>> jobs_;
    bool waitAtExit_ = false;
};

}  // namespace

std::shared_ptr<TProfileJob> TProfileJob::Start(const std::string& file,
                                                const std::string& classType,
                                                bool keepPrefixedNames, QObject* receiver,
                                                TDone done) {
    auto job = std::make_shared<TProfileJob>();
    QPointer<QObject> target(receiver);
    TWorkers::Instance().Add(job);
    std::thread([job, target, file, classType, keepPrefixedNames, done = std::move(done)] {
        // Counts the worker as done on every way out, including the early return after a stop.
        struct TEnd {
            ~TEnd() { TWorkers::Instance().Done(); }
        } end;
        std::optional<TClassProfile> profile;
        std::string error;
        try {
            TRdfFileStruct structure;
            structure.SetKeepPrefixedNames(keepPrefixedNames);
            structure.Build(file);
            structure.SetDataViewMode(TRdfFileStruct::kModeRelational);
            profile = structure.Profile(classType, &job->stop_);
        } catch (const TProfileStopped&) {
            error = "Stopped.";
        } catch (const std::exception& e) {
            error = e.what();
        }
        // A stopped job reports nothing, not even "Stopped.".
        if (job->stop_) return;
        // The receiver is only looked at on the window's thread.
        QMetaObject::invokeMethod(
            qApp,
            [job, target, done, profile = std::move(profile), error] {
                // Checked again here, because Stop may come between the post and this call on the
                // window thread.
                if (target && !job->stop_) done(profile ? &*profile : nullptr, error);
            },
            Qt::QueuedConnection);
    }).detach();
    return job;
}

}  // namespace velmora
