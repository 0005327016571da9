#pragma once
// Which files of a folder a many-files session converts, and what happens to
// them afterwards.
//
// Session keys: "DataFolder", "Recursive", "Filter" (when empty, the older "Ext":
// a value other than "" or "all" gives "*." + value, else "*.*"), "MoveFiles",
// "MoveToFolder", and for the extra file-name column "AddFileNameColumn" and
// "FileNameWithoutExtension".

#include <string>
#include <vector>

#include "engine/session/UDataConvertModel.h"
#include "rdf/files/UFolderScanner.h"

namespace velmora {

class TFileSourceOptions;

// The choice of items of a source set; the base leaves names as they are.
class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    virtual void Scan() {}
    virtual int FileCount() const { return 0; }
    virtual std::string FirstFile() const { return ""; }
    virtual std::string RelativeName(const std::string& path) const { return path; }
    virtual std::string AbsolutePath(const std::string& name) const { return name; }
    virtual std::string TableNameOf(const std::string& name) const { return name; }
    // Points the source at item `index`.
    virtual void ConfigureSource(TFileSourceOptions& source, int index) {}
    // The file of item `index`; empty when there is none.
    virtual std::string ItemFile(int index) const { return ""; }
    // After a run, with the paths of the files converted without errors.
    virtual void AfterConvert(const std::vector<std::string>& files) {}
};

class TFolderChoiceOptions : public TSourceSetChoiceOptions {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    // Reads the keys, then scans.
    void LoadFromFile(const std::string& file, const std::string& section) override;
    // Same folder, filter and recursive flag.
    bool Equals(const TDataConvertModel& other) const override;

    void Scan() override;
    int FileCount() const override { return scanner_.FileCount(); }
    std::string FirstFile() const override { return scanner_.FirstFile(); }
    // Scanned files relative to the data folder ("sub/c.ttl").
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    const std::vector<std::string>& FilePaths() const { return scanner_.Files(); }
    std::string RelativeName(const std::string& path) const override;
    std::string AbsolutePath(const std::string& name) const override;
    // Position of AbsolutePath(name) among the scanned paths; -1 when absent.
    int IndexOfFile(const std::string& name) const;
    // The relative name without its extension, folders kept ("sub/c").
    std::string TableNameOf(const std::string& name) const override;
    void ConfigureSource(TFileSourceOptions& source, int index) override;
    std::string ItemFile(int index) const override;
    // Moves each file to MoveToFolder when MoveFiles is set; a failed move is
    // logged and does not stop the others.
    void AfterConvert(const std::vector<std::string>& files) override;

    // The data folder with one trailing "/".
    std::string DataFolder() const;

    std::string Folder;
    std::string Filter = "*.*";
    bool Recursive = false;
    bool AddFileNameColumn = false;
    bool FileNameWithoutExtension = false;
    bool MoveFiles = false;
    std::string MoveToFolder;

private:
    TFolderScanner scanner_;
    std::vector<std::string> fileNames_;
};

}  // namespace velmora
