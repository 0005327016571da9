#include "rdf/views/URdfFileStructCache.h"

#include <filesystem>
#include <mutex>
#include <thread>

#include "rdf/files/UFileVersionCache.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/views/URdfFileStruct.h"
#include "text/UWorkerThread.h"

namespace velmora {

namespace {

// A cached structure and the thread that holds it.
struct TSlot {
    explicit TSlot(std::unique_ptr<TRdfFileStruct> s) : structure(std::move(s)) {}

    std::unique_ptr<TRdfFileStruct> structure;
    std::mutex mutex;
    std::thread::id holder;  // meaningful while holds > 0
    int holds = 0;           // GetFileStruct results of that thread still alive
};

std::unique_ptr<TRdfFileStruct> BuildNew(const std::string& fileName) {
    auto structure = std::make_unique<TRdfFileStruct>();
    structure->Build(fileName);
    return structure;
}

std::shared_ptr<TSlot> BuildSlot(const std::string& fileName) {
    return std::make_shared<TSlot>(BuildNew(fileName));
}

TFileVersionCache<TSlot>& Cache() {
    static TFileVersionCache<TSlot> cache(TRdfFileStructCache::kMaxEntries);
    return cache;
}

// The read-ahead worker, and the error of a read-ahead that failed, kept for
// the GetFileStruct of its file: a failed build is not cached, and building
// it again would log the file's warnings twice.
struct TReadAhead {
    std::mutex mutex;
    std::string failedFile, failedStamp;
    std::exception_ptr failure;
    // One thread for the process: a folder of many small files would
    // otherwise start and end a thread per file. The last member: it goes
    // first, after the read-ahead under way.
    TWorkerThread worker;
};

TReadAhead& ReadAheadState() {
    // The cache is made first so that it is destroyed last: at exit the
    // read-ahead under way is waited for while the cache it builds into is
    // still there.
    Cache();
    static TReadAhead state;
    return state;
}

// Documents small enough that a second one in memory costs little, read by
// loaders that share nothing with a run under way.
bool ReadsAhead(const std::string& fileName) {
    constexpr std::uintmax_t kMaxBytes = 1 << 20;
    std::string kind = RdfKindOfFile(fileName);
    if (kind != "ntriples" && kind != "nquads" && kind != "turtle" && kind != "n3") return false;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    return !ec && size <= kMaxBytes;
}

// Waits for the read-ahead under way.
void FinishReadAhead() {
    ReadAheadState().worker.Wait();
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::GetFileStruct(const std::string& fileName) {
    {
        TReadAhead& ahead = ReadAheadState();
        std::lock_guard<std::mutex> lock(ahead.mutex);
        if (ahead.failure && ahead.failedFile == fileName) {
            std::exception_ptr failure = std::exchange(ahead.failure, nullptr);
            if (ahead.failedStamp == FileVersionStamp(fileName)) std::rethrow_exception(failure);
        }
    }
    std::shared_ptr<TSlot> slot = Cache().Get(fileName, BuildSlot);
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        const auto self = std::this_thread::get_id();
        if (slot->holds == 0 || slot->holder == self) {
            slot->holder = self;
            ++slot->holds;
            // The deleter keeps the slot, and with it the structure, alive for
            // as long as this result is held, then lets go of the hold.
            return std::shared_ptr<TRdfFileStruct>(slot->structure.get(), [slot](TRdfFileStruct*) {
                std::lock_guard<std::mutex> lock(slot->mutex);
                --slot->holds;
            });
        }
    }
    return BuildNew(fileName);
}

std::size_t TRdfFileStructCache::Size() {
    return Cache().Size();
}

bool TRdfFileStructCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TRdfFileStructCache::ReadAhead(const std::string& fileName) {
    if (!ReadsAhead(fileName)) return;
    TReadAhead& ahead = ReadAheadState();
    FinishReadAhead();  // one at a time
    if (Cache().Contains(fileName)) return;
    // A GetFileStruct of the file meanwhile waits for this build and shares it.
    ahead.worker.Post([fileName, &ahead] {
        std::string stamp = FileVersionStamp(fileName);
        try {
            Cache().Get(fileName, BuildSlot);
        } catch (...) {
            std::lock_guard<std::mutex> lock(ahead.mutex);
            ahead.failedFile = fileName;
            ahead.failedStamp = stamp;
            ahead.failure = std::current_exception();
        }
    });
}

void TRdfFileStructCache::Forget(const std::string& fileName) {
    Cache().Forget(fileName);
}

void TRdfFileStructCache::Clear() {
    FinishReadAhead();
    {
        TReadAhead& ahead = ReadAheadState();
        std::lock_guard<std::mutex> lock(ahead.mutex);
        ahead.failure = nullptr;
    }
    Cache().Clear();
}

}  // namespace velmora
