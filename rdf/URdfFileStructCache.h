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
    // Starts building the structure of a small N-Triples, N-Quads or Turtle
    // file on a thread of its own, for a GetFileStruct of it that is to come:
    // a folder run reads its next file while the rows of the one before are
    // written. Other files, and a file the cache holds already, are left to
    // GetFileStruct. One file is read ahead at a time; a read-ahead not
    // asked for is dropped when the next one starts.
    static void ReadAhead(const std::string& fileName);
    static std::size_t Size();
    static bool Contains(const std::string& fileName);
    static void Clear();
};

}  // namespace velmora
