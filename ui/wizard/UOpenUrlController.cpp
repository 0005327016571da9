/*
 * Drives the URL page. It proposes a local file name while the address is typed, and downloads the
 * address to that file on a worker thread, with progress shown on the page's bar and labels. The
 * worker posts its outcome back to the window's thread, where Finished joins it, restores the
 * buttons and emits downloadFinished. CheckNext lets the wizard advance only when the file exists
 * and the bar shows a full download. Otherwise it starts a download, and if that download
 * completes it emits readyToAdvance.
 */
#include "ui/wizard/UOpenUrlController.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "rdf/triples/URdfUtil.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/UQtProgressDisplay.h"

namespace velmora {

TOpenUrlController::TOpenUrlController(QWidget& page, TDialogs& dialogs, std::string sourceTypeName)
    : dialogs_(dialogs),
      sourceTypeName_(std::move(sourceTypeName)),
      edtUrl_(FindRequiredControl<QLineEdit>(&page, "edtUrl")),
      edtSaveToFileName_(FindRequiredControl<TFileNameEdit>(&page, "edtSaveToFileName")),
      btnSaveFile_(FindRequiredControl<QPushButton>(&page, "btnSaveFile")),
      btnStopSave_(FindRequiredControl<QPushButton>(&page, "btnStopSave")),
      pgSaveFile_(FindRequiredControl<QProgressBar>(&page, "pgSaveFile")) {
    display_ = std::make_unique<TQtProgressDisplay>(
        pgSaveFile_, FindRequiredControl<QLabel>(&page, "lblMessage"),
        FindRequiredControl<QLabel>(&page, "lblPercent"),
        FindRequiredControl<QLabel>(&page, "lblNotify"));
    // Progress goes from the downloader to the monitor and on to the display. The display's bar is
    // also what IsComplete reads.
    monitor_.Bind(display_.get());
    monitor_.UnitWord = "bytes";
    downloader_.SetMonitor(&monitor_);
    edtSaveToFileName_->Configure(TFileNameEdit::TKind::SaveFile, "All files (*.*)|*.*", &dialogs);
    // Stop is enabled only between StartDownload and Finished, which toggle the two buttons in
    // opposite ways.
    btnStopSave_->setEnabled(false);
    // Every edit of the address replaces the save-to name with a fresh proposal, including a name
    // typed by hand.
    connect(edtUrl_, &QLineEdit::textChanged, this,
            [this] { SetSaveToFileName(ProposedFileName(Url(), sourceTypeName_)); });
    // A finished download belongs to the address and file it was made for.
    connect(edtSaveToFileName_, &TFileNameEdit::textChanged, this, [this] {
        // During a download the reset is skipped, because StartDownload has already reset the
        // monitor for that download.
        if (!IsDownloading()) monitor_.Reset();
    });
    connect(btnSaveFile_, &QPushButton::clicked, this, &TOpenUrlController::SaveFile);
    connect(btnStopSave_, &QPushButton::clicked, this, &TOpenUrlController::StopSave);
}

TOpenUrlController::~TOpenUrlController() {
    // The worker calls into downloader_ and posts to this object, so it is stopped and joined
    // before the members are destroyed.
    if (worker_.joinable()) {
        downloader_.Stop();
        worker_.join();
    }
}

std::string TOpenUrlController::ProposedFileName(const std::string& url,
                                                 const std::string& sourceTypeName) {
    std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    name = name.substr(0, name.find('?'));
    if (name.empty()) name = "a";
    std::string ext = sourceTypeName == "Excel" ? "xls" : sourceTypeName;
    ext = LowerText(ext);
    // The extension chooses the syntax the file is read in: a Turtle, N-Triples,
    // N-Quads or JSON-LD document saved as ".rdf" would be read as RDF/XML.
    std::size_t dot = name.rfind('.');
    // Only the source type "rdf" is affected. A name with its own extension, after its first
    // character, keeps that extension lower-cased whenever RdfKindOfFile does not answer "xml" for
    // it.
    if (ext == "rdf" && dot != std::string::npos && dot > 0 && RdfKindOfFile(name) != "xml") {
        ext = LowerText(name.substr(dot + 1));
    }
    return AppDataFolder("Velmora") + FileBaseName(name) + "." + ext;
}

std::string TOpenUrlController::Url() const {
    // Surrounding blanks are trimmed, so an address of only spaces counts as empty in CheckNames.
    return edtUrl_->text().trimmed().toStdString();
}

std::string TOpenUrlController::SaveToFileName() const {
    return edtSaveToFileName_->text().trimmed().toStdString();
}

void TOpenUrlController::SetUrl(const std::string& url) {
    edtUrl_->setText(QString::fromStdString(url));
}

void TOpenUrlController::SetSaveToFileName(const std::string& name) {
    edtSaveToFileName_->SetText(name);
}

bool TOpenUrlController::IsComplete() const {
    // A bar whose maximum is 0 never counts as complete. Otherwise the value must have reached the
    // maximum.
    return pgSaveFile_->maximum() > 0 && pgSaveFile_->value() == pgSaveFile_->maximum();
}

bool TOpenUrlController::CheckNames() {
    if (Url().empty()) {
        ShowMessageAt(dialogs_, edtUrl_, "Please enter URL.");
        return false;
    }
    if (SaveToFileName().empty()) {
        ShowMessageAt(dialogs_, edtSaveToFileName_, "Please enter \"Save To\" filename.");
        return false;
    }
    return true;
}

void TOpenUrlController::SaveFile() {
    if (IsDownloading() || !CheckNames()) return;
    StartDownload(false);
}

void TOpenUrlController::StopSave() {
    // This only asks the downloader to stop. The buttons come back when Finished runs on the
    // window's thread.
    downloader_.Stop();
}

bool TOpenUrlController::CheckNext() {
    if (!CheckNames() || IsDownloading()) return false;
    std::string name = SaveToFileName();
    std::error_code ec;
    // The save-to file must already exist for Next to pass. An error while checking counts as the
    // file not existing.
    if (!std::filesystem::exists(name, ec)) {
        ShowMessageAt(dialogs_, edtSaveToFileName_, "File " + name + " not exists.");
        return false;
    }
    if (IsComplete()) return true;
    // An existing file without a complete download is fetched again. Next fails for now, and
    // readyToAdvance follows only if this download completes.
    StartDownload(true);
    return false;
}

void TOpenUrlController::StartDownload(bool advanceWhenDone) {
    advanceWhenDone_ = advanceWhenDone;
    btnSaveFile_->setEnabled(false);
    btnStopSave_->setEnabled(true);
    std::string url = Url();
    std::string file = SaveToFileName();
    monitor_.Reset();
    // The address and file name are copied into the worker, so it never reads the widgets from its
    // own thread.
    worker_ = std::thread([this, url, file] {
        std::string error;
        bool stopped = false;
        try {
            downloader_.Download(url, file);
        } catch (const TDownloadError& e) {
            error = e.what();
            stopped = e.Stopped();
        }
        // Back on the window's thread; dropped when the controller is gone.
        QMetaObject::invokeMethod(
            this, [this, error, stopped] { Finished(error, stopped); }, Qt::QueuedConnection);
    });
}

void TOpenUrlController::Finished(const std::string& error, bool stopped) {
    // This call is the worker's last step, so the join waits at most for the thread to end.
    if (worker_.joinable()) worker_.join();
    btnSaveFile_->setEnabled(true);
    btnStopSave_->setEnabled(false);
    // The flag is cleared before anything else runs, so a later download started by "Save" is not
    // taken for one started by Next.
    bool advance = advanceWhenDone_;
    advanceWhenDone_ = false;
    emit downloadFinished();
    // downloadFinished is emitted in every case, and a stopped download shows no error.
    if (!error.empty() && !stopped) dialogs_.ShowError(error);
    if (!advance) return;
    // After Next, a failed or stopped download leaves the bar short of its maximum, so the retry
    // message is shown instead of advancing.
    if (IsComplete())
        emit readyToAdvance();
    else
        ShowMessageAt(dialogs_, edtUrl_, "Download not complete, please try again.");
}

}  // namespace velmora
