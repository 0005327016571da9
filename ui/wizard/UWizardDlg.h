#pragma once
// The base of every wizard page: the list of steps at the left, the page's own
// work area at the right above the button bar with "Back", "Next" and
// "Cancel". The page only raises Back, Next and Close; what they do belongs to
// the wizard and the controllers.
//
// A page is a QDialog and a TObject, so that the session object factory can
// create pages by their registered class names.

#include <QDialog>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/UClassRegistry.h"

class QPushButton;

namespace Ui {
class WizardDlg;
}

namespace velmora {

class TStepList;

// (caption, comment) of each step, in page order.
using TWizardSteps = std::vector<std::pair<std::string, std::string>>;

class TWizardDlg : public QDialog, public TObject {
    Q_OBJECT

public:
    explicit TWizardDlg(QWidget* parent = nullptr);
    ~TWizardDlg() override;

    // Lists every step, marks step `index` and takes its caption as the page's.
    void SetSteps(const TWizardSteps& steps, int index);
    // Hides the page's "btnBack".
    void HideBack();

    TStepList* StepList() const;
    QPushButton* BackButton() const;
    QPushButton* NextButton() const;
    QPushButton* CancelButton() const;

signals:
    void backClicked();
    void nextClicked();
    // The page closed (by "Cancel", the close box, Escape or close()).
    void closed();

protected:
    // The widget a derived page builds its own form on (its Designer form's
    // setupUi target), inside the work area.
    QWidget* WorkForm() const { return workForm_; }
    // Puts a page's own buttons (a widget holding them) into the button bar,
    // after "Back".
    void AddBarButtons(QWidget* buttons);

private:
    std::unique_ptr<Ui::WizardDlg> ui_;
    QWidget* workForm_;
};

}  // namespace velmora
