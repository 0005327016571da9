/*
 * Lists the files of one folder, and with recursion its subfolders, that pass a wildcard filter
 * and an exact extension test, collecting their paths in files_ and counting them. Scan clears the
 * results and descends from folder_. Each ScanFolder call reads its folder's entries into sorted
 * name lists and accepts its files before recursing into subfolders in name order. firstFile_ is
 * the first accepted file whose size allows it.
 */
#include "rdf/files/UFolderScanner.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string ExtensionOf(const std::string& name) {
    // The last dot counts: "a.tar.gz" gives ".gz", and a name with no dot gives "".
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    return name.substr(dot);
}

}  // namespace

std::string TFolderScanner::FilterExtension(const std::string& filter) {
    std::string ext = ExtensionOf(filter);
    if (ext.empty() || ext == ".*") return ".*";
    return ext;
}

void TFolderScanner::SetFolder(const std::string& folder) {
    folder_ = folder;
    // Keeps paths joinable by plain concatenation in ScanFolder: "data" and "x.ttl" become
    // "data/x.ttl".
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void TFolderScanner::Clear() {
    fileCount_ = 0;
    firstFile_.clear();
    files_.clear();
}

void TFolderScanner::Scan() {
    Clear();
    if (folder_.empty()) return;
    ScanFolder(folder_);
}

void TFolderScanner::ScanFolder(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> fileNames;
    std::vector<std::string> subfolders;
    // An error opening or advancing the listing ends it quietly; the names read so far are still
    // used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeEc;
        if (it->is_directory(typeEc)) {
            subfolders.push_back(name);
        } else {
            fileNames.push_back(name);
        }
    }
    std::sort(fileNames.begin(), fileNames.end());
    std::sort(subfolders.begin(), subfolders.end());

    const std::string filterExt = FilterExtension(filter_);
    const std::string pattern = filter_.empty() ? "*" : filter_;
    for (const auto& name : fileNames) {
        if (name.find("DS_Store") != std::string::npos) continue;
        // fnmatch with "*.*" needs a dot, so that filter is let through here and dotless names are
        // accepted too: "README" passes, and its extension test is skipped because
        // FilterExtension("*.*") is ".*".
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0 && pattern != "*.*") continue;
        if (filterExt != ".*" && ExtensionOf(name) != filterExt) continue;
        std::string path = folder + name;
        ++fileCount_;
        files_.push_back(path);
        // firstFile_ stays unset after earlier empty files, so a later file, even one in a
        // subfolder, can become the first file.
        if (firstFile_.empty()) {
            std::error_code sizeEc;
            // A size that cannot be read counts as not empty.
            bool empty = fs::file_size(path, sizeEc) == 0 && !sizeEc;
            if (acceptEmptyFirstFile_ || !empty) firstFile_ = path;
        }
    }
    if (!recursive_) return;
    for (const auto& sub : subfolders) ScanFolder(folder + sub + "/");
}

}  // namespace velmora
