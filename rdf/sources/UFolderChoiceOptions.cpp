/*
 * Holds the settings of a many-files session: the folder, the filter, recursion, and what to do
 * with converted files. Scan has scanner_ list the matching paths and keeps, at each position, the
 * same file's name relative to the data folder. LoadFromFile reads the settings and then scans, so
 * IndexOfFile, ConfigureSource and ItemFile see the files of the loaded folder. RelativeName,
 * AbsolutePath and TableNameOf convert between full paths, relative names and table names.
 * AfterConvert may move the converted files away.
 */
#include "rdf/sources/UFolderChoiceOptions.h"

#include <fmt/format.h>

#include <filesystem>

#include "app/UIniFile.h"
#include "log/ULog.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace fs = std::filesystem;

void TFolderChoiceOptions::SaveToFile(const std::string& file, const std::string& section) const {
    TIniFile ini(file);
    ini.WriteString(section, "DataFolder", Folder);
    ini.WriteBool(section, "Recursive", Recursive);
    ini.WriteString(section, "Filter", Filter);
    ini.WriteBool(section, "MoveFiles", MoveFiles);
    ini.WriteString(section, "MoveToFolder", MoveToFolder);
    ini.WriteBool(section, "AddFileNameColumn", AddFileNameColumn);
    ini.WriteBool(section, "FileNameWithoutExtension", FileNameWithoutExtension);
}

void TFolderChoiceOptions::LoadFromFile(const std::string& file, const std::string& section) {
    TIniFile ini(file);
    Folder = ini.ReadString(section, "DataFolder", "");
    Recursive = ini.ReadBool(section, "Recursive", false);
    Filter = ini.ReadString(section, "Filter", "");
    if (Filter.empty()) {
        std::string ext = ini.ReadString(section, "Ext", "");
        // Older sessions: Ext "ttl" gives "*.ttl"; an empty Ext or "all" gives every file.
        Filter = ext.empty() || ext == "all" ? "*.*" : "*." + ext;
    }
    MoveFiles = ini.ReadBool(section, "MoveFiles", false);
    MoveToFolder = ini.ReadString(section, "MoveToFolder", "");
    AddFileNameColumn = ini.ReadBool(section, "AddFileNameColumn", false);
    FileNameWithoutExtension = ini.ReadBool(section, "FileNameWithoutExtension", false);
    Scan();
}

bool TFolderChoiceOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TFolderChoiceOptions*>(&other);
    return o && TDataConvertModel::Equals(other) && Folder == o->Folder && Filter == o->Filter &&
           Recursive == o->Recursive;
}

std::string TFolderChoiceOptions::DataFolder() const {
    std::string folder = Folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? folder : folder + "/";
}

void TFolderChoiceOptions::Scan() {
    scanner_.SetFolder(DataFolder());
    scanner_.SetFilter(Filter);
    scanner_.SetRecursive(Recursive);
    scanner_.Scan();
    fileNames_.clear();
    // fileNames_ holds, at each index, the relative form of the scanned path at that same index.
    for (const auto& path : scanner_.Files()) fileNames_.push_back(RelativeName(path));
}

std::string TFolderChoiceOptions::RelativeName(const std::string& path) const {
    std::string folder = DataFolder();
    std::string name = path;
    // The folder is searched anywhere in the path, not only at its start. With folder "/data/",
    // "/data/sub/c.ttl" gives "sub/c.ttl".
    std::size_t pos = folder.empty() ? std::string::npos : name.find(folder);
    if (pos != std::string::npos) name = name.substr(pos + folder.size());
    std::size_t start = name.find_first_not_of('/');
    // Leading slashes are dropped; a path holding no folder match keeps the rest unchanged.
    return start == std::string::npos ? "" : name.substr(start);
}

std::string TFolderChoiceOptions::AbsolutePath(const std::string& name) const {
    std::string folder = DataFolder();
    // A name already containing the folder is taken as a full path. Otherwise "sub/c.ttl" becomes
    // "/data/sub/c.ttl".
    if (!folder.empty() && name.find(folder) != std::string::npos) return name;
    std::size_t start = name.find_first_not_of('/');
    return folder + (start == std::string::npos ? "" : name.substr(start));
}

int TFolderChoiceOptions::IndexOfFile(const std::string& name) const {
    std::string path = AbsolutePath(name);
    const auto& files = scanner_.Files();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] == path) return static_cast<int>(i);
    return -1;
}

std::string TFolderChoiceOptions::TableNameOf(const std::string& name) const {
    std::string relative = RelativeName(name);
    std::size_t slash = relative.find_last_of('/');
    std::size_t dot = relative.rfind('.');
    // Only a dot after the last slash is an extension, so "sub.d/c" is kept as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        relative.erase(dot);
    return relative;
}

void TFolderChoiceOptions::ConfigureSource(TFileSourceOptions& source, int index) {
    source.AddFileNameColumn = AddFileNameColumn;
    source.FileNameWithoutExtension = FileNameWithoutExtension;
    const auto& files = scanner_.Files();
    // The file-name flags are copied even when the index is out of range; only the file is then
    // left unchanged.
    if (index >= 0 && index < static_cast<int>(files.size())) source.SetFileName(files[index]);
}

std::string TFolderChoiceOptions::ItemFile(int index) const {
    const auto& files = scanner_.Files();
    if (index < 0 || index >= static_cast<int>(files.size())) return "";
    return files[static_cast<std::size_t>(index)];
}

void TFolderChoiceOptions::AfterConvert(const std::vector<std::string>& files) {
    if (!MoveFiles || files.empty()) return;
    // Each warning goes to both the global and the command-line log.
    auto warn = [](const std::string& text) {
        TLog::Global().Log(TLogLevel::Warn, text);
        TLog::CmdLine().Log(TLogLevel::Warn, text);
    };
    if (MoveToFolder.empty()) {
        warn("The converted files were not moved: no folder to move them to is set.");
        return;
    }
    std::error_code ec;
    // create_directories reports through ec instead of throwing, so a folder that cannot be
    // created ends the moves with a warning.
    fs::create_directories(MoveToFolder, ec);
    if (ec) {
        warn(fmt::format(
            "The converted files were not moved: the folder \"{}\" cannot be created ({}).",
            MoveToFolder, ec.message()));
        return;
    }
    for (const auto& file : files) {
        std::string path = AbsolutePath(file);
        TMovedFile moved = MoveFileInto(path, MoveToFolder);
        if (!moved.error.empty()) {
            warn(fmt::format(
                "The converted file \"{}\" was not moved to \"{}\": {}; it stays where it is.",
                path, MoveToFolder, moved.error));
            continue;
        }
        TLog::Global().Debug("Move file " + path + " to " + moved.target);
        // MoveFileInto gave the file another name because the target folder already held one with
        // the same name.
        if (moved.renamed) {
            std::string text = fmt::format("\"{}\" was moved to \"{}\": \"{}\" is there already.",
                                           path, moved.target, fs::path(path).filename().string());
            TLog::Global().Info(text);
            TLog::CmdLine().Info(text);
        }
    }
}

}  // namespace velmora
