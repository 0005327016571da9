#pragma once
// The source of a session read from a file (or from a URL downloaded to a file):
// which file, which of its columns, a sample of its rows, and the reader that
// delivers them.
//
// Session keys: "Columns" (selected indexes, 1-based, joined by "|"),
// "SelectedColumnNames" (joined by "|"), "MapColumns", "SourceFile" ("DataFile"
// is read when "SourceFile" is empty), "SourceUrl".

#include <memory>
#include <string>
#include <vector>

#include "engine/io/UPartColumnDataReader.h"
#include "engine/session/USourceOptions.h"
#include "rdf/files/UFileReader.h"

namespace velmora {

class TFileSourceOptions : public TSourceOptions {
public:
    static constexpr int kSampleRows = 10;

    TFileSourceOptions();
    ~TFileSourceOptions() override;

    void SaveToFile(const std::string& file, const std::string& section) const override;
    // Loads the keys; a source with a URL is downloaded again in headless runs,
    // and in the window when the local copy is missing.
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Reads every column name and up to 10 sample rows.
    void AfterLoad() override;
    // The base description, CR LF, "Source:" and the source text.
    std::string GetDescription() const override;

    void Prepare() override;
    // The sample just read stands for the coming Prepare, which then does not
    // read the file again: a folder run selects each file and prepares it
    // straight after, with nothing changed in between.
    void KeepSampleForPrepare() { sampleKept_ = true; }
    TDataReader* GetReader() override;
    void SelectAllColumns() override;
    std::vector<std::string> GetOriginColumnNames() const override { return allColumnNames_; }
    int GetSelectedColumnCount() const override;
    // The sample of the columns that will be written (all columns when all
    // are selected), so that samplers line up with the written fields.
    const TSampleRows& GetSampleRows() const override;
    // The sample of every column of the source.
    const TSampleRows& AllSampleRows() const { return sampleRows_; }
    std::string GetSourceFile() const override { return sourceFile_; }

    // Stores the local file; the source name and the suggested table name
    // become the file's base name.
    virtual void SetFileName(const std::string& path);
    // The URL when set, else the file.
    virtual std::string GetSourceText() const;
    // Passes the file-name-column flags (and, in descendants, more) to the reader.
    virtual void ConfigureReader();
    // Fetches SourceUrl into SourceFile; throws "Download exception: " + message.
    void Download();

    // "url" and "datafile" by name (case-insensitive); other names give "".
    std::string GetParameter(const std::string& name) const;
    void SetParameter(const std::string& name, const std::string& value);

    bool AllColumnsSelected() const;
    // Position of each selected name among all column names (ignoring case);
    // -1 for a name the source no longer has.
    std::vector<int> IndexesOfNames() const;

    std::string SetType = "SetType1To1";
    std::string ItemSetType;
    std::string SourceName;
    std::string DefaultTableName;
    bool MapColumns = false;
    std::vector<int> SelectedIndexes;  // 0-based
    std::vector<std::string> SelectedNames;
    std::string SourceUrl;
    bool AddFileNameColumn = false;
    bool FileNameWithoutExtension = false;

    const std::string& SourceFile() const { return sourceFile_; }
    TFileReader& Reader() { return *reader_; }

protected:
    // The reader of this kind of file; called once by the concrete constructor.
    void SetReader(std::unique_ptr<TFileReader> reader) { reader_ = std::move(reader); }

    std::string sourceFile_;
    std::vector<std::string> allColumnNames_;
    TSampleRows sampleRows_;
    TSampleRows selectedSample_;  // sampleRows_ projected on SelectedIndexes
    std::unique_ptr<TFileReader> reader_;
    TPartColumnDataReaderAdapter adapter_;
    bool sampleKept_ = false;
};

}  // namespace velmora
