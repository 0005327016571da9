// Runs of whole sessions through TConvertSessionExecutor with in-memory readers
// and writers: what reaches the writer, the error budget, row windows, streaming
// sources, stopping, several items into one table, and the run's messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "EngineFakes.h"
#include "RunListener.h"
#include "app/UApp.h"
#include "app/UAppSettings.h"
#include "engine/report/UBatchOutputer.h"
#include "engine/report/UConvertOutputer.h"
#include "engine/report/UConvertStatus.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "log/ULog.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TTable;
using test::TTableReader;
using Lines = std::vector<std::string>;

// Keeps the run's messages and the status seen at each event.
class RecordingOutputer : public TConvertOutputer {
public:
    // Each handler reads the shared Status at the moment of the event. The records therefore show
    // what the status held then, not at the end of the run.
    void WriteMessage(const std::string& text) override { Messages.push_back(text); }
    void HandleError() override { Errors.push_back(Status->LastError); }
    void HandleMessage() override { StopReasons.push_back(Status->Message); }
    // This renders as "start N" and "end converted/total". For example, "end 3/3" means all 3 rows
    // were converted.
    void HandleStart() override { Events.push_back("start " + std::to_string(Status->TotalRows)); }
    void HandleEnd() override {
        Events.push_back("end " + std::to_string(Status->ConvertedRows) + "/" +
                         std::to_string(Status->TotalRows));
    }
    void HandleProgress() override { ++ProgressCount; }

    Lines Messages, Errors, StopReasons, Events;
    int ProgressCount = 0;
};

class RecordingBatchOutputer : public TBatchOutputer {
public:
    // Every call becomes one text line, in call order, so a whole item sequence can be compared at
    // once.
    void BeginItem(const std::string& name) override { Calls.push_back("BeginItem " + name); }
    void SetItemState(TItemState state) override {
        Calls.push_back("State " + std::string(ItemStateText(state)));
    }
    void SetItemRows(std::int64_t n) override { Calls.push_back("Rows " + std::to_string(n)); }
    void SetDestName(const std::string& name) override { Calls.push_back("Dest " + name); }
    void Start() override { Calls.push_back("Start"); }
    void SetItemCount(int n) override { Calls.push_back("Count " + std::to_string(n)); }
    void Finish(std::int64_t total) override { Calls.push_back("Finish " + std::to_string(total)); }
    void ShowError(const std::string& text) override { Calls.push_back("Error " + text); }
    Lines Calls;
};

// Lines logged on "Global" while it lives.
class CaptureLog {
public:
    // The appender is registered for the lifetime of this object and removed in the destructor, so
    // a capture never outlives its scope.
    explicit CaptureLog(TLogLevel level = TLogLevel::Debug) : appender_(0, level) {
        TLog::Global().AddAppender(&appender_);
    }
    ~CaptureLog() { TLog::Global().RemoveAppender(&appender_); }
    // Lines (without level prefix) that contain `part`.
    Lines With(const std::string& part) const {
        Lines found;
        for (const auto& line : appender_.Lines()) {
            // This strips everything up to the second tab. "X\tY\ttext" gives "text". A line with
            // no second tab has find return npos, and npos + 1 wraps to 0, so the whole line is
            // kept.
            std::string text = line.substr(line.find('\t', line.find('\t') + 1) + 1);
            if (text.find(part) != std::string::npos) found.push_back(text);
        }
        return found;
    }

private:
    TMemoryLogAppender appender_;
};

// Cell (r, c) is r followed by "a" for column 0 and "b" for any other column. For example,
// Numbered(2) is {{"1a","1b"},{"2a","2b"}}.
TTable Numbered(int rows, int columns = 2) {
    TTable table;
    for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(std::to_string(r) + (c ? "b" : "a"));
        table.push_back(row);
    }
    return table;
}

// A session of fakes, its executor and outputers.
struct Job {
    // The downcasts rely on the session's sets being the fakes made by this factory. Destination
    // columns must be set before NewSessionFor, because the destination set copies them when it is
    // created.
    explicit Job(const char* kind, Lines destColumns = {"a", "b"}) {
        factory.DestColumns = std::move(destColumns);
        TConvertTypeOptions type;
        type.SetKindName(kind);
        session = factory.NewSessionFor(type);
        sources = static_cast<test::TFakeSourceSet*>(session->SourceSetOptions);
        dests = static_cast<test::TFakeDestSet*>(session->DestSetOptions);
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
    }

    // The reader is owned by the new source item. The returned reference stays valid for the Job's
    // lifetime, so a test can tune the reader after Add.
    TTableReader& Add(const std::string& name, TTable rows, Lines columns = {"a", "b"}) {
        auto reader = std::make_unique<TTableReader>(std::move(columns), std::move(rows));
        reader->Name = name;
        return *sources->Add(std::move(reader)).Reader;
    }
    test::TRecordingWriter& Writer() { return *dests->Dest.Writer; }
    const TConvertItemResult& Item(int i) const { return executor.Result().Items.at(i); }
    bool Run() { return executor.Execute(); }

    test::TFakeSessionFactory factory;
    std::unique_ptr<TConvertSession> session;
    test::TFakeSourceSet* sources = nullptr;
    test::TFakeDestSet* dests = nullptr;
    TConvertSessionExecutor executor;
    RecordingOutputer outputer;
};

// at(0) throws on a row with no values, instead of reading past it.
Lines FirstColumn(const TTable& rows) {
    Lines values;
    for (const auto& row : rows) values.push_back(row.at(0));
    return values;
}

TEST(ConvertSessionExecutor, OneItemMovesEveryValueAndSaysSo) {
    Job job(kRdfToTable);
    TTableReader& reader = job.Add("a", Numbered(3));
    job.Writer().WantsSample = true;
    ASSERT_TRUE(job.Run());

    EXPECT_EQ(job.Writer().Written, Numbered(3));
    EXPECT_EQ(job.Writer().Calls, (Lines{"BeforeWork", "AfterWork"}));
    ASSERT_EQ(job.Writer().Samples.size(), 1u);  // a table destination takes the sample
    EXPECT_EQ(job.Writer().Samples[0], Numbered(3));
    // The engine positions the reader exactly once, at row 1, before reading.
    EXPECT_EQ(reader.GotoCalls, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(reader.CloseCount, 1);
    EXPECT_EQ(job.outputer.Messages,
              (Lines{"Start Convert", "Total Convert Records: 3", "End Convert"}));
    EXPECT_EQ(job.outputer.Events, (Lines{"start 3", "end 3/3"}));
    // There is one progress event per converted row.
    EXPECT_EQ(job.outputer.ProgressCount, 3);
    EXPECT_TRUE(job.outputer.Errors.empty());
    ASSERT_EQ(job.executor.Result().Items.size(), 1u);
    EXPECT_EQ(ItemStateText(job.Item(0).State), "Success");
    EXPECT_EQ(job.Item(0).ConvertedRows, 3);
    EXPECT_TRUE(job.executor.Result().Succeeded(1));
}

TEST(ConvertSessionExecutor, ErrorBudget) {
    struct Case {
        int errorsToAllow;
        std::vector<std::int64_t> failingRows;  // of 10
        Lines written;
        std::int64_t errorRows;
        const char* stopReason;  // empty: ran to the end
    } cases[] = {
        {0, {2, 4, 6, 8, 9}, {"1a", "3a", "5a", "7a", "10a"}, 5, ""},
        // 3 allowed: the run stops before the row after the 4th error.
        {3, {2, 4, 6, 8, 9}, {"1a", "3a", "5a", "7a"}, 4, "Maxinum error count (3) exceeded. "},
        {5, {2, 4, 6, 8, 9}, {"1a", "3a", "5a", "7a", "10a"}, 5, ""},
        {1,
         {8, 9},
         {"1a", "2a", "3a", "4a", "5a", "6a", "7a"},
         2,
         "Maxinum error count (1) exceeded. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorsToAllow);
        Job job(kRdfToTable);
        job.Add("a", Numbered(10));
        job.session->MiscOptions->ErrorsToAllow = c.errorsToAllow;
        for (auto row : c.failingRows) job.Writer().FailWriteRows[row] = true;
        ASSERT_TRUE(job.Run());
        EXPECT_EQ(FirstColumn(job.Writer().Written), c.written);
        EXPECT_EQ(job.Item(0).ErrorRows, c.errorRows);
        EXPECT_EQ(job.Item(0).ConvertedRows, static_cast<std::int64_t>(c.written.size()));
        EXPECT_EQ(ItemStateText(job.Item(0).State), "Partly");
        // An empty stop reason means the run reached the end without a stop message.
        Lines reasons = *c.stopReason ? Lines{c.stopReason} : Lines{};
        EXPECT_EQ(job.outputer.StopReasons, reasons);
    }
}

TEST(ConvertSessionExecutor, RowErrorsTheirTextsAndTheRejectedRowFile) {
    test::TempDir tmp;
    CaptureLog log;
    Job job(kRdfToTable);
    TTable rows = Numbered(12);
    // Row 2's second value has surrounding spaces. The error text shows it trimmed ("x y", length
    // 3), while the rejected-row file keeps it raw.
    rows[1][1] = "  x y ";
    TTableReader& reader = job.Add("a", rows);
    reader.BadFileName = tmp.File("a_bad.txt");
    reader.FailReadAt = {4, 1};
    job.Writer().FailSetValueAtRow = 3;
    job.Writer().FailSetValueColumn = 1;
    for (std::int64_t row : {2, 6, 7, 8, 9, 10}) job.Writer().FailWriteRows[row] = true;
    ASSERT_TRUE(job.Run());

    ASSERT_GE(job.outputer.Errors.size(), 3u);
    EXPECT_EQ(job.outputer.Errors[0],
              "Write Data Error, at:  Row 2\r\n"
              "Col: 0  Value: 2a  Length: 2\r\n"
              "Col: 1  Value: x y  Length: 3\r\n"
              "\r\nduplicate key");
    EXPECT_EQ(job.outputer.Errors[1],
              "Set Value Error, at  Row 3, Col: 1 [b], Value: 3b\r\nbad value");
    EXPECT_EQ(job.outputer.Errors[2], "Read Data Error, at:  Row 4\r\ncannot read");
    EXPECT_EQ(job.outputer.Errors.back(), "Please see the Bad File: " + reader.BadFileName + ".");
    // Errors: write failures at rows 2 and 6 to 10, the set failure at row 3 and the read failure
    // at row 4, 8 in all. Rows 1, 5, 11 and 12 remain converted.
    EXPECT_EQ(job.Item(0).ErrorRows, 8);
    EXPECT_EQ(job.Item(0).ConvertedRows, 4);  // rows 1, 5, 11, 12
    // Rows that could not be set or written go to the file with their raw values;
    // a row that could not be read does not.
    EXPECT_EQ(test::ReadBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"a\",\"b\",\"Reject Reason\"\r\n"
              "\"2a\",\"  x y \",\"duplicate key\"\r\n\"3a\",\"3b\",\"bad value\"\r\n"
              "\"6a\",\"6b\",\"duplicate key\"\r\n\"7a\",\"7b\",\"duplicate key\"\r\n"
              "\"8a\",\"8b\",\"duplicate key\"\r\n\"9a\",\"9b\",\"duplicate key\"\r\n"
              "\"10a\",\"10b\",\"duplicate key\"\r\n");
    // The detailed write failure goes to the debug log.
    EXPECT_EQ(log.With("TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 6: duplicate key")
                  .size(),
              1u);
}

TEST(ConvertSessionExecutor, ErrorLinesAreCappedAtFivePerItem) {
    CaptureLog log(TLogLevel::Error);
    Job job(kRdfToTable);
    job.Add("a", Numbered(30));
    // Rows 1 to 25 fail, but only five error lines are logged; every failure still counts in
    // ErrorRows.
    for (std::int64_t row = 1; row <= 25; ++row) job.Writer().FailWriteRows[row] = true;
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(log.With("Write Data Error").size(), 5u);
    EXPECT_EQ(job.Item(0).ErrorRows, 25);
}

TEST(ConvertSessionExecutor, BatchWriterErrorsCountTheRowsTheBatchLost) {
    test::TempDir tmp;
    Job job(kRdfToTable);
    TTableReader& reader = job.Add("a", Numbered(7));
    reader.BadFileName = tmp.File("a_bad.csv");
    job.Writer().Batch = true;
    // With the writer's batch size of 3, rows 1 to 3 post with row 2 rejected, rows 4 to 6 post
    // with row 5 rejected, and Flush posts row 7. Two failed posts, 2 error rows and 5 written
    // rows.
    job.Writer().FailBatchRows = {{2, true}, {5, true}};
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(FirstColumn(job.Writer().Written), (Lines{"1a", "3a", "4a", "6a", "7a"}));
    EXPECT_EQ(job.Writer().Calls, (Lines{"BeforeWork", "Flush", "AfterWork"}));
    EXPECT_EQ(job.Item(0).ErrorRows, 2);
    EXPECT_EQ(job.Item(0).ConvertedRows, 5);
    // The batch's own error text comes first, then the text of the exception the post threw.
    EXPECT_EQ(job.outputer.Errors[0], "At: 2, duplicate\r\nWrite error at index: ");
    // The same CSV rows as a one-by-one writer's: the values the writer was
    // given, and the reason.
    const std::string rejected =
        "\xEF\xBB\xBF\"a\",\"b\",\"Reject Reason\"\r\n"
        "\"2a\",\"2b\",\"duplicate\"\r\n\"5a\",\"5b\",\"duplicate\"\r\n";
    EXPECT_EQ(test::ReadBytes(reader.BadFileName), rejected);

    // A clean run again (as after loading the rejected rows by hand): the
    // file of the first run is kept aside, not deleted.
    job.Writer().FailBatchRows.clear();
    // Rows are rewritten from the reader's start. The rejected rows from the first run are gone,
    // so every row is written.
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(job.Item(0).ErrorRows, 0);
    EXPECT_FALSE(std::filesystem::exists(reader.BadFileName));
    EXPECT_EQ(test::ReadBytes(reader.BadFileName + ".bak"), rejected);
}

TEST(ConvertSessionExecutor, RowSelection) {
    struct Case {
        const char* type;
        int skip, load;
        Lines written;
        const char* error;  // the item fails with it when set
    } cases[] = {
        {"Part", 10, 5, {}, "Error: Skip rows (10) >= Total rows (10)"},
        {"Part", 9, 5, {"10a"}, ""},
        {"part", 0, 0, {}, ""},
        {"PART", 2, 3, {"3a", "4a", "5a"}, ""},
        {"All", 9, 5, {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a", "9a", "10a"}, ""},
        {"", 3, 1, {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a", "9a", "10a"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " skip " << c.skip << " load " << c.load);
        Job job(kRdfToTable);
        job.Add("a", Numbered(10));
        job.session->RowsSelectOptions->LoadRowsType = c.type;
        job.session->RowsSelectOptions->SkipRows = c.skip;
        job.session->RowsSelectOptions->LoadRows = c.load;
        ASSERT_TRUE(job.Run());
        EXPECT_EQ(FirstColumn(job.Writer().Written), c.written);
        if (*c.error) {
            EXPECT_EQ(ItemStateText(job.Item(0).State), "Failed");
            EXPECT_NE(
                std::find(job.outputer.Messages.begin(), job.outputer.Messages.end(), c.error),
                job.outputer.Messages.end());
        } else {
            EXPECT_EQ(ItemStateText(job.Item(0).State), "Success");
            EXPECT_EQ(job.Item(0).ConvertedRows, static_cast<std::int64_t>(c.written.size()));
        }
    }
}

TEST(ConvertSessionExecutor, SourcesWithoutAFinalTotal) {
    struct Case {
        const char* name;
        bool streaming;
        std::int64_t reportedTotal;
        const char* rowsType;
        int skip, load;
        std::size_t written;
        std::vector<std::int64_t> gotoCalls;
    } cases[] = {
        // A streaming total is an estimate: neither positioned nor stopped by it.
        {"streaming, low estimate", true, 5, "All", 0, 0, 8, {}},
        {"streaming, high estimate", true, 50, "All", 0, 0, 8, {}},
        // A total that could not be counted bounds nothing.
        {"unknown total", false, -1, "All", 0, 0, 8, {1}},
        // A row window over either still starts at its first row and stops by itself.
        {"streaming window", true, 5, "Part", 2, 4, 4, {3}},
        {"unknown-total window", false, -1, "Part", 6, 4, 2, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(kRdfToTable);
        TTableReader& reader = job.Add("a", Numbered(8));
        reader.Streaming = c.streaming;
        reader.ReportedTotal = c.reportedTotal;
        job.session->RowsSelectOptions->LoadRowsType = c.rowsType;
        job.session->RowsSelectOptions->SkipRows = c.skip;
        job.session->RowsSelectOptions->LoadRows = c.load;
        ASSERT_TRUE(job.Run());
        EXPECT_EQ(job.Writer().Written.size(), c.written);
        EXPECT_EQ(reader.GotoCalls, c.gotoCalls);
        // Without errors the total becomes the converted count.
        EXPECT_EQ(job.outputer.Events.back(),
                  "end " + std::to_string(c.written) + "/" + std::to_string(c.written));
        EXPECT_EQ(ItemStateText(job.Item(0).State), "Success");
    }
}

// Calls `action` when the item's progress reaches `rows` converted rows.
class AtRow : public TRunObserver {
public:
    // The action runs on every progress event whose converted count equals rows_, not only the
    // first one.
    AtRow(std::int64_t rows, std::function<void()> action)
        : rows_(rows), action_(std::move(action)) {}
    void ItemProgress(const TConvertStatus& status) override {
        if (status.ConvertedRows == rows_) action_();
    }

private:
    std::int64_t rows_;
    std::function<void()> action_;
};

TEST(ConvertSessionExecutor, StopDuringARowEndsTheRunBeforeTheNextRow) {
    Job job(kRdfSetToTable);
    job.Add("a", Numbered(1000));
    job.Add("b", Numbered(10));
    job.Add("c", Numbered(10));
    test::TRecordingWriter& writer = job.Writer();
    // A listener on the run's own thread asks for the stop after row 500.
    AtRow stopper(500, [&] { job.executor.Stop(); });
    job.executor.Subscribe(stopper);
    ASSERT_TRUE(job.Run());

    EXPECT_EQ(writer.Written.size(), 500u);
    ASSERT_EQ(job.executor.Result().Items.size(), 1u);
    EXPECT_EQ(ItemStateText(job.Item(0).State), "Partly");
    EXPECT_EQ(job.sources->Items[1]->PrepareCount, 0);  // later items never start
    EXPECT_TRUE(job.executor.Result().Stopped);
    EXPECT_FALSE(job.executor.Result().Succeeded(3));
    // The shared destination is still finished once.
    EXPECT_EQ(writer.Calls, (Lines{"BeforeWork", "AfterWork"}));
    EXPECT_EQ(job.outputer.Messages,
              (Lines{"Start Convert", "Stopped", "Total Convert Records: 500", "End Convert",
                     "Total 3 files", "Converted 1 files", "Succeeded 0 files",
                     "Failed (partly) 1 files", "Failed (partly) files:", "Source a"}));

    // The stop belonged to that run: the next one runs through.
    job.executor.Unsubscribe(stopper);
    ASSERT_TRUE(job.Run());
    EXPECT_FALSE(job.executor.Result().Stopped);
    EXPECT_TRUE(job.executor.Result().Succeeded(3));
}

TEST(ConvertSessionExecutor, StopBetweenItemsStartsNoFurtherItem) {
    Job job(kRdfSetToTable);
    job.Add("a", Numbered(3));
    job.Add("b", Numbered(3));
    // After the first item's last row; its loop has nothing left to stop.
    AtRow stopper(3, [&] { job.executor.Stop(); });
    job.executor.Subscribe(stopper);
    ASSERT_TRUE(job.Run());
    ASSERT_EQ(job.executor.Result().Items.size(), 1u);
    EXPECT_EQ(ItemStateText(job.Item(0).State), "Success") << "every row of it was converted";
    EXPECT_TRUE(job.executor.Result().Stopped);
    EXPECT_EQ(std::count(job.outputer.Messages.begin(), job.outputer.Messages.end(), "Stopped"), 1);
    EXPECT_EQ(job.sources->Items[1]->PrepareCount, 0);
}

using Listener = test::RunListener;

TEST(ConvertSessionExecutor, RunOnAWorkerThreadWithTwoListenersStoppedFromAnother) {
    Job job(kRdfSetToTable);
    job.Add("a", Numbered(2000));
    job.Add("b", Numbered(10));
    Listener first, second;
    job.executor.Subscribe(first);
    job.executor.Subscribe(second);
    // The run holds still after row 700 until the test has asked for the stop
    // from its own thread, so the stop lands between two rows.
    std::promise<void> reached, stopped;
    std::shared_future<void> stopAsked = stopped.get_future().share();
    // The gate blocks the run thread at row 700 until the test releases it. The stop request is
    // therefore made while no row is in flight.
    AtRow gate(700, [&] {
        reached.set_value();
        stopAsked.wait();
    });
    job.executor.Subscribe(gate);

    std::promise<bool> ran;
    std::future<bool> done = ran.get_future();
    // The jthread passes its own stop_token to Execute. request_stop below is how the test asks
    // for the stop from the main thread.
    std::jthread worker([&](std::stop_token stop) { ran.set_value(job.executor.Execute(stop)); });
    const std::thread::id workerId = worker.get_id();
    reached.get_future().wait();
    // The stop is requested before the gate is released, so the run sees it before starting row
    // 701.
    worker.request_stop();
    stopped.set_value();
    ASSERT_TRUE(done.get());
    worker.join();

    EXPECT_EQ(job.Writer().Written.size(), 700u);
    EXPECT_EQ(job.Writer().Calls, (Lines{"BeforeWork", "AfterWork"}));
    EXPECT_EQ(first.Heard, second.Heard);
    // All listener calls are made on the run's own thread, never on the test's thread.
    EXPECT_EQ(first.Threads, (std::set<std::thread::id>{workerId}));
    ASSERT_GE(first.Heard.size(), 6u);
    // "run started 2": the run announces 2 items. Heard[2] is the first item's start with its 2000
    // rows.
    EXPECT_EQ(first.Heard[0], "run started 2");
    EXPECT_EQ(first.Heard[2], "start 2000");
    EXPECT_EQ(std::count_if(first.Heard.begin(), first.Heard.end(),
                            [](const std::string& h) { return h.rfind("progress ", 0) == 0; }),
              700);
    auto progress700 = std::find(first.Heard.begin(), first.Heard.end(), "progress 700");
    ASSERT_NE(progress700, first.Heard.end());
    EXPECT_EQ(
        Lines(progress700, first.Heard.end()),
        (Lines{"progress 700", "message Stopped", "end 700/2000", "item a Partly",
               "message Total Convert Records: 700", "message End Convert", "message Total 2 files",
               "message Converted 1 files", "message Succeeded 0 files",
               "message Failed (partly) 1 files",
               "message Failed (partly) files:", "message Source a", "finished 700 stopped"}));
    EXPECT_TRUE(first.Final.Stopped);
    EXPECT_EQ(first.Final.Items.size(), 1u);
    EXPECT_EQ(job.executor.Result().TotalConverted, 700);
}

// Item b fails in Prepare. Items a and c still convert 2 + 4 = 6 rows into the same destination,
// which is prepared and started once.
TEST(ConvertSessionExecutor, ThreeItemsWithOneFailure) {
    CaptureLog log;
    Job job(kRdfSetToTable);
    job.Add("a", Numbered(2));
    job.Add("b", Numbered(3));
    job.Add("c", Numbered(4));
    job.sources->Items[1]->FailPrepare = "cannot parse";
    RecordingBatchOutputer items;
    job.executor.SetBatchOutputer(&items);
    ASSERT_TRUE(job.Run());

    EXPECT_EQ(job.outputer.Messages,
              (Lines{"Start Convert", "Convert Failed",
                     "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                     "cannot parse", "Total Convert Records: 6", "End Convert", "Total 3 files",
                     "Converted 3 files", "Succeeded 2 files", "Failed (partly) 1 files",
                     "Failed (partly) files:", "Source b"}));
    // The failed item b has no "Rows" line; only successful items report a row count.
    EXPECT_EQ(items.Calls,
              (Lines{"Start", "Count 3", "BeginItem a", "State Success", "Rows 2", "Dest dest",
                     "BeginItem b", "State Failed", "Dest dest", "BeginItem c", "State Success",
                     "Rows 4", "Dest dest", "Finish 6"}));
    // The source set gets its items by their names (a folder moves their
    // files), not by the descriptions the log shows.
    EXPECT_EQ(job.sources->Succeeded, (Lines{"a", "c"}));
    EXPECT_EQ(job.Writer().Calls, (Lines{"BeforeWork", "AfterWork"}));
    EXPECT_EQ(job.dests->Dest.PrepareCount, 1);
    EXPECT_EQ(log.With("MaybeExceptReason"),
              (Lines{"MaybeExceptReason: cannot parse , DataIndex: 0. "}));
    EXPECT_EQ(log.With("In GridDataConverter.Execute"),
              (Lines{"In GridDataConverter.Execute, cannot parse"}));
    EXPECT_EQ(ItemStateText(job.Item(1).State), "Failed");
    EXPECT_FALSE(job.executor.Result().Succeeded(3));
}

TEST(ConvertSessionExecutor, SharedDestinationStartsOnceAndFinishesOnce) {
    struct Case {
        const char* name;
        int failingItem;  // -1: none
        bool failSelect;  // fails in ConfigOne instead of Prepare
        std::size_t written;
        Lines calls;
    } cases[] = {
        {"all succeed", -1, false, 9, {"BeforeWork", "AfterWork"}},
        {"first fails before the destination is prepared",
         0,
         false,
         7,
         {"BeforeWork", "AfterWork"}},
        {"first fails to be selected", 0, true, 7, {"BeforeWork", "AfterWork"}},
        {"last fails", 2, false, 5, {"BeforeWork", "AfterWork"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(kRdfSetToTable);
        job.Add("a", Numbered(2));
        job.Add("b", Numbered(3));
        job.Add("c", Numbered(4));
        // FailSelectAt makes SelectItem throw for that item; FailPrepare instead makes its Prepare
        // throw.
        if (c.failingItem >= 0) {
            if (c.failSelect)
                job.sources->FailSelectAt = c.failingItem;
            else
                job.sources->Items[c.failingItem]->FailPrepare = "broken";
        }
        ASSERT_TRUE(job.Run());
        EXPECT_EQ(job.Writer().Written.size(), c.written);
        EXPECT_EQ(job.Writer().Calls, c.calls);
        EXPECT_EQ(job.dests->Dest.PrepareCount, 1);
    }
}

TEST(ConvertSessionExecutor, SharedDestinationRefreshesFromLaterSources) {
    Job job(kRdfSetToTable);
    job.Add("a", Numbered(1));
    job.Add("b", Numbered(1));
    job.dests->Dest.WantsRefresh = true;
    job.Writer().WantsSample = true;
    ASSERT_TRUE(job.Run());
    // The refresh happens once across two items, and the second item selects all its columns once.
    EXPECT_EQ(job.dests->Dest.RefreshedWith, (std::vector<Lines>{{"a", "b"}}));
    EXPECT_EQ(job.sources->Items[1]->SelectAllCount, 1);
    EXPECT_EQ(job.Writer().Samples.size(), 2u);  // every file hands its sample
}

TEST(ConvertSessionExecutor, EmptySourceWithNotCreateEmptyExportFile) {
    for (bool skipEmpty : {true, false}) {
        SCOPED_TRACE(skipEmpty);
        Job job(kRdfToTable);
        TAppContext context;
        // With SkipEmptySource, an empty source never starts the writer. Either way the item
        // succeeds with 0 rows.
        context.SkipEmptySource = skipEmpty;
        job.session->MiscOptions->BindContext(context);
        job.Add("a", {});
        ASSERT_TRUE(job.Run());
        Lines calls = skipEmpty ? Lines{} : Lines{"BeforeWork", "AfterWork"};
        EXPECT_EQ(job.Writer().Calls, calls);
        EXPECT_EQ(ItemStateText(job.Item(0).State), "Success");
        EXPECT_EQ(job.Item(0).ConvertedRows, 0);
    }
}

TEST(ConvertSessionExecutor, ItemFailuresAndTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(Job&)> setup;
        Lines failureMessages;  // between "Start Convert" and "Total Convert Records"
    } cases[] = {
        {"log file over the source",
         [](Job& job) {
             job.sources->Items[0]->SourceFile = "/data/a.ttl";
             job.session->MiscOptions->LogFile = "/data/a.ttl";
         },
         {"Convert Failed", "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(0) Exception",
          "Log File can not set to Source Data File."}},
        {"more source than destination columns",
         [](Job& job) { job.Writer().Columns = {"a"}; },
         {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
          "ReadColumnCount: 2 > WriteColumnCount: 1, SourceOptions.SelectedColumnCount: 2, "
          "SourceOptions.OriginColumnCount: 2. "}},
        {"file in use",
         [](Job& job) { job.sources->Items[0]->FailPrepare = "I/O error 32 "; },
         {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
          "I/O error 32 ", "Please close data file if it is opened in other application."}},
        // A destination that cannot be finished may not hold the rows.
        {"destination cannot finish",
         [](Job& job) { job.Writer().FailAfterWork = true; },
         {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
          "cannot finish"}},
        {"destination cannot start",
         [](Job& job) { job.Writer().FailBeforeWork = true; },
         {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
          "cannot start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(kRdfToTable);
        job.Add("a", Numbered(3));
        c.setup(job);
        ASSERT_TRUE(job.Run());
        Lines expected{"Start Convert"};
        expected.insert(expected.end(), c.failureMessages.begin(), c.failureMessages.end());
        expected.push_back("Total Convert Records: 0");
        expected.push_back("End Convert");
        EXPECT_EQ(job.outputer.Messages, expected);
        EXPECT_EQ(ItemStateText(job.Item(0).State), "Failed");
        EXPECT_FALSE(job.executor.Result().Succeeded(1));
    }
}

TEST(ConvertSessionExecutor, DestinationThatCannotFinishRecordsWhere) {
    Job job(kRdfToTable);
    job.Add("a", Numbered(3));
    job.Writer().FailAfterWork = true;
    ASSERT_TRUE(job.Run());
    // The failure is placed at record index 4, one past the last of 3 rows. AfterWork is attempted
    // once, not again after failing.
    EXPECT_EQ(job.outputer.Errors, (Lines{"On record index 4, cannot finish"}));
    EXPECT_EQ(job.Writer().Calls, (Lines{"BeforeWork", "AfterWork"}));  // not retried
}

TEST(ConvertSessionExecutor, ReaderThatCannotMovePastARowEndsTheItem) {
    Job job(kRdfToTable);
    TTableReader& reader = job.Add("a", Numbered(10));
    // Next from row 2 throws without moving. The item ends with rows 1 and 2 written and one read
    // error, rather than retrying row 2.
    reader.FailNextAt = 2;
    reader.NextFailureMoves = false;
    ASSERT_TRUE(job.Run());  // instead of reading row 2 forever
    EXPECT_EQ(job.Writer().Written.size(), 2u);
    EXPECT_EQ(ItemStateText(job.Item(0).State), "Partly");
    EXPECT_EQ(job.outputer.Errors, (Lines{"Read Data Error, at:  Row 2\r\nnext failed"}));
}

TEST(ConvertSessionExecutor, DisabledItemIsNotConvertedAndCountsNothing) {
    Job job(kRdfToTable);
    job.Add("a", Numbered(3));
    // WritesRows reports false, so nothing is written and nothing counts toward the total.
    job.dests->Dest.Enabled = false;
    ASSERT_TRUE(job.Run());
    EXPECT_TRUE(job.Writer().Written.empty());
    EXPECT_EQ(job.executor.Result().TotalConverted, 0);
}

TEST(ConvertSessionExecutor, ErrorOutsideTheItemsFailsTheRunAndIsItsResult) {
    CaptureLog log(TLogLevel::Error);
    Job job(kRdfToTable);
    job.Add("a", Numbered(3));
    // An outputer that cannot write its log fails the run, and its failure is not
    // raised out of Execute a second time: it reaches the listeners as the result.
    struct FailingOutputer : RecordingOutputer {
        // Every message write throws, starting with the run's first message, so no item can
        // succeed.
        void WriteMessage(const std::string& text) override {
            throw std::runtime_error("Cannot write log");
        }
    } failing;
    Listener listener;
    job.executor.SetOutputer(&failing);
    job.executor.Subscribe(listener);
    // Execute returns false instead of throwing. The executor's result and the listener's final
    // result carry the same error text.
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(log.With("In TConvertSessionExecutor.Execute"),
              (Lines{"In TConvertSessionExecutor.Execute, Cannot write log"}));
    EXPECT_TRUE(job.executor.Result().Failed);
    EXPECT_TRUE(listener.Final.Failed);
    EXPECT_EQ(listener.Final.Error, "Cannot write log");
    EXPECT_EQ(job.executor.Result().Error, "Cannot write log");
}

TEST(ConvertSessionExecutor, ObserversChangeOnlyBetweenRuns) {
    Job job(kRdfToTable);
    job.Add("a", Numbered(2));
    Listener late;
    // Subscribing from inside a listener during the run fails the item. The late listener hears
    // nothing, and the executor is no longer running afterwards.
    AtRow subscribeMidRun(1, [&] { job.executor.Subscribe(late); });
    job.executor.Subscribe(subscribeMidRun);
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(ItemStateText(job.Item(0).State), "Failed");
    EXPECT_TRUE(late.Heard.empty());
    EXPECT_FALSE(job.executor.IsRunning());
}

TEST(ConvertSessionExecutor, KeepsACopyOfTheSessionWhenAsked) {
    test::TempDir tmp;
    test::ScopedConfigHome home(tmp.Path().string());
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // The copy is removed before each pass, so the pass with keep false cannot find lines left
        // from an earlier pass.
        std::filesystem::remove(tmp.File("Velmora/recent.rif"));
        Job job(kRdfToTable);
        job.Add("a", Numbered(3));
        job.session->MiscOptions->ErrorsToAllow = 9;
        job.executor.SetKeepRecentCopy(keep);
        ASSERT_TRUE(job.Run());
        std::string copy = test::ReadBytes(tmp.File("Velmora/recent.rif"));
        // With keep true, the kept copy holds the session's convert type and its ErrorsToAllow of
        // 9; with keep false, neither line is found.
        EXPECT_EQ(copy.find("ConvertType=RdfToTable\n") != std::string::npos, keep);
        EXPECT_EQ(copy.find("ErrorsToAllow=9\n") != std::string::npos, keep);
    }
}

}  // namespace
}  // namespace velmora
