/*
 * Builds the folder page's form inside the wizard page's work area, adds a hint balloon over it,
 * and fills the filter combo box from a ";"-separated list.
 */
#include "ui/wizard/UOpenFolderDlg.h"

#include "ui/widgets/UHintBalloon.h"
#include "ui_UOpenFolderDlg.h"

namespace velmora {

TOpenFolderDlg::TOpenFolderDlg(QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::OpenFolderDlg>()) {
    ui_->setupUi(WorkForm());
    setObjectName("OpenFolderDlg");
    WorkForm()->setObjectName("frmWork");
    // The balloon floats over the page, outside every layout.
    auto* hint = new THintBalloon(WorkForm());
    hint->setObjectName("hintPreview");
}

TOpenFolderDlg::~TOpenFolderDlg() = default;

void TOpenFolderDlg::SetFilterItems(const std::string& items) {
    ui_->cbbFilter->clear();
    // Empty pieces are dropped, so "*.ttl;;*.nt;" yields the two entries "*.ttl" and "*.nt".
    ui_->cbbFilter->addItems(QString::fromStdString(items).split(';', Qt::SkipEmptyParts));
    ui_->cbbFilter->setCurrentIndex(0);
}

}  // namespace velmora
