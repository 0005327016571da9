// The RDF source's caches used from two threads at once, as a preview in the
// window and a run on a worker thread use them: one build per file version,
// shared; a failed build tried again by whoever waited for it; a file structure
// (a cursor) never handed to two threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "rdf/files/UFileVersionCache.h"
#include "rdf/json/UJsonNodeCache.h"
#include "rdf/json/UJsonObjectReader.h"
#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;
using namespace std::chrono_literals;

// A build that waits, once inside, until the test lets it finish.
struct GatedBuild {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds{0};
    std::atomic<int> failuresLeft{0};

    std::shared_ptr<int> operator()(const std::string&) {
        int n = ++builds;
        if (n == 1) {
            entered.set_value();
            released.wait();
        }
        if (failuresLeft-- > 0) throw std::runtime_error("cannot build");
        return std::make_shared<int>(n);
    }
};

TEST(FileVersionCache, ASecondThreadWaitsForTheBuildUnderWayAndSharesIt) {
    TempDir tmp;
    std::string path = tmp.Write("a.nt", "x");
    TFileVersionCache<int> cache(4);
    GatedBuild gate;
    auto build = [&](const std::string& name) { return gate(name); };

    auto first = std::async(std::launch::async, [&] { return cache.Get(path, build); });
    gate.entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return cache.Get(path, build); });
    // The second caller is inside Get by now (or soon); it must not build.
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    gate.release.set_value();

    std::shared_ptr<int> a = first.get(), b = second.get();
    EXPECT_EQ(a, b);
    EXPECT_EQ(gate.builds.load(), 1);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(FileVersionCache, AFailedBuildIsTriedAgainByWhoeverWaitedForIt) {
    TempDir tmp;
    std::string path = tmp.Write("a.nt", "x");
    TFileVersionCache<int> cache(4);
    GatedBuild gate;
    gate.failuresLeft = 1;
    auto build = [&](const std::string& name) { return gate(name); };

    auto first = std::async(std::launch::async, [&] { return cache.Get(path, build); });
    gate.entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return cache.Get(path, build); });
    std::this_thread::sleep_for(20ms);
    gate.release.set_value();

    EXPECT_THROW(first.get(), std::runtime_error);
    std::shared_ptr<int> value = second.get();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 2);
    EXPECT_TRUE(cache.Contains(path));
}

TEST(FileVersionCache, OtherFilesDoNotWaitForALongBuild) {
    TempDir tmp;
    std::string slow = tmp.Write("slow.nt", "x"), quick = tmp.Write("quick.nt", "y");
    TFileVersionCache<int> cache(4);
    GatedBuild gate;
    auto first = std::async(std::launch::async, [&] {
        return cache.Get(slow, [&](const std::string& n) { return gate(n); });
    });
    gate.entered.get_future().wait();
    std::shared_ptr<int> other =
        cache.Get(quick, [](const std::string&) { return std::make_shared<int>(7); });
    EXPECT_EQ(*other, 7);
    gate.release.set_value();
    EXPECT_EQ(*first.get(), 1);
    EXPECT_EQ(cache.Size(), 2u);
}

class SharedCaches : public ::testing::Test {
protected:
    void TearDown() override {
        TRdfFileStructCache::Clear();
        TXmlDocCache::Clear();
        TJsonNodeCache::Clear();
    }
    TempDir tmp;
};

TEST_F(SharedCaches, AFileStructureIsSharedWithinAThreadButNeverAcrossTwo) {
    std::string path = tmp.Write("a.nt", "<http://x/s> <http://x/p> \"o\" .\n");
    auto mine = TRdfFileStructCache::GetFileStruct(path);
    EXPECT_EQ(TRdfFileStructCache::GetFileStruct(path), mine);

    auto theirs = std::async(std::launch::async, [&] {
                      return TRdfFileStructCache::GetFileStruct(path);
                  }).get();
    EXPECT_NE(theirs, mine) << "another thread is using the cached structure";
    EXPECT_EQ(theirs->FileName(), path);
    theirs.reset();

    mine.reset();
    auto later = std::async(std::launch::async, [&] {
                     return TRdfFileStructCache::GetFileStruct(path);
                 }).get();
    auto again = TRdfFileStructCache::GetFileStruct(path);
    EXPECT_NE(later, again) << "the worker still holds the cached one";
    TRdfFileStruct* cached = later.get();
    later.reset();
    EXPECT_EQ(TRdfFileStructCache::GetFileStruct(path).get(), cached);
}

TEST_F(SharedCaches, TwoThreadsReadingOneFileStructureEachReadEveryRow) {
    std::string doc;
    for (int i = 0; i < 300; ++i)
        doc +=
            "<http://x/s" + std::to_string(i) + "> <http://x/p> \"" + std::to_string(i) + "\" .\n";
    std::string path = tmp.Write("rows.nt", doc);
    auto readAll = [&] {
        auto structure = TRdfFileStructCache::GetFileStruct(path);
        structure->SetDataViewMode(TRdfFileStruct::kModeSPO);
        structure->OpenQuery();
        structure->MoveTo(0);
        int rows = 0;
        std::vector<std::string> row;
        while (structure->HasMore()) {
            structure->ReadCurrentRow(row);
            ++rows;
            structure->Next();
            std::this_thread::yield();
        }
        structure->CloseQuery();
        return rows;
    };
    auto a = std::async(std::launch::async, readAll);
    auto b = std::async(std::launch::async, readAll);
    EXPECT_EQ(a.get(), 300);
    EXPECT_EQ(b.get(), 300);
}

TEST_F(SharedCaches, DocumentsAndJsonReadersAreParsedOnceForTwoThreads) {
    std::string xml =
        tmp.Write("a.rdf",
                  "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                  "xmlns:ex=\"http://x/\"><rdf:Description rdf:about=\"http://x/s\">"
                  "<ex:p>o</ex:p></rdf:Description></rdf:RDF>\n");
    std::string json = tmp.Write("a.jsonld", "{\"@id\": \"http://x/s\", \"http://x/p\": \"o\"}\n");
    auto both = [&] {
        return std::make_pair(TXmlDocCache::GetDocument(xml), TJsonNodeCache::GetJsonReader(json));
    };
    auto a = std::async(std::launch::async, both);
    auto b = std::async(std::launch::async, both);
    auto ra = a.get(), rb = b.get();
    EXPECT_EQ(ra.first, rb.first);
    EXPECT_EQ(ra.second, rb.second);
    EXPECT_TRUE(ra.second->ParsedValue().IsObject());
}

}  // namespace
}  // namespace velmora
