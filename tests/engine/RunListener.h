#pragma once
// An observer of a run that keeps everything it hears as text, the threads it
// heard it on and the final result: two of them, or one beside the window's
// copy, must hear the same.

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/report/URunObserver.h"

namespace velmora::test {

class RunListener : public TRunObserver {
public:
    void RunStarted(int n) override { Add("run started " + std::to_string(n)); }
    void RunMessage(const std::string& text) override { Add("message " + text); }
    void ItemStarted(const TConvertStatus& s) override {
        Add("start " + std::to_string(s.TotalRows));
    }
    void ItemProgress(const TConvertStatus& s) override {
        Add("progress " + std::to_string(s.ConvertedRows));
    }
    void ItemError(const TConvertStatus& s) override { Add("error " + s.LastError); }
    void ItemMessage(const TConvertStatus& s) override { Add("reason " + s.Message); }
    void ItemEnded(const TConvertStatus& s) override {
        Add("end " + std::to_string(s.ConvertedRows) + "/" + std::to_string(s.TotalRows));
    }
    void ItemReported(const TConvertItemResult& item) override {
        Add("item " + item.ItemName + " " + std::string(ItemStateText(item.State)));
    }
    void RunFinished(const TConvertRunResult& result) override {
        Add("finished " + std::to_string(result.TotalConverted) +
            (result.Stopped ? " stopped" : ""));
        Final = result;
        if (OnFinished) OnFinished();
    }

    std::vector<std::string> Heard;
    std::set<std::thread::id> Threads;
    TConvertRunResult Final;
    std::function<void()> OnFinished;  // called after RunFinished is recorded

private:
    void Add(std::string text) {
        Heard.push_back(std::move(text));
        Threads.insert(std::this_thread::get_id());
    }
};

}  // namespace velmora::test
