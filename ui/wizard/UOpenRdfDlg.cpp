#include "ui/wizard/UOpenRdfDlg.h"

#include "ui_UOpenRdfDlg.h"

namespace velmora {

TOpenRdfDlg::TOpenRdfDlg(QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::OpenRdfDlg>()) {
    ui_->setupUi(WorkForm());
    // Error texts name the page by its form name.
    setObjectName("OpenRdfDlg");
    WorkForm()->setObjectName("frmWork");
    ui_->splData->setStretchFactor(0, 1);
    ui_->splData->setStretchFactor(1, 2);
}

TOpenRdfDlg::~TOpenRdfDlg() = default;

}  // namespace velmora
