#include "rdf/sources/URdfSourceOptions.h"

#include <filesystem>

#include "app/UAppContext.h"
#include "app/UIniFile.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UNameList.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"

namespace velmora {

TRdfSourceOptions::TRdfSourceOptions() {
    SetReader(std::make_unique<TRdfReader>());
}

TRdfReader& TRdfSourceOptions::RdfReader() {
    return static_cast<TRdfReader&>(*reader_);
}

void TRdfSourceOptions::SaveToFile(const std::string& file, const std::string& section) const {
    TFileSourceOptions::SaveToFile(file, section);
    TIniFile ini(file);
    ini.WriteString(section, "RdfDataMode", DataViewMode);
    ini.WriteString(section, "RdfClassType", classType_);
    // Sessions that expand, as every session did before the key, do not get it.
    if (KeepPrefixedNames)
        ini.WriteString(section, "PrefixedNames", "Keep");
    else if (ini.ValueExists(section, "PrefixedNames"))
        ini.DeleteKey(section, "PrefixedNames");
}

void TRdfSourceOptions::BindContext(const TAppContext& context) {
    keepDownloaded_ = context.GUIMode;
}

void TRdfSourceOptions::LoadFromFile(const std::string& file, const std::string& section) {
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
    SetClassType(ini.ReadString(section, "RdfClassType", ""));
    std::string prefixed = ini.ReadString(section, "PrefixedNames", "");
    if (!prefixed.empty() && !SameTextIgnoringCase(prefixed, "Keep") &&
        !SameTextIgnoringCase(prefixed, "Expand"))
        throw TSessionFileError::BadValue(file, "PrefixedNames", prefixed, "is not Keep or Expand");
    KeepPrefixedNames = SameTextIgnoringCase(prefixed, "Keep");
    // The window keeps a downloaded file for the user to look at; a command-line
    // run always fetches the current one.
    if (!SourceUrl.empty() && (!keepDownloaded_ || !std::filesystem::exists(sourceFile_)))
        Download();
}

bool TRdfSourceOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TRdfSourceOptions*>(&other);
    if (!o) return false;
    if (DataViewMode != o->DataViewMode || KeepPrefixedNames != o->KeepPrefixedNames) return false;
    if (DataViewMode == TRdfFileStruct::kModeRelational && classType_ != o->classType_)
        return false;
    return TFileSourceOptions::Equals(other);
}

void TRdfSourceOptions::ConfigureReader() {
    TFileSourceOptions::ConfigureReader();
    TRdfReader& reader = RdfReader();
    reader.SetFileName(sourceFile_);
    reader.SetDataViewMode(DataViewMode);
    reader.SetClassType(classType_);
    reader.SetKeepPrefixedNames(KeepPrefixedNames);
    if (DataViewMode == TRdfFileStruct::kModeRelational && !classType_.empty())
        DefaultTableName = LocalName(classType_);
}

void TRdfSourceOptions::SetClassType(const std::string& classType) {
    classType_ = classType;
    if (DataViewMode == TRdfFileStruct::kModeRelational && !classType_.empty())
        DefaultTableName = LocalName(classType_);
}

std::string TRdfSourceOptions::GetSourceText() const {
    if (!SourceUrl.empty()) return SourceUrl;
    std::string text = sourceFile_ + " DataMode: " + DataViewMode;
    if (DataViewMode == TRdfFileStruct::kModeRelational) text += " ClassType: " + classType_;
    return text;
}

}  // namespace velmora
