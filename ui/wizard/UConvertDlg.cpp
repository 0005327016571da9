/*
 * Builds the convert page from the "OutputDlg" form inside the wizard's work area and turns its
 * buttons into signals for the wizard to handle. BeginRun, EndRun and NoteStopped only switch
 * buttons and add text: the wizard calls BeginRun before a run, NoteStopped when "Stop" is pressed
 * and EndRun once the run is over.
 */
#include "ui/wizard/UConvertDlg.h"

#include <QPushButton>

#include "ui_UOutputDlg.h"

namespace velmora {

TConvertDlg::TConvertDlg(bool withBatch, QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::OutputDlg>()) {
    ui_->setupUi(WorkForm());
    setObjectName(withBatch ? "OutputAllDlg" : "OutputDlg");
    WorkForm()->setObjectName("frmWork");
    // Without the batch panel, its widget and children are deleted and the form's pointers to them
    // are set to null, so later code can test them.
    if (!withBatch) {
        delete ui_->pnlBatch;
        ui_->pnlBatch = nullptr;
        ui_->pbBatch = nullptr;
        ui_->lblBatchMessage = ui_->lblBatchPercent = ui_->lblBatchNotify = nullptr;
    }
    // The page's own buttons take the place of "Next" and "Cancel".
    NextButton()->hide();
    CancelButton()->hide();
    AddBarButtons(ui_->pnlButtons);
    connect(ui_->btnStop, &QPushButton::clicked, this, &TConvertDlg::stopClicked);
    connect(ui_->btnResume, &QPushButton::clicked, this, &TConvertDlg::resumeClicked);
    connect(ui_->btnSaveConfig, &QPushButton::clicked, this, &TConvertDlg::saveSessionClicked);
    connect(ui_->btnView, &QPushButton::clicked, this, &TConvertDlg::viewClicked);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TConvertDlg::~TConvertDlg() = default;

void TConvertDlg::BeginRun() {
    for (QPushButton* button : {BackButton(), ui_->btnClose, ui_->btnSaveConfig, ui_->btnView})
        button->setEnabled(false);
    ui_->btnResume->setEnabled(false);
    ui_->btnStop->setEnabled(true);
}

void TConvertDlg::EndRun(bool resumable) {
    for (QPushButton* button : {BackButton(), ui_->btnClose, ui_->btnSaveConfig, ui_->btnView})
        button->setEnabled(true);
    ui_->btnStop->setEnabled(false);
    ui_->btnResume->setEnabled(resumable);
}

void TConvertDlg::NoteStopped() {
    ui_->memOutput->appendPlainText("Stopped");
    ui_->btnClose->setEnabled(true);
}

// Escape and the close box also come here; a visible page whose OnCloseQuery answers false stays
// open, while a hidden page closes without asking.
void TConvertDlg::reject() {
    if (isVisible() && OnCloseQuery && !OnCloseQuery()) return;
    TWizardDlg::reject();
}

}  // namespace velmora
