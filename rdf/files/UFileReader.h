#pragma once
// Base of row sources read from a file: the file name with its checks, an
// optional extra column "FileName", and the file's description in the log.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/UDataReader.h"

namespace velmora {

class TFileReader : public TDataReader {
public:
    // Stores the file; throws "Can not find file: " + path when it does not
    // exist and "The file is empty: " + path when it has 0 bytes. Takes the
    // cached line count when CountsLines.
    void SetFileName(const std::string& fileName);
    // The same checks alone, for a caller that reads the file otherwise.
    static void CheckFile(const std::string& fileName);
    const std::string& FileName() const { return fileName_; }

    void SetAddFileNameColumn(bool add) { addFileNameColumn_ = add; }
    void SetFileNameWithoutExtension(bool without) { fileNameWithoutExtension_ = without; }
    std::int64_t LineCount() const { return lineCount_; }

    int GetColumnCount() const override;
    std::string GetColumnName(int index) const override;
    std::string_view GetValue(int index) override;
    // "From File: " + the file name.
    std::string GetDescription() const override;
    // The path without extension + "_bad" + ".csv" for .txt/.xls/.xlsx sources,
    // ".txt" otherwise.
    std::string GetBadFileName() const override;
    // The rejected-row file of a source file: beside it, "_bad" added.
    static std::string BadFileNameOf(const std::string& fileName);

    virtual bool LogsPreview() const { return true; }
    virtual bool CountsLines() const { return true; }
    // The concrete reader's value of column `index`.
    virtual std::string_view GetColumnValue(int index) = 0;

    // Describes the file in the debug log once per process.
    void LogFileInfo();

protected:
    bool addFileNameColumn_ = false;
    bool fileNameWithoutExtension_ = false;
    std::int64_t lineCount_ = 0;
    std::string fileName_;
    std::vector<std::string> columnNames_;

private:
    std::string fileNameValue_;  // the "FileName" column's text
};

}  // namespace velmora
