#pragma once
// "View Data": the rows of a statement on the destination connection in a
// grid with a navigator, read as the grid scrolls; " Records" after the count
// when the dialect lets the statement be counted; "Close".

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class ViewDataForm;
}

namespace velmora {

class TDialogs;
class TMysqlConnection;
class TPanDBGrid;
class TSqlResultModel;

class TViewDataForm : public QDialog {
    Q_OBJECT

public:
    // connection (open) and dialogs: not owned; both must outlive the form.
    TViewDataForm(TMysqlConnection& connection, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TViewDataForm() override;

    // Opens the statement; false (and the server's message in an error box)
    // when it fails.
    bool Open(const std::string& statement);
    std::string RecordsText() const;
    TPanDBGrid* Grid() const;
    TSqlResultModel* Result() const { return result_.get(); }

private:
    std::unique_ptr<Ui::ViewDataForm> ui_;
    TMysqlConnection& connection_;
    TDialogs& dialogs_;
    std::unique_ptr<TSqlResultModel> result_;
};

}  // namespace velmora
