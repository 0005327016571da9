/*
 * Helpers for session files. Checking and loading a session are passed straight to the factory.
 * ChooseSessionFileName applies the save dialog's naming rules and proves the target can be
 * written. Workspaces are plain lists of paths, one per line, ending in CRLF. The recent SQL files
 * live in the user store under kKey, capped at 10.
 */
#include "USessionSaver.h"

#include <filesystem>
#include <fstream>

#include "app/UUserStore.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "engine/session/UConvertSession.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace fs = std::filesystem;

bool IsValidSessionFile(const TConvertSessionObjectFactory& factory, const std::string& path) {
    return factory.IsSessionFile(path);
}

std::unique_ptr<TConvertSession> LoadSession(TConvertSessionObjectFactory& factory,
                                             const std::string& path) {
    return factory.NewSession(path);
}

bool ChooseSessionFileName(const std::string& typedName, const std::string& defaultExt,
                           std::string& path, std::string& message) {
    std::string name = Trim(typedName);
    if (name.empty()) {
        message = "Please choose/enter Sessoin file.";
        return false;
    }
    // A name with no "/" is bare: "my session" becomes "<documents>Velmora/my_session" before the
    // extension is added.
    if (name.find('/') == std::string::npos) {
        for (char& c : name)
            if (c == ' ') c = '_';
        std::string folder = DocumentsFolder() + "Velmora/";
        ForceFolders(folder);
        name = folder + name;
    }
    // Only a name with no extension at all gets the default one, so "report.v1" keeps ".v1".
    if (fs::path(name).extension().empty()) name += "." + defaultExt;
    // An existing file is not probed; for a new one, TryWriteTextFile returns an empty string on
    // success, otherwise the reason.
    if (!fs::exists(name)) {
        std::string error = TryWriteTextFile(name);
        if (!error.empty()) {
            message = "Can not create Session file \"" + name + "\": " + error +
                      ", please select another file.";
            return false;
        }
    }
    path = name;
    return true;
}

std::vector<std::string> ReadWorkspace(const std::string& path) {
    std::vector<std::string> sessions;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The CR is stripped so files written with CRLF by WriteWorkspace read back as the same
        // paths.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        sessions.push_back(line);
    }
    return sessions;
}

void WriteWorkspace(const std::string& path, const std::vector<std::string>& sessions) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& s : sessions) out << s << "\r\n";
}

void TSqlMruList::Add(const std::string& path) {
    // The list is capped at 10 entries.
    TUserStore::Default().PushToList(kKey, path, 10);
}

std::vector<std::string> TSqlMruList::Items() {
    return TUserStore::Default().ReadList(kKey);
}

}  // namespace velmora
