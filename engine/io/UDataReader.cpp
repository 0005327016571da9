/*
 * Base reader defaults: the row text comes from RecNo, and the description joins the class name
 * with GetDescription.
 */
#include "engine/io/UDataReader.h"

namespace velmora {

std::string TDataReader::GetCurrentRowText() const {
    return " Row " + std::to_string(RecNo());
}

std::string TDataReader::GetClassDescription() const {
    return "DataReader class " + ClassName() + "\r\n Desc: " + GetDescription();
}

const std::vector<std::string>& TDataReader::ValueList(int) const {
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> kNone;
    return kNone;
}

}  // namespace velmora
