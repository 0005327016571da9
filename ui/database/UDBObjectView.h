#pragma once
// The database tree at the left of the main window: a schema box (for kinds
// with schemas), the current database as the root, its "Tables" and "Views",
// and a pop-up menu with "Refresh", "Create Table", "Drop Table", "View Table
// Struct" and "View Table Data" ahead of the import commands the main window
// adds.
//
// The tree reads the factory's dictionary and runs statements with the
// factory's script runner, on the main window's connection. It never opens a
// window of the main window itself: "View Table Data" and a double-click hand
// the schema and the object to ShowTableData.

#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QMenu;
class QTreeWidget;

namespace Ui {
class DBObjectView;
}

namespace velmora {

class TCreateTableForm;
class TDBObjectFactory;
class TDialogs;

class TDBObjectView : public QWidget {
    Q_OBJECT

public:
    // The kinds of tree nodes (their QTreeWidgetItem type).
    enum TNodeKind { kRoot = QTreeWidgetItem::UserType, kTables, kViews, kTable, kView };

    static constexpr const char* kSelectTable = "Please select a table.";
    static constexpr const char* kSelectTableOrView = "Please select a table or view.";

    // dialogs: not owned; must outlive the view.
    explicit TDBObjectView(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TDBObjectView() override;

    // The factory whose connection the tree shows (not owned; outlives the
    // view). Build at logon, Clear at logoff.
    void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
    // Fills the schema box (when the kind has schemas) and the tree.
    void Build();
    // Empties the tree and the box and disables the pop-up items.
    void Clear();

    // The pop-up items.
    void Refresh();
    void CreateTable();
    void DropTable();
    void ViewTableStruct();
    void ViewTableData();
    // Choosing a schema in the box: the root takes its name, the connection
    // switches to it, the tree is read again.
    void ChooseSchema(const std::string& schema);

    // The selected table (a node under "Tables"); empty otherwise.
    std::string SelectedTable() const;
    // The selected table or view; empty otherwise.
    std::string SelectedObject() const;
    // The schema the tree shows (the root's name).
    std::string Schema() const;
    // The names under "Tables" or "Views", in tree order.
    std::vector<std::string> Objects(TNodeKind folder) const;
    // Selects the node of a table or view; false when there is none.
    bool Select(const std::string& name);

    QTreeWidget* Tree() const;
    QComboBox* SchemaBox() const;
    QMenu* PopupMenu() const { return popup_; }
    QAction* RefreshAction() const { return refresh_; }
    QAction* CreateTableAction() const { return createTable_; }
    QAction* DropTableAction() const { return dropTable_; }
    QAction* ViewStructAction() const { return viewStruct_; }
    QAction* ViewDataAction() const { return viewData_; }

    // Opens the rows of an object (schema, object name).
    std::function<void(const std::string& schema, const std::string& object)> ShowTableData;
    // Shows the create-table form modally; the create-table dialog unless
    // replaced.
    std::function<void(TCreateTableForm& form)> ShowCreateTable;

private:
    void UpdateActions();
    void ItemDoubleClicked(QTreeWidgetItem* item);
    QTreeWidgetItem* Folder(TNodeKind kind) const;
    // Runs work; a failure is shown as an error box. Returns whether it ran.
    bool Guarded(const std::function<void()>& work);

    std::unique_ptr<Ui::DBObjectView> ui_;
    TDialogs& dialogs_;
    TDBObjectFactory* factory_ = nullptr;  // not owned
    QMenu* popup_;
    QAction* refresh_;
    QAction* createTable_;
    QAction* dropTable_;
    QAction* viewStruct_;
    QAction* viewData_;
    bool built_ = false;  // between Build and Clear
    bool filling_ = false;
};

}  // namespace velmora
