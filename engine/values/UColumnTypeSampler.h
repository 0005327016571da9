#pragma once
// The field type a created table would give a column, decided over every value
// of the column instead of a sample of ten rows, with the same rules in the
// same order: a value longer than 255 characters makes it long text; else
// every value in one usable date or time format makes it a date/time (a
// timestamp when the format has fractions of a second); else every value a
// 32-bit integer an integer; else every value a decimal number (or a 64-bit
// integer) a float; else a string. Empty values and "N/A" are not tested.
// Memory stays that of one column's state, whatever the number of values.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/values/UFieldType.h"

namespace velmora {

class TColumnTypeSampler {
public:
    void Add(std::string_view value);
    TFieldType Type() const;
    // Characters of the longest value added.
    std::int64_t Longest() const { return longest_; }

private:
    std::int64_t longest_ = 0;
    bool tested_ = false;  // some value was tested
    bool integer_ = true;
    bool decimal_ = true;
    bool date_ = true;
    std::string dateFormat_;  // the format every tested value had so far
};

}  // namespace velmora
