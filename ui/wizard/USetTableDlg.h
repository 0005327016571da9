#pragma once
// The destination page of the wizards: schema and table, load type and update
// key, the column map, and the choice between the table and an SQL file. Its
// behaviour is the table destination's and the column map's.

#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class SetTableDlg;
}

namespace velmora {

class TSetTableDlg : public TWizardDlg {
    Q_OBJECT

public:
    explicit TSetTableDlg(QWidget* parent = nullptr);
    ~TSetTableDlg() override;

    Ui::SetTableDlg& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::SetTableDlg> ui_;
};

}  // namespace velmora
