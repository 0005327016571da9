/*
 * Holds one lazily made State: a memory log appender attached to the "Global" logger and a
 * mutex-guarded set of reported keys. Every method reaches it through GetState, so whichever is
 * called first attaches the appender; Initialize only makes that happen early.
 */
#include "UDebugHelper.h"

#include <mutex>
#include <unordered_set>

#include "ULog.h"

namespace velmora {

namespace {

struct State {
    TMemoryLogAppender memoryLog{TDebugHelper::kMemoryLogLimit, TLogLevel::Debug};
    std::mutex keysMutex;
    std::unordered_set<std::string> keys;  // under keysMutex
    State() { TLog::Global().AddAppender(&memoryLog); }
};

// Leaked on purpose: the "Global" logger outlives every static destructor that
// might still log, so its appender must too.
State& GetState() {
    // A function-local static is set up once, even when several threads make the first call
    // together.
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
    State& state = GetState();
    state.memoryLog.Clear();
    // The memory log is cleared under its own lock and the keys under this one, so another thread
    // may briefly see one cleared and not the other.
    std::lock_guard<std::mutex> lock(state.keysMutex);
    state.keys.clear();
}

bool TDebugHelper::IsReported(const std::string& key) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.keysMutex);
    return state.keys.count(key) != 0;
}

bool TDebugHelper::MarkReported(const std::string& key) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.keysMutex);
    return state.keys.insert(key).second;
}

TMemoryLogAppender& TDebugHelper::MemoryLog() {
    return GetState().memoryLog;
}

}  // namespace velmora
