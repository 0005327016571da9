#include "ui/parts/UProfileJob.h"

#include <QApplication>
#include <optional>
#include <thread>

#include "rdf/views/URdfFileStruct.h"

namespace velmora {

std::shared_ptr<TProfileJob> TProfileJob::Start(const std::string& file,
                                                const std::string& classType,
                                                bool keepPrefixedNames, QObject* receiver,
                                                TDone done) {
    auto job = std::make_shared<TProfileJob>();
    QPointer<QObject> target(receiver);
    std::thread([job, target, file, classType, keepPrefixedNames, done = std::move(done)] {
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
        if (job->stop_) return;
        // The receiver is only looked at on the window's thread.
        QMetaObject::invokeMethod(
            qApp,
            [job, target, done, profile = std::move(profile), error] {
                if (target && !job->stop_) done(profile ? &*profile : nullptr, error);
            },
            Qt::QueuedConnection);
    }).detach();
    return job;
}

}  // namespace velmora
