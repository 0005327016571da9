#pragma once
// Process-wide cache of line counts, so that the loaders' estimates, the file
// reader and the source page count a file once per version.

#include <cstdint>
#include <string>

namespace velmora {

// Entries are keyed by the file name as given (exactly: on this platform names
// that differ in case are different files) and stamped with the file's
// modification time at nanosecond resolution; a count is recomputed only when
// that stamp changes. Entries are never evicted. Safe to use from several threads;
// two threads asking at once for a file not counted yet may both count it.
class TFileLineCountCache {
public:
    TFileLineCountCache() = delete;

    // The line count of the file (CountLines), from the cache while the file's
    // modification time is the one stored with it.
    static std::int64_t GetLineCount(const std::string& fileName);
    // The same for a caller that has just read the file's modification time
    // (nanoseconds since the epoch).
    static std::int64_t GetLineCount(const std::string& fileName, std::int64_t modifiedNs);
    // Forgets every entry.
    static void Clear();
};

}  // namespace velmora
