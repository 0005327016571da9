// A run on a worker thread heard on the window thread through the Qt event
// queue: everything, in order, on the window thread only; and nothing at all
// once the page that was to hear it is gone.
#include "ui/wizard/UQueuedRunObserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <set>
#include <thread>

#include "engine/EngineFakes.h"
#include "engine/RunListener.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

using Recorder = test::RunListener;

// A session of two in-memory files into one table.
struct TwoFiles {
    TwoFiles() {
        factory.DestColumns = {"a", "b"};
        TConvertTypeOptions type;
        type.SetKindName(kRdfSetToTable);
        session = factory.NewSessionFor(type);
        auto* sources = static_cast<test::TFakeSourceSet*>(session->SourceSetOptions);
        for (const char* name : {"x", "y"}) {
            auto reader = std::make_unique<test::TTableReader>(
                Lines{"a", "b"}, test::TTable{{"1", "2"}, {"3", "4"}, {"5", "6"}});
            reader->Name = name;
            sources->Add(std::move(reader));
        }
        executor.SetSession(session.get());
    }
    test::TFakeSessionFactory factory;
    std::unique_ptr<TConvertSession> session;
    TConvertSessionExecutor executor;
};

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

TEST(QueuedRunObserver, TheWindowThreadHearsTheWholeRunInOrder) {
    App();
    TwoFiles job;
    Recorder onWorker, onWindow;
    QObject page;
    TQueuedRunObserver queued(page, onWindow);
    job.executor.Subscribe(onWorker);
    job.executor.Subscribe(queued);
    QEventLoop loop;
    onWindow.OnFinished = [&] { loop.quit(); };
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);

    std::jthread worker([&](std::stop_token stop) { job.executor.Execute(stop); });
    loop.exec();
    worker.join();

    ASSERT_FALSE(onWorker.Heard.empty());
    EXPECT_EQ(onWindow.Heard, onWorker.Heard);
    EXPECT_EQ(onWindow.Heard.back(), "finished 6");
    EXPECT_EQ(onWindow.Threads, (std::set<std::thread::id>{std::this_thread::get_id()}));
    EXPECT_EQ(onWorker.Threads.count(std::this_thread::get_id()), 0u);
}

TEST(QueuedRunObserver, CallsForAPageThatClosedAreDropped) {
    App();
    TwoFiles job;
    Recorder onWindow;
    auto page = std::make_unique<QObject>();
    TQueuedRunObserver queued(*page, onWindow);
    job.executor.Subscribe(queued);
    ASSERT_TRUE(job.executor.Execute());  // every call is now waiting in the queue
    page.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onWindow.Heard.empty());
}

}  // namespace
}  // namespace velmora
