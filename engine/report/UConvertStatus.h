#pragma once
// The run status of one conversion item: what the converter knows of the item
// so far. The converter writes it and hands it to the run's observers with each
// event (see URunObserver.h); it is a plain value, so an observer on another
// thread can take a copy.

#include <cstdint>
#include <string>

namespace velmora {

struct TConvertStatus {
    std::int64_t TotalRows = -1;     // -1 when not known
    std::int64_t ConvertedRows = 0;  // rows written so far
    std::int64_t ErrorRows = 0;      // rows that could not be read or written
    // Records of the source that could not be read and give no row (RDF
    // statements the loader skipped): errors of the item besides ErrorRows.
    std::int64_t SkippedRecords = 0;
    double StartTick = 0;    // milliseconds of NowTick, when the rows started
    double EndTick = 0;      // milliseconds of NowTick, when they ended
    std::string Message;     // why the item stopped early
    std::string LastError;   // the last row or conversion error
    std::string SourceDesc;  // the reader's description
    std::string DestDesc;    // the writer's description

    // EndTick - StartTick: the item's time, once it ended.
    double Elapsed() const { return EndTick - StartTick; }

    // Forgets the counts and texts of an earlier item (before anything is known
    // about the next one).
    void ResetCounts();
    // Start of the row loop: counts 0, Message and LastError emptied, StartTick.
    void Start(double now);
};

}  // namespace velmora
