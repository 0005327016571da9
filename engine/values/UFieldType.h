#pragma once
// Column types shared by readers, writers and table structures. The engine needs
// them for the flat-file writers (numeric columns are written unquoted); the type
// maps and the other type classes belong to the table-structure layer.

#include <string>

namespace velmora {

enum class TFieldType {
    Unknown,
    String,
    Smallint,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    AutoInc,
    Blob,
    Memo,
    Graphic,
    FmtMemo,
    WideString,
    Largeint,
    OraBlob,
    OraClob,
    Guid,
    TimeStamp,
    WideMemo,
    Shortint,
    TimeStampOffset,
};

// "ft" + the member name: "ftString", "ftDateTime", "ftTimeStamp".
std::string FieldTypeDisplayName(TFieldType type);

// smallint, integer, word, float, currency, bcd, autoinc, largeint, shortint.
bool IsNumericType(TFieldType type);

}  // namespace velmora
