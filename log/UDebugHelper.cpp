#include "UDebugHelper.h"

#include <unordered_set>

#include "ULog.h"

namespace velmora {

namespace {

struct State {
    TMemoryLogAppender memoryLog{TDebugHelper::kMemoryLogLimit, TLogLevel::Debug};
    std::unordered_set<std::string> keys;
    State() { TLog::Global().AddAppender(&memoryLog); }
};

// Leaked on purpose: the "Global" logger outlives every static destructor that
// might still log, so its appender must too.
State& GetState() {
    static State* state = new State();
    return *state;
}

}  // namespace

void TDebugHelper::Initialize() {
    GetState();
}

std::string TDebugHelper::GetLog() {
    return GetState().memoryLog.GetText();
}

void TDebugHelper::ClearLog() {
    GetState().memoryLog.Clear();
    GetState().keys.clear();
}

bool TDebugHelper::IsReported(const std::string& key) {
    return GetState().keys.count(key) != 0;
}

void TDebugHelper::MarkReported(const std::string& key) {
    GetState().keys.insert(key);
}

TMemoryLogAppender& TDebugHelper::MemoryLog() {
    return GetState().memoryLog;
}

}  // namespace velmora
