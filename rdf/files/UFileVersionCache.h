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
// compare exactly: names that differ in case are different files here.
//
// Threads: a preview in the window and a run on a worker thread ask at once.
// The cache locks its entries but builds outside the lock, so a long build of one
// file holds up nobody but those asking for the same file: they wait for that
// build and share its value instead of building their own (after a failed build
// each of them tries again). What the value allows of several threads is the
// value's business.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = Find(fileName);
        while (it != entries_.end() && it->building) {
            built_.wait(lock);
            it = Find(fileName);
        }
        if (it != entries_.end() && it->stamp == stamp) return it->value;
        if (it == entries_.end()) {
            EvictForOneMore();
            it = entries_.insert(entries_.end(), Entry{fileName, stamp, nullptr, true});
        } else {
            it->value.reset();
            it->stamp = stamp;
            it->building = true;
        }
        lock.unlock();
        std::shared_ptr<T> value;
        try {
            value = build(fileName);
        } catch (...) {
            lock.lock();
            entries_.erase(Find(fileName));  // it described a version of the file that is gone
            built_.notify_all();
            throw;
        }
        lock.lock();
        it = Find(fileName);  // others may have come and gone meanwhile
        it->value = value;
        it->building = false;
        built_.notify_all();
        return value;
    }

    std::size_t Size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [](const Entry& e) { return !e.building; }));
    }
    bool Contains(const std::string& fileName) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return !e.building && e.fileName == fileName; });
    }
    // Forgets the file's value, unless it is being built.
    void Forget(const std::string& fileName) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return !e.building && e.fileName == fileName; }),
            entries_.end());
    }
    // Forgets every value; a build under way still ends in the cache.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return !e.building; }),
                       entries_.end());
    }

private:
    struct Entry {
        std::string fileName;
        std::string stamp;
        std::shared_ptr<T> value;
        bool building = false;  // a thread is building the value; others wait
    };

    typename std::vector<Entry>::iterator Find(const std::string& fileName) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.fileName == fileName; });
    }

    // Makes room for a new entry: the oldest that is not being built goes.
    void EvictForOneMore() {
        if (entries_.size() < capacity_) return;
        auto oldest = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& e) { return !e.building; });
        if (oldest != entries_.end()) entries_.erase(oldest);
    }

    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable built_;  // an entry stopped being built
    std::vector<Entry> entries_;     // insertion order is eviction order; under mutex_
};

}  // namespace velmora
