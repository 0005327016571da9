/*
 * Default equality compares the dynamic class only, and the log description is built from
 * ClassName().
 */
#include "engine/session/UDataConvertModel.h"

#include <typeinfo>

namespace velmora {

bool TDataConvertModel::Equals(const TDataConvertModel& other) const {
    return typeid(*this) == typeid(other);
}

std::string TDataConvertModel::GetDescription() const {
    return "DataConvertModel class " + ClassName();
}

}  // namespace velmora
