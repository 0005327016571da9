#pragma once
// Steps through the items of a run: which source item goes where. A session of
// one file uses the 1-to-1 map; a folder of files into one table the N-to-1 map,
// which tells the destination which item is the first and the last so that it is
// started once and finished once.

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TSourceSetOptions;
class TDestSetOptions;

class TItemMapOptions : public TDataConvertModel {
public:
    virtual void SetSourceSet(TSourceSetOptions* set) { SourceSet = set; }
    virtual void SetDestSet(TDestSetOptions* set) { DestSet = set; }
    // The source set's item count (0 without a source set).
    virtual int GetItemCount() const;
    virtual void SelectItem(int index) = 0;
    virtual void AfterConvertOne(int index) {}

    TSourceSetOptions* SourceSet = nullptr;  // the session's, not owned
    TDestSetOptions* DestSet = nullptr;      // the session's, not owned
};

// One source item into one destination: nothing to select, no keys.
class T1To1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    void SelectItem(int index) override {}
};

// Many source items into one destination; stores no keys.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(const std::string& file, const std::string& section) const override {}
    void LoadFromFile(const std::string& file, const std::string& section) override {}
    // The source set selects item `index`; the current destination learns that it
    // is shared (IsNTo1) and whether this is its first or last item.
    void SelectItem(int index) override;
};

}  // namespace velmora
