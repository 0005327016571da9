#pragma once
// The convert page: the run's progress and messages, and "Stop", "Close",
// "Save Session", "View" and "Back". The page only raises events; the wizard
// decides what they do. Closing it (its "Close", the close box, Escape) asks
// OnCloseQuery first while it is the page on screen; closing it along with
// the rest of the wizard asks nothing.

#include <functional>
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class OutputDlg;
}

namespace velmora {

class TConvertDlg : public TWizardDlg {
    Q_OBJECT

public:
    ~TConvertDlg() override;

    // A run begins: "Back", "Close", "Save Session", "View" and "Resume"
    // disabled, "Stop" enabled.
    void BeginRun();
    // The run ended: the other way round; "Resume" only for a run that did
    // not load everything (stopped or failed).
    void EndRun(bool resumable = false);
    // "Stopped" into the output; "Close" enabled at once.
    void NoteStopped();

    void reject() override;

    // True when the page may close.
    std::function<bool()> OnCloseQuery;

    Ui::OutputDlg& Form() const { return *ui_; }

signals:
    void stopClicked();
    void resumeClicked();
    void saveSessionClicked();
    void viewClicked();

protected:
    // withBatch: keeps the progress over the files of a set.
    TConvertDlg(bool withBatch, QWidget* parent);

private:
    std::unique_ptr<Ui::OutputDlg> ui_;
};

class TOutputDlg : public TConvertDlg {
    Q_OBJECT

public:
    explicit TOutputDlg(QWidget* parent = nullptr) : TConvertDlg(false, parent) {}
};

class TOutputAllDlg : public TConvertDlg {
    Q_OBJECT

public:
    explicit TOutputAllDlg(QWidget* parent = nullptr) : TConvertDlg(true, parent) {}
};

}  // namespace velmora
