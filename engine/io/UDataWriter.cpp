#include "engine/io/UDataWriter.h"

namespace velmora {

std::string TDataWriter::GetClassDescription() const {
    return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDescription();
}

}  // namespace velmora
