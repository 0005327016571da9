/*
 * In this base class, messages are dropped when LogFile is empty.
 */
#include "engine/report/UOutputer.h"

#include "log/ULog.h"

namespace velmora {

void TOutputer::WriteMessage(const std::string& text) {
    if (!LogFile.empty()) AppendLine(LogFile, text);
}

}  // namespace velmora
