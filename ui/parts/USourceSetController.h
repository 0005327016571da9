#pragma once
// The controllers of a session's source area. A source controller drives one
// source page (the RDF file page); a source set controller ties the session's
// source set to them: one source (T1ItemSourceSetController) or the files of
// a folder with the first file's page (TNItemSourceSetController).

#include <memory>
#include <string>

#include "ui/parts/UDataConvertController.h"

namespace velmora {

class TSourceSetOptions;

// Base of the controllers registered under the role "SourceController".
class TSourceController : public TDataConvertController {
public:
    // 6. Loads the file into the source page.
    virtual void SetFileName(const std::string& name) = 0;

    std::string SetType = "SetType1To1";
};

class TSourceSetController : public TDataConvertController {
public:
    explicit TSourceSetController(std::string sourceType) : sourceType_(std::move(sourceType)) {}

    // Requires a TSourceSetOptions.
    void SetOptions(TDataConvertModel* options) override;
    // Forwards to the source controller.
    void SetFileName(const std::string& name);

    const std::string& SourceType() const { return sourceType_; }
    TSourceSetOptions* SourceSet() const { return sourceSet_; }
    TSourceController* SourceController() const { return source_.get(); }

protected:
    // Creates the registered "SourceController" of type, as a sub-controller
    // whose changes go to ViewChanged.
    void CreateSourceController(const std::string& type, TPartServices& factory);

    std::string sourceType_;
    TSourceSetOptions* sourceSet_ = nullptr;
    std::unique_ptr<TSourceController> source_;
};

// One source: its page is the whole source area.
class T1ItemSourceSetController : public TSourceSetController {
public:
    T1ItemSourceSetController(const std::string& sourceType, TPartServices& factory);
    // Also gives the source controller the set's source options.
    void SetOptions(TDataConvertModel* options) override;
    // The source controller gets this controller's part.
    void InitUIForSubControllers() override;
};

// The files of a folder: the folder choice, and for file sources the page of
// the first file, which follows the choice.
class TNItemSourceSetController : public TSourceSetController {
public:
    TNItemSourceSetController(const std::string& sourceType, const std::string& setType,
                              TPartServices& factory);
    // Requires a TNItemSourceSetOptions: the choice controller gets its choice
    // model, the source controller its source model.
    void SetOptions(TDataConvertModel* options) override;
    // Requires a TNItemSourceSetUIPackage: each sub-controller gets its part.
    void InitUIForSubControllers() override;
    // Commits the folder choice (the folder page's "Next").
    void CommitChoice();
    // The source page loads the folder choice's first file.
    void ShowFirstFile();

    TDataConvertController* ChoiceController() const { return choice_.get(); }

private:
    std::string setType_;
    std::unique_ptr<TDataConvertController> choice_;
};

}  // namespace velmora
