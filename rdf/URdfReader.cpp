/*
 * Walks the rows of an RDF file one record at a time. Open gets the file's structure from
 * TRdfFileStructCache, sets its view mode and class, reads the column names and record count, and
 * opens its query. GotoIndex, Next and GetColumnValue then move over and read that query, and
 * Close releases it. Record numbers here are 1-based, while the structure's MoveTo is 0-based.
 */
#include "URdfReader.h"

#include <stdexcept>

#include "rdf/URdfFileStruct.h"
#include "rdf/URdfFileStructCache.h"

namespace velmora {

// Close may throw from the structure's query, and a destructor must not let that escape.
TRdfReader::~TRdfReader() {
    try {
        Close();
    } catch (...) {
    }
}

void TRdfReader::Open() {
    // Releases the structure and query of an earlier Open before fetching again.
    Close();
    LogFileInfo();
    // Other readers of the same file may share this structure through the cache, or it is built
    // just for this call when another thread holds the cached one.
    struct_ = TRdfFileStructCache::GetFileStruct(fileName_);
    struct_->SetDataViewMode(dataViewMode_);
    if (dataViewMode_ == TRdfFileStruct::kModeRelational) {
        struct_->SetClassType(classType_);
        columnNames_ = struct_->DisplayColumns();
    } else {
        columnNames_ = struct_->Columns();
    }
    total_ = struct_->GetRecordCount();
    struct_->OpenQuery();
    // A chunked structure read before stands wherever that pass ended; every
    // Open starts at the document's first row.
    if (!struct_->LoadAll()) struct_->MoveTo(0);
    recNo_ = 1;
}

void TRdfReader::Close() {
    if (struct_) struct_->CloseQuery();
    struct_.reset();
}

void TRdfReader::GotoIndex(std::int64_t index) {
    // The bound is checked only when the structure is not partial; for a partial one any index is
    // passed on.
    if (!IsStreaming() && index > total_)
        throw std::runtime_error("Index out range. Index: " + std::to_string(index) +
                                 ", Total: " + std::to_string(total_));
    recNo_ = index;
    struct_->MoveTo(index - 1);
}

bool TRdfReader::HasNext() {
    return struct_ && struct_->HasMore();
}

void TRdfReader::Next() {
    ++recNo_;
    struct_->Next();
}

bool TRdfReader::IsStreaming() const {
    return struct_ && struct_->IsPartial();
}

std::string_view TRdfReader::GetColumnValue(int index) {
    // Straight from the engine's row: no copy per value.
    return struct_ ? struct_->FieldText(index) : std::string_view();
}

}  // namespace velmora
