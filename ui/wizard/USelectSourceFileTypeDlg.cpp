/*
 * Dialog choosing where the import's single file comes from; OK and Cancel close it through accept
 * and reject, and SourceType reads the text of the checked radio item.
 */
#include "ui/wizard/USelectSourceFileTypeDlg.h"

#include "ui_USelectSourceFileTypeDlg.h"

namespace velmora {

TSelectSourceFileTypeDlg::TSelectSourceFileTypeDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SelectSourceFileTypeDlg>()) {
    ui_->setupUi(this);
    ui_->rgFrom->setItemIndex(0);
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSelectSourceFileTypeDlg::~TSelectSourceFileTypeDlg() = default;

std::string TSelectSourceFileTypeDlg::SourceType() const {
    return ui_->rgFrom->Text();
}

TRadioGroup* TSelectSourceFileTypeDlg::FromGroup() const {
    return ui_->rgFrom;
}

}  // namespace velmora
