/*
 * Runs one class profile as a TProfileJob behind a dialog and shows its HTML report, or its error,
 * when the job reports back. Stop and the destructor both stop the job, and finished is emitted
 * once the outcome is on screen.
 */
#include "ui/parts/UProfileDlg.h"

#include "automation/UProfileReport.h"
#include "ui/parts/UProfileJob.h"
#include "ui_UProfileDlg.h"

namespace velmora {

TProfileDlg::TProfileDlg(std::string fileName, std::string classType, bool keepPrefixedNames,
                         QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ProfileDlg>()),
      fileName_(std::move(fileName)),
      classType_(std::move(classType)) {
    ui_->setupUi(this);
    setWindowTitle(QString::fromStdString("Profile of " + classType_));
    connect(ui_->btnStop, &QPushButton::clicked, this, [this] { StopWork(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Starts only after setupUi, because Start writes to the form's controls.
    Start(keepPrefixedNames);
}

TProfileDlg::~TProfileDlg() {
    if (work_) work_->Stop();
}

void TProfileDlg::Start(bool keepPrefixedNames) {
    running_ = true;
    ui_->btnStop->setEnabled(true);
    ui_->lblStatus->setText(
        QString::fromStdString("Reading " + fileName_ + " for the class " + classType_ + " ..."));
    work_ = TProfileJob::Start(fileName_, classType_, keepPrefixedNames, this,
                               [this](const TClassProfile* profile, const std::string& error) {
                                   // A null profile gives an empty report, and Done then shows the
                                   // error in its place.
                                   Done(profile ? ProfileHtml({*profile}, fileName_) : "", error);
                               });
}

void TProfileDlg::Done(const std::string& html, const std::string& error) {
    running_ = false;
    ui_->btnStop->setEnabled(false);
    // A range of 0..1 set to 1 ends the busy bar as a full one.
    ui_->pgProfile->setRange(0, 1);
    ui_->pgProfile->setValue(1);
    if (error.empty()) {
        ui_->lblStatus->setText(QString::fromStdString(fileName_));
        ui_->txtReport->setHtml(QString::fromStdString(html));
    } else {
        ui_->lblStatus->setText(QString::fromStdString(error));
    }
    emit finished();
}

void TProfileDlg::StopWork() {
    if (!running_) return;
    // A stopped job never calls back, so this Done is the only end the dialog sees.
    work_->Stop();
    Done({}, "Stopped.");
}

}  // namespace velmora
