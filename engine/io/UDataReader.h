#pragma once
// The row source of a conversion. Every source (RDF file, database table or
// query) is a TDataReader; wrappers restrict one to chosen columns or a window of
// rows. Values cross as text, columns are addressed by zero-based position, rows
// by a one-based record number.
//
// Value lifetime: GetValue and FilteredValue return a view into the reader's own
// storage. It stays valid until the reader moves (Next, GotoIndex, Open, Close) or
// the same column is asked for again; a caller that keeps a value copies it. This
// is what lets the converter hand values to the writer without copying them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/UClassRegistry.h"

namespace velmora {

class TDataReader : public TObject {
public:
    TDataReader() = default;
    TDataReader(const TDataReader&) = delete;
    TDataReader& operator=(const TDataReader&) = delete;

    // Where the rows come from, for logs and summaries.
    virtual std::string GetDescription() const = 0;
    // "DataReader class " + class name + CR LF + " Desc: " + GetDescription.
    virtual std::string GetClassDescription() const;
    // Path of the rejected-row file for this source.
    virtual std::string GetBadFileName() const = 0;

    // Opening: afterwards the reader stands on row 1.
    virtual void Open() = 0;
    // Opens for a full read.
    virtual void OpenDefault() { Open(); }
    // Opens for a sample of the first `count` rows; sources that cannot limit
    // the read open in full.
    virtual void OpenFirst(int count) { Open(); }

    // Once open, before a run's first row: raises, naming the columns there
    // are, when the reader's settings name a column its source does not have
    // (a preview of the same source shows the columns as they are).
    virtual void CheckColumnsForRun() const {}

    // Number of columns, once open.
    virtual int GetColumnCount() const = 0;
    // Name of column `index`.
    virtual std::string GetColumnName(int index) const = 0;
    // The source carries column names (the rejected-row file then starts with a
    // header line).
    virtual bool HasColumnNames() const { return hasColumnNames_; }
    // Number of rows; -1 when not known.
    virtual std::int64_t GetTotalRows() = 0;
    // True when rows arrive while reading and GetTotalRows is not final.
    virtual bool IsStreaming() const { return false; }

    // Positions on row `index` (1-based).
    virtual void GotoIndex(std::int64_t index) = 0;
    // True while the current position holds a row.
    virtual bool HasNext() = 0;
    // Raw value of column `index` in the current row.
    virtual std::string_view GetValue(int index) = 0;
    // The value prepared for writing.
    virtual std::string_view FilteredValue(int index) { return GetValue(index); }
    // Column `index` of the current row holds no value at all (written as
    // NULL), as opposed to an empty text.
    virtual bool IsNull(int index) { return false; }
    // Advances one row; RecNo grows by one.
    virtual void Next() = 0;
    // Current row number, counted from 1.
    virtual std::int64_t RecNo() const { return recNo_; }
    // Records of the source read so far in this pass that could not be read
    // and give no row (a statement the loader skipped): they are errors of
    // the item all the same.
    virtual std::int64_t SkippedRecords() { return 0; }
    // Position text for error messages: " Row " + RecNo.
    virtual std::string GetCurrentRowText() const;

    // Releases the source. The reader may be opened again.
    virtual void Close() = 0;

    // Lists of values a row holds beside its cells, each bound for a table of
    // its own with one row per value (a column whose several values are kept
    // apart): how many and their names, once the reader is open.
    virtual int ValueListCount() const { return 0; }
    virtual std::string ValueListName(int list) const { return {}; }
    // The current row's key in those tables (its subject), and the values of
    // list `list` in order; valid until the reader moves.
    virtual std::string_view ValueListKey() const { return {}; }
    virtual const std::vector<std::string>& ValueList(int list) const;

protected:
    std::int64_t recNo_ = 0;
    bool hasColumnNames_ = false;
};

}  // namespace velmora
