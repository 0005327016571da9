#pragma once
// The kind of a session: its kind name ("RdfToTable"), source type, destination
// type and how the source is stored. The kind decides which source set, item map
// and destination set the session holds.

#include <string>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

// Kind names of this application and the session file extensions they use.
inline constexpr const char* kRdfToTable = "RdfToTable";        // ".rif", one file
inline constexpr const char* kRdfSetToTable = "RdfSetToTable";  // ".rin", files of a folder

// Set types of source and item sets.
inline constexpr const char* kSetType1To1 = "SetType1To1";
inline constexpr const char* kSetTypeNTo1 = "SetTypeNTo1";

// How a kind maps source items to destination items, by whether each type
// contains "Set".
enum class TConvertSetKind {
    OneToOne,  // neither type is a set
    NToOne,    // only the source type is a set: many files into one table
    NToN,      // both are sets: not supported by this application
    Invalid,   // only the destination type is a set
};

class TConvertTypeOptions : public TDataConvertModel {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    // All four texts equal (exact comparison).
    bool Equals(const TDataConvertModel& other) const override;

    // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
    std::string GetFormatText() const;

    // ConvertType := name; SourceType := the text before the first "To", DestType
    // := the text after it (both empty when there is no "To"); SourceStoreType
    // emptied.
    void SetKindName(const std::string& name);
    // Copies all four fields; a missing source or destination type is derived
    // from ConvertType as in SetKindName.
    void Assign(const TConvertTypeOptions& other);

    TConvertSetKind GetSetKind() const;
    // The text before "Set" ("RdfSet" -> "Rdf"); the type itself without "Set".
    static std::string BaseTypeOfSet(const std::string& type);

    // Reads the four keys from a session file's session section. False (and the
    // fields unchanged) when the file has no session section or the section lacks
    // a source or destination type; the caller then falls back to the kind of the
    // file's extension.
    bool ReadFromSessionFile(const std::string& path);
    // Section of a session file: the first of "[load]", "[unload]", "[import]",
    // "[export]", "[convert]" found in the lower-cased text gives "Load",
    // "Unload", "Import", "Export" or "Convert"; empty when none is found.
    static std::string SessionSectionOf(const std::string& path);

    std::string ConvertType;      // "ConvertType": the kind name, e.g. "RdfToTable"
    std::string SourceType;       // "SourceType": e.g. "Rdf" or "RdfSet"
    std::string DestType;         // "DestType": e.g. "Table"
    std::string SourceStoreType;  // "SourceStoreType": "Url" for a downloaded source, else empty
};

}  // namespace velmora
