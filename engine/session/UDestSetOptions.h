#pragma once
// The destinations of a session. This application writes every item into one
// table, so the set holds one destination options object.

#include <string>

#include <memory>

#include "engine/session/UDataConvertModel.h"

namespace velmora {

class TDestOptions;

class TDestSetOptions : public TDataConvertModel {
public:
    // Makes item `index` current; one destination for all items has nothing to do.
    virtual void SelectItem(int index) {}
    // Destination options of the current item; owned by the set.
    virtual TDestOptions* GetCurrentDestOptions() = 0;
    // Name of the current destination, as the per-item outputer lists it.
    virtual std::string GetItemName() const = 0;
};

}  // namespace velmora

namespace velmora {

// One destination for every item: the application writes all items into one
// table. Saving, loading and comparing go to the destination options.
class T1ItemDestSetOptions : public TDestSetOptions {
public:
    explicit T1ItemDestSetOptions(std::unique_ptr<TDestOptions> dest);
    ~T1ItemDestSetOptions() override;

    void SaveToFile(const std::string& file, const std::string& section) const override;
    void LoadFromFile(const std::string& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override;
    std::string GetDescription() const override;
    void BindContext(const TAppContext& context) override;

    TDestOptions* GetCurrentDestOptions() override { return dest_.get(); }
    // The destination table.
    std::string GetItemName() const override;

private:
    std::unique_ptr<TDestOptions> dest_;
};

}  // namespace velmora
