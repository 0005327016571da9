/*
 * Keeps JSON object readers in one process-wide file-version cache of kMaxEntries entries, so a
 * file is parsed again only when its stamp changes. Every TJsonNodeCache method forwards to that
 * single cache.
 */
#include "rdf/UJsonNodeCache.h"

#include "rdf/UFileVersionCache.h"
#include "rdf/UJsonFormatDetector.h"
#include "rdf/UJsonObjectReader.h"

namespace velmora {

namespace {

TFileVersionCache<TJsonObjectReader>& Cache() {
    // As a function-local static, the cache is constructed on first use.
    static TFileVersionCache<TJsonObjectReader> cache(TJsonNodeCache::kMaxEntries);
    return cache;
}

}  // namespace

std::shared_ptr<TJsonObjectReader> TJsonNodeCache::GetJsonReader(const std::string& fileName) {
    return Cache().Get(fileName, [](const std::string& name) {
        return std::shared_ptr<TJsonObjectReader>(CreateJsonReader(name));
    });
}

std::size_t TJsonNodeCache::Size() {
    return Cache().Size();
}

bool TJsonNodeCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TJsonNodeCache::Clear() {
    Cache().Clear();
}

}  // namespace velmora
