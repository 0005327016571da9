#pragma once
// One conversion item: the reader, the writer and the rejected-row file of one
// source item, configured from the session's option models. The session reuses
// one item for every item of a run.

#include <memory>

#include "engine/io/UBadFileCreator.h"
#include "engine/io/UPartRowDataReader.h"

namespace velmora {

class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataReader;
class TDataWriter;

class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();
    TConvertItem(const TConvertItem&) = delete;
    TConvertItem& operator=(const TConvertItem&) = delete;

    // Prepares the source and (for a destination's first item) the destination,
    // takes their reader and writer and applies the row selection. Raises
    // "Error: Skip rows (s) >= Total rows (t)" when a "part" selection skips every
    // row of a source whose total is known.
    void Prepare();
    // After the reader opened: initialises the rejected-row file and raises
    // "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount:
    // %d, SourceOptions.OriginColumnCount: %d. " when the writer has fewer columns
    // than the reader.
    void DoAfterDataReaderOpen();
    // Forgets the reader and writer of an earlier run, so that a run whose first
    // item fails does not reuse a writer the destination did not prepare.
    void ResetForRun();

    bool IsMulti = false;  // the session has more than one item

    TConvertTypeOptions* ConvertTypeOptions = nullptr;       // not owned
    TSourceOptions* SourceOptions = nullptr;                 // current item's, not owned
    TDestOptions* DestOptions = nullptr;                     // current item's, not owned
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;  // not owned
    TConvertMiscOptions* MiscOptions = nullptr;              // not owned

    TDataReader* Reader = nullptr;  // the source's reader, or the row window over it
    TDataWriter* Writer = nullptr;  // the destination's writer, not owned

    std::unique_ptr<TBadFileCreator> BadFileCreator;

private:
    std::unique_ptr<TPartRowDataReader> rowWindow_;  // when rows are selected
};

}  // namespace velmora
