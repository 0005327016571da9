#pragma once
// The way from the main window and the launch dialog into the conversion
// wizards. The wizards' module fills it in where the window is built
// (InstallGuiHooks); the main window only calls it. While a hook is empty the
// command says that the wizard is missing from this build instead of doing
// nothing.

#include <functional>
#include <string>

namespace velmora {

struct TWizardEntry {
    // Session kinds, as the session object factory names them.
    static constexpr const char* kOneToOne = "RdfToTable";
    static constexpr const char* kNToOne = "RdfSetToTable";

    // A new wizard for a session kind; storeType is "File" or "Url" for the
    // one-file kind, empty for the folder kind. Returns when the wizard closes.
    std::function<void(const std::string& kind, const std::string& storeType)> RunNew;
    // The wizard of a session kind with a saved session file loaded into it.
    std::function<void(const std::string& kind, const std::string& sessionFile)> RunSession;
    // A new wizard of a kind with its source chosen already: the one-file
    // kind's file, or the folder kind's folder with its filter (patterns or
    // names joined by ";").
    std::function<void(const std::string& kind, const std::string& source,
                       const std::string& filter)>
        RunOnSource;

    static constexpr const char* kMissing = "The conversion wizard is not part of this build.";
};

// What the open-session commands of a kind offer: the file dialog's filter,
// the default extension, and the user-store key of its recent sessions.
struct TSessionKindFiles {
    const char* Filter;
    const char* DefaultExt;
    const char* RecentKey;
};

inline TSessionKindFiles SessionKindFiles(const std::string& kind) {
    if (kind == TWizardEntry::kNToOne)
        return {"N To 1 RDF Import Session (*.rin)|*.rin", "rin",
                "Software\\Keltavo\\Velmora\\NTo1SessionList"};
    return {"1 To 1 RDF Import Session (*.rif)|*.rif", "rif",
            "Software\\Keltavo\\Velmora\\1To1SessionList"};
}

}  // namespace velmora
