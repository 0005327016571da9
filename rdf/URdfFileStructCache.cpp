#include "URdfFileStructCache.h"

#include <strings.h>

#include <chrono>
#include <vector>

#include "rdf/URdfFileStruct.h"
#include "rdf/text/UFileUtil.h"

namespace velmora {

namespace {

struct Entry {
    std::string fileName;
    std::string timeText;  // validity stamp: the file's last-write time
    std::shared_ptr<TRdfFileStruct> structure;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

std::string TimeText(const std::string& fileName) {
    return std::to_string(FileModifiedTime(fileName).time_since_epoch().count());
}

Entry* Find(const std::string& fileName) {
    for (auto& e : Entries())
        if (strcasecmp(e.fileName.c_str(), fileName.c_str()) == 0) return &e;
    return nullptr;
}

std::shared_ptr<TRdfFileStruct> BuildNew(const std::string& fileName) {
    auto structure = std::make_shared<TRdfFileStruct>();
    structure->Build(fileName);
    return structure;
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::GetFileStruct(const std::string& fileName) {
    std::string timeText = TimeText(fileName);
    if (Entry* e = Find(fileName)) {
        if (e->timeText != timeText) {
            std::shared_ptr<TRdfFileStruct> rebuilt;
            try {
                rebuilt = BuildNew(fileName);
            } catch (...) {
                // The old structure describes a version of the file that is gone.
                auto& entries = Entries();
                entries.erase(entries.begin() + (e - entries.data()));
                throw;
            }
            e->structure = std::move(rebuilt);
            e->timeText = timeText;
        }
        return e->structure;
    }
    auto structure = BuildNew(fileName);
    auto& entries = Entries();
    if (entries.size() >= kMaxEntries) entries.erase(entries.begin());
    entries.push_back({fileName, timeText, structure});
    return structure;
}

std::size_t TRdfFileStructCache::Size() {
    return Entries().size();
}

bool TRdfFileStructCache::Contains(const std::string& fileName) {
    return Find(fileName) != nullptr;
}

void TRdfFileStructCache::Clear() {
    Entries().clear();
}

}  // namespace velmora
