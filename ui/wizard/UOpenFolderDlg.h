#pragma once
// The folder page of the many-files wizard: the folder, its filter and
// recursion, the file-name column and the moving of converted files. Its
// behaviour is TFolderChoiceView's.

#include <memory>
#include <string>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class OpenFolderDlg;
}

namespace velmora {

class TOpenFolderDlg : public TWizardDlg {
    Q_OBJECT

public:
    explicit TOpenFolderDlg(QWidget* parent = nullptr);
    ~TOpenFolderDlg() override;

    // The filter choices, joined by ";" ("*.ttl;*.nt"); the first is chosen.
    void SetFilterItems(const std::string& items);

private:
    std::unique_ptr<Ui::OpenFolderDlg> ui_;
};

}  // namespace velmora
