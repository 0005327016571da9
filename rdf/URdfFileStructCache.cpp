#include "URdfFileStructCache.h"

#include <filesystem>
#include <future>

#include "rdf/UFileVersionCache.h"
#include "rdf/URdfFileStruct.h"
#include "rdf/URdfUtil.h"
#include "rdf/text/UFileUtil.h"

namespace velmora {

namespace {

TFileVersionCache<TRdfFileStruct>& Cache() {
    static TFileVersionCache<TRdfFileStruct> cache(TRdfFileStructCache::kMaxEntries);
    return cache;
}

std::shared_ptr<TRdfFileStruct> BuildNew(const std::string& fileName) {
    auto structure = std::make_shared<TRdfFileStruct>();
    structure->Build(fileName);
    return structure;
}

// The one file being read ahead.
struct TReadAhead {
    std::string fileName;
    std::string stamp;  // the version it reads
    std::future<std::shared_ptr<TRdfFileStruct>> result;
};

TReadAhead& Pending() {
    static TReadAhead pending;
    return pending;
}

// Documents read by loaders that share nothing with a run in progress, and
// small enough that a second one in memory costs little.
bool ReadsAhead(const std::string& fileName) {
    constexpr std::uint64_t kMaxBytes = 1 << 20;
    std::string kind = RdfKindOfFile(fileName);
    if (kind != "ntriples" && kind != "nquads" && kind != "turtle" && kind != "n3") return false;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    return !ec && size <= kMaxBytes;
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::GetFileStruct(const std::string& fileName) {
    TReadAhead& pending = Pending();
    if (pending.result.valid() && pending.fileName == fileName) {
        std::string stamp = std::move(pending.stamp);
        auto result = std::move(pending.result);
        pending.fileName.clear();
        std::shared_ptr<TRdfFileStruct> structure;
        try {
            structure = result.get();
        } catch (...) {
            // The same error a build now would give, said once.
            DescribeFileInLog(fileName);
            Cache().Drop(fileName);
            throw;
        }
        if (stamp == FileVersionStamp(fileName)) {
            DescribeFileInLog(fileName);
            Cache().Adopt(fileName, std::move(stamp), structure);
            return structure;
        }
        // The file changed while it was read: built again below.
    }
    return Cache().Get(fileName, BuildNew);
}

void TRdfFileStructCache::ReadAhead(const std::string& fileName) {
    TReadAhead& pending = Pending();
    if (pending.result.valid()) {
        if (pending.fileName == fileName) return;
        try {
            pending.result.get();  // not asked for: its structure goes
        } catch (...) {
        }
        pending.fileName.clear();
    }
    if (Cache().Contains(fileName) || !ReadsAhead(fileName)) return;
    pending.fileName = fileName;
    pending.stamp = FileVersionStamp(fileName);
    pending.result = std::async(std::launch::async, [fileName] {
        auto structure = std::make_shared<TRdfFileStruct>();
        structure->Build(fileName, false);
        return structure;
    });
}

std::size_t TRdfFileStructCache::Size() {
    return Cache().Size();
}

bool TRdfFileStructCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TRdfFileStructCache::Clear() {
    TReadAhead& pending = Pending();
    if (pending.result.valid()) {
        try {
            pending.result.get();
        } catch (...) {
        }
    }
    pending.fileName.clear();
    Cache().Clear();
}

}  // namespace velmora
