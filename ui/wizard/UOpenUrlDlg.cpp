/*
 * Builds the URL page: the generated form fills the work area, and the controller is created last
 * because it binds the page's controls by name, which exist only after setupUi.
 */
#include "ui/wizard/UOpenUrlDlg.h"

#include "ui/wizard/UOpenUrlController.h"
#include "ui_UOpenUrlDlg.h"

namespace velmora {

TOpenUrlDlg::TOpenUrlDlg(TDialogs& dialogs, const std::string& sourceTypeName, QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::OpenUrlDlg>()) {
    ui_->setupUi(WorkForm());
    setObjectName("OpenUrlDlg");
    WorkForm()->setObjectName("frmWork");
    controller_ = std::make_unique<TOpenUrlController>(*this, dialogs, sourceTypeName);
}

TOpenUrlDlg::~TOpenUrlDlg() = default;

}  // namespace velmora
