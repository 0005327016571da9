#include "engine/run/UGridDataConverter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/io/UBadFileCreator.h"
#include "engine/io/UDataReader.h"
#include "engine/io/UDataWriter.h"
#include "engine/session/UConvertItem.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/USourceOptions.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {
void Debug(const std::string& text) {
    TLog::Global().Debug(text);
}

// Rows written that the converter remembers: every row whose fate the
// writer may not know yet, or a re-run would skip rows that are in no place.
constexpr std::size_t kWriteHistory = TDataWriter::kMaxRowsUnsettled;

// The server's own words from an error text: the last of its lines (the lines
// before it name the statement).
std::string ReasonOf(const std::string& message) {
    std::size_t at = message.find_last_of("\r\n");
    std::string reason = at == std::string::npos ? message : message.substr(at + 1);
    return reason.empty() ? message : reason;
}
}  // namespace

bool TGridDataConverter::SharedDestination() const {
    return item_ && item_->DestOptions && item_->DestOptions->IsNTo1;
}
bool TGridDataConverter::DestinationIsFirst() const {
    return !SharedDestination() || item_->DestOptions->IsFirst;
}
bool TGridDataConverter::DestinationIsLast() const {
    return !SharedDestination() || item_->DestOptions->IsLast;
}

// What the converter knows of one item, kept until its rows are settled.
struct TGridDataConverter::TItemRun : TItemRecord {
    TBadFileCreator* BadFile = nullptr;           // the item's, or OwnBadFile
    std::unique_ptr<TBadFileCreator> OwnBadFile;  // taken from the item when it was deferred
    TDataWriter* Writer = nullptr;
    // Input row (RecNo) of each of the last rows handed to Write, as a ring
    // that grows up to the rows a writer can hold without knowing their fate.
    std::vector<std::int64_t> WrittenRecNos;
    std::int64_t Writes = 0;           // rows handed to Write
    std::int64_t FirstWriteRecNo = 1;  // input row of the first of them
    std::int64_t WriterRejected = 0;   // of those, rows the writer rejected
    std::int64_t FateUnknown = 0;      // of those, rows whose commit was under way when lost
    std::int64_t FirstRow = 0;         // the writer's rows [FirstRow, EndRow) are the item's
    std::int64_t EndRow = 0;           // set when it is deferred
    std::int64_t RecNo = 0;            // the reader's RecNo when it was deferred
    std::int64_t StepCount = 0;
    std::string Source;  // the file it reads
};

std::unique_ptr<TItemRecord> TGridDataConverter::NewItemState() const {
    return std::make_unique<TItemRun>();
}

TGridDataConverter::TItemRun& TGridDataConverter::Run() const {
    return static_cast<TItemRun&>(State());
}

void TGridDataConverter::Init() {
    if (!item_) throw TConvertError("TGridDataConverter has no ConvertItem.");
    reader_ = nullptr;
    writer_ = nullptr;
    itemDeferred_ = false;
    columnCount_ = 0;
    valueLists_ = 0;
    readerStuck_ = false;
    running_ = &Run();
    Debug("TGridDataConverter.Init ConvertItem.Prepare");
    item_->Prepare();
    Debug("TGridDataConverter.Init DataReader");
    reader_ = item_->Reader;
    Debug("TGridDataConverter.Init DataWriter");
    writer_ = item_->Writer;
    running_->Writer = writer_;
    Debug("TGridDataConverter.Init BadFileCreator");
    running_->BadFile = item_->BadFileCreator.get();
    errorsToAllow_ = item_->MiscOptions ? item_->MiscOptions->ErrorsToAllow : 0;
    ItemStatus().SourceDesc = reader_->GetDescription();
    ItemStatus().DestDesc = writer_->GetDescription();
    Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Debug("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    item_->DoAfterDataReaderOpen();
    Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    running_->BadFile->SetAppend(resume_);
    running_->BadFile->StartCreate();
    columnCount_ = reader_->GetColumnCount();
}

bool TGridDataConverter::SkipConvert() {
    return reader_->GetTotalRows() == 0 && item_->MiscOptions &&
           item_->MiscOptions->SkipEmptySource;
}

void TGridDataConverter::CalcTotalRows() {
    ItemStatus().TotalRows = reader_->GetTotalRows();
    Debug("CalcTotalRows: " + std::to_string(ItemStatus().TotalRows));
}

// Out of line: TItemRun is complete only here.
TGridDataConverter::TGridDataConverter() = default;
TGridDataConverter::~TGridDataConverter() = default;

namespace {
// Deferred items at most: each holds a little memory, and a folder of many
// tiny files would otherwise gather them for a whole batch.
constexpr std::size_t kMaxDeferredItems = 256;
}  // namespace

bool TGridDataConverter::CanDefer() const {
    // A destination that is refreshed for the next item would change under
    // the rows still out.
    return deferredHandler_ && SharedDestination() && !DestinationIsLast() && !IsStopped() &&
           pending_.size() < kMaxDeferredItems && writer_->CarriesRowsOver() &&
           !item_->DestOptions->NeedRefreshAfterNTo1First();
}

void TGridDataConverter::Defer() {
    TItemRun& run = *running_;
    // The item's rejected-row file stays open for its rows still out; the
    // next item gets a file of its own.
    run.OwnBadFile = std::move(item_->BadFileCreator);
    item_->BadFileCreator = std::make_unique<TBadFileCreator>();
    run.EndRow = writer_->RowsTaken();
    run.RecNo = RecNo();
    run.StepCount = StepCount();
    std::unique_ptr<TItemRecord> state = TakeCurrent();
    pending_.emplace_back(static_cast<TItemRun*>(state.release()));
    itemDeferred_ = true;
}

bool TGridDataConverter::HoldsEvents(const TItemRecord& state) const {
    return !pending_.empty() && &state != pending_.front().get();
}

void TGridDataConverter::BeforeItemEvent() {
    // The current item's end (or a stop) comes after the ends of the items
    // before it.
    if (&State() == running_) FinishDeferredItems();
}

std::string TGridDataConverter::CurrentRowText() const {
    return reader_ && &Run() == running_ ? reader_->GetCurrentRowText()
                                         : " Row " + std::to_string(Run().RecNo);
}

void TGridDataConverter::FinishOldest(std::int64_t lost, const TTransactionLostError* error) {
    // It stays first in the queue while it ends: its events are not held.
    TItemRun& run = *pending_.front();
    TItemRecord* before = &State();
    SetState(&run);
    // Its events held back while the items before it ended go first.
    ReleaseEvents(run);
    TDeferredOutcome outcome;
    outcome.StepCount = run.StepCount;
    try {
        if (error) LoseItem(run, lost, *error);
        ReportProgress(run.RecNo - run.Status.ErrorRows - 1);
        EndItem(false);
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    run.BadFile->EndCreate();
    outcome.Status = run.Status;
    SetState(before);
    // Out of the queue before the handler hears of it: the next item's
    // events are no longer held.
    std::unique_ptr<TItemRun> done = std::move(pending_.front());
    pending_.pop_front();
    if (deferredHandler_) deferredHandler_(outcome);
    // The next item's events held back meanwhile follow.
    if (!pending_.empty())
        ReleaseEvents(*pending_.front());
    else if (TItemRecord* next = running_ ? running_ : Current())
        ReleaseEvents(*next);
}

void TGridDataConverter::FinishSettledItems() {
    if (pending_.empty()) return;
    std::int64_t settled = pending_.front()->Writer->RowsSettled();
    while (!pending_.empty() && pending_.front()->EndRow <= settled) FinishOldest();
}

void TGridDataConverter::FinishDeferredItems() {
    if (pending_.empty() || finishing_) return;
    finishing_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{finishing_};
    TDataWriter* writer = writer_;
    writer_ = pending_.front()->Writer;
    try {
        FlushCollected();
    } catch (...) {
        writer_ = writer;
        throw;
    }
    writer_ = writer;
    // Rows the writer could not account for: what is left ends as it is.
    while (!pending_.empty()) FinishOldest();
}

void TGridDataConverter::StartConvert() {
    // The items before end before another writer starts.
    if (!pending_.empty() && pending_.front()->Writer != writer_) FinishDeferredItems();
    TIterativeConverter::StartConvert();
    readerStuck_ = false;
    try {
        std::vector<std::string> lists;
        for (int i = 0; i < reader_->ValueListCount(); ++i)
            lists.push_back(reader_->ValueListName(i));
        valueLists_ = static_cast<int>(lists.size());
        std::vector<int> listColumns(lists.size(), -1);
        for (std::size_t list = 0; list < lists.size(); ++list)
            for (int i = 0; i < columnCount_ && listColumns[list] < 0; ++i)
                if (reader_->GetColumnName(i) == lists[list]) listColumns[list] = i;
        writer_->SetValueListColumns(listColumns);
        writer_->SetValueLists(lists);
        source_ = item_->SourceOptions ? item_->SourceOptions->GetSourceFile() : std::string();
        running_->Source = source_;
        if (DestinationIsFirst() || startedWriter_ != writer_) {
            // A session never saved has a record too, under its destination.
            writer_->KeepResumeRecord(ResumeKey(resumeSession_, writer_->GetDescription()),
                                      resume_);
            brokenRun_ = false;
            resumedRows_ = 0;
            Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
            startedWriter_ = writer_;
        }
        running_->FirstRow = writer_->RowsTaken();
        Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // An unknown total (-1) is positioned too: a row window over a source of
        // unknown length must still move to its first row.
        if (!reader_->IsStreaming() && ItemStatus().TotalRows != 0) reader_->GotoIndex(1);
        Debug("TGridDataConverter.StartConvert Done");
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        RecordConvertError("On record index " + std::to_string(RecNo()) + ", " + message);
        throw TConvertError(message);
    }
}

bool TGridDataConverter::HasNext() {
    bool more = !readerStuck_ && reader_->HasNext();
    // Reading on may have met statements that give no row.
    ItemStatus().SkippedRecords = reader_->SkippedRecords();
    return more;
}

void TGridDataConverter::Next() {
    std::int64_t before = reader_->RecNo();
    try {
        reader_->Next();
    } catch (...) {
        HandleReadError(CurrentExceptionMessage());
        // A reader that cannot move past a row would be read again forever.
        if (reader_->RecNo() == before) readerStuck_ = true;
    }
}

bool TGridDataConverter::IsStreaming() const {
    return reader_->IsStreaming();
}

std::int64_t TGridDataConverter::RecNo() const {
    return reader_ ? reader_->RecNo() : 0;
}

void TGridDataConverter::ConvertOneRecord() {
    // Written (or refused and kept) by the run this one resumes.
    if (resume_ && writer_->Settled(source_, RecNo())) {
        ++resumedRows_;
        return;
    }
    writer_->BeginRow();
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        bool null = false;
        try {
            null = reader_->IsNull(i);
            if (!null) value = reader_->FilteredValue(i);
        } catch (...) {
            std::string message = CurrentExceptionMessage();
            Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
            HandleReadError(message);
            return;
        }
        try {
            if (null)
                writer_->SetNull(i);
            else
                writer_->SetValue(i, value);
        } catch (...) {
            std::string message = CurrentExceptionMessage();
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
            HandleSetValueError(i, value, message);
            return;
        }
    }
    for (int list = 0; list < valueLists_; ++list)
        writer_->SetValueList(list, reader_->ValueListKey(), reader_->ValueList(list));
    NoteWrite();
    writer_->NoteInputRow(source_, RecNo());
    try {
        writer_->Write();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        if (ItemStatus().ErrorRows < 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + CurrentRowText() +
                  ": " + message);
        } else if (ItemStatus().ErrorRows == 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        HandleWriteError(message, true);
    }
    FinishSettledItems();
}

void TGridDataConverter::NoteWrite() {
    TItemRun& run = *running_;
    if (run.Writes == 0) run.FirstWriteRecNo = RecNo();
    if (run.WrittenRecNos.size() < kWriteHistory)
        run.WrittenRecNos.push_back(RecNo());
    else
        run.WrittenRecNos[static_cast<std::size_t>(run.Writes) % kWriteHistory] = RecNo();
    ++run.Writes;
}

TGridDataConverter::TItemRun& TGridDataConverter::OwnerOf(std::int64_t row) {
    if (row >= 0)
        for (auto& run : pending_)
            if (row >= run->FirstRow && row < run->EndRow) return *run;
    return running_ ? *running_ : pending_.empty() ? Run() : *pending_.back();
}

std::vector<std::pair<TGridDataConverter::TItemRun*, std::int64_t>>
TGridDataConverter::TakeRejectedRows() {
    std::vector<std::pair<TItemRun*, std::int64_t>> counts;
    for (const auto& row : writer_->TakeRejectedRows()) {
        TItemRun& run = OwnerOf(row.Row);
        // Its input row, while the ring still holds it.
        std::int64_t write = row.Row - run.FirstRow, inputRow = -1;
        if (row.Row >= 0 && write >= 0 && write < run.Writes &&
            run.Writes - write <= static_cast<std::int64_t>(kWriteHistory))
            inputRow = run.WrittenRecNos[static_cast<std::size_t>(write % kWriteHistory)];
        run.BadFile->WriteRejected(row, inputRow);
        if (row.FateUnknown) ++run.FateUnknown;
        ++run.WriterRejected;
        auto same = std::find_if(counts.begin(), counts.end(),
                                 [&](const auto& c) { return c.first == &run; });
        if (same == counts.end())
            counts.emplace_back(&run, 1);
        else
            ++same->second;
    }
    return counts;
}

void TGridDataConverter::ConnectionLost(const TTransactionLostError& error) {
    std::vector<std::pair<TItemRun*, std::int64_t>> rejected = TakeRejectedRows();
    for (auto [run, count] : rejected) run->Status.ErrorRows += count;
    // The rows certainly not written are the last ones handed over: the
    // running item's, then the deferred items' from the newest back.
    std::int64_t pending = std::max<std::int64_t>(0, error.PendingRows);
    auto share = [&pending](const TItemRun& run) {
        std::int64_t mine = std::min(pending, run.Writes);
        pending -= mine;
        return mine;
    };
    std::int64_t runningShare = running_ ? share(*running_) : 0;
    std::vector<std::int64_t> shares(pending_.size());
    for (std::size_t i = pending_.size(); i-- > 0;) shares[i] = share(*pending_[i]);
    // An earlier item whose rows are all settled and written ends as it would
    // have; one with rows lost or rejected fails with its own count.
    for (std::size_t i = 0; !pending_.empty(); ++i) {
        TItemRun* run = pending_.front().get();
        bool hit = shares[i] > 0 || std::any_of(rejected.begin(), rejected.end(),
                                                [&](const auto& c) { return c.first == run; });
        FinishOldest(shares[i], hit ? &error : nullptr);
    }
    if (running_ && &State() == running_) LoseItem(*running_, runningShare, error);
}

void TGridDataConverter::LoseItem(TItemRun& run, std::int64_t pending,
                                  const TTransactionLostError& error) {
    TConvertStatus& status = run.Status;
    pending = std::clamp<std::int64_t>(pending, 0, run.Writes);
    const auto& ring = run.WrittenRecNos;
    // The first row not known to be written: the first row of the run when
    // nothing is (a run in one transaction goes back further than the
    // history); without pending rows, the row after the last one handed over.
    std::int64_t restart =
        pending == run.Writes ? run.FirstWriteRecNo
        : pending > 0         ? ring[static_cast<std::size_t>(
                                 run.Writes - std::min<std::int64_t>(pending, kWriteHistory)) %
                             kWriteHistory]
                              : ring[static_cast<std::size_t>(run.Writes - 1) % kWriteHistory] + 1;
    // A row window numbers its rows from 1; the input row counts from the file.
    if (item_ && item_->RowsSelectOptions && item_->RowsSelectOptions->IsPart())
        restart += std::max<std::int64_t>(0, item_->RowsSelectOptions->SkipRows);
    status.ConvertedRows = std::max<std::int64_t>(0, run.Writes - pending - run.WriterRejected);
    std::string unknown =
        run.FateUnknown == 0
            ? std::string()
            : fmt::format(
                  " (and {} more whose commit was under way: they may be in the table "
                  "too, and are in the rejected-row file as \"unknown\")",
                  run.FateUnknown);
    // A folder's message names the file: its rows are numbered from its start.
    std::string file = rerunSession_.empty() && !run.Source.empty() ? " in " + run.Source : "";
    std::string text = fmt::format(
        "{}{}: {} rows are committed{}; input rows from {} on were not written, so a re-run must "
        "start at input row {} (SkipRows={}).",
        error.ConnectionGone ? "The connection to the destination was lost"
                             : "The server rolled back the transaction",
        file, status.ConvertedRows, unknown, restart, restart, restart - 1);
    // The resume record knows what every batch of every file settled: the
    // command loads the rest once, a folder's files included.
    if (!resumeSession_.empty()) text += ResumeHint();
    if (run.BadFile->HasContent()) text += " Rejected rows: " + run.BadFile->FileName() + ".";
    RecordConvertError(text);
    throw TConvertError(text + "\r\n" + error.what());
}

void TGridDataConverter::RecordConvertError(const std::string& text) {
    ReportError(text);
    TLog::Global().Error(text);
}

void TGridDataConverter::RecordRowError(TItemRun& run, const std::string& text,
                                        const std::string& message) {
    TItemRecord* before = &State();
    SetState(&run);
    ReportError(text + "\r\n" + message);
    SetState(before);
    if (run.ErrorLogCount <= 4) {
        TLog::Global().Error(run.Status.LastError);
        ++run.ErrorLogCount;
    }
}

void TGridDataConverter::HandleReadError(const std::string& message) {
    ItemStatus().ErrorRows += 1;
    RecordRowError(Run(), "Read Data Error, at: " + reader_->GetCurrentRowText(), message);
}

void TGridDataConverter::HandleSetValueError(int column, std::string_view value,
                                             const std::string& message) {
    ItemStatus().ErrorRows += 1;
    RecordRowError(
        Run(),
        fmt::format("Set Value Error, at {}, Col: {} [{}], Value: {}", reader_->GetCurrentRowText(),
                    column, reader_->GetColumnName(column), LogExcerpt(value)),
        message);
    Run().BadFile->WriteRow(ReasonOf(message), RecNo());
}

void TGridDataConverter::HandleWriteError(const std::string& message, bool rowAvailable) {
    std::int64_t lost = writer_->IsBatch() ? writer_->GetBatchErrorCount() : 0;
    if (lost > 0) {
        // Each item hears of its own rows, with the batch's error lines.
        std::string text = writer_->GetBatchErrorText();
        std::vector<std::pair<TItemRun*, std::int64_t>> counts = TakeRejectedRows();
        for (const auto& [run, count] : counts) lost -= count;
        if (lost > 0) counts.emplace_back(&OwnerOf(-1), lost);  // rows it could not give back
        for (const auto& [run, count] : counts) {
            run->Status.ErrorRows += count;
            RecordRowError(*run, text, message);
        }
        return;
    }
    // A single row failed (or a batch writer failed without naming its rows).
    TItemRun& run = OwnerOf(-1);
    run.Status.ErrorRows += 1;
    ++run.WriterRejected;
    if (!rowAvailable || &run != running_) {
        RecordRowError(run, "Write Data Error, at: " + CurrentRowText(), message);
        return;
    }
    std::string text = "Write Data Error, at: " + reader_->GetCurrentRowText() + "\r\n";
    for (int i = 0; i < columnCount_; ++i) {
        std::string value = Trim(reader_->GetValue(i));
        text += fmt::format("Col: {}  Value: {}  Length: {}\r\n", i, LogExcerpt(value),
                            CharCount(value));
    }
    RecordRowError(run, text, message);
    run.BadFile->WriteRow(ReasonOf(message), RecNo());
}

void TGridDataConverter::FlushCollected() {
    try {
        writer_->Flush();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
        return;
    } catch (...) {
        HandleWriteError(CurrentExceptionMessage(), false);
    }
    FinishSettledItems();
}

void TGridDataConverter::AfterLoop() {
    ItemStatus().SkippedRecords = reader_->SkippedRecords();
    if (ErrorLimitReached() && writer_->CommitsAtEnd() && !SharedDestination()) {
        // Committing would put what was read before the errors in place of
        // the whole destination. (The files of a folder share one
        // transaction: there the item stops early, as before.)
        ItemStatus().ConvertedRows = 0;
        std::string text = fmt::format(
            "More errors than ErrorsToAllow ({}) allows: nothing of this item is written, the "
            "destination keeps what it held.",
            errorsToAllow_);
        RecordConvertError(text);
        throw TConvertError(text);
    }
    if (!writer_->IsBatch()) return;
    if (CanDefer()) {
        // Its rows stay collected for the next item's to join them; its
        // progress and end wait for their outcome.
        Defer();
        return;
    }
    FlushCollected();
    ReportProgress(RecNo() - ItemStatus().ErrorRows - 1);
}

void TGridDataConverter::FinishWriter() {
    TDataWriter* writer = startedWriter_;
    startedWriter_ = nullptr;  // never finished twice, even when AfterWork fails
    if (writer) writer->AfterWork();
}

void TGridDataConverter::EndConvert() {
    if (itemDeferred_) return;  // once its rows are settled (FinishOldest)
    // The items before it end first, with the rows they still have out.
    FinishDeferredItems();
    brokenRun_ = brokenRun_ || IsStopped() || ErrorLimitReached();
    if (DestinationIsLast() && resume_) {
        std::string text =
            fmt::format("Resumed: {} input rows settled by the earlier run were not loaded again.",
                        resumedRows_);
        ReportRunMessage(text);
    }
    if (DestinationIsLast()) {
        Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
        try {
            if (!brokenRun_ && startedWriter_) startedWriter_->MarkRunWhole();
            FinishWriter();
        } catch (const TTransactionLostError& e) {
            ConnectionLost(e);
        } catch (...) {
            // A destination that could not be finished may not hold the rows:
            // the item fails, and none of its rows is reported as converted.
            std::string message = CurrentExceptionMessage();
            ItemStatus().ConvertedRows = 0;
            RecordConvertError("On record index " + std::to_string(RecNo()) + ", " + message);
            throw TConvertError(message);
        }
    }
    Debug("TGridDataConverter.EndConvert Done");
    EndItem(IsStopped());
}

void TGridDataConverter::EndItem(bool stopped) {
    TItemRun& run = Run();
    if (std::int64_t lost = run.BadFile->Unrecorded(); lost > 0)
        RecordConvertError(
            fmt::format("{} rejected rows could not be written to the rejected-row "
                        "file {}: {}",
                        lost, run.BadFile->FileName(), run.BadFile->UnrecordedReason()));
    if (run.BadFile->HasContent())
        RecordConvertError("Please see the Bad File: " + run.BadFile->FileName() + ".");
    TellEnded(stopped);
}

std::string TGridDataConverter::ResumeHint() const {
    return fmt::format(
        " To load the rest: velmora session={} resume=1, with this run's other arguments.",
        ShellQuote(resumeSession_));
}

std::string ResumeKey(const std::string& sessionFile, const std::string& destination) {
    std::error_code ec;
    std::string path = std::filesystem::weakly_canonical(sessionFile, ec).string();
    if (ec) path = sessionFile;
    // FNV-1a: the same session and destination give the same key on every run.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path + '\n' + destination) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

void TGridDataConverter::Finish() {
    if (Failing()) brokenRun_ = true;
    // An item that failed after starting its own destination still finishes it,
    // so that the rows written so far are committed (or, for a writer holding
    // the run in one transaction, rolled back) and the writer released.
    if (startedWriter_ && !SharedDestination()) {
        TDataWriter* writer = std::exchange(startedWriter_, nullptr);
        try {
            if (Failing())
                writer->AbortWork();
            else
                writer->AfterWork();
        } catch (const TTransactionLostError& e) {
            for (auto [run, count] : TakeRejectedRows()) run->Status.ErrorRows += count;
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + std::string(e.what()));
        } catch (...) {
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + CurrentExceptionMessage());
        }
    }
    // A deferred item's rejected-row file waits for its rows still out.
    if (running_ && running_->BadFile && !itemDeferred_) running_->BadFile->EndCreate();
    if (reader_) reader_->Close();
    running_ = nullptr;
}

void TGridDataConverter::FinishPendingWork() {
    if (!startedWriter_) return;
    Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FinishWriter();
}

}  // namespace velmora
