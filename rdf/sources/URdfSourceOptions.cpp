/*
 * Extends the file source with RDF view settings and installs a TRdfReader as its reader.
 * SaveToFile and LoadFromFile first run the base class on the same section and then handle the RDF
 * keys; loading rejects values it cannot read and may download the URL source. BindContext has to
 * run before LoadFromFile for the window's keep-downloaded rule to apply. ConfigureReader passes
 * file, mode, class, prefix and multi-value settings to the reader before each read.
 * DecideColumnTypes reads the file again through a separate TRdfFileStruct to choose a column type
 * for each column.
 */
#include "rdf/sources/URdfSourceOptions.h"

#include <filesystem>
#include <optional>

#include "app/UAppContext.h"
#include "app/UIniFile.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UNameList.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

std::string ColumnPoliciesText(const std::map<std::string, TMultiValues>& byColumn) {
    std::string text;
    // The map is sorted by column name, so "tag" and "author" are written with "author" first.
    for (const auto& [column, policy] : byColumn) {
        if (!text.empty()) text += ';';
        text += column + "=" + MultiValuesWord(policy);
    }
    return text;
}

// "column=Policy;column=Policy"; raises naming the key and the part it cannot
// read, or the part that names a column again.
std::map<std::string, TMultiValues> ReadColumnPolicies(const std::string& file,
                                                       const std::string& text) {
    std::map<std::string, TMultiValues> byColumn;
    std::size_t start = 0;
    // "<=" lets the last part, which has no ';' after it, be read too; empty parts, as in
    // "a=Json;;", are skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string part = Trim(text.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        // The last '=' splits the part, so a column name may itself hold '='. A leading '=' leaves
        // no column name and is refused.
        std::size_t equals = part.rfind('=');
        std::optional<TMultiValues> policy;
        if (equals != std::string::npos && equals > 0)
            policy = MultiValuesOf(Trim(part.substr(equals + 1)));
        if (!policy)
            throw TSessionFileError::BadValue(
                file, "MultiValueColumns", part,
                "is not column=Join, column=First, column=Json or column=Table");
        std::string column = Trim(part.substr(0, equals));
        // Two policies for one column: whichever won, the other was meant.
        if (!byColumn.emplace(column, *policy).second)
            throw TSessionFileError::BadValue(
                file, "MultiValueColumns", part,
                "names the column " + column + " a second time; each column has one policy");
    }
    return byColumn;
}

}  // namespace

TRdfSourceOptions::TRdfSourceOptions() {
    // RdfReader and SubjectKeyLength cast reader_ to TRdfReader on the strength of this line.
    SetReader(std::make_unique<TRdfReader>());
}

TRdfReader& TRdfSourceOptions::RdfReader() {
    return static_cast<TRdfReader&>(*reader_);
}

void TRdfSourceOptions::SaveToFile(const std::string& file, const std::string& section) const {
    // The base keys are written first, then the RDF keys into the same section.
    TFileSourceOptions::SaveToFile(file, section);
    TIniFile ini(file);
    ini.WriteString(section, "RdfDataMode", DataViewMode);
    ini.WriteString(section, "RdfClassType", classType_);
    // Sessions that expand, as every session did before the key, do not get it.
    if (KeepPrefixedNames)
        ini.WriteString(section, "PrefixedNames", "Keep");
    else if (ini.ValueExists(section, "PrefixedNames"))
        ini.DeleteKey(section, "PrefixedNames");
    // Nor do sessions that join several values, as every one did before.
    if (MultiValues != TMultiValues::Join)
        ini.WriteString(section, "MultiValues", MultiValuesWord(MultiValues));
    else if (ini.ValueExists(section, "MultiValues"))
        ini.DeleteKey(section, "MultiValues");
    // Clearing the per-column policies removes the key left by an earlier save.
    if (!MultiValueColumns.empty())
        ini.WriteString(section, "MultiValueColumns", ColumnPoliciesText(MultiValueColumns));
    else if (ini.ValueExists(section, "MultiValueColumns"))
        ini.DeleteKey(section, "MultiValueColumns");
}

void TRdfSourceOptions::BindContext(const TAppContext& context) {
    keepDownloaded_ = context.GUIMode;
}

void TRdfSourceOptions::LoadFromFile(const std::string& file, const std::string& section) {
    // The base load sets sourceFile_ and SourceUrl, which the download test at the end relies on.
    TFileSourceOptions::LoadFromFile(file, section);
    TIniFile ini(file);
    DataViewMode = ini.ReadString(section, "RdfDataMode", "");
    // Another word would run as S-P-O: a table of another shape than asked for.
    for (const char* mode : {TRdfFileStruct::kModeSPO, TRdfFileStruct::kModeRelational})
        if (SameTextIgnoringCase(DataViewMode, mode)) DataViewMode = mode;
    if (!DataViewMode.empty() && DataViewMode != TRdfFileStruct::kModeSPO &&
        DataViewMode != TRdfFileStruct::kModeRelational)
        throw TSessionFileError::BadValue(file, "RdfDataMode", DataViewMode,
                                          "is not a view (S-P-O or Relational)");
    // Runs after DataViewMode is known, so a relational class can set DefaultTableName.
    SetClassType(ini.ReadString(section, "RdfClassType", ""));
    std::string prefixed = ini.ReadString(section, "PrefixedNames", "");
    if (!prefixed.empty() && !SameTextIgnoringCase(prefixed, "Keep") &&
        !SameTextIgnoringCase(prefixed, "Expand"))
        throw TSessionFileError::BadValue(file, "PrefixedNames", prefixed, "is not Keep or Expand");
    // An empty value means Expand, as in sessions written before the key.
    KeepPrefixedNames = SameTextIgnoringCase(prefixed, "Keep");
    std::string multi = ini.ReadString(section, "MultiValues", "");
    // An absent key means Join; an unknown word gives no policy and is refused.
    std::optional<TMultiValues> policy = multi.empty() ? TMultiValues::Join : MultiValuesOf(multi);
    if (!policy)
        throw TSessionFileError::BadValue(file, "MultiValues", multi,
                                          "is not Join, First, Json or Table");
    MultiValues = *policy;
    MultiValueColumns = ReadColumnPolicies(file, ini.ReadString(section, "MultiValueColumns", ""));
    // The window keeps a downloaded file for the user to look at; a command-line
    // run always fetches the current one.
    if (!SourceUrl.empty() && (!keepDownloaded_ || !std::filesystem::exists(sourceFile_)))
        Download();
}

bool TRdfSourceOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TRdfSourceOptions*>(&other);
    if (!o) return false;
    // The RDF settings are compared before the base file, column and URL test.
    if (DataViewMode != o->DataViewMode || KeepPrefixedNames != o->KeepPrefixedNames ||
        MultiValues != o->MultiValues || MultiValueColumns != o->MultiValueColumns)
        return false;
    // The class only matters to the relational view.
    if (DataViewMode == TRdfFileStruct::kModeRelational && classType_ != o->classType_)
        return false;
    return TFileSourceOptions::Equals(other);
}

void TRdfSourceOptions::ConfigureReader() {
    // The base flags go first; the RDF settings then complete the reader's setup.
    TFileSourceOptions::ConfigureReader();
    TRdfReader& reader = RdfReader();
    reader.SetFileName(sourceFile_);
    reader.SetDataViewMode(DataViewMode);
    reader.SetClassType(classType_);
    reader.SetKeepPrefixedNames(KeepPrefixedNames);
    reader.SetMultiValues(MultiValues, MultiValueColumns);
    // This runs after SetFileName, so the class's local name replaces the file's base name as the
    // suggested table name.
    if (DataViewMode == TRdfFileStruct::kModeRelational && !classType_.empty())
        DefaultTableName = LocalName(classType_);
}

void TRdfSourceOptions::SetClassType(const std::string& classType) {
    classType_ = classType;
    // Only when the mode is relational at the time of the call; ConfigureReader applies the same
    // rule again later.
    if (DataViewMode == TRdfFileStruct::kModeRelational && !classType_.empty())
        DefaultTableName = LocalName(classType_);
}

std::int64_t TRdfSourceOptions::SubjectKeyLength() const {
    // -1 outside the relational view; otherwise the length comes from what the reader has read.
    if (DataViewMode != TRdfFileStruct::kModeRelational) return -1;
    return static_cast<const TRdfReader&>(*reader_).LongestSubject();
}

std::vector<TColumnTypeChoice> TRdfSourceOptions::DecideColumnTypes() {
    TRdfFileStruct structure;
    // The structure gets the same prefix setting as the reader, so types are decided from the same
    // text that will be written.
    structure.SetKeepPrefixedNames(KeepPrefixedNames);
    structure.Build(sourceFile_);
    std::vector<TColumnTypeChoice> choices;
    if (DataViewMode == TRdfFileStruct::kModeRelational) {
        structure.SetDataViewMode(TRdfFileStruct::kModeRelational);
        structure.SetMultiValues(MultiValues, MultiValueColumns);
        TClassProfile profile = structure.Profile(classType_);
        for (TColumnProfile& column : profile.Columns)
            choices.push_back({std::move(column.SqlType), std::move(column.TypeReason)});
        return choices;
    }
    // Every row of the view, across the chunks of a large file: a type from
    // the first chunk alone could refuse a later value.
    std::vector<TColumnTypeDecision> columns;
    structure.OpenQuery();
    for (structure.MoveTo(0); structure.HasMore(); structure.Next()) {
        const int width = structure.FieldCount();
        // The decisions grow to the widest row seen, so a short first row does not drop later
        // columns.
        if (static_cast<int>(columns.size()) < width)
            columns.resize(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i)
            columns[static_cast<std::size_t>(i)].Add(structure.FieldText(i), {});
    }
    structure.CloseQuery();
    // The result has exactly one choice per origin column: extra fields are cut off, and missing
    // ones get decisions that saw no value.
    columns.resize(GetOriginColumnNames().size());
    for (const TColumnTypeDecision& column : columns) choices.push_back(column.Decide());
    return choices;
}

bool TRdfSourceOptions::HoldsJson(int column) const {
    // Column 0 and the S-P-O view never hold JSON.
    if (DataViewMode != TRdfFileStruct::kModeRelational || column <= 0) return false;
    std::vector<std::string> names = GetOriginColumnNames();
    if (column >= static_cast<int>(names.size())) return false;
    return ColumnPolicy(names[static_cast<std::size_t>(column)]) == TMultiValues::Json;
}

TMultiValues TRdfSourceOptions::ColumnPolicy(const std::string& column) const {
    // The lookup is by exact, case-sensitive name; a column with no entry uses MultiValues.
    auto it = MultiValueColumns.find(column);
    return it == MultiValueColumns.end() ? MultiValues : it->second;
}

std::string TRdfSourceOptions::GetSourceText() const {
    if (!SourceUrl.empty()) return SourceUrl;
    std::string text = sourceFile_ + " DataMode: " + DataViewMode;
    // The class appears only in the relational view, where it selects the rows.
    if (DataViewMode == TRdfFileStruct::kModeRelational) text += " ClassType: " + classType_;
    return text;
}

}  // namespace velmora
