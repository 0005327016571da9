#pragma once
// Finds the files of a folder that match a filter such as "*.ttl".
//
// The wildcard matches names regardless of case, as users type filters, but a
// file is accepted only when its extension equals the filter's exactly (".*"
// accepts any): "*.ttl" takes a.ttl and not b.TTL. Files of a folder come
// before those of its subfolders; names are taken in sorted order so that runs
// are repeatable. Hidden entries (names starting with ".") and names containing
// "DS_Store" are skipped.

#include <string>
#include <vector>

namespace velmora {

class TFolderScanner {
public:
    // Folder to scan; a trailing "/" is added when missing.
    void SetFolder(const std::string& folder);
    void SetFilter(const std::string& filter) { filter_ = filter; }
    void SetRecursive(bool recursive) { recursive_ = recursive; }
    void SetAcceptEmptyFirstFile(bool accept) { acceptEmptyFirstFile_ = accept; }

    void Clear();
    // A missing or unreadable folder yields no files; nothing is raised.
    void Scan();

    const std::string& Folder() const { return folder_; }
    int FileCount() const { return fileCount_; }
    // The first accepted file that is not empty (unless empty ones are
    // accepted); empty when there is none.
    const std::string& FirstFile() const { return firstFile_; }
    const std::vector<std::string>& Files() const { return files_; }

    // The extension of a filter or file name from its last dot (".ttl"), with
    // "*.*" and a filter without extension giving ".*".
    static std::string FilterExtension(const std::string& filter);

private:
    void ScanFolder(const std::string& folder);

    std::string folder_;
    std::string filter_ = "*.*";
    bool recursive_ = false;
    bool acceptEmptyFirstFile_ = false;
    int fileCount_ = 0;
    std::string firstFile_;
    std::vector<std::string> files_;
};

}  // namespace velmora
