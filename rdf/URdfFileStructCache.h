#pragma once
// One file structure per file name, rebuilt when the file's modification time
// changes. At most kMaxEntries structures are kept; the oldest inserted goes
// first. Structures are shared: a reader that holds one keeps it alive even
// when the cache drops it.

#include <memory>
#include <string>

namespace velmora {

class TRdfFileStruct;

class TRdfFileStructCache {
public:
    static constexpr std::size_t kMaxEntries = 21;

    // The structure of the file, built or rebuilt as needed. A failed build is
    // neither cached nor kept; its error propagates.
    static std::shared_ptr<TRdfFileStruct> GetFileStruct(const std::string& fileName);
    static std::size_t Size();
    static bool Contains(const std::string& fileName);
    static void Clear();
};

}  // namespace velmora
