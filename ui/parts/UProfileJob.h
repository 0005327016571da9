#pragma once
// A class's profile computed on a worker thread over a structure of its own
// (a page's structure stays untouched): the result, or the error, reaches
// `done` on the window's thread, unless the receiver has gone or the job was
// stopped first. The worker may outlive both: it only shares the job.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "rdf/views/URdfProfile.h"

namespace velmora {

class TProfileJob {
public:
    // profile: null when error says why (or "Stopped.").
    using TDone = std::function<void(const TClassProfile* profile, const std::string& error)>;

    // Reads `file` (prefixed names kept or not, as the page reads it) and
    // profiles `classType`.
    static std::shared_ptr<TProfileJob> Start(const std::string& file, const std::string& classType,
                                              bool keepPrefixedNames, QObject* receiver,
                                              TDone done);
    // The read ends at the next subject; done is not called.
    void Stop() { stop_ = true; }

private:
    std::atomic<bool> stop_{false};
};

}  // namespace velmora
