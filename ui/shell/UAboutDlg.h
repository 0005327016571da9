#pragma once
// "About Velmora": the version and the libraries the program is built on,
// each with its licence and, where the library reports one, the version in
// use.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class AboutDlg;
}

namespace velmora {

class TAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAboutDlg(QWidget* parent = nullptr);
    ~TAboutDlg() override;

    // "Version " + the program's version.
    static std::string VersionText();
    // One line per library: name, version in use (when known), licence.
    static std::string LicenceText();

    Ui::AboutDlg& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::AboutDlg> ui_;
};

}  // namespace velmora
