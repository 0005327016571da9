/*
 * Writes rows that a reader rejected to a comma-separated bad file, one line per reject holding
 * its values plus a reason column. Init takes the file name, the header choice and the column
 * names from the reader. The file opens only when the first row is appended, and moves to a
 * Velmora folder under Documents when the path cannot be written. EndCreate closes the file, and
 * it removes the file at FileName whenever no row was written.
 */
#include "engine/UBadFileCreator.h"

#include <cstdio>
#include <filesystem>

#include "engine/UConvertUtil.h"
#include "engine/UDataReader.h"
#include "log/ULog.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// True when `path` can be created or appended to. Leaves an existing file as it
// was (its content becomes the ".bak" copy when the writer opens) and removes a
// file it had to create for the test.
bool CanWrite(const std::string& path) {
    std::error_code ec;
    // This is checked before fopen because opening in append mode creates the file.
    bool existed = fs::exists(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    if (!existed) fs::remove(path, ec);
    return true;
}

}  // namespace

TBadFileCreator::TBadFileCreator() : Writer(std::make_unique<TTxtWriter>()) {
    Writer->Encoding = "UTF-8 + BOM";
}

void TBadFileCreator::Init(TDataReader& reader) {
    // Re-initialising first closes a file still open from the previous reader.
    if (Opened) EndCreate();
    Reader = &reader;
    FileName = reader.GetBadFileName();
    Writer->Delimiter = ",";
    Writer->QuoteChar = "\"";
    // A rejected value is kept as it was, line breaks included, so that the
    // row can be loaded again unchanged.
    Writer->RemoveLineBreaks = false;
    Writer->WriteHeader = reader.HasColumnNames();
    ColumnCount = reader.GetColumnCount();
    std::vector<std::string> names;
    names.reserve(ColumnCount + 1);
    for (int i = 0; i < ColumnCount; ++i) names.push_back(reader.GetColumnName(i));
    // The reason goes one column past the reader's last, which matches the index at which Append
    // writes it.
    names.push_back(kReasonColumn);
    Writer->Columns = names;
    Writer->FieldNames = std::move(names);
    initialized_ = true;
}

void TBadFileCreator::StartCreate() {
    HasContent = false;
}

bool TBadFileCreator::EnsureOpen() {
    if (Opened) return true;
    // Without Init, or when the reader gives no bad file name, EnsureOpen returns false and Append
    // drops the row.
    if (!initialized_ || FileName.empty()) return false;
    try {
        HasContent = false;
        // Only the file name part is kept when the file moves to the fallback folder.
        if (!CanWrite(FileName)) {
            std::string folder = DocumentsFolder() + "Velmora/";
            ForceFolders(folder);
            FileName = folder + fs::path(FileName).filename().string();
        }
        Writer->FileName = FileName;
        Writer->Open();
        Opened = true;
    } catch (...) {
        // The error is only logged and Opened stays false, so each later append tries to open the
        // file again.
        TLog::Global().Debug("Create bad file error: " + CurrentExceptionMessage());
    }
    return Opened;
}

template <typename ValueAt>
void TBadFileCreator::Append(ValueAt valueAt, const std::string& reason) {
    try {
        if (!EnsureOpen()) return;
        Writer->BeginRow();
        for (int i = 0; i < ColumnCount; ++i) Writer->WriteValue(i, valueAt(i));
        Writer->WriteValue(ColumnCount, reason);
        Writer->EndRow();
        HasContent = true;
    } catch (...) {
        TLog::Global().Debug("Write bad file error: " + CurrentExceptionMessage());
    }
}

void TBadFileCreator::WriteRow(const std::string& reason) {
    if (!Reader) return;
    Append([this](int i) { return std::string(Reader->GetValue(i)); }, reason);
}

void TBadFileCreator::WriteRejected(const TRejectedRow& row) {
    Append(
        [&row](int i) {
            // A rejected row shorter than ColumnCount gets empty fields for its missing values.
            return i < static_cast<int>(row.Values.size()) ? row.Values[i] : std::string();
        },
        row.Reason);
}

void TBadFileCreator::EndCreate() {
    if (!initialized_) return;
    initialized_ = false;
    if (Opened) {
        try {
            Writer->Close();
        } catch (...) {
            TLog::Global().Debug("Close bad file error: " + CurrentExceptionMessage());
        }
        Opened = false;
    }
    if (!HasContent && !FileName.empty()) {
        std::error_code ec;
        fs::remove(FileName, ec);
    }
}

}  // namespace velmora
