#pragma once
// "Rename Tab Name": the tab's current name and a new one.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TabRenameDlg;
}

namespace velmora {

class TTabRenameDlg : public QDialog {
    Q_OBJECT

public:
    explicit TTabRenameDlg(const std::string& currentName, QWidget* parent = nullptr);
    ~TTabRenameDlg() override;

    // The typed name when it is not blank; nullopt otherwise (a blank name
    // renames nothing).
    std::optional<std::string> NewName() const;

private:
    std::unique_ptr<Ui::TabRenameDlg> ui_;
};

}  // namespace velmora
