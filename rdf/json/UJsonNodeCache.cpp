/*
 * Every call forwards to one process-wide TFileVersionCache of readers, limited to kMaxEntries.
 * GetJsonReader gives the cache a factory that calls CreateJsonReader and wraps the result in a
 * shared pointer.
 */
#include "rdf/json/UJsonNodeCache.h"

#include "rdf/files/UFileVersionCache.h"
#include "rdf/json/UJsonFormatDetector.h"
#include "rdf/json/UJsonObjectReader.h"

namespace velmora {

namespace {

TFileVersionCache<TJsonObjectReader>& Cache() {
    // A function-local static is built on first use, and the language makes that initialization
    // thread-safe.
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
