#include "engine/session/UConvertItem.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/io/UDataReader.h"
#include "engine/io/UDataWriter.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestOptions.h"
#include "engine/session/USourceOptions.h"
#include "engine/values/UConvertError.h"
#include "log/ULog.h"

namespace velmora {

namespace {

// Steps of Prepare go to the diagnostic log and to the command-line log's debug
// level, so that a failing step can be told from either.
void Step(const std::string& text) {
    TLog::Global().Debug(text);
    TLog::CmdLine().Debug(text);
}

}  // namespace

TConvertItem::TConvertItem() : BadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::ResetForRun() {
    Reader = nullptr;
    Writer = nullptr;
}

void TConvertItem::Prepare() {
    if (!SourceOptions) throw TConvertError("ConvertItem has no source options.");
    if (!DestOptions) throw TConvertError("ConvertItem has no destination options.");

    Step("SourceOptions.PrepareConvert");
    SourceOptions->Prepare();
    Step("SourceOptions.DataReader");
    rowWindow_.reset();
    Reader = SourceOptions->GetReader();
    if (!Reader) throw TConvertError("SourceOptions.DataReader is empty.");

    // A shared destination is prepared by its first item; a later item prepares it
    // too when no item of this run did (the first one failed before it got there).
    if (!DestOptions->IsNTo1 || DestOptions->IsFirst || Writer == nullptr) {
        Step("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
        Step("DestOptions.DataWriter");
        Writer = DestOptions->GetDataWriter();
    } else if (DestOptions->NeedRefreshAfterNTo1First()) {
        Step("SourceOptions.SelectAllColumns");
        SourceOptions->SelectAllColumns();
        Step("DestOptions.RefreshAfterNTo1First");
        DestOptions->RefreshAfterNTo1First(SourceOptions->GetOriginColumnNames());
        Step("DestOptions.DataWriter");
        Writer = DestOptions->GetDataWriter();
    }
    if (!Writer) throw TConvertError("DestOptions.DataWriter is empty.");

    Step("ConfigDataReaderWithConvertRowsSelectOptions");
    if (RowsSelectOptions && RowsSelectOptions->IsPart()) {
        std::int64_t skip = RowsSelectOptions->SkipRows;
        std::int64_t total = Reader->GetTotalRows();
        // A streaming reader's total is only an estimate; its window simply ends
        // empty when the source is shorter.
        if (!Reader->IsStreaming() && total > 0 && total < skip + 1)
            throw TConvertError(
                fmt::format("Error: Skip rows ({}) >= Total rows ({})", skip, total));
        rowWindow_ =
            std::make_unique<TPartRowDataReader>(*Reader, skip + 1, RowsSelectOptions->LoadRows);
        Reader = rowWindow_.get();
    }

    if (Writer->NeedInitBySourceTableStruct()) {
        if (TTableStruct* source = SourceOptions->GetSourceTableStruct()) {
            Step("FDataWriter.InitBySourceTableStruct");
            Writer->InitBySourceTableStruct(*source);
        }
    }
    bool toTable = ConvertTypeOptions && ConvertTypeOptions->DestType == "Table";
    if ((IsMulti || toTable) && Writer->NeedReadSourceSample()) {
        Step("FDataWriter.ReadSourceSample");
        Writer->ReadSourceSample(SourceOptions->GetSampleRows());
    }

    TLogger& log = TLog::Global();
    log.Debug(SourceOptions->GetDescription());
    log.Debug(DestOptions->GetDescription());
    log.Debug(Reader->GetClassDescription());
    log.Debug(Writer->GetClassDescription());
}

void TConvertItem::DoAfterDataReaderOpen() {
    Reader->CheckColumnsForRun();
    BadFileCreator->Init(*Reader);
    auto writeCount = static_cast<int>(Writer->GetColumns().size());
    int readCount = Reader->GetColumnCount();
    if (writeCount < readCount && DestOptions && DestOptions->ListsItsFields()) {
        std::vector<std::string> fields = Writer->GetColumns(), columns;
        for (int i = 0; i < readCount; ++i) columns.push_back(Reader->GetColumnName(i));
        throw TConvertError(fmt::format(
            "The source has {} columns ({}) but DestFields lists {} fields ({}): every source "
            "column needs a field.",
            readCount, fmt::join(columns, ", "), writeCount, fmt::join(fields, ", ")));
    }
    if (writeCount < readCount) {
        throw TConvertError(fmt::format(
            "ReadColumnCount: {} > WriteColumnCount: {}, SourceOptions.SelectedColumnCount: {}, "
            "SourceOptions.OriginColumnCount: {}. ",
            readCount, writeCount, SourceOptions->GetSelectedColumnCount(),
            SourceOptions->GetOriginColumnNames().size()));
    }
    // A listed field without a source column would get no value in any row:
    // refused before the first row instead of failing every one of them.
    if (writeCount > readCount && DestOptions && DestOptions->ListsItsFields()) {
        std::vector<std::string> fields = Writer->GetColumns(), columns;
        for (int i = 0; i < readCount; ++i) columns.push_back(Reader->GetColumnName(i));
        throw TConvertError(
            fmt::format("DestFields lists {} fields ({}) but the source has {} columns ({}): every "
                        "listed field "
                        "needs a source column.",
                        writeCount, fmt::join(fields, ", "), readCount, fmt::join(columns, ", ")));
    }
}

}  // namespace velmora
