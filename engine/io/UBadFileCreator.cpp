#include "engine/io/UBadFileCreator.h"

#include <cstdio>
#include <filesystem>

#include "engine/io/UDataReader.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "text/UFileUtil.h"
#include "text/UJsonText.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// True when `path` can be created or appended to. Leaves an existing file as it
// was (its content becomes the ".bak" copy when the writer opens) and removes a
// file it had to create for the test.
bool CanWrite(const std::string& path) {
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    if (!existed) fs::remove(path, ec);
    return true;
}

}  // namespace

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) {
    writer_->Encoding = "UTF-8 + BOM";
}

void TBadFileCreator::Init(TDataReader& reader) {
    if (opened_) EndCreate();
    reader_ = &reader;
    fileName_ = ClaimFreeName(reader.GetBadFileName());
    writer_->Delimiter = ",";
    writer_->QuoteChar = "\"";
    // A rejected value is kept as it was, line breaks included, so that the
    // row can be loaded again unchanged.
    writer_->RemoveLineBreaks = false;
    writer_->WriteHeader = reader.HasColumnNames();
    columnCount_ = reader.GetColumnCount();
    listCount_ = reader.ValueListCount();
    std::vector<std::string> names;
    names.reserve(columnCount_ + listCount_ + 1);
    for (int i = 0; i < columnCount_; ++i) names.push_back(reader.GetColumnName(i));
    for (int i = 0; i < listCount_; ++i) names.push_back(reader.ValueListName(i) + " values");
    names.push_back(kReasonColumn);
    writer_->Columns = names;
    writer_->FieldNames = std::move(names);
    initialized_ = true;
}

void TBadFileCreator::StartCreate() {
    hasContent_ = false;
    unrecorded_ = 0;
    unrecordedReason_.clear();
}

std::string TBadFileCreator::ClaimFreeName(const std::string& path) {
    if (path.empty()) return path;
    for (int n = 0; n < 1000; ++n) {
        std::string name = NumberedName(path, n);
        if (!claim_.TryClaim(name)) continue;
        if (n > 0)
            TLog::Global().Info(path +
                                " is the rejected-row file of another running run; this "
                                "one's rejected rows go to " +
                                name + ".");
        return name;
    }
    // Every name taken: the file is shared rather than its rows lost.
    return path;
}

bool TBadFileCreator::EnsureOpen() {
    if (opened_) return true;
    if (!initialized_ || fileName_.empty()) return false;
    try {
        hasContent_ = false;
        if (!CanWrite(fileName_)) {
            std::string folder = DocumentsFolder() + "Velmora/";
            ForceFolders(folder);
            fileName_ = ClaimFreeName(folder + fs::path(fileName_).filename().string());
        }
        writer_->FileName = fileName_;
        writer_->AppendToExisting = append_;
        writer_->Open();
        opened_ = true;
        heldRows_.clear();
        if (writer_->Appended()) {
            if (std::FILE* rows = std::fopen(RowsFileName().c_str(), "rb")) {
                long long row = 0;
                while (std::fscanf(rows, "%lld", &row) == 1) heldRows_.insert(row);
                std::fclose(rows);
            }
        }
        rowsFile_ = std::fopen(RowsFileName().c_str(), writer_->Appended() ? "ab" : "wb");
    } catch (...) {
        NoteUnrecorded(CurrentExceptionMessage());
    }
    return opened_;
}

std::string TBadFileCreator::RowsFileName() const {
    fs::path path(fileName_);
    return (path.parent_path() / ("." + path.filename().string() + ".rows")).string();
}

template <typename ValueAt>
void TBadFileCreator::Append(ValueAt valueAt, const std::string& reason, std::int64_t inputRow) {
    try {
        if (!EnsureOpen()) {
            if (initialized_ && !fileName_.empty()) ++unrecorded_;
            return;
        }
        // Listed by the run this one resumes.
        if (inputRow >= 0 && heldRows_.count(inputRow)) return;
        writer_->BeginRow();
        int cells = columnCount_ + listCount_;
        for (int i = 0; i < cells; ++i) writer_->WriteValue(i, valueAt(i));
        writer_->WriteValue(cells, reason);
        writer_->EndRow();
        // On the disk before the batch after it is counted: a run killed
        // later loses none of the rows it rejected.
        writer_->Flush();
        hasContent_ = true;
        if (inputRow >= 0 && rowsFile_) {
            std::fprintf(rowsFile_, "%lld\n", static_cast<long long>(inputRow));
            std::fflush(rowsFile_);
            heldRows_.insert(inputRow);
        }
    } catch (...) {
        ++unrecorded_;
        NoteUnrecorded(CurrentExceptionMessage());
    }
}

void TBadFileCreator::NoteUnrecorded(const std::string& reason) {
    // The first failure is what the user needs; the count says the rest.
    if (!unrecordedReason_.empty()) return;
    unrecordedReason_ = reason;
    TLog::Global().Error("The rejected-row file " + fileName_ + " cannot be written: " + reason);
}

void TBadFileCreator::WriteRow(const std::string& reason, std::int64_t inputRow) {
    if (!reader_) return;
    Append(
        [this](int i) {
            return i < columnCount_ ? std::string(reader_->GetValue(i))
                                    : JsonArrayOf(reader_->ValueList(i - columnCount_));
        },
        reason, inputRow);
}

void TBadFileCreator::WriteRejected(const TRejectedRow& row, std::int64_t inputRow) {
    Append(
        [&row](int i) {
            return i < static_cast<int>(row.Values.size()) ? row.Values[i] : std::string();
        },
        row.Reason, inputRow);
}

void TBadFileCreator::EndCreate() {
    if (!initialized_) return;
    initialized_ = false;
    if (opened_) {
        try {
            writer_->Close();
        } catch (...) {
            NoteUnrecorded(CurrentExceptionMessage());
        }
        opened_ = false;
    }
    if (rowsFile_) {
        std::fclose(rowsFile_);
        rowsFile_ = nullptr;
    }
    // A resumed run's file holds the rows the run before it rejected.
    if (!hasContent_ && !fileName_.empty() && !append_) {
        // A file left by an earlier run may hold the only record of rows that
        // run could not write (a re-run from the row its log named comes
        // here): it goes out of the way as ".bak", as it does when a new file
        // is written over it.
        std::error_code ec;
        if (fs::exists(fileName_, ec)) fs::rename(fileName_, fileName_ + ".bak", ec);
        fs::remove(RowsFileName(), ec);
    }
    claim_.Release();
}

}  // namespace velmora
