#pragma once
// JSON readers, one per file, each holding the parsed first object of its file.
//
// A reader is created once and kept while the file keeps its modification time
// and size; a changed file gets a new reader in place. At most kMaxEntries
// readers are kept; the oldest inserted goes first. Readers are shared: a loader
// that holds one keeps it (and its parsed value) alive after the cache has let
// it go. Safe to use from several threads: a reader is created once even when
// two threads ask for it at once. Its parsed value is only read afterwards, by
// any number of threads; the reader's own position (ReadNext, Reset) is for
// one thread at a time, and the loaders do not move it.

#include <memory>
#include <string>

namespace velmora {

class TJsonObjectReader;

class TJsonNodeCache {
public:
    static constexpr std::size_t kMaxEntries = 21;

    TJsonNodeCache() = delete;

    // The reader of the file (CreateJsonReader), created or re-created as needed.
    // A reader that fails to be created is neither cached nor kept (a stale entry
    // of the file is dropped); its error propagates.
    static std::shared_ptr<TJsonObjectReader> GetJsonReader(const std::string& fileName);
    static std::size_t Size();
    static bool Contains(const std::string& fileName);
    static void Clear();
};

}  // namespace velmora
