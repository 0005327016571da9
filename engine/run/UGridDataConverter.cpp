#include "engine/run/UGridDataConverter.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/io/UBadFileCreator.h"
#include "engine/io/UDataReader.h"
#include "engine/io/UDataWriter.h"
#include "engine/session/UConvertItem.h"
#include "engine/session/UConvertMiscOptions.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UDestOptions.h"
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

void TGridDataConverter::Init() {
    if (!item_) throw TConvertError("TGridDataConverter has no ConvertItem.");
    reader_ = nullptr;
    writer_ = nullptr;
    badFile_ = nullptr;
    itemDeferred_ = false;
    columnCount_ = 0;
    valueLists_ = 0;
    readerStuck_ = false;
    // Only the entries of rows written are read: the ring is not cleared.
    if (writtenRecNos_.size() != kWriteHistory) {
        if (spareRecNos_.size() == kWriteHistory)
            writtenRecNos_.swap(spareRecNos_);
        else
            writtenRecNos_.assign(kWriteHistory, 0);
    }
    writes_ = 0;
    firstWriteRecNo_ = 1;
    writerRejected_ = 0;
    fateUnknown_ = 0;
    Debug("TGridDataConverter.Init ConvertItem.Prepare");
    item_->Prepare();
    Debug("TGridDataConverter.Init DataReader");
    reader_ = item_->Reader;
    Debug("TGridDataConverter.Init DataWriter");
    writer_ = item_->Writer;
    Debug("TGridDataConverter.Init BadFileCreator");
    badFile_ = item_->BadFileCreator.get();
    errorsToAllow_ = item_->MiscOptions ? item_->MiscOptions->ErrorsToAllow : 0;
    status_.SourceDesc = reader_->GetDescription();
    status_.DestDesc = writer_->GetDescription();
    Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Debug("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    item_->DoAfterDataReaderOpen();
    Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    badFile_->StartCreate();
    columnCount_ = reader_->GetColumnCount();
}

bool TGridDataConverter::SkipConvert() {
    return reader_->GetTotalRows() == 0 && item_->MiscOptions &&
           item_->MiscOptions->SkipEmptySource;
}

void TGridDataConverter::CalcTotalRows() {
    status_.TotalRows = reader_->GetTotalRows();
    Debug("CalcTotalRows: " + std::to_string(status_.TotalRows));
}

// The state of an item that FinishDeferredItem needs, kept while the next
// item is prepared.
struct TGridDataConverter::TItemRun {
    TConvertStatus Status;
    int ErrorLogCount = 0;
    std::unique_ptr<TBadFileCreator> BadFile;
    std::vector<std::int64_t> WrittenRecNos;
    std::int64_t Writes = 0;
    std::int64_t FirstWriteRecNo = 1;
    std::int64_t WriterRejected = 0;
    std::int64_t FateUnknown = 0;
    std::int64_t RecNo = 0;
    std::int64_t StepCount = 0;
    TDataWriter* Writer = nullptr;
};

// Out of line: TItemRun is complete only here.
TGridDataConverter::TGridDataConverter() = default;
TGridDataConverter::~TGridDataConverter() = default;

bool TGridDataConverter::CanDefer() const {
    // A destination that is refreshed for the next item would change under
    // the rows still out.
    return deferredHandler_ && !deferred_ && SharedDestination() && !DestinationIsLast() &&
           !IsStopped() && writer_->CanPost() && !item_->DestOptions->NeedRefreshAfterNTo1First();
}

void TGridDataConverter::Defer() {
    auto run = std::make_unique<TItemRun>();
    run->Status = status_;
    run->ErrorLogCount = errorLogCount_;
    // The item's rejected-row file stays open for the rows still out; the
    // next item gets a file of its own.
    run->BadFile = std::move(item_->BadFileCreator);
    item_->BadFileCreator = std::make_unique<TBadFileCreator>();
    run->WrittenRecNos.swap(writtenRecNos_);
    run->Writes = writes_;
    run->FirstWriteRecNo = firstWriteRecNo_;
    run->WriterRejected = writerRejected_;
    run->FateUnknown = fateUnknown_;
    run->RecNo = RecNo();
    run->StepCount = StepCount();
    run->Writer = writer_;
    deferred_ = std::move(run);
    itemDeferred_ = true;
}

void TGridDataConverter::SwapItemState(TItemRun& run) {
    std::swap(status_, run.Status);
    std::swap(errorLogCount_, run.ErrorLogCount);
    writtenRecNos_.swap(run.WrittenRecNos);
    std::swap(writes_, run.Writes);
    std::swap(firstWriteRecNo_, run.FirstWriteRecNo);
    std::swap(writerRejected_, run.WriterRejected);
    std::swap(fateUnknown_, run.FateUnknown);
}

std::string TGridDataConverter::CurrentRowText() const {
    return reader_ ? reader_->GetCurrentRowText() : " Row " + std::to_string(tailRecNo_);
}

void TGridDataConverter::FinishDeferredItem() {
    if (!deferred_) return;
    std::unique_ptr<TItemRun> run = std::move(deferred_);
    TDeferredOutcome outcome;
    outcome.StepCount = run->StepCount;
    // The deferred item's state stands in for the current item's while it is
    // finished; its source is closed already.
    TDataReader* reader = std::exchange(reader_, nullptr);
    TBadFileCreator* badFile = std::exchange(badFile_, run->BadFile.get());
    TDataWriter* writer = std::exchange(writer_, run->Writer);
    tailRecNo_ = run->RecNo;
    SwapItemState(*run);
    try {
        SendCollected(&TDataWriter::WaitPosted);
        ReportProgress(tailRecNo_ - status_.ErrorRows - 1);
        EndItem();
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    badFile_->EndCreate();
    outcome.Status = status_;
    SwapItemState(*run);
    spareRecNos_ = std::move(run->WrittenRecNos);  // for the next item's ring
    reader_ = reader;
    badFile_ = badFile;
    writer_ = writer;
    if (deferredHandler_) deferredHandler_(outcome);
    // The current item's events held back meanwhile follow.
    ReleaseEvents();
}

void TGridDataConverter::StartConvert() {
    // The item before ends before another writer starts.
    if (deferred_ && deferred_->Writer != writer_) FinishDeferredItem();
    TIterativeConverter::StartConvert();
    readerStuck_ = false;
    try {
        std::vector<std::string> lists;
        for (int i = 0; i < reader_->ValueListCount(); ++i)
            lists.push_back(reader_->ValueListName(i));
        valueLists_ = static_cast<int>(lists.size());
        writer_->SetValueLists(lists);
        if (DestinationIsFirst() || startedWriter_ != writer_) {
            Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
            startedWriter_ = writer_;
        }
        Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // An unknown total (-1) is positioned too: a row window over a source of
        // unknown length must still move to its first row.
        if (!reader_->IsStreaming() && status_.TotalRows != 0) reader_->GotoIndex(1);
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
    status_.SkippedRecords = reader_->SkippedRecords();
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
    writer_->BeginRow();
    for (int i = 0; i < columnCount_; ++i) {
        std::string_view value;
        try {
            value = reader_->FilteredValue(i);
        } catch (...) {
            std::string message = CurrentExceptionMessage();
            Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
            HandleReadError(message);
            return;
        }
        try {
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
    // The item before ends before its rows' outcome could be taken for this
    // item's.
    if (deferred_ && writer_->NextWriteWaits()) FinishDeferredItem();
    try {
        writer_->Write();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        if (status_.ErrorRows < 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + CurrentRowText() +
                  ": " + message);
        } else if (status_.ErrorRows == 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        HandleWriteError(message, true);
    }
}

void TGridDataConverter::NoteWrite() {
    if (writes_ == 0) firstWriteRecNo_ = RecNo();
    writtenRecNos_[static_cast<std::size_t>(writes_) % kWriteHistory] = RecNo();
    ++writes_;
}

std::int64_t TGridDataConverter::TakeRejectedRows() {
    std::vector<TRejectedRow> rows = writer_->TakeRejectedRows();
    for (const auto& row : rows) {
        badFile_->WriteRejected(row);
        if (row.FateUnknown) ++fateUnknown_;
    }
    auto count = static_cast<std::int64_t>(rows.size());
    writerRejected_ += count;
    return count;
}

void TGridDataConverter::ConnectionLost(const TTransactionLostError& error) {
    status_.ErrorRows += TakeRejectedRows();
    std::int64_t pending = std::clamp<std::int64_t>(error.PendingRows, 0, writes_);
    // The first row not known to be written: the first row of the run when
    // nothing is (a run in one transaction goes back further than the
    // history); without pending rows, the row after the last one handed over.
    std::int64_t restart =
        pending == writes_ ? firstWriteRecNo_
        : pending > 0
            ? writtenRecNos_[static_cast<std::size_t>(
                                 writes_ - std::min<std::int64_t>(pending, kWriteHistory)) %
                             kWriteHistory]
            : writtenRecNos_[static_cast<std::size_t>(writes_ - 1) % kWriteHistory] + 1;
    // A row window numbers its rows from 1; the input row counts from the file.
    if (item_ && item_->RowsSelectOptions && item_->RowsSelectOptions->IsPart())
        restart += std::max<std::int64_t>(0, item_->RowsSelectOptions->SkipRows);
    status_.ConvertedRows = std::max<std::int64_t>(0, writes_ - pending - writerRejected_);
    std::string unknown =
        fateUnknown_ == 0
            ? std::string()
            : fmt::format(
                  " (and {} more whose commit was under way: they may be in the table "
                  "too, and are in the rejected-row file as \"unknown\")",
                  fateUnknown_);
    std::string text = fmt::format(
        "{}: {} rows are committed{}; input rows from {} on were not written, so a re-run must "
        "start at input row {} (SkipRows={}).",
        error.ConnectionGone ? "The connection to the destination was lost"
                             : "The server rolled back the transaction",
        status_.ConvertedRows, unknown, restart, restart, restart - 1);
    // SkipRows alone changes nothing (a session loads all rows unless told
    // to take a part): following it would load every committed row again.
    if (!rerunSession_.empty())
        text += fmt::format(
            " To load the rest: velmora session={} skip_rows={}, with this run's "
            "other arguments.",
            ShellQuote(rerunSession_), restart - 1);
    if (badFile_->HasContent()) text += " Rejected rows: " + badFile_->FileName() + ".";
    RecordConvertError(text);
    throw TConvertError(text + "\r\n" + error.what());
}

void TGridDataConverter::RecordConvertError(const std::string& text) {
    ReportError(text);
    TLog::Global().Error(text);
}

void TGridDataConverter::RecordRowError(const std::string& text, const std::string& message) {
    ReportError(text + "\r\n" + message);
    if (errorLogCount_ <= 4) {
        TLog::Global().Error(status_.LastError);
        ++errorLogCount_;
    }
}

void TGridDataConverter::HandleReadError(const std::string& message) {
    status_.ErrorRows += 1;
    RecordRowError("Read Data Error, at: " + reader_->GetCurrentRowText(), message);
}

void TGridDataConverter::HandleSetValueError(int column, std::string_view value,
                                             const std::string& message) {
    status_.ErrorRows += 1;
    RecordRowError(
        fmt::format("Set Value Error, at {}, Col: {} [{}], Value: {}", reader_->GetCurrentRowText(),
                    column, reader_->GetColumnName(column), LogExcerpt(value)),
        message);
    badFile_->WriteRow(ReasonOf(message));
}

void TGridDataConverter::HandleWriteError(const std::string& message, bool rowAvailable) {
    std::int64_t lost = writer_->IsBatch() ? writer_->GetBatchErrorCount() : 0;
    if (lost > 0) {
        status_.ErrorRows += lost;
        RecordRowError(writer_->GetBatchErrorText(), message);
        TakeRejectedRows();
        return;
    }
    // A single row failed (or a batch writer failed without naming its rows).
    status_.ErrorRows += 1;
    ++writerRejected_;
    if (!rowAvailable) {
        RecordRowError("Write Data Error, at: " + CurrentRowText(), message);
        return;
    }
    std::string text = "Write Data Error, at: " + reader_->GetCurrentRowText() + "\r\n";
    for (int i = 0; i < columnCount_; ++i) {
        std::string value = Trim(reader_->GetValue(i));
        text += fmt::format("Col: {}  Value: {}  Length: {}\r\n", i, LogExcerpt(value),
                            CharCount(value));
    }
    RecordRowError(text, message);
    badFile_->WriteRow(ReasonOf(message));
}

void TGridDataConverter::SendCollected(void (TDataWriter::*send)()) {
    try {
        (writer_->*send)();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
    } catch (...) {
        HandleWriteError(CurrentExceptionMessage(), false);
    }
}

void TGridDataConverter::AfterLoop() {
    FinishDeferredItem();
    status_.SkippedRecords = reader_->SkippedRecords();
    if (ErrorLimitReached() && writer_->CommitsAtEnd() && !SharedDestination()) {
        // Committing would put what was read before the errors in place of
        // the whole destination. (The files of a folder share one
        // transaction: there the item stops early, as before.)
        status_.ConvertedRows = 0;
        std::string text = fmt::format(
            "More errors than ErrorsToAllow ({}) allows: nothing of this item is written, the "
            "destination keeps what it held.",
            errorsToAllow_);
        RecordConvertError(text);
        throw TConvertError(text);
    }
    if (!writer_->IsBatch()) return;
    if (CanDefer()) {
        // The progress and the end of the item wait for the rows' outcome.
        SendCollected(&TDataWriter::Post);
        Defer();
        return;
    }
    SendCollected(&TDataWriter::Flush);
    ReportProgress(RecNo() - status_.ErrorRows - 1);
}

void TGridDataConverter::FinishWriter() {
    TDataWriter* writer = startedWriter_;
    startedWriter_ = nullptr;  // never finished twice, even when AfterWork fails
    if (writer) writer->AfterWork();
}

void TGridDataConverter::EndConvert() {
    if (itemDeferred_) return;  // once its last rows are written (FinishDeferredItem)
    if (DestinationIsLast()) {
        Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
        try {
            FinishWriter();
        } catch (const TTransactionLostError& e) {
            ConnectionLost(e);
        } catch (...) {
            // A destination that could not be finished may not hold the rows:
            // the item fails, and none of its rows is reported as converted.
            std::string message = CurrentExceptionMessage();
            status_.ConvertedRows = 0;
            RecordConvertError("On record index " + std::to_string(RecNo()) + ", " + message);
            throw TConvertError(message);
        }
    }
    Debug("TGridDataConverter.EndConvert Done");
    EndItem();
}

void TGridDataConverter::EndItem() {
    if (badFile_->HasContent())
        RecordConvertError("Please see the Bad File: " + badFile_->FileName() + ".");
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::Finish() {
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
            status_.ErrorRows += TakeRejectedRows();
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + std::string(e.what()));
        } catch (...) {
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + CurrentExceptionMessage());
        }
    }
    // A deferred item's rejected-row file waits for the rows still out.
    if (badFile_ && !itemDeferred_) badFile_->EndCreate();
    if (reader_) reader_->Close();
}

void TGridDataConverter::FinishPendingWork() {
    if (!startedWriter_) return;
    Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FinishWriter();
}

}  // namespace velmora
