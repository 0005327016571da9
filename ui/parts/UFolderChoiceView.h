#pragma once
// The folder page: which folder, which files of it, whether subfolders count,
// whether the file name becomes a column, and where converted files move.
// TFolderChoiceUIPackage finds the controls, TFolderChoiceView drives them and
// TFolderChoiceController moves them to and from the TFolderChoiceOptions
// model.

#include <string>

#include "rdf/files/UFolderScanner.h"
#include "ui/parts/UDataConvertController.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class TFileNameEdit;
class TFolderChoiceOptions;
class THintBalloon;

class TFolderChoiceUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;

    TFileNameEdit* edtDataFolder = nullptr;
    QComboBox* cbbFilter = nullptr;
    QCheckBox* chkRecursive = nullptr;
    QLabel* lblFileCount = nullptr;
    QPushButton* btnPreview = nullptr;
    THintBalloon* hintPreview = nullptr;
    QCheckBox* chkMoveFiles = nullptr;
    TFileNameEdit* edtMoveToFolder = nullptr;
    QLabel* lblMoveToFolder = nullptr;
    QCheckBox* chkFileNameAsColumn = nullptr;
    QCheckBox* chkWithoutExt = nullptr;
    QLabel* lblFirstFile = nullptr;  // optional
};

class TFolderChoiceView : public TDataConvertView {
public:
    static constexpr int kHintMilliseconds = 5000;

    // The package's controls must outlive the view.
    TFolderChoiceView(TFolderChoiceUIPackage& package, TDialogs& dialogs);

    std::string GetFolder() const;
    std::string GetFilter() const;
    bool GetRecursive() const;
    bool GetFileNameAsColumn() const;
    bool GetWithoutExt() const;
    bool GetMoveFiles() const;
    std::string GetMoveToFolder() const;

    // Sets the controls (the dependent ones enabled to match) without
    // reporting anything; a blank folder shows "Please select a data folder."
    // in its edit.
    void SetValues(const TFolderChoiceOptions& options);
    // "Files : " + count and "First File : " + file.
    void ShowFiles(int count, const std::string& firstFile);
    // Scans the folder and shows what it found (and reports a change), or says
    // that nothing matched.
    void Preview();
    // The folder and the move target are checked; a folder not scanned yet is
    // scanned, and one without files refuses (focus on the folder, no message).
    bool IsValid() override;

    const TFolderScanner& Scanner() const { return scanner_; }

private:
    // The folder, filter or recursion changed: what was found no longer holds.
    void ChoiceChanged();
    void Scan();

    TFolderChoiceUIPackage& package_;
    TFolderScanner scanner_;
    bool scanned_ = false;
};

class TFolderChoiceController : public TDataConvertController {
public:
    std::unique_ptr<TDataConvertView> CreateView() override;
    // Requires a TFolderChoiceOptions.
    void SetOptions(TDataConvertModel* options) override;
    // The page into the model, which then scans, so that its files (the first
    // one above all) follow the page.
    void SaveOptions() override;
    // The model onto the page, with its file count and first file.
    void LoadOptions() override;

    TFolderChoiceView* FolderView() const { return static_cast<TFolderChoiceView*>(View.get()); }

private:
    TFolderChoiceOptions* choice_ = nullptr;
};

}  // namespace velmora
