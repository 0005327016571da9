#pragma once
// Session files beyond the models themselves: which files are sessions, loading
// one as its kind, the rules of the save dialog's name, workspace files and the
// recent SQL file list.

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TConvertSession;
class TConvertSessionObjectFactory;

// The file's extension (with its point) is a registered session extension.
bool IsValidSessionFile(const TConvertSessionObjectFactory& factory, const std::string& path);

// A new session of the kind the file names (else the kind of its extension),
// loaded from the file.
std::unique_ptr<TConvertSession> LoadSession(TConvertSessionObjectFactory& factory,
                                             const std::string& path);

// The save dialog's rules for a typed session file name. On success returns
// true and the path to save to: a bare name (no folder) has its spaces turned
// into "_" and goes into the documents folder "Velmora" (created when missing);
// a name without extension gets "." + defaultExt; a file that does not exist
// yet is created empty to prove it can be written. Otherwise returns false and
// the message to show.
bool ChooseSessionFileName(const std::string& typedName, const std::string& defaultExt,
                           std::string& path, std::string& message);

// The session file paths of a workspace file, one per line, in order (empty
// lines kept: they are reported as missing sessions).
std::vector<std::string> ReadWorkspace(const std::string& path);
void WriteWorkspace(const std::string& path, const std::vector<std::string>& sessions);

// The recent SQL files ("Software\Keltavo\Velmora\SqlFileList", at most 10,
// newest first).
class TSqlMruList {
public:
    static constexpr const char* kKey = "Software\\Keltavo\\Velmora\\SqlFileList";
    static void Add(const std::string& path);
    static std::vector<std::string> Items();
};

}  // namespace velmora
