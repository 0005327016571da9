/*
 * Sets up the wizard page from its Designer form, adds an empty work-area widget for a derived
 * page's own form, and turns the Back, Next and Cancel clicks into the page's signals.
 */
#include "ui/wizard/UWizardDlg.h"

#include "ui/wizard/UStepList.h"
#include "ui_UWizardDlg.h"

namespace velmora {

TWizardDlg::TWizardDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::WizardDlg>()) {
    ui_->setupUi(this);
    // The work form is parented to pnlWork and placed in layWork, so whatever a derived page
    // builds on it fills the work area.
    workForm_ = new QWidget(ui_->pnlWork);
    workForm_->setObjectName("frmWork");
    ui_->layWork->addWidget(workForm_);
    connect(ui_->btnBack, &QPushButton::clicked, this, &TWizardDlg::backClicked);
    connect(ui_->btnNext, &QPushButton::clicked, this, &TWizardDlg::nextClicked);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::close);
    // Cancel, the close box and Escape all end in reject().
    connect(this, &QDialog::rejected, this, &TWizardDlg::closed);
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::SetSteps(const TWizardSteps& steps, int index) {
    ui_->wimg1->SetItems(steps, index);
    // An out-of-range index still reaches the step list, but then leaves the window title
    // unchanged.
    if (index >= 0 && index < static_cast<int>(steps.size()))
        setWindowTitle(QString::fromStdString(steps[index].first));
}

void TWizardDlg::HideBack() {
    if (auto* back = findChild<QWidget*>("btnBack")) back->hide();
}

void TWizardDlg::AddBarButtons(QWidget* buttons) {
    // With btnBack at layout position 2, the buttons go in at 3; if btnBack were missing, indexOf
    // gives -1, so they go in at 0.
    ui_->layBottom->insertWidget(ui_->layBottom->indexOf(ui_->btnBack) + 1, buttons);
}

TStepList* TWizardDlg::StepList() const {
    return ui_->wimg1;
}

QPushButton* TWizardDlg::BackButton() const {
    return ui_->btnBack;
}

QPushButton* TWizardDlg::NextButton() const {
    return ui_->btnNext;
}

QPushButton* TWizardDlg::CancelButton() const {
    return ui_->btnCancel;
}

}  // namespace velmora
