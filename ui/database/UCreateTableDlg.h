#pragma once
// "Create Table": the window over the widget-free create-table form
// (TCreateTableForm), which holds the table name, schema, the rows of the
// "Columns" and "Indexes" grids and the rules behind every button. The dialog
// moves values between its controls and the form, shows the messages the form
// returns (the offending control or cell focused), and after OK the outcome
// with the statements in the "Sql Message" window; it stays open when the
// creation failed. In view-only mode (a table's structure from the database
// browser) nothing can be changed and OK only closes.

#include <QDialog>
#include <memory>
#include <string>

class QTableWidget;

namespace Ui {
class CreateTableDlg;
}

namespace velmora {

class TCreateTableForm;
class TDialogs;
class TTableCreator;
class TTableInfo;
struct TFormProblem;

class TCreateTableDlg : public QDialog {
    Q_OBJECT

public:
    // Grid columns, in order.
    enum TColumnsColumn { kFieldName, kDataType, kDefault, kNotNull, kPK, kAutoInc };
    enum TIndexesColumn { kIndexName, kIndexColumns, kIndexType };

    // form and dialogs: not owned; both must outlive the dialog. The dialog
    // shows the form as it is (filled by the command or FillForView).
    TCreateTableDlg(TCreateTableForm& form, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    // The buttons' work, for the buttons and for tests.
    void InsertColumn();
    void DeleteColumn();
    void InsertIndex();
    void DeleteIndex();
    void ViewSql();
    void ViewForm();
    // OK: view-only closes; else validates, creates, shows the outcome; closes
    // only when the table was created.
    void Ok();

    // Grid contents into the form, and back.
    void ReadGrids();
    void ShowForm();

    Ui::CreateTableDlg& Form() const { return *ui_; }

private:
    void InsertRow(QTableWidget* grid, int (TCreateTableForm::*insert)(int));
    void DeleteRow(QTableWidget* grid, std::string (TCreateTableForm::*remove)(int));
    void SetTypeMode(const QString& choice);
    void ColumnChanged(int row, int column);
    void ShowProblem(const TFormProblem& problem);
    QTableWidget* GridNamed(const std::string& name) const;

    std::unique_ptr<Ui::CreateTableDlg> ui_;
    TCreateTableForm& form_;
    TDialogs& dialogs_;
    bool filling_ = false;  // the grids are being written: no change events
};

// Shows the form in the dialog, modally (the create-table command's dialog).
void ShowCreateTableDialog(TCreateTableForm& form, TDialogs& dialogs, QWidget* parent);
// Shows an existing table's description read-only.
void ShowTableStructure(TTableCreator& creator, const TTableInfo& info, TDialogs& dialogs,
                        QWidget* parent);

}  // namespace velmora
