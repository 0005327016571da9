/*
 * Drives one conversion item row by row. Init prepares the item and opens its reader, StartConvert
 * starts the writer and positions the reader, and ConvertOneRecord copies each column's filtered
 * text to the writer. AfterLoop flushes batch writers, EndConvert finishes the destination and
 * Finish releases everything. A ring of recently written input rows lets ConnectionLost work out
 * which rows were committed and where a re-run must begin. startedWriter_ marks a writer whose
 * BeforeWork ran until its AfterWork has been attempted, so shared (N-to-1) destinations can be
 * started by one item and finished by another.
 */
#include "engine/UGridDataConverter.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/UAppSettings.h"
#include "engine/UBadFileCreator.h"
#include "engine/UConvertError.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertUtil.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "engine/UDestOptions.h"
#include "log/ULog.h"

namespace velmora {

namespace {
void Debug(const std::string& text) {
    TLog::Global().Debug(text);
}

// Rows a writer may hold without knowing their fate: two batches of the
// largest size, or one commit interval.
constexpr std::size_t kWriteHistory = 4096;

// The server's own words from an error text: the last of its lines (the lines
// before it name the statement).
std::string ReasonOf(const std::string& message) {
    // Example: "INSERT INTO t ...\r\nduplicate key" gives "duplicate key"; a text ending in a line
    // break leaves an empty tail, so the whole message is returned instead.
    std::size_t at = message.find_last_of("\r\n");
    std::string reason = at == std::string::npos ? message : message.substr(at + 1);
    return reason.empty() ? message : reason;
}
}  // namespace

bool TGridDataConverter::SharedDestination() const {
    // A null item or null options count as not shared, so first and last are both true and each
    // item starts and finishes its own writer.
    return Item && Item->DestOptions && Item->DestOptions->IsNTo1;
}
bool TGridDataConverter::DestinationIsFirst() const {
    return !SharedDestination() || Item->DestOptions->IsFirst;
}
bool TGridDataConverter::DestinationIsLast() const {
    return !SharedDestination() || Item->DestOptions->IsLast;
}

void TGridDataConverter::Init() {
    if (!Item) throw TConvertError("TGridDataConverter has no ConvertItem.");
    // Reset before Prepare and Open can throw, so the null checks in Finish skip whatever this run
    // never obtained.
    Reader = nullptr;
    Writer = nullptr;
    BadFileCreator = nullptr;
    ColumnCount = 0;
    readerStuck_ = false;
    // A ring of kWriteHistory zeros; NoteWrite indexes it by writes_ modulo its size.
    writtenRecNos_.assign(kWriteHistory, 0);
    writes_ = 0;
    firstWriteRecNo_ = 1;
    writerRejected_ = 0;
    Debug("TGridDataConverter.Init ConvertItem.Prepare");
    // Prepare runs first: the reader, writer and rejected-row file are taken from the item only
    // after it.
    Item->Prepare();
    Debug("TGridDataConverter.Init DataReader");
    Reader = Item->Reader;
    Debug("TGridDataConverter.Init DataWriter");
    Writer = Item->Writer;
    Debug("TGridDataConverter.Init BadFileCreator");
    BadFileCreator = Item->BadFileCreator.get();
    // Without misc options, no errors are allowed.
    ErrorsToAllow = Item->MiscOptions ? Item->MiscOptions->ErrorsToAllow : 0;
    Status.SourceDesc = Reader->GetDescription();
    Status.DestDesc = Writer->GetDescription();
    Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Debug("TGridDataConverter.Init DataReader.Open");
    // The reader is opened before DoAfterDataReaderOpen and before the column count is read.
    Reader->Open();
    Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    Item->DoAfterDataReaderOpen();
    Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    BadFileCreator->StartCreate();
    ColumnCount = Reader->GetColumnCount();
}

bool TGridDataConverter::SkipConvert() {
    // Only a source known to be empty is skipped, and only when the setting asks for no empty
    // file; an unknown total (-1) is still converted.
    return Reader->GetTotalRows() == 0 && TDBExportSettings::NotCreateEmptyExportFile;
}

void TGridDataConverter::CalcTotalRows() {
    Status.TotalRows = Reader->GetTotalRows();
    Debug("CalcTotalRows: " + std::to_string(Status.TotalRows));
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    readerStuck_ = false;
    try {
        // A non-shared item always starts its writer. For a shared destination the first item
        // starts it, and a later item starts it as well when the writer it got is not the one
        // already started.
        if (DestinationIsFirst() || startedWriter_ != Writer) {
            Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            Writer->BeforeWork();
            startedWriter_ = Writer;
        }
        Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // An unknown total (-1) is positioned too: a row window over a source of
        // unknown length must still move to its first row.
        if (!Reader->IsStreaming() && Status.TotalRows != 0) Reader->GotoIndex(1);
        Debug("TGridDataConverter.StartConvert Done");
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        RecordConvertError("On record index " + std::to_string(RecNo()) + ", " + message);
        throw TConvertError(message);
    }
}

bool TGridDataConverter::HasNext() {
    // Once the reader is stuck, the loop ends even if the reader still reports more rows.
    return !readerStuck_ && Reader->HasNext();
}

void TGridDataConverter::Next() {
    // The position before the move, compared after a failed Next to detect a reader that did not
    // advance.
    std::int64_t before = Reader->RecNo();
    try {
        Reader->Next();
    } catch (...) {
        HandleReadError(CurrentExceptionMessage());
        // A reader that cannot move past a row would be read again forever.
        if (Reader->RecNo() == before) readerStuck_ = true;
    }
}

bool TGridDataConverter::IsStreaming() const {
    return Reader->IsStreaming();
}

std::int64_t TGridDataConverter::RecNo() const {
    return Reader ? Reader->RecNo() : 0;
}

void TGridDataConverter::ConvertOneRecord() {
    Writer->BeginRow();
    // A read or set failure abandons the row: the remaining columns are skipped and neither
    // NoteWrite nor Write runs for it.
    for (int i = 0; i < ColumnCount; ++i) {
        std::string_view value;
        try {
            value = Reader->FilteredValue(i);
        } catch (...) {
            std::string message = CurrentExceptionMessage();
            Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
            HandleReadError(message);
            return;
        }
        try {
            Writer->SetValue(i, value);
        } catch (...) {
            std::string message = CurrentExceptionMessage();
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
            HandleSetValueError(i, value, message);
            return;
        }
    }
    // The row is noted before Write, so a Write that throws still leaves its input row in the
    // history that ConnectionLost reads.
    NoteWrite();
    try {
        Writer->Write();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
    } catch (...) {
        std::string message = CurrentExceptionMessage();
        // The row text goes to the debug log for the first 20 error rows; at exactly 20 a single
        // note marks that later ones are left out.
        if (Status.ErrorRows < 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                  Reader->GetCurrentRowText() + ": " + message);
        } else if (Status.ErrorRows == 20) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        }
        HandleWriteError(message, true);
    }
}

void TGridDataConverter::NoteWrite() {
    // Example: the third write, at RecNo 7, stores 7 in slot 2; the 4097th write wraps back to
    // slot 0.
    if (writes_ == 0) firstWriteRecNo_ = RecNo();
    writtenRecNos_[static_cast<std::size_t>(writes_) % kWriteHistory] = RecNo();
    ++writes_;
}

std::int64_t TGridDataConverter::TakeRejectedRows() {
    // Each rejected row goes to the rejected-row file and adds to writerRejected_; callers decide
    // whether to add the count to ErrorRows as well.
    std::vector<TRejectedRow> rows = Writer->TakeRejectedRows();
    for (const auto& row : rows) BadFileCreator->WriteRejected(row);
    auto count = static_cast<std::int64_t>(rows.size());
    writerRejected_ += count;
    return count;
}

void TGridDataConverter::ConnectionLost(const TTransactionLostError& error) {
    // Taken first, so writerRejected_ includes these rows before ConvertedRows is computed below.
    Status.ErrorRows += TakeRejectedRows();
    // Example: 100 rows handed over and 10 pending gives restart = writtenRecNos_[90], the input
    // row of the 91st write; with 2 rejected rows, ConvertedRows is 100 - 10 - 2 = 88. When more
    // than kWriteHistory rows are pending, the oldest row still in the ring is used.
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
    if (Item && Item->RowsSelectOptions && Item->RowsSelectOptions->IsPart())
        restart += std::max<std::int64_t>(0, Item->RowsSelectOptions->SkipRows);
    Status.ConvertedRows = std::max<std::int64_t>(0, writes_ - pending - writerRejected_);
    // Example with a row window that skips 50 rows: restart 91 becomes 141, and the text suggests
    // SkipRows=140.
    std::string text = fmt::format(
        "{}: {} rows are committed; input rows from {} on were not written, so a re-run must "
        "start at input row {} (SkipRows={}).",
        error.ConnectionGone ? "The connection to the destination was lost"
                             : "The server rolled back the transaction",
        Status.ConvertedRows, restart, restart, restart - 1);
    // The rejected-row file is named only when something was written to it.
    if (BadFileCreator->HasContent) text += " Rejected rows: " + BadFileCreator->FileName + ".";
    RecordConvertError(text);
    // The thrown message adds the writer's own error text after the summary that was logged.
    throw TConvertError(text + "\r\n" + error.what());
}

void TGridDataConverter::RecordConvertError(const std::string& text) {
    Status.SetError(text);
    TLog::Global().Error(text);
}

void TGridDataConverter::RecordRowError(const std::string& text, const std::string& message) {
    Status.SetError(text + "\r\n" + message);
    // A row error reaches the Global log only while ErrorLogCount is at most 4; LastError and
    // OnError follow every row error.
    if (ErrorLogCount <= 4) {
        TLog::Global().Error(Status.LastError);
        ++ErrorLogCount;
    }
}

void TGridDataConverter::HandleReadError(const std::string& message) {
    Status.ErrorRows += 1;
    RecordRowError("Read Data Error, at: " + Reader->GetCurrentRowText(), message);
}

void TGridDataConverter::HandleSetValueError(int column, std::string_view value,
                                             const std::string& message) {
    Status.ErrorRows += 1;
    RecordRowError(
        fmt::format("Set Value Error, at {}, Col: {} [{}], Value: {}", Reader->GetCurrentRowText(),
                    column, Reader->GetColumnName(column), value),
        message);
    BadFileCreator->WriteRow(ReasonOf(message));
}

void TGridDataConverter::HandleWriteError(const std::string& message, bool rowAvailable) {
    // A batch writer that reports a lost count is charged that many rows. Its rejected rows then
    // go to the file without being added to ErrorRows a second time.
    std::int64_t lost = Writer->IsBatch() ? Writer->GetBatchErrorCount() : 0;
    if (lost > 0) {
        Status.ErrorRows += lost;
        RecordRowError(Writer->GetBatchErrorText(), message);
        TakeRejectedRows();
        return;
    }
    // A single row failed (or a batch writer failed without naming its rows).
    Status.ErrorRows += 1;
    ++writerRejected_;
    // After the final flush the reader no longer stands on the failed row, so no values are listed
    // and nothing goes to the rejected-row file.
    if (!rowAvailable) {
        RecordRowError("Write Data Error, at: " + Reader->GetCurrentRowText(), message);
        return;
    }
    std::string text = "Write Data Error, at: " + Reader->GetCurrentRowText() + "\r\n";
    for (int i = 0; i < ColumnCount; ++i) {
        // Each column is listed trimmed, with its character count, e.g. "Col: 2  Value: abc
        // Length: 3".
        std::string value = TrimText(Reader->GetValue(i));
        text += fmt::format("Col: {}  Value: {}  Length: {}\r\n", i, value, CharCount(value));
    }
    RecordRowError(text, message);
    BadFileCreator->WriteRow(ReasonOf(message));
}

void TGridDataConverter::AfterLoop() {
    // A non-batch writer posted every row in Write, so there is nothing to flush or recount.
    if (!Writer->IsBatch()) return;
    try {
        Writer->Flush();
    } catch (const TTransactionLostError& e) {
        ConnectionLost(e);
    } catch (...) {
        HandleWriteError(CurrentExceptionMessage(), false);
    }
    // Example: RecNo 101 with 3 error rows gives 97 converted; the count never drops below 0.
    Status.ConvertedRows = std::max<std::int64_t>(0, RecNo() - Status.ErrorRows - 1);
    Status.OnProgress();
    if (Pump) Pump();
}

void TGridDataConverter::FinishWriter() {
    TDataWriter* writer = startedWriter_;
    startedWriter_ = nullptr;  // never finished twice, even when AfterWork fails
    if (writer) writer->AfterWork();
}

void TGridDataConverter::EndConvert() {
    // For a shared destination only the last item finishes it; earlier items leave it open for the
    // items after them.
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
            Status.ConvertedRows = 0;
            // The error is logged with the record index reached, then rethrown as TConvertError so
            // the item fails.
            RecordConvertError("On record index " + std::to_string(RecNo()) + ", " + message);
            throw TConvertError(message);
        }
    }
    Debug("TGridDataConverter.EndConvert Done");
    // A non-empty rejected-row file becomes LastError and a Global error line, even when no
    // exception occurred.
    if (BadFileCreator->HasContent)
        RecordConvertError("Please see the Bad File: " + BadFileCreator->FileName + ".");
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::Finish() {
    // An item that failed after starting its own destination still finishes it,
    // so that the rows written so far are committed (or, for a writer holding
    // the run in one transaction, rolled back) and the writer released.
    if (startedWriter_ && !SharedDestination()) {
        // Cleared before the call, so this writer is not finished a second time. Failing picks
        // AbortWork over AfterWork, and errors are only debug-logged, so Finish itself does not
        // throw from here.
        TDataWriter* writer = std::exchange(startedWriter_, nullptr);
        try {
            if (Failing)
                writer->AbortWork();
            else
                writer->AfterWork();
        } catch (const TTransactionLostError& e) {
            Status.ErrorRows += TakeRejectedRows();
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + std::string(e.what()));
        } catch (...) {
            Debug("TGridDataConverter.Finish DataWriter.AfterWork: " + CurrentExceptionMessage());
        }
    }
    // The null checks cover an Init that failed before these were obtained.
    if (BadFileCreator) BadFileCreator->EndCreate();
    if (Reader) Reader->Close();
}

void TGridDataConverter::FinishPendingWork() {
    // Does nothing when no destination is open. Unlike EndConvert, an error from AfterWork reaches
    // the caller here.
    if (!startedWriter_) return;
    Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FinishWriter();
}

}  // namespace velmora
