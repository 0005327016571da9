#pragma once
// The RDF file of a session and how it is viewed: "RdfDataMode" ("S-P-O" or
// "Relational"; empty reads as "S-P-O") and "RdfClassType" (the class whose
// subjects form the relational rows; empty for all subjects; whole or as a
// prefixed name of the file's) and "PrefixedNames" ("Keep": objects written as
// prefixed names stay so; absent or "Expand": they are stored whole),
// "MultiValues" (how a Relational cell holds several values of its column:
// "Join" with "," when absent, "First", "Json", "Table": the first, and every
// value a row of the table "<table>_<column>") and "MultiValueColumns" (the
// same for some columns by their name: "tag=Json;author=Table"). Sessions
// that join everywhere get neither key, as before the keys.

#include <map>
#include <string>

#include "rdf/sources/UFileSourceOptions.h"
#include "rdf/views/URelationalStrategy.h"

namespace velmora {

class TRdfReader;

class TRdfSourceOptions : public TFileSourceOptions {
public:
    TRdfSourceOptions();

    void SaveToFile(const std::string& file, const std::string& section) const override;
    // A session of a URL downloads the file again, except in the window when the
    // file is there already.
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void BindContext(const TAppContext& context) override;

    // The file (validated), the view mode and class go to the reader; in the
    // relational view with a class, the suggested table name is the class's
    // local name.
    void ConfigureReader() override;
    void SetClassType(const std::string& classType);
    void SetDataViewMode(const std::string& mode) { DataViewMode = mode; }
    // The URL when set; otherwise the file, " DataMode: " and the mode, and in
    // the relational view " ClassType: " and the class.
    std::string GetSourceText() const override;
    // The policy of a column by its name: its own, else MultiValues.
    TMultiValues ColumnPolicy(const std::string& column) const;
    // Relational columns whose policy is Json.
    bool HoldsJson(int column) const override;
    std::int64_t SubjectKeyLength() const override;
    // Reads the whole file once more, apart from the reader: the Relational
    // view's profile of the class, or every statement of the S-P-O view.
    std::vector<TColumnTypeChoice> DecideColumnTypes() override;

    TRdfReader& RdfReader();

    std::string DataViewMode;
    bool KeepPrefixedNames = false;
    TMultiValues MultiValues = TMultiValues::Join;
    std::map<std::string, TMultiValues> MultiValueColumns;
    const std::string& ClassType() const { return classType_; }

private:
    std::string classType_;
    bool keepDownloaded_ = false;  // window mode
};

}  // namespace velmora
