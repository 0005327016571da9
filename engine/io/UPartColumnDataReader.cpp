/*
 * Shows a chosen selection or order of an inner reader's columns, given as text positions of inner
 * columns. InnerIndex turns a wrapper column into an inner one, or into -1, and every name, value
 * and null query goes through it. Open also keeps only the inner value lists named by a mapped
 * column.
 */
#include "engine/io/UPartColumnDataReader.h"

#include "app/UIniFile.h"

namespace velmora {

TPartColumnDataReader::TPartColumnDataReader(TDataReader& inner,
                                             const std::vector<std::string>& columnMap)
    : TFilterDataReader(inner) {
    map_.reserve(columnMap.size());
    for (const auto& entry : columnMap) {
        std::int64_t v = -1;
        // An entry that is not an integer, is negative or exceeds INT32_MAX becomes -1: {"2", "x",
        // "0"} gives {2, -1, 0}.
        if (!TIniFile::TryParseInteger(entry, v) || v < 0 || v > INT32_MAX) v = -1;
        map_.push_back(static_cast<int>(v));
    }
}

int TPartColumnDataReader::InnerIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(map_.size())) return -1;
    int inner = map_[index];
    // The inner column count can change when the reader reopens another file.
    if (inner >= Inner().GetColumnCount()) return -1;
    return inner;
}

void TPartColumnDataReader::Open() {
    TFilterDataReader::Open();
    // lists_ maps this reader's list numbers to the inner ones: with inner lists Tags and Links
    // and only Tags mapped, it holds {0}.
    lists_.clear();
    for (int list = 0; list < Inner().ValueListCount(); ++list) {
        const std::string name = Inner().ValueListName(list);
        for (int i = 0; i < GetColumnCount(); ++i) {
            if (InnerIndex(i) < 0 || GetColumnName(i) != name) continue;
            lists_.push_back(list);
            break;
        }
    }
}

std::string TPartColumnDataReader::ValueListName(int list) const {
    return Inner().ValueListName(lists_.at(static_cast<std::size_t>(list)));
}

const std::vector<std::string>& TPartColumnDataReader::ValueList(int list) const {
    return Inner().ValueList(lists_.at(static_cast<std::size_t>(list)));
}

std::string TPartColumnDataReader::GetColumnName(int index) const {
    int inner = InnerIndex(index);
    return inner < 0 ? std::string() : Inner().GetColumnName(inner);
}

std::string_view TPartColumnDataReader::GetValue(int index) {
    int inner = InnerIndex(index);
    return inner < 0 ? std::string_view() : Inner().GetValue(inner);
}

bool TPartColumnDataReader::IsNull(int index) {
    int inner = InnerIndex(index);
    // An unmapped column reads as not null with an empty value, so it is written as an empty text.
    return inner >= 0 && Inner().IsNull(inner);
}

std::string_view TPartColumnDataReader::FilteredValue(int index) {
    int inner = InnerIndex(index);
    return inner < 0 ? std::string_view() : Inner().FilteredValue(inner);
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::Wrap(
    TDataReader& inner, const std::vector<std::string>& columnMap) {
    // Destroys the previous wrapper before building the new one, so a pointer from an earlier Wrap
    // no longer holds.
    reader_.reset();
    reader_ = std::make_unique<TPartColumnDataReader>(inner, columnMap);
    return reader_.get();
}

}  // namespace velmora
