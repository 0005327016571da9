#include "rdf/UJsonNodeCache.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "rdf/UJsonFormatDetector.h"
#include "rdf/UJsonObjectReader.h"
#include "rdf/text/UFileUtil.h"

namespace velmora {

namespace {

// Validity stamp of a file: modification time in nanoseconds and size, so that
// a rewrite within one clock tick of the file system is still noticed when it
// changes the size.
std::string VersionStamp(const std::string& fileName) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  FileModifiedTime(fileName).time_since_epoch())
                  .count();
    return std::to_string(ns) + ":" + std::to_string(GetFileSize(fileName));
}

struct Entry {
    std::string fileName;
    std::string stamp;  // VersionStamp when the reader was created
    std::shared_ptr<TJsonObjectReader> reader;
};

// Created at first use, freed at process end; insertion order is eviction order.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// Names compare exactly: on this platform names that differ in case are
// different files.
std::vector<Entry>::iterator Find(const std::string& fileName) {
    auto& entries = Entries();
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& e) { return e.fileName == fileName; });
}

}  // namespace

std::shared_ptr<TJsonObjectReader> TJsonNodeCache::GetJsonReader(const std::string& fileName) {
    std::string stamp = VersionStamp(fileName);
    auto& entries = Entries();
    auto it = Find(fileName);
    if (it != entries.end()) {
        if (it->stamp == stamp) return it->reader;
        // Let the old version go first: two parsed documents of one file need
        // not be in memory at once.
        it->reader.reset();
        std::shared_ptr<TJsonObjectReader> reader;
        try {
            reader = CreateJsonReader(fileName);
        } catch (...) {
            entries.erase(it);
            throw;
        }
        it->reader = std::move(reader);
        it->stamp = std::move(stamp);
        return it->reader;
    }
    std::shared_ptr<TJsonObjectReader> reader = CreateJsonReader(fileName);
    if (entries.size() >= kMaxEntries) entries.erase(entries.begin());
    entries.push_back({fileName, std::move(stamp), reader});
    return reader;
}

std::size_t TJsonNodeCache::Size() {
    return Entries().size();
}

bool TJsonNodeCache::Contains(const std::string& fileName) {
    return Find(fileName) != Entries().end();
}

void TJsonNodeCache::Clear() {
    Entries().clear();
}

}  // namespace velmora
