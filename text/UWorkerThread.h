#pragma once
// A thread kept for jobs that come one after another: starting and ending a
// thread per job costs about as much as writing a small batch or reading a
// small file, which a folder of many small files does thousands of times.
//
// One job at a time: Post waits for the job before it. The thread starts with
// the first job and ends with the object, after the job under way.

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace velmora {

class TWorkerThread {
public:
    TWorkerThread() = default;
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Runs `job` on the thread, once the job before it has run. The job must
    // not throw.
    void Post(std::function<void()> job);
    // Runs `job` on the thread; its result or exception comes through the future.
    template <typename Job>
    auto Run(Job job) -> std::future<decltype(job())> {
        using Result = decltype(job());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }
    // Returns once no job is waiting or running.
    void Wait();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // from Post until it has run
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace velmora
