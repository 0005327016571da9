/*
 * Provides the shared part of file-based row sources. One stat call checks that the file exists,
 * is regular and is not empty, and the same call supplies the modification time used as the
 * line-count cache key. The optional FileName column is appended after the concrete reader's
 * columns, while other values come from GetColumnValue. The rejected-row file name is derived from
 * the source path.
 */
#include "rdf/files/UFileReader.h"

#include <sys/stat.h>

#include <stdexcept>

#include "text/UFileLineCountCache.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {
struct stat CheckedStat(const std::string& fileName) {
    struct stat st {};
    // A directory or other non-regular file gets the same not-found message as a missing one.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("Can not find file: " + fileName);
    if (st.st_size == 0) throw std::runtime_error("The file is empty: " + fileName);
    return st;
}
}  // namespace

void TFileReader::CheckFile(const std::string& fileName) {
    CheckedStat(fileName);
}

void TFileReader::SetFileName(const std::string& fileName) {
    // One look at the file for its kind, size and version: a folder run sets
    // every file twice.
    struct stat st = CheckedStat(fileName);
    fileName_ = fileName;
    if (CountsLines())
        lineCount_ = TFileLineCountCache::GetLineCount(
            fileName,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    // With no slash, npos + 1 wraps to 0 and the whole name is taken.
    std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    fileNameValue_ = fileNameWithoutExtension_ ? FileBaseName(name) : name;
}

int TFileReader::GetColumnCount() const {
    return static_cast<int>(columnNames_.size()) + (addFileNameColumn_ ? 1 : 0);
}

std::string TFileReader::GetColumnName(int index) const {
    if (addFileNameColumn_ && index == static_cast<int>(columnNames_.size())) return "FileName";
    // Indexes outside both the file's columns and the FileName column give an empty name.
    if (index < 0 || index >= static_cast<int>(columnNames_.size())) return "";
    return columnNames_[index];
}

std::string_view TFileReader::GetValue(int index) {
    if (addFileNameColumn_ && index == static_cast<int>(columnNames_.size())) {
        std::string name = fileName_.substr(fileName_.find_last_of('/') + 1);
        fileNameValue_ = fileNameWithoutExtension_ ? FileBaseName(name) : name;
        // The view refers to fileNameValue_ and stays valid until the next call or SetFileName.
        return fileNameValue_;
    }
    return GetColumnValue(index);
}

std::string TFileReader::GetDescription() const {
    return "From File: " + fileName_;
}

std::string TFileReader::GetBadFileName() const {
    return BadFileNameOf(fileName_);
}

std::string TFileReader::BadFileNameOf(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::size_t dot = fileName.rfind('.');
    std::string ext;
    std::string stem = fileName;
    // A dot counts only after the last slash: "a/b.xlsx" gives "a/b_bad.csv", "dir.v2/data" gives
    // "dir.v2/data_bad.txt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = fileName.substr(dot);
        stem = fileName.substr(0, dot);
    }
    bool csv = ext == ".txt" || ext == ".xls" || ext == ".xlsx";
    return stem + "_bad" + (csv ? ".csv" : ".txt");
}

void TFileReader::LogFileInfo() {
    DescribeFileInLog(fileName_, CountsLines(), LogsPreview());
}

}  // namespace velmora
