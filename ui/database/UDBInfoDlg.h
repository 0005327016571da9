#pragma once
// "Database Information": the type and server version of each connected
// database, with "Copy" (to the clipboard) and "Close".

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class DBInfoDlg;
}

namespace velmora {

class TDBInfoDlg : public QDialog {
    Q_OBJECT

public:
    // The texts of the source and target databases ("DB Type: ...\r\nVersion:
    // ..."); an empty text stands for a database that is not connected.
    TDBInfoDlg(const std::string& sourceInfo, const std::string& targetInfo,
               QWidget* parent = nullptr);
    ~TDBInfoDlg() override;

    // "[Source DB]" and its lines, then "[Target DB]" and its lines, each
    // group followed by an empty line; a group only for a connected database.
    static std::string InfoText(const std::string& sourceInfo, const std::string& targetInfo);
    std::string Text() const;

private:
    std::unique_ptr<Ui::DBInfoDlg> ui_;
};

}  // namespace velmora
