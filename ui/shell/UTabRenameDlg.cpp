/*
 * Asks for a new tab name, starting from the current one; the caller reads NewName after the
 * dialog is accepted.
 */
#include "ui/shell/UTabRenameDlg.h"

#include "text/UStringUtil.h"
#include "ui_UTabRenameDlg.h"

namespace velmora {

TTabRenameDlg::TTabRenameDlg(const std::string& currentName, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TabRenameDlg>()) {
    ui_->setupUi(this);
    ui_->edtCurrentName->setText(QString::fromStdString(currentName));
    ui_->edtNewName->setText(QString::fromStdString(currentName));
    // Selected and focused so typing replaces the old name at once.
    ui_->edtNewName->selectAll();
    ui_->edtNewName->setFocus();
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTabRenameDlg::~TTabRenameDlg() = default;

std::optional<std::string> TTabRenameDlg::NewName() const {
    std::string name = ui_->edtNewName->text().toStdString();
    // A name that Trim leaves empty counts as blank.
    if (Trim(name).empty()) return std::nullopt;
    return name;
}

}  // namespace velmora
