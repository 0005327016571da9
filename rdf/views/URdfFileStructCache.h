#pragma once
// One file structure per file name, rebuilt when the file's modification time
// changes. At most kMaxEntries structures are kept; the oldest inserted goes
// first. Structures are shared: a reader that holds one keeps it alive even
// when the cache drops it.
//
// Threads: a structure is a cursor over its document (view mode, class,
// current row), so one thread uses it at a time. Within a thread every caller
// gets the cached structure, as before; a thread that asks while another
// thread holds it gets a structure of its own, built for it and not kept (a
// result therefore stays with the thread that asked for it). The
// window should therefore let go of a file's structure before it starts a run
// of that file on a worker thread, or the run loads the file once more.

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
    // written. One file is read ahead at a time; other files, and a file the
    // cache holds already, are left to GetFileStruct. A read-ahead that fails
    // fails the next GetFileStruct of that version of the file, with its error.
    static void ReadAhead(const std::string& fileName);
    static std::size_t Size();
    static bool Contains(const std::string& fileName);
    static void Clear();
    // Drops the file's structure (one whose read was stopped half way); a
    // holder keeps its copy.
    static void Forget(const std::string& fileName);
};

}  // namespace velmora
