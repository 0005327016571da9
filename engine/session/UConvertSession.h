#pragma once
// A conversion job: a source set, a destination set, the map between their items,
// the row selection and the error budget, as six option models in save order.
// The session configures its one TConvertItem for each item of a run.

#include <memory>
#include <string>

#include "engine/session/UConvertItem.h"
#include "engine/session/UTaskSession.h"

namespace velmora {

class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TSessionObjectFactory;

class TConvertSession : public TTaskSession {
public:
    // Creates the six models for the kind `type` through `factory`, which must
    // outlive the session, and applies the kind's file setting.
    TConvertSession(const TConvertTypeOptions& type, TSessionObjectFactory& factory);
    ~TConvertSession() override;

    // The base load; a session file that names no kind takes the kind of its
    // extension.
    void LoadFromFile(const std::string& path) override;
    // False once saved or loaded; otherwise true when the destination set has no
    // description or there are no items.
    bool IsEmpty() const override;
    std::unique_ptr<TTaskSession> CreateSame() const override;
    // "From : " + source set description + CR LF + "To : " + destination set
    // description.
    std::string GetDescription() const override;

    // The item map's count.
    int GetItemCount() const;
    // Selects item `index`, logs the models and fills Item. Raises "Log File can
    // not set to Source Data File." when the conversion log would overwrite the
    // source file.
    void ConfigOne(int index);
    // Whether the current destination takes rows.
    bool IsItemEnabled() const;
    void AfterConvertOne(int index);
    std::string GetSourceItemName() const;
    std::string GetDestItemName() const;

    // The models, in the order they are saved (views into Models).
    TConvertTypeOptions* ConvertTypeOptions = nullptr;
    TSourceSetOptions* SourceSetOptions = nullptr;
    TDestSetOptions* DestSetOptions = nullptr;
    TItemMapOptions* ItemMapOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;

    std::unique_ptr<TConvertItem> Item;  // reused for every item of a run

private:
    TSessionObjectFactory* factory_;  // not owned
};

}  // namespace velmora
