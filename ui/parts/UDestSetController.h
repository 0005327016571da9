#pragma once
// The controllers of a session's destination area: the destination set
// controller of the session, and below it the controller of the one
// destination kind it holds (registered under the role "DestController"; the
// table destination's is built with the destination page).

#include <memory>
#include <string>

#include "ui/parts/UDataConvertController.h"

namespace velmora {

class TDestSetOptions;
class TSourceOptions;
class TSourceSetOptions;

// Base of the controllers registered under the role "DestController".
class TDestController : public TDataConvertController {
public:
    // The source the destination is filled from (not owned).
    virtual void SetSource(TSourceOptions* source) { Source = source; }
    // 6. After any change of the source; nothing here.
    virtual void SourceChanged() {}
    // 7. Shows what a run wrote.
    virtual void ViewDestination() = 0;

    TSourceOptions* Source = nullptr;
};

class TDestSetController : public TDataConvertController {
public:
    explicit TDestSetController(std::string destType) : destType_(std::move(destType)) {}

    // Requires a TDestSetOptions.
    void SetOptions(TDataConvertModel* options) override;
    // 6. The session's source set (not owned).
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    // 7. After any change of the source.
    virtual void SourceChanged() {}
    // 8. Shows what a run wrote.
    virtual void ViewDestination() {}

    const std::string& DestType() const { return destType_; }
    TDestSetOptions* DestSet() const { return destSet_; }
    TSourceSetOptions* SourceSet() const { return sourceSet_; }

protected:
    std::string destType_;
    TDestSetOptions* destSet_ = nullptr;
    TSourceSetOptions* sourceSet_ = nullptr;
};

// One destination for every item, driven by the destination type's registered
// controller, which is its only sub-controller.
class T1ItemDestSetController : public TDestSetController {
public:
    T1ItemDestSetController(const std::string& destType, TPartServices& factory);
    ~T1ItemDestSetController() override;

    // Also gives the destination controller the set's destination options.
    void SetOptions(TDataConvertModel* options) override;
    // Also gives it the source set's current source options.
    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override;
    void ViewDestination() override;

    TDestController* DestController() const { return dest_.get(); }

private:
    std::unique_ptr<TDestController> dest_;
};

}  // namespace velmora
