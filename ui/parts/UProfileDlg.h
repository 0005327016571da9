#pragma once
// The profile of one class of an RDF file, in a dialog: computed on a worker
// thread over a structure of its own (the page's stays untouched) while a
// busy bar runs; Stop ends it at the next subject, and closing the dialog
// stops it too. The report is the same page profile= writes as HTML.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class ProfileDlg;
}

namespace velmora {

class TProfileJob;

class TProfileDlg : public QDialog {
    Q_OBJECT
public:
    // The file (read with the page's choice of prefixed names) and the class
    // to profile; the work starts at once.
    TProfileDlg(std::string fileName, std::string classType, bool keepPrefixedNames,
                QWidget* parent = nullptr);
    ~TProfileDlg() override;

    bool Running() const { return running_; }
    Ui::ProfileDlg& Form() { return *ui_; }

signals:
    // The report is shown (or the error, or "Stopped.").
    void finished();

private:
    void Start(bool keepPrefixedNames);
    void Done(const std::string& html, const std::string& error);
    void StopWork();

    std::unique_ptr<Ui::ProfileDlg> ui_;
    std::string fileName_;
    std::string classType_;
    std::shared_ptr<TProfileJob> work_;
    bool running_ = false;
};

}  // namespace velmora
