/*
 * Fills the combo box with the given field-type choices and preselects the stored default. On OK
 * it writes the choice back to the import settings and saves them.
 */
#include "ui/wizard/ULoadOptionDlg.h"

#include "app/UAppSettings.h"
#include "ui_ULoadOptionDlg.h"

namespace velmora {

TLoadOptionDlg::TLoadOptionDlg(const std::vector<std::string>& choices, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::LoadOptionDlg>()) {
    ui_->setupUi(this);
    for (const std::string& choice : choices)
        ui_->cbbDefaultFieldType->addItem(QString::fromStdString(choice));
    int current = ui_->cbbDefaultFieldType->findText(
        QString::fromStdString(TDBImportSettings::DefaultFieldType));
    // findText gives -1 when the setting is not among the choices, for example when it is empty,
    // and the first choice is selected instead.
    ui_->cbbDefaultFieldType->setCurrentIndex(current >= 0 ? current : 0);
    connect(ui_->OKBtn, &QPushButton::clicked, this, [this] {
        // The choice is stored before the dialog closes, so the new setting is already in place
        // when its caller continues.
        StoreChoice();
        accept();
    });
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TLoadOptionDlg::~TLoadOptionDlg() = default;

void TLoadOptionDlg::StoreChoice() {
    TDBImportSettings::DefaultFieldType = ui_->cbbDefaultFieldType->currentText().toStdString();
    TDBImportSettings::Save();
}

}  // namespace velmora
