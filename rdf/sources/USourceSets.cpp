/*
 * Implements the two source sets declared in the header: T1ItemSourceSetOptions wraps one
 * TFileSourceOptions and forwards saving, loading, comparison and context binding to it, while
 * TNItemSourceSetOptions pairs a TFileSourceOptions with a TSourceSetChoiceOptions that supplies
 * the list of files. In the N-item set the choice is loaded before the source, so that the first
 * file is known when the source is configured and prepared. The same source object is then pointed
 * at each file in turn as SelectItem walks the indexes. Both constructors write the set type into
 * the source before any load or save reaches it.
 */
#include "rdf/sources/USourceSets.h"

#include <fstream>
#include <sstream>

#include "engine/session/UConvertTypeOptions.h"
#include "rdf/views/URdfFileStructCache.h"

namespace velmora {

T1ItemSourceSetOptions::T1ItemSourceSetOptions(std::unique_ptr<TFileSourceOptions> source)
    : source_(std::move(source)) {
    // Tags the source as the one-file kind while it is still fresh, so the tag is present for
    // every later save, load and comparison.
    source_->SetType = kSetType1To1;
}

void T1ItemSourceSetOptions::SaveToFile(const std::string& file, const std::string& section) const {
    source_->SaveToFile(file, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& file, const std::string& section) {
    source_->LoadFromFile(file, section);
    // Preparation works from the keys just loaded, so it has to follow LoadFromFile.
    source_->Prepare();
}

bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    // Only another T1ItemSourceSetOptions can compare equal; for any other model the cast yields
    // null and the result is false.
    auto* o = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
    return o && source_->Equals(*o->source_);
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::string itemSetType,
                                               std::unique_ptr<TFileSourceOptions> source,
                                               std::unique_ptr<TSourceSetChoiceOptions> choice)
    : itemSetType_(std::move(itemSetType)), source_(std::move(source)), choice_(std::move(choice)) {
    // The set type is the literal for the N-to-1 kind, while the item set type comes from the
    // caller and is stored on both this set and the source.
    source_->SetType = "SetTypeNTo1";
    source_->ItemSetType = itemSetType_;
}

void TNItemSourceSetOptions::SaveToFile(const std::string& file, const std::string& section) const {
    // Choice and source write into the same file and section, one after the other.
    choice_->SaveToFile(file, section);
    source_->SaveToFile(file, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& file, const std::string& section) {
    choice_->LoadFromFile(file, section);
    bool loadSource = true;
    // For kSetTypeNTo1 the source keys are loaded only if the text "MapColumns=" appears anywhere
    // in the whole session file, not just in this section; otherwise the source keeps the keys it
    // was constructed with. Other item set types always load them.
    if (itemSetType_ == kSetTypeNTo1) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        loadSource = text.str().find("MapColumns=") != std::string::npos;
    }
    if (loadSource) source_->LoadFromFile(file, section);
    std::string first = choice_->FirstFile();
    // When the choice yields no first file, the source is left loaded but neither configured for
    // an item nor prepared.
    if (first.empty()) return;  // nothing to convert; the run has no items
    // The source is configured for item 0 and given the first file's name before Prepare reads
    // columns and sample from it.
    choice_->ConfigureSource(*source_, 0);
    source_->SetFileName(first);
    source_->Prepare();
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TNItemSourceSetOptions*>(&other);
    // Equal only when the other set is of this type and both its choice and its source compare
    // equal.
    return o && choice_->Equals(*o->choice_) && source_->Equals(*o->source_);
}

void TNItemSourceSetOptions::BindContext(const TAppContext& context) {
    source_->BindContext(context);
    choice_->BindContext(context);
}

std::string TNItemSourceSetOptions::GetDescription() const {
    std::string text = TDataConvertModel::GetDescription();
    if (auto* folder = dynamic_cast<const TFolderChoiceOptions*>(choice_.get()))
        text += "\r\nSource:" + folder->DataFolder() + folder->Filter;
    return text;
}

void TNItemSourceSetOptions::SelectItem(int index) {
    choice_->ConfigureSource(*source_, index);
    // The next file is read while this one is converted; it starts before
    // this one's sample is read, which waits for this one's reading anyway.
    std::string next = choice_->ItemFile(index + 1);
    if (!next.empty()) TRdfFileStructCache::ReadAhead(next);
    // AfterLoad runs on the newly configured source before its sample is kept for Prepare.
    source_->AfterLoad();
    source_->KeepSampleForPrepare();
}

std::string TNItemSourceSetOptions::GetItemName() const {
    return choice_->RelativeName(source_->SourceFile());
}

void TNItemSourceSetOptions::AfterConvert(const std::vector<std::string>& succeededItems) {
    choice_->AfterConvert(succeededItems);
}

}  // namespace velmora
