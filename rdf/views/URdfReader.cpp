/*
 * Shows an RDF file as rows through a structure shared with TRdfFileStructCache. Open must run
 * first. It pushes this reader's settings into the structure, takes the column list for the view
 * mode, reads the total, opens the structure's query and moves it to row 0. recNo_ counts from 1
 * while the structure's position counts from 0. Row accessors read the structure's current row,
 * Next and GotoIndex move it, and Close drops the reader's hold on the structure.
 */
#include "rdf/views/URdfReader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <stdexcept>

#include "log/ULog.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"

namespace velmora {

TRdfReader::~TRdfReader() {
    // A destructor must not throw, so any failure of Close is swallowed.
    try {
        Close();
    } catch (...) {
    }
}

void TRdfReader::Open() {
    // Reopening first releases the structure the last Open attached.
    Close();
    LogFileInfo();
    struct_ = TRdfFileStructCache::GetFileStruct(fileName_);
    struct_->SetKeepPrefixedNames(keepPrefixedNames_);
    struct_->SetDataViewMode(dataViewMode_);
    // The relational columns, longest subject and value-list columns are read only after the mode,
    // policies and class are set on the structure.
    if (dataViewMode_ == TRdfFileStruct::kModeRelational) {
        struct_->SetMultiValues(multiValues_, multiValuesByColumn_);
        struct_->SetClassType(classType_);
        // A missing class throws here, before any columns are taken.
        CheckClassInFile();
        columnNames_ = struct_->DisplayColumns();
        longestSubject_ = struct_->LongestSubject();
        tableColumns_ = struct_->TableColumns();
        WarnOfAmbiguousColumns();
    } else {
        columnNames_ = struct_->Columns();
        // -1 marks that the S-P-O view has no subject column length.
        longestSubject_ = -1;
        tableColumns_.clear();
    }
    total_ = struct_->GetRecordCount();
    struct_->OpenQuery();
    // A chunked structure read before stands wherever that pass ended; every
    // Open starts at the document's first row.
    if (!struct_->LoadAll()) struct_->MoveTo(0);
    // The record number counts from 1 and stands on the first row.
    recNo_ = 1;
}

void TRdfReader::WarnOfAmbiguousColumns() const {
    if (struct_->JoinWarningGiven()) return;
    for (const auto& [column, cells] : struct_->AmbiguousColumns()) {
        std::string text = fmt::format(
            "{}: column {}: {} {} several values with \",\" and one of them holds \",\" itself: "
            "the values cannot be told apart again",
            fileName_, column, cells, cells == 1 ? "cell joins" : "cells join");
        TLog::Global().Log(TLogLevel::Warn, text);
        TLog::CmdLine().Log(TLogLevel::Warn, text);
    }
}

void TRdfReader::CheckColumnsForRun() const {
    if (dataViewMode_ != TRdfFileStruct::kModeRelational) return;
    for (const auto& [column, policy] : multiValuesByColumn_) {
        // Names must match a display column exactly, as compared by std::find.
        if (std::find(columnNames_.begin(), columnNames_.end(), column) != columnNames_.end())
            continue;
        throw std::runtime_error(fmt::format(
            "MultiValueColumns names the column {}, which the view of \"{}\" does not have; its "
            "columns are: {}.",
            column, fileName_, fmt::join(columnNames_, ", ")));
    }
}

void TRdfReader::CheckClassInFile() {
    // A large file is read a chunk at a time: its class list is the first
    // chunk's, which proves nothing about the rest.
    const std::string& classType = struct_->ClassType();
    // It throws only when a class was asked for, the whole file is loaded, the class is not listed
    // and the view found no records.
    if (classType.empty() || !struct_->LoadAll() || struct_->Classes().Contains(classType) ||
        struct_->GetRecordCount() > 0)
        return;
    std::string text = MissingClassText(*struct_, classType_, fileName_);
    // The structure is dropped before throwing, so the reader holds none afterwards; the text
    // names the reader's class, not the structure's.
    struct_.reset();
    throw TMissingClassError(text);
}

std::string MissingClassText(const TRdfFileStruct& structure, const std::string& classType,
                             const std::string& fileName) {
    const auto& classes = structure.Classes().Items();
    std::string text =
        "The class \"" + classType + "\" is not in the RDF file \"" + fileName + "\"";
    if (classes.empty()) return text + ", which has no classes.";
    // For example, 23 classes name the first 20, followed by " and 3 more".
    constexpr std::size_t kNamed = 20;
    text += "; its classes are: ";
    for (std::size_t i = 0; i < classes.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + classes[i];
    if (classes.size() > kNamed) text += fmt::format(" and {} more", classes.size() - kNamed);
    return text + ".";
}

void TRdfReader::Close() {
    // After the first Close, further calls do nothing.
    if (struct_) struct_->CloseQuery();
    struct_.reset();
}

void TRdfReader::GotoIndex(std::int64_t index) {
    // While streaming the total is only an estimate, so the index is not bounded by it.
    if (!IsStreaming() && index > total_)
        throw std::runtime_error("Index out range. Index: " + std::to_string(index) +
                                 ", Total: " + std::to_string(total_));
    recNo_ = index;
    // The structure counts rows from 0, while the index counts from 1.
    struct_->MoveTo(index - 1);
}

bool TRdfReader::HasNext() {
    return struct_ && struct_->HasMore();
}

void TRdfReader::Next() {
    ++recNo_;
    struct_->Next();
}

std::int64_t TRdfReader::SkippedRecords() {
    return struct_ ? struct_->SkippedStatements() : 0;
}

bool TRdfReader::IsStreaming() const {
    return struct_ && struct_->IsPartial();
}

std::string TRdfReader::ValueListName(int list) const {
    // The list number selects a value-list column, which then selects the display name; at()
    // throws on either index out of range.
    int column = tableColumns_.at(static_cast<std::size_t>(list));
    return columnNames_.at(static_cast<std::size_t>(column));
}

std::string_view TRdfReader::ValueListKey() const {
    // Field 0 is the subject, which keys every value list of the current row.
    return struct_ ? struct_->FieldText(0) : std::string_view();
}

const std::vector<std::string>& TRdfReader::ValueList(int list) const {
    if (!struct_) return TDataReader::ValueList(list);
    return struct_->ColumnValues(tableColumns_.at(static_cast<std::size_t>(list)));
}

bool TRdfReader::IsNull(int index) {
    // An index past the column count, or a reader with no structure, reads as not null.
    return struct_ && index < static_cast<int>(columnNames_.size()) && struct_->FieldIsNull(index);
}

std::string_view TRdfReader::GetColumnValue(int index) {
    // Straight from the engine's row: no copy per value.
    return struct_ ? struct_->FieldText(index) : std::string_view();
}

}  // namespace velmora
