#pragma once
// What the RDF source builds from a file (parsed documents, JSON readers, file
// structures), kept per file name while the file keeps its version.
//
// The version is the last-write time in nanoseconds and the size, so a rewrite
// within one clock tick of the file system is still noticed when the size
// changes. A changed file is rebuilt in place (the old value let go first, so
// two versions need not be in memory at once); at most `capacity` entries are
// kept and the oldest inserted goes first. Values are shared: a holder keeps
// one alive after the cache has let it go. A build that fails is neither cached
// nor kept (a stale entry of the file is dropped); its error propagates. Names
// compare exactly: names that differ in case are different files here. Not
// thread-safe.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// "<last-write time in ns>:<size>".
std::string FileVersionStamp(const std::string& fileName);

template <class T>
class TFileVersionCache {
public:
    using TBuild = std::function<std::shared_ptr<T>(const std::string& fileName)>;

    explicit TFileVersionCache(std::size_t capacity) : capacity_(capacity) {}

    std::shared_ptr<T> Get(const std::string& fileName, const TBuild& build) {
        std::string stamp = FileVersionStamp(fileName);
        auto it = Find(fileName);
        if (it != entries_.end()) {
            if (it->stamp == stamp) return it->value;
            it->value.reset();
            std::shared_ptr<T> rebuilt;
            try {
                rebuilt = build(fileName);
            } catch (...) {
                entries_.erase(it);  // it described a version of the file that is gone
                throw;
            }
            it->value = std::move(rebuilt);
            it->stamp = std::move(stamp);
            return it->value;
        }
        std::shared_ptr<T> value = build(fileName);
        if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
        entries_.push_back({fileName, std::move(stamp), value});
        return value;
    }

    // Takes a value built elsewhere for the version `stamp` of the file, in
    // place of what the cache holds for it.
    void Adopt(const std::string& fileName, std::string stamp, std::shared_ptr<T> value) {
        auto it = Find(fileName);
        if (it != entries_.end()) {
            it->value = std::move(value);
            it->stamp = std::move(stamp);
            return;
        }
        if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
        entries_.push_back({fileName, std::move(stamp), std::move(value)});
    }
    void Drop(const std::string& fileName) {
        auto it = Find(fileName);
        if (it != entries_.end()) entries_.erase(it);
    }

    std::size_t Size() const { return entries_.size(); }
    bool Contains(const std::string& fileName) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.fileName == fileName; });
    }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string fileName;
        std::string stamp;
        std::shared_ptr<T> value;
    };

    typename std::vector<Entry>::iterator Find(const std::string& fileName) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.fileName == fileName; });
    }

    std::size_t capacity_;
    std::vector<Entry> entries_;  // insertion order is eviction order
};

}  // namespace velmora
