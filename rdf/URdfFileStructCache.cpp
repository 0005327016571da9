#include "URdfFileStructCache.h"

#include "rdf/URdfFileStruct.h"
#include "rdf/UFileVersionCache.h"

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

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::GetFileStruct(const std::string& fileName) {
    return Cache().Get(fileName, BuildNew);
}

std::size_t TRdfFileStructCache::Size() {
    return Cache().Size();
}

bool TRdfFileStructCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TRdfFileStructCache::Clear() {
    Cache().Clear();
}

}  // namespace velmora
