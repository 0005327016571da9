#pragma once
// "Save Session": the session file to save to. OK (or "Save && Make Batch
// File", which also asks for the batch file) closes the dialog only with a
// name it can use: a bare name goes into the documents folder "Velmora" with
// its spaces as "_", a name without extension gets the kind's, and a new file
// must be creatable; otherwise the dialog shows why and stays open.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class SaveSessionDlg;
}

namespace velmora {

class TDialogs;

class TSaveSessionDlg : public QDialog {
    Q_OBJECT

public:
    // label: "Save Session (" + the session's caption + ")". dialogs: not
    // owned, must outlive the dialog. batch: offer "Save && Make Batch File"
    // (hidden otherwise).
    TSaveSessionDlg(const std::string& label, const std::string& fileName,
                    const std::string& filter, std::string defaultExt, bool batch,
                    TDialogs& dialogs, QWidget* parent = nullptr);
    ~TSaveSessionDlg() override;

    // The buttons' work.
    void Ok(bool makeBatch);

    // After acceptance: the file to save to, and whether a batch file is wanted.
    const std::string& Path() const { return path_; }
    bool MakeBatch() const { return makeBatch_; }

    Ui::SaveSessionDlg& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::SaveSessionDlg> ui_;
    TDialogs& dialogs_;
    std::string defaultExt_;
    std::string path_;
    bool makeBatch_ = false;
};

}  // namespace velmora
