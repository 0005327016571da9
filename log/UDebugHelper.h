#pragma once
// Process-wide diagnostics: the diagnostic memory log attached to the "Global"
// logger (debug threshold, 524288 characters) and the set of keys already
// reported, which file readers use to describe each file in the log only once.
// Safe to use from several threads.

#include <string>

namespace velmora {

class TMemoryLogAppender;

class TDebugHelper {
public:
    static constexpr std::size_t kMemoryLogLimit = 524288;

    // Creates the memory log and attaches it to "Global" on first use.
    static void Initialize();
    static std::string GetLog();
    // Clears the memory log and the key set.
    static void ClearLog();
    static bool IsReported(const std::string& key);
    // Adds the key; false when it was there already. Checking and adding are one
    // step, so two threads describing one file cannot both go ahead.
    static bool MarkReported(const std::string& key);
    static TMemoryLogAppender& MemoryLog();
};

}  // namespace velmora
