/*
 * Turns each progress report of a read into a modal busy dialog once the read has run for
 * ShowAfterMs. The dialog's Stop becomes a TLoadStopped thrown from inside the report, so the
 * reader unwinds at its next report.
 */
#include "ui/parts/ULoadProgress.h"

#include <QApplication>

namespace velmora {

TLoadProgress::TLoadProgress(QWidget* parent, std::string fileName)
    : parent_(parent),
      fileName_(std::move(fileName)),
      hook_([this](std::int64_t count, const char* what) { Told(count, what); }) {
    started_.start();
}

TLoadProgress::~TLoadProgress() {
    delete dialog_.data();
}

void TLoadProgress::Told(std::int64_t count, const char* what) {
    // Early reports do nothing, so a read that ends within ShowAfterMs never shows a dialog.
    if (started_.elapsed() < ShowAfterMs) return;
    if (!dialog_) {
        dialog_ = new QProgressDialog(parent_);
        dialog_->setWindowTitle("Reading");
        dialog_->setCancelButtonText("Stop");
        dialog_->setRange(0, 0);  // the end is not known: a busy bar
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    dialog_->setLabelText(
        QString::fromStdString("Reading " + fileName_ + ": " + std::to_string(count) + " " + what));
    QApplication::processEvents();
    if (dialog_ && dialog_->wasCanceled()) throw TLoadStopped();
}

}  // namespace velmora
