#pragma once
// The source sets of the RDF sessions: one file (T1ItemSourceSetOptions, ".rif")
// or the files of a folder converted into one table (TNItemSourceSetOptions,
// ".rin"). Both keep their keys in the session's one section.

#include <memory>
#include <string>
#include <vector>

#include "engine/session/USourceSetOptions.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "rdf/sources/UFolderChoiceOptions.h"

namespace velmora {

class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    explicit T1ItemSourceSetOptions(std::unique_ptr<TFileSourceOptions> source);

    void SaveToFile(const std::string& file, const std::string& section) const override;
    // Loads the source's keys, then prepares it (columns and sample).
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override { return source_->GetDescription(); }
    void BindContext(const TAppContext& context) override { source_->BindContext(context); }

    int GetItemCount() const override { return 1; }
    void SelectItem(int index) override {}
    TSourceOptions* GetCurrentSourceOptions() override { return source_.get(); }
    std::string GetItemName() const override { return source_->GetSourceText(); }

    TFileSourceOptions& Source() { return *source_; }

private:
    std::unique_ptr<TFileSourceOptions> source_;
};

class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    // itemSetType: "SetTypeNTo1" (every file into one table).
    TNItemSourceSetOptions(std::string itemSetType, std::unique_ptr<TFileSourceOptions> source,
                           std::unique_ptr<TSourceSetChoiceOptions> choice);

    void SaveToFile(const std::string& file, const std::string& section) const override;
    // The choice loads and scans; the source loads its keys (for one table only
    // when the session file holds "MapColumns="), takes the first file and
    // prepares its columns and sample.
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
    void BindContext(const TAppContext& context) override;

    void Scan() { choice_->Scan(); }
    int GetItemCount() const override { return choice_->FileCount(); }
    // Points the source at file `index` and reads its columns and sample.
    void SelectItem(int index) override;
    TSourceOptions* GetCurrentSourceOptions() override { return source_.get(); }
    // The current file relative to the folder.
    std::string GetItemName() const override;
    // Hands the succeeded files to the choice (which may move them).
    void AfterConvert(const std::vector<std::string>& succeededItems) override;

    TFileSourceOptions& Source() { return *source_; }
    TSourceSetChoiceOptions& Choice() { return *choice_; }
    const std::string& ItemSetType() const { return itemSetType_; }

private:
    std::string itemSetType_;
    std::unique_ptr<TFileSourceOptions> source_;
    std::unique_ptr<TSourceSetChoiceOptions> choice_;
};

}  // namespace velmora
