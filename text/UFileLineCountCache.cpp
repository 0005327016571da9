#include "text/UFileLineCountCache.h"

#include <chrono>
#include <unordered_map>

#include "text/UFileUtil.h"
#include "text/UTxtFileLineCounter.h"

namespace velmora {

namespace {

struct Entry {
    std::int64_t lineCount = 0;
    std::int64_t stamp = 0;  // modification time in nanoseconds since the epoch
};

// Lives from first use to process end, like the other caches of the RDF source.
std::unordered_map<std::string, Entry>& Entries() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

}  // namespace

std::int64_t TFileLineCountCache::GetLineCount(const std::string& fileName) {
    // Whole seconds would miss a rewrite within the same second.
    const std::int64_t stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   FileModifiedTime(fileName).time_since_epoch())
                                   .count();
    auto& entries = Entries();
    auto it = entries.find(fileName);
    if (it != entries.end() && it->second.stamp == stamp) return it->second.lineCount;
    Entry entry{CountLines(fileName), stamp};
    entries[fileName] = entry;
    return entry.lineCount;
}

void TFileLineCountCache::Clear() {
    Entries().clear();
}

}  // namespace velmora
