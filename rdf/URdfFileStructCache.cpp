#include "URdfFileStructCache.h"

#include <mutex>
#include <thread>

#include "rdf/UFileVersionCache.h"
#include "rdf/URdfFileStruct.h"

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

TFileVersionCache<TSlot>& Cache() {
    static TFileVersionCache<TSlot> cache(TRdfFileStructCache::kMaxEntries);
    return cache;
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::GetFileStruct(const std::string& fileName) {
    std::shared_ptr<TSlot> slot = Cache().Get(
        fileName, [](const std::string& name) { return std::make_shared<TSlot>(BuildNew(name)); });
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

void TRdfFileStructCache::Clear() {
    Cache().Clear();
}

}  // namespace velmora
