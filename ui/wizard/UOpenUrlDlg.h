#pragma once
// The URL page of the one-file wizard: the address, the local file it is saved
// to, and the download's progress. The page owns the controller that does the
// work (TOpenUrlController).

#include <memory>
#include <string>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class OpenUrlDlg;
}

namespace velmora {

class TDialogs;
class TOpenUrlController;

class TOpenUrlDlg : public TWizardDlg {
    Q_OBJECT

public:
    // sourceTypeName: the wizard's source type ("Rdf"), which names the saved
    // file's extension. dialogs: not owned, must outlive the page.
    TOpenUrlDlg(TDialogs& dialogs, const std::string& sourceTypeName, QWidget* parent = nullptr);
    ~TOpenUrlDlg() override;

    TOpenUrlController& Controller() const { return *controller_; }

private:
    std::unique_ptr<Ui::OpenUrlDlg> ui_;
    std::unique_ptr<TOpenUrlController> controller_;
};

}  // namespace velmora
