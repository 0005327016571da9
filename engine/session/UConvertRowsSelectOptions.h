#pragma once
// Which rows of each source a run takes: all of them, or a window of LoadRows rows
// after SkipRows skipped ones.

#include <string>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    // Same type text (exact) and both numbers equal.
    bool Equals(const TDataConvertModel& other) const override;

    // True only for the type "part" in any case; every other text loads all rows.
    bool IsPart() const;

    std::string LoadRowsType;  // "LoadRowsType": "All" or "Part" as the options page stores it
    int LoadRows = 0;          // "LoadRows": rows to load when the type is "part"
    int SkipRows = 0;          // "SkipRows": leading rows to skip when the type is "part"
};

}  // namespace velmora
