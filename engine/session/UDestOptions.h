#pragma once
// What the conversion needs of a destination's options: a model that prepares the
// destination before a run and hands over the writer, plus the three flags the
// item map sets so that a destination shared by many source items is started
// once and finished once. The table destination derives from it.

#include <string>
#include <vector>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TDataWriter;

class TDestOptions : public TDataConvertModel {
public:
    // Creates the writers the options choose from (called by the descendant's
    // constructor).
    virtual void CreateWriters() = 0;
    // Frees them; the base forgets the current writer.
    virtual void FreeWriters() { CurrentWriter = nullptr; }
    // Sets CurrentWriter for the options as they are.
    virtual void ChooseWriter() = 0;
    // False when the item is not to be converted (structure-only runs).
    virtual bool WritesRows() const { return true; }
    // Where the rows go, as the per-item outputer names the destination.
    virtual std::string GetTargetDescription() const = 0;
    // The destination table.
    virtual std::string GetTableName() const = 0;
    // Gives every date-time field of the destination the format "auto detect".
    virtual void SetAllFieldsAutoDetect() = 0;
    // Prepares the destination for a run: AfterLoad, then ChooseWriter.
    virtual void PrepareConvert();
    // The writer chosen by ChooseWriter.
    virtual TDataWriter* GetDataWriter() { return CurrentWriter; }
    // True when a destination shared by many items must be refreshed from the
    // source columns after its first item.
    virtual bool NeedRefreshAfterNTo1First() const { return false; }
    // That refresh, from the source's origin column names.
    virtual void RefreshAfterNTo1First(const std::vector<std::string>& originColumnNames) {}
    // The session lists the destination fields itself (rather than taking
    // every field of the table): each of them then needs a source column.
    virtual bool ListsItsFields() const { return false; }

    bool IsNTo1 = false;   // many source items write into this destination
    bool IsFirst = false;  // the current item is the first of the run
    bool IsLast = false;   // the current item is the last of the run

    TDataWriter* CurrentWriter = nullptr;  // set by ChooseWriter; owned by the descendant
};

}  // namespace velmora
