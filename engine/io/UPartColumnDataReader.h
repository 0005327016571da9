#pragma once
// Column projection over a reader: output column i comes from the inner column
// named by entry i of the column map, or is empty when the entry is -1 (a selected
// column that the source no longer has).

#include <memory>
#include <string>
#include <vector>

#include "engine/io/UFilterDataReader.h"

namespace velmora {

class TPartColumnDataReader : public TFilterDataReader {
public:
    // `columnMap` holds decimal inner column indexes (or "-1"); it is read once
    // here. Entries that are not integers, or name no inner column, give empty
    // columns.
    TPartColumnDataReader(TDataReader& inner, const std::vector<std::string>& columnMap);

    // Opens the inner reader and keeps, of its value lists, those of the
    // columns taken: a list of a column left out is not written either.
    void Open() override;
    int GetColumnCount() const override { return static_cast<int>(map_.size()); }
    std::string GetColumnName(int index) const override;
    std::string_view GetValue(int index) override;
    std::string_view FilteredValue(int index) override;
    bool IsNull(int index) override;

    int ValueListCount() const override { return static_cast<int>(lists_.size()); }
    std::string ValueListName(int list) const override;
    const std::vector<std::string>& ValueList(int list) const override;

    // Inner column of output column `index`; -1 for none.
    int InnerIndex(int index) const;

private:
    std::vector<int> map_;
    std::vector<int> lists_;  // the inner value list of each of ours, from Open
};

// Holds the one projection wrapper of its owner (the source options), so the
// wrapper lives as long as they do.
class TPartColumnDataReaderAdapter {
public:
    // Frees the wrapper held so far and returns a new one over `inner`.
    TPartColumnDataReader* Wrap(TDataReader& inner, const std::vector<std::string>& columnMap);
    TPartColumnDataReader* Current() const { return reader_.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> reader_;
};

}  // namespace velmora
