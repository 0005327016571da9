#pragma once
// The RDF file page: the user picks a file, sees its first lines, chooses how
// to view it ("S-P-O" or "Relational" for one class) and sees a sample of the
// rows. TRdfSourceUIPackage finds the controls, TRdfSourceView drives them and
// TRdfSourceController moves them to and from the TRdfSourceOptions model.

#include <functional>
#include <memory>
#include <string>

#include "ui/parts/UDataConvertView.h"
#include "ui/parts/USourceSetController.h"
#include "ui/parts/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

class TFileNameEdit;
class TRadioGroup;
class TRdfFileStruct;
class TRdfSourceOptions;

class TRdfSourceUIPackage : public TSourceUIPackage {
public:
    // The file name edit is required for one file ("SetType1To1"); for the
    // files of a folder both it and its label are optional and the edit is
    // disabled (the folder choice gives the file).
    void FindControls(QWidget* page) override;

    QLabel* lblDataFile = nullptr;         // optional
    TFileNameEdit* edtDataFile = nullptr;  // see FindControls
    TRadioGroup* rgDataViewAs = nullptr;
    QLabel* lblRdfClassType = nullptr;  // optional
    QComboBox* cbbRdfClassType = nullptr;
    QCheckBox* chkKeepPrefixedNames = nullptr;  // optional
    QLabel* lblJoinNote = nullptr;              // optional
    QPushButton* btnProfile = nullptr;          // optional
    QPlainTextEdit* edtFileData = nullptr;
    QTableWidget* grdData = nullptr;
};

class TRdfSourceView : public TDataConvertView {
public:
    static constexpr const char* kFileFilter =
        "RDF files (*.ttl;*n3,*.ntriples;*.nt;*.nq;*.rdf;*.owl;*.jsonld;*.json)|"
        "*.ttl;*.n3;*.ntriples;*.nt;*.nq;*.rdf;*.owl;*.jsonld;*.json|All files (*.*)|*.*";
    static constexpr int kSampleSize = 100;
    static constexpr int kJsonLdSampleSize = 20;
    static constexpr int kMaxColumnWidth = 300;

    // The package's controls must outlive the view.
    TRdfSourceView(TRdfSourceUIPackage& package, TDialogs& dialogs);

    // Clears the page, shows name in the file edit and loads the file. A blank
    // name only clears the page.
    void SetFileName(const std::string& name);
    std::string GetFileName() const;
    // The chosen view mode's text.
    std::string GetMode() const;
    // Chooses the mode (an empty one reads as "S-P-O") and applies it; a mode
    // that is not an item is refused with its message.
    bool SetMode(const std::string& mode);
    // The class box's text.
    std::string GetClassType() const;
    // Chooses the class and applies it; a class not in the list is refused
    // with its message.
    bool SetClassType(const std::string& classType);
    // Checks the file when the file edit is enabled.
    bool IsValid() override;
    // Values written as prefixed names stay so; a loaded file is read again,
    // keeping the mode and class shown.
    bool KeepPrefixedNames() const;
    void SetKeepPrefixedNames(bool keep);

    // 20 rows for JSON-LD, 100 for the other kinds.
    int SampleSize() const { return sampleSize_; }
    // The structure of the loaded file; null when none is loaded.
    TRdfFileStruct* FileStruct() const { return struct_.get(); }
    // Shows the profile of the chosen class (Relational view) in a dialog.
    void ShowProfile();

private:
    void ClearPage();
    // Runs a read of the file that may take long with its progress shown; a
    // read stopped by its user clears the page and says so (false).
    bool Reading(const std::string& name, const std::function<void()>& read);
    void LoadFile(const std::string& name);
    void ApplyMode();
    void ApplyClassType();
    void ApplyPrefixedNames();
    void ShowSample();
    // Names the columns whose joined values cannot be split again, if any.
    void ShowJoinNote();

    TRdfSourceUIPackage& package_;
    int sampleSize_ = kSampleSize;
    std::shared_ptr<TRdfFileStruct> struct_;
};

class TRdfSourceController : public TSourceController {
public:
    // Binds the page's controls (the package given to Init) and creates the view.
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TRdfSourceOptions.
    void SetOptions(TDataConvertModel* options) override;
    // The file, mode and class of the page into the model.
    void SaveOptions() override;
    // The model's file, mode and (for "Relational") class onto the page, with
    // the view's events disabled.
    void LoadOptions() override;
    // Loads the file into the page.
    void SetFileName(const std::string& name) override;

    TRdfSourceView* RdfView() const;
    TRdfSourceOptions* RdfOptions() const { return rdfOptions_; }

private:
    TRdfSourceOptions* rdfOptions_ = nullptr;
};

}  // namespace velmora
