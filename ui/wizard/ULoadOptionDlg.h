#pragma once
// "Options": the default field type of new tables. "OK" stores the choice as
// the setting "DefaultFieldType" (config.ini) and closes; "Cancel" closes.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class LoadOptionDlg;
}

namespace velmora {

class TLoadOptionDlg : public QDialog {
    Q_OBJECT

public:
    // choices: the table creator's DefaultTypeChoices; the current setting is
    // selected (the first choice while the setting is empty).
    explicit TLoadOptionDlg(const std::vector<std::string>& choices, QWidget* parent = nullptr);
    ~TLoadOptionDlg() override;

    // What "OK" does.
    void StoreChoice();

private:
    std::unique_ptr<Ui::LoadOptionDlg> ui_;
};

}  // namespace velmora
