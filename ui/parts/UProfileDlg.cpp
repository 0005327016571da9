#include "ui/parts/UProfileDlg.h"

#include <QApplication>
#include <QPointer>
#include <thread>

#include "automation/UProfileReport.h"
#include "rdf/views/URdfFileStruct.h"
#include "ui_UProfileDlg.h"

namespace velmora {

// Shared with the worker, which may outlive a dialog closed while it reads.
struct TProfileDlg::TWork {
    std::atomic<bool> stop{false};
};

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
    Start(keepPrefixedNames);
}

TProfileDlg::~TProfileDlg() {
    if (work_) work_->stop = true;
}

void TProfileDlg::Start(bool keepPrefixedNames) {
    work_ = std::make_shared<TWork>();
    running_ = true;
    ui_->btnStop->setEnabled(true);
    ui_->lblStatus->setText(
        QString::fromStdString("Reading " + fileName_ + " for the class " + classType_ + " ..."));
    QPointer<TProfileDlg> self(this);
    std::thread([self, work = work_, file = fileName_, classType = classType_, keepPrefixedNames] {
        std::string html, error;
        try {
            TRdfFileStruct structure;
            structure.SetKeepPrefixedNames(keepPrefixedNames);
            structure.Build(file);
            structure.SetDataViewMode(TRdfFileStruct::kModeRelational);
            html = ProfileHtml({structure.Profile(classType, &work->stop)}, file);
        } catch (const TProfileStopped&) {
            error = "Stopped.";
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (work->stop) return;  // the dialog has gone or no longer waits
        // The pointer is only read on the window's thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, html, error] {
                if (self) self->Done(html, error);
            },
            Qt::QueuedConnection);
    }).detach();
}

void TProfileDlg::Done(const std::string& html, const std::string& error) {
    running_ = false;
    ui_->btnStop->setEnabled(false);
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
    work_->stop = true;
    Done({}, "Stopped.");
}

}  // namespace velmora
