#include "text/UFileLineCountCache.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "text/UFileUtil.h"
#include "text/UTxtFileLineCounter.h"

namespace velmora {

namespace {

struct Entry {
    std::int64_t lineCount = 0;
    std::int64_t stamp = 0;  // modification time in nanoseconds since the epoch
};

// Live from first use to process end, like the other caches of the RDF source.
std::mutex& EntriesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::unordered_map<std::string, Entry>& Entries() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

}  // namespace

std::int64_t TFileLineCountCache::GetLineCount(const std::string& fileName) {
    // Whole seconds would miss a rewrite within the same second.
    return GetLineCount(fileName, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      FileModifiedTime(fileName).time_since_epoch())
                                      .count());
}

std::int64_t TFileLineCountCache::GetLineCount(const std::string& fileName,
                                               std::int64_t modifiedNs) {
    const std::int64_t stamp = modifiedNs;
    {
        std::lock_guard<std::mutex> lock(EntriesMutex());
        auto it = Entries().find(fileName);
        if (it != Entries().end() && it->second.stamp == stamp) return it->second.lineCount;
    }
    // Counted without the lock: counting a large file takes a while, and other
    // files need not wait for it.
    Entry entry{CountLines(fileName), stamp};
    std::lock_guard<std::mutex> lock(EntriesMutex());
    Entries()[fileName] = entry;
    return entry.lineCount;
}

void TFileLineCountCache::Clear() {
    std::lock_guard<std::mutex> lock(EntriesMutex());
    Entries().clear();
}

}  // namespace velmora
