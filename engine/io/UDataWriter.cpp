/*
 * Gives the writer's class description and the base refusal of value lists.
 */
#include "engine/io/UDataWriter.h"

#include <stdexcept>

namespace velmora {

std::string TDataWriter::GetClassDescription() const {
    return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDescription();
}

void TDataWriter::SetValueLists(const std::vector<std::string>& names) {
    // An empty list means the source has none, so any writer accepts it; otherwise the first
    // list's name is reported.
    if (names.empty()) return;
    throw std::runtime_error("The values of column " + names.front() +
                             " go to a table of their own (MultiValues=Table), which only a "
                             "database destination can hold; this one writes " +
                             GetDescription() + ".");
}

}  // namespace velmora
