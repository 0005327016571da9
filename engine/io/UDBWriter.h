#pragma once
// Base of the writers that post rows into a database table. The destination
// table structure decides the columns; the statement builder that the concrete
// writer owns follows the same structure (SetTableStruct is where a descendant
// hands it on).

#include "engine/io/UDataWriter.h"

namespace velmora {

class TDBWriter : public TDataWriter {
public:
    // A database writer takes its columns from the destination table, never from
    // the source.
    bool NeedInitBySourceTableStruct() const override { return false; }

    // Operations added after the contract's.
    // Sets the destination structure (not owned; it must outlive the writer's use).
    virtual void SetTableStruct(TTableStruct* tableStruct) { TableStruct = tableStruct; }
    // The destination table, as the structure names it.
    virtual std::string GetTableName() const = 0;

    TTableStruct* TableStruct = nullptr;  // destination table structure, not owned
};

}  // namespace velmora
