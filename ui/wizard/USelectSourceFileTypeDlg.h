#pragma once
// "Select Convert Type": where the one file of an import comes from, "File"
// (preselected) or "Url"; "OK" accepts.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class SelectSourceFileTypeDlg;
}

namespace velmora {

class TRadioGroup;

class TSelectSourceFileTypeDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSelectSourceFileTypeDlg(QWidget* parent = nullptr);
    ~TSelectSourceFileTypeDlg() override;

    // "File" or "Url".
    std::string SourceType() const;
    TRadioGroup* FromGroup() const;

private:
    std::unique_ptr<Ui::SelectSourceFileTypeDlg> ui_;
};

}  // namespace velmora
