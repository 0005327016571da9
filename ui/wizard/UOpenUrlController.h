#pragma once
// What the URL page does: it proposes a local name for the address, downloads
// the address into that file on a worker thread (the window stays responsive
// and "Stop" ends the transfer), shows the progress in bytes, and decides
// whether the page may go on.

#include <QObject>
#include <memory>
#include <string>
#include <thread>

#include "engine/report/UGUIProgressMonitor.h"
#include "rdf/files/UFileDownloader.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmora {

class TDialogs;
class TFileNameEdit;
class TQtProgressDisplay;

class TOpenUrlController : public QObject {
    Q_OBJECT

public:
    // Binds the page's controls by name ("Can not find" when one is missing).
    // page and dialogs must outlive the controller.
    TOpenUrlController(QWidget& page, TDialogs& dialogs, std::string sourceTypeName);
    // Stops a running download and waits for it.
    ~TOpenUrlController() override;

    // The local file proposed for url: the settings folder's "Velmora"
    // subfolder, the last segment of the address (cut before "?", "a" when
    // nothing remains) without its extension, "." and the source type in
    // lower case ("xls" for "Excel").
    static std::string ProposedFileName(const std::string& url, const std::string& sourceTypeName);

    // "Save File": checks the address and the file name, then downloads.
    void SaveFile();
    // "Stop": ends a running download.
    void StopSave();
    // "Next": true when the file is downloaded completely. A file that exists
    // but was not downloaded in full here is downloaded again first; the page
    // then goes on (readyToAdvance) once that download completes.
    bool CheckNext();

    bool IsDownloading() const { return worker_.joinable(); }
    // The progress bar stands at its (non-zero) maximum.
    bool IsComplete() const;
    std::string Url() const;
    std::string SaveToFileName() const;
    void SetUrl(const std::string& url);
    void SetSaveToFileName(const std::string& name);

signals:
    // A download ended (completely, stopped or failed).
    void downloadFinished();
    // The download that "Next" started completed: the page may go on.
    void readyToAdvance();

private:
    // The address and the file name are given; otherwise says which is not.
    bool CheckNames();
    void StartDownload(bool advanceWhenDone);
    void Finished(const std::string& error, bool stopped);

    TDialogs& dialogs_;
    std::string sourceTypeName_;
    QLineEdit* edtUrl_;
    TFileNameEdit* edtSaveToFileName_;
    QPushButton* btnSaveFile_;
    QPushButton* btnStopSave_;
    QProgressBar* pgSaveFile_;
    std::unique_ptr<TQtProgressDisplay> display_;
    TGUIProgressMonitor monitor_;
    TFileDownloader downloader_;
    std::thread worker_;
    bool advanceWhenDone_ = false;
};

}  // namespace velmora
