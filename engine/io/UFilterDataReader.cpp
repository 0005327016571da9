/*
 * Prefixes the wrapper's own class line to the inner reader's description.
 */
#include "engine/io/UFilterDataReader.h"

namespace velmora {

std::string TFilterDataReader::GetClassDescription() const {
    return "FilterDataReader class " + ClassName() + "\r\n " + inner_->GetClassDescription();
}

}  // namespace velmora
