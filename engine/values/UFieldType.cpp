/*
 * Maps each TFieldType to a display name and tells which types hold numbers. The display switch
 * lists every enumerator without a default, so compilers can warn when an enumerator is added
 * without a name.
 */
#include "engine/values/UFieldType.h"

namespace velmora {

std::string FieldTypeDisplayName(TFieldType type) {
    switch (type) {
        case TFieldType::Unknown:
            return "ftUnknown";
        case TFieldType::String:
            return "ftString";
        case TFieldType::Smallint:
            return "ftSmallint";
        case TFieldType::Integer:
            return "ftInteger";
        case TFieldType::Word:
            return "ftWord";
        case TFieldType::Boolean:
            return "ftBoolean";
        case TFieldType::Float:
            return "ftFloat";
        case TFieldType::Currency:
            return "ftCurrency";
        case TFieldType::BCD:
            return "ftBCD";
        case TFieldType::Date:
            return "ftDate";
        case TFieldType::Time:
            return "ftTime";
        case TFieldType::DateTime:
            return "ftDateTime";
        case TFieldType::Bytes:
            return "ftBytes";
        case TFieldType::VarBytes:
            return "ftVarBytes";
        case TFieldType::AutoInc:
            return "ftAutoInc";
        case TFieldType::Blob:
            return "ftBlob";
        case TFieldType::Memo:
            return "ftMemo";
        case TFieldType::Graphic:
            return "ftGraphic";
        case TFieldType::FmtMemo:
            return "ftFmtMemo";
        case TFieldType::WideString:
            return "ftWideString";
        case TFieldType::Largeint:
            return "ftLargeint";
        case TFieldType::OraBlob:
            return "ftOraBlob";
        case TFieldType::OraClob:
            return "ftOraClob";
        case TFieldType::Guid:
            return "ftGuid";
        case TFieldType::TimeStamp:
            return "ftTimeStamp";
        case TFieldType::WideMemo:
            return "ftWideMemo";
        case TFieldType::Shortint:
            return "ftShortint";
        case TFieldType::TimeStampOffset:
            return "ftTimeStampOffset";
    }
    // Reached only for a value outside the enumerators, such as one cast from an out-of-range
    // integer.
    return "ftUnknown";
}

bool IsNumericType(TFieldType type) {
    // Boolean, String, the date and time types and the blob types answer false. Only the nine
    // integer and decimal kinds listed here count as numeric.
    switch (type) {
        case TFieldType::Smallint:
        case TFieldType::Integer:
        case TFieldType::Word:
        case TFieldType::Float:
        case TFieldType::Currency:
        case TFieldType::BCD:
        case TFieldType::AutoInc:
        case TFieldType::Largeint:
        case TFieldType::Shortint:
            return true;
        default:
            return false;
    }
}

}  // namespace velmora
