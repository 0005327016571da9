/*
 * Keeps the file source of a session: which local file or URL, which columns are selected, and a
 * sample of up to kSampleRows rows read through the reader that SetReader installed. LoadFromFile
 * and SaveToFile map these fields to session keys. AfterLoad reads all column names and the
 * sample. Prepare then turns SelectedNames into SelectedIndexes and projects the sample onto them.
 * GetReader hands out either the raw reader or adapter_ wrapping it over the selected indexes, so
 * Prepare and GetReader must see the same column names that AfterLoad read.
 */
#include "rdf/sources/UFileSourceOptions.h"

#include <strings.h>

#include <filesystem>

#include "app/UApp.h"
#include "app/UIniFile.h"
#include "engine/report/UProgressMonitor.h"
#include "log/ULog.h"
#include "rdf/files/UFileDownloader.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Puts '|' between items and not after the last one, so {"2","5"} gives "2|5" and an empty list
// gives "".
std::string JoinBar(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += '|';
        out += items[i];
    }
    return out;
}

std::vector<std::string> SplitBar(const std::string& text) {
    std::vector<std::string> pieces;
    // Whitespace-only text gives no pieces at all, so an empty key loads as an empty selection.
    if (Trim(text).empty()) return pieces;
    SplitText(text, '|', pieces);
    return pieces;
}

// Each item ends with CR LF; AllColumnsSelected compares two whole name lists through this text.
std::string JoinLines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += item + "\r\n";
    return out;
}

// Where a URL source lands when the session names no local file.
std::string DownloadTarget(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = path.substr(path.find_last_of('/') + 1);
    // A URL ending in '/' or holding no '/' gets the fixed name instead.
    if (name.empty() || path.find('/') == std::string::npos) name = "download.rdf";
    return AppDataFolder("Velmora") + name;
}

}  // namespace

TFileSourceOptions::TFileSourceOptions() = default;
TFileSourceOptions::~TFileSourceOptions() = default;

void TFileSourceOptions::SaveToFile(const std::string& file, const std::string& section) const {
    TIniFile ini(file);
    std::vector<std::string> columns;
    // Indexes are stored 1-based, so SelectedIndexes {0,3} is written as "1|4".
    for (int index : SelectedIndexes) columns.push_back(std::to_string(index + 1));
    ini.WriteString(section, "Columns", JoinBar(columns));
    ini.WriteString(section, "SelectedColumnNames", JoinBar(SelectedNames));
    ini.WriteBool(section, "MapColumns", MapColumns);
    ini.WriteString(section, "SourceFile", sourceFile_);
    ini.WriteString(section, "SourceUrl", SourceUrl);
}

void TFileSourceOptions::LoadFromFile(const std::string& file, const std::string& section) {
    TIniFile ini(file);
    MapColumns = ini.ReadBool(section, "MapColumns", false);
    SelectedIndexes.clear();
    // Turns "1|4" back into {0,3}; pieces that do not parse as integers are skipped.
    for (const auto& piece : SplitBar(ini.ReadString(section, "Columns", ""))) {
        std::int64_t index;
        if (TIniFile::TryParseInteger(piece, index))
            SelectedIndexes.push_back(static_cast<int>(index - 1));
    }
    SelectedNames = SplitBar(ini.ReadString(section, "SelectedColumnNames", ""));
    // SetFileName also clears sampleKept_, so the next Prepare reads the newly loaded file.
    SetFileName(ini.ReadString(section, "SourceFile", ""));
    if (sourceFile_.empty()) SetFileName(ini.ReadString(section, "DataFile", ""));
    SourceUrl = ini.ReadString(section, "SourceUrl", "");
}

bool TFileSourceOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TFileSourceOptions*>(&other);
    if (!o || !TDataConvertModel::Equals(other)) return false;
    // Only the one-to-one set compares the source itself. This object's URL decides the test: with
    // a URL, only the URLs must match; without one, only the files must.
    if (SetType == "SetType1To1") {
        if (!SourceUrl.empty()) {
            if (SourceUrl != o->SourceUrl) return false;
        } else if (sourceFile_ != o->sourceFile_) {
            return false;
        }
    }
    return SelectedIndexes == o->SelectedIndexes && SelectedNames == o->SelectedNames &&
           MapColumns == o->MapColumns;
}

void TFileSourceOptions::SetFileName(const std::string& path) {
    // A kept sample belongs to the previous file and must not stand in for the new one.
    sampleKept_ = false;
    sourceFile_ = path;
    SourceName = FileBaseName(path);
    DefaultTableName = SourceName;
}

std::string TFileSourceOptions::GetSourceText() const {
    return SourceUrl.empty() ? sourceFile_ : SourceUrl;
}

std::string TFileSourceOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\nSource:" + GetSourceText();
}

void TFileSourceOptions::ConfigureReader() {
    reader_->SetAddFileNameColumn(AddFileNameColumn);
    reader_->SetFileNameWithoutExtension(FileNameWithoutExtension);
}

void TFileSourceOptions::AfterLoad() {
    allColumnNames_.clear();
    sampleRows_.clear();
    ConfigureReader();
    // The reader is opened for the sample size only. Everything after this is guarded so that the
    // reader is closed before any error goes on to the caller.
    reader_->OpenFirst(kSampleRows);
    try {
        int columns = reader_->GetColumnCount();
        for (int i = 0; i < columns; ++i) allColumnNames_.push_back(reader_->GetColumnName(i));
        for (int row = 0; row < kSampleRows && reader_->HasNext(); ++row) {
            // Row 0 uses the record OpenFirst left current; each later row first advances and
            // stops once no record remains.
            if (row > 0) reader_->Next();
            if (!reader_->HasNext()) break;
            std::vector<std::string> cells;
            cells.reserve(columns);
            for (int i = 0; i < columns; ++i) cells.emplace_back(reader_->GetValue(i));
            sampleRows_.push_back(std::move(cells));
        }
    } catch (...) {
        reader_->Close();
        throw;
    }
    reader_->Close();
}

void TFileSourceOptions::Prepare() {
    // The flag is reset either way, so only the one Prepare right after KeepSampleForPrepare skips
    // the reread.
    if (!sampleKept_) AfterLoad();
    sampleKept_ = false;
    // Names decide when a session lists them: columns of an RDF view move when
    // the data changes, their names do not.
    if (!SelectedNames.empty())
        SelectedIndexes = IndexesOfNames();
    else if (SelectedIndexes.empty())
        SelectAllColumns();
    selectedSample_.clear();
    for (const auto& row : sampleRows_) {
        std::vector<std::string> cells;
        for (int index : SelectedIndexes)
            cells.push_back(index >= 0 && index < static_cast<int>(row.size()) ? row[index] : "");
        selectedSample_.push_back(std::move(cells));
    }
    ConfigureReader();
}

const TSampleRows& TFileSourceOptions::GetSampleRows() const {
    return AllColumnsSelected() ? sampleRows_ : selectedSample_;
}

std::vector<int> TFileSourceOptions::IndexesOfNames() const {
    std::vector<int> indexes;
    for (const auto& name : SelectedNames) {
        int found = -1;
        for (std::size_t i = 0; i < allColumnNames_.size(); ++i) {
            // The first name that matches ignoring case wins, so two selected names matching one
            // column both map to that index.
            if (strcasecmp(allColumnNames_[i].c_str(), name.c_str()) == 0) {
                found = static_cast<int>(i);
                break;
            }
        }
        indexes.push_back(found);
    }
    return indexes;
}

void TFileSourceOptions::SelectAllColumns() {
    SelectedIndexes.clear();
    for (int i = 0; i < static_cast<int>(allColumnNames_.size()); ++i) SelectedIndexes.push_back(i);
    // Names are filled in too, so a saved session keeps the selection by name.
    SelectedNames = allColumnNames_;
}

int TFileSourceOptions::GetSelectedColumnCount() const {
    return static_cast<int>(SelectedIndexes.size());
}

bool TFileSourceOptions::AllColumnsSelected() const {
    if (!SelectedNames.empty())
        return Trim(JoinLines(SelectedNames)) == Trim(JoinLines(allColumnNames_));
    return SelectedIndexes.size() == allColumnNames_.size();
}

TDataReader* TFileSourceOptions::GetReader() {
    if (AllColumnsSelected()) return reader_.get();
    std::vector<std::string> map;
    // Names are resolved again against the current columns before the map is built. For example,
    // indexes {2,0} become the map {"2","0"}.
    if (!SelectedNames.empty()) SelectedIndexes = IndexesOfNames();
    for (int index : SelectedIndexes) map.push_back(std::to_string(index));
    return adapter_.Wrap(*reader_, map);
}

std::string TFileSourceOptions::GetParameter(const std::string& name) const {
    if (strcasecmp(name.c_str(), "url") == 0) return SourceUrl;
    if (strcasecmp(name.c_str(), "datafile") == 0) return sourceFile_;
    return "";
}

void TFileSourceOptions::SetParameter(const std::string& name, const std::string& value) {
    // Only the URL can be set this way; "datafile" can be read but not set.
    if (strcasecmp(name.c_str(), "url") == 0) SourceUrl = value;
}

void TFileSourceOptions::Download() {
    TLogger& log = TLog::CmdLine();
    // With no local file, the URL's last segment under the app data folder becomes the source
    // file.
    if (sourceFile_.empty()) SetFileName(DownloadTarget(SourceUrl));
    log.Info("Start download");
    log.Info("From " + SourceUrl);
    log.Info("To " + sourceFile_);
    std::string error;
    {
        TMockProgressMonitor monitor;
        TFileDownloader downloader;
        downloader.SetMonitor(&monitor);
        try {
            downloader.Download(SourceUrl, sourceFile_);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    log.Info("End download");
    if (!error.empty()) throw std::runtime_error("Download exception: " + error);
}

}  // namespace velmora
