/*
 * Implements the database tree widget. The constructor builds the pop-up menu and connects its
 * actions, the tree's signals and the schema box to member functions. Build reads the factory's
 * dictionary into the box, makes a root named after the default schema with a "Tables" and a
 * "Views" folder, sets built_ and calls Refresh, which refills both folders; Clear undoes this.
 * Every dictionary or statement call runs inside Guarded, so a failure becomes an error box rather
 * than an exception leaving a slot. filling_ is raised while the code itself changes the schema
 * box, and the box's handler ignores changes made then.
 */
#include "ui/database/UDBObjectView.h"

#include <QMenu>
#include <QTreeWidget>
#include <stdexcept>

#include "app/UAppSettings.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/create_table/UDestTableCreator.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/read/USqlExecutor.h"
#include "mysql/read/UTableInfo.h"
#include "mysql/write/UDBObjectFactory.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UWaitCursor.h"
#include "ui_UDBObjectView.h"

namespace velmora {

namespace {

// The hint, when given, becomes both the tooltip and the status-bar tip; the object name lets the
// action be found by name.
QAction* AddItem(QMenu* menu, const char* name, const char* text, const char* hint = nullptr) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    if (hint) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

}  // namespace

TDBObjectView::TDBObjectView(TDialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::DBObjectView>()), dialogs_(dialogs) {
    ui_->setupUi(this);
    popup_ = new QMenu(this);
    popup_->setObjectName("pmDBObjects");
    refresh_ = AddItem(popup_, "actRefresh", "Refresh", "Refresh Object Tree");
    createTable_ = AddItem(popup_, "actCreateTable", "Create Table", "Create New Table");
    dropTable_ = AddItem(popup_, "actDropTable", "Drop Table");
    viewStruct_ = AddItem(popup_, "actViewTableStruct", "View Table Struct");
    viewData_ = AddItem(popup_, "actViewTableData", "View Table Data");
    popup_->addSeparator();
    connect(refresh_, &QAction::triggered, this, [this] { Refresh(); });
    connect(createTable_, &QAction::triggered, this, [this] { CreateTable(); });
    connect(dropTable_, &QAction::triggered, this, [this] { DropTable(); });
    connect(viewStruct_, &QAction::triggered, this, [this] { ViewTableStruct(); });
    connect(viewData_, &QAction::triggered, this, [this] { ViewTableData(); });
    connect(ui_->tvDBObjects, &QTreeWidget::itemSelectionChanged, this,
            [this] { UpdateActions(); });
    connect(ui_->tvDBObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ItemDoubleClicked(item); });
    // The requested point is in viewport coordinates, so it is mapped to the screen from the
    // viewport, not from the tree.
    connect(ui_->tvDBObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        popup_->popup(ui_->tvDBObjects->viewport()->mapToGlobal(p));
    });
    connect(ui_->cbbSchema, &QComboBox::activated, this, [this](int index) {
        if (!filling_) ChooseSchema(ui_->cbbSchema->itemText(index).toStdString());
    });
    // The default shows the create-table dialog over the top-level window; callers may replace it,
    // and CreateTable passes whatever is set to the creator.
    ShowCreateTable = [this](TCreateTableForm& form) {
        ShowCreateTableDialog(form, dialogs_, window());
    };
    // Starts unbuilt, so UpdateActions through Clear disables all five pop-up items until Build.
    Clear();
}

TDBObjectView::~TDBObjectView() = default;

QTreeWidget* TDBObjectView::Tree() const {
    return ui_->tvDBObjects;
}

QComboBox* TDBObjectView::SchemaBox() const {
    return ui_->cbbSchema;
}

// Only std::exception is caught. The false result lets ChooseSchema stop before it changes the
// tree.
bool TDBObjectView::Guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
        return false;
    }
}

void TDBObjectView::Build() {
    if (!factory_) return;
    TDBDictionary& dictionary = factory_->GetDictionary();
    const bool schemas = dictionary.SupportsSchemas();
    ui_->lblSchema->setVisible(schemas);
    ui_->cbbSchema->setVisible(schemas);
    std::string current;
    // current is assigned first, so a later failure inside still leaves the root named after the
    // default schema; it stays empty only when GetDefaultSchema itself throws.
    Guarded([&] {
        current = dictionary.GetDefaultSchema();
        filling_ = true;
        ui_->cbbSchema->clear();
        if (schemas) {
            for (const std::string& schema : dictionary.GetSchemas())
                ui_->cbbSchema->addItem(QString::fromStdString(schema));
            ui_->cbbSchema->setCurrentIndex(
                ui_->cbbSchema->findText(QString::fromStdString(current)));
        }
        filling_ = false;
    });
    // Reset again because an exception inside Guarded skips the reset in the lambda.
    filling_ = false;
    ui_->tvDBObjects->clear();
    // The root is the only top-level item; Folder, Schema, Refresh and ChooseSchema all read it as
    // topLevelItem(0).
    auto* root =
        new QTreeWidgetItem(ui_->tvDBObjects, QStringList(QString::fromStdString(current)), kRoot);
    new QTreeWidgetItem(root, QStringList("Tables"), kTables);
    new QTreeWidgetItem(root, QStringList("Views"), kViews);
    built_ = true;
    Refresh();
}

void TDBObjectView::Clear() {
    built_ = false;
    ui_->tvDBObjects->clear();
    filling_ = true;
    ui_->cbbSchema->clear();
    filling_ = false;
    UpdateActions();
}

QTreeWidgetItem* TDBObjectView::Folder(TNodeKind kind) const {
    QTreeWidgetItem* root = ui_->tvDBObjects->topLevelItem(0);
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->type() == kind) return root->child(i);
    return nullptr;
}

void TDBObjectView::Refresh() {
    if (!built_ || !factory_) return;
    TWaitCursor busy;
    TDBDictionary& dictionary = factory_->GetDictionary();
    const std::string schema = Schema();
    // Pairs each folder with the kind its children get: kTables with kTable, kViews with kView.
    for (auto [folderKind, nodeKind] : {std::pair{kTables, kTable}, std::pair{kViews, kView}}) {
        QTreeWidgetItem* folder = Folder(folderKind);
        // Old children are deleted before the read, so a failed read leaves that folder empty
        // instead of stale. Folder is non-null here because built_ means Build made both folders.
        qDeleteAll(folder->takeChildren());
        Guarded([&] {
            auto names =
                folderKind == kTables ? dictionary.GetTables(schema) : dictionary.GetViews(schema);
            for (const std::string& name : names)
                new QTreeWidgetItem(folder, QStringList(QString::fromStdString(name)), nodeKind);
        });
    }
    ui_->tvDBObjects->topLevelItem(0)->setExpanded(true);
    ui_->tvDBObjects->scrollToTop();
    UpdateActions();
}

void TDBObjectView::ChooseSchema(const std::string& schema) {
    if (!built_ || !factory_) return;
    QTreeWidgetItem* root = ui_->tvDBObjects->topLevelItem(0);
    // The connection switches first; if SetDatabase throws, the root and the box keep the old
    // schema and nothing is reread.
    if (!Guarded([&] { factory_->GetLogon().SetDatabase(schema); })) return;
    root->setText(0, QString::fromStdString(schema));
    filling_ = true;
    ui_->cbbSchema->setCurrentIndex(ui_->cbbSchema->findText(QString::fromStdString(schema)));
    filling_ = false;
    Refresh();
}

std::string TDBObjectView::Schema() const {
    QTreeWidgetItem* root = ui_->tvDBObjects->topLevelItem(0);
    return root ? root->text(0).toStdString() : std::string();
}

std::string TDBObjectView::SelectedTable() const {
    QTreeWidgetItem* item = ui_->tvDBObjects->currentItem();
    // currentItem can stay set after the selection is cleared, hence the isSelected check.
    return item && item->isSelected() && item->type() == kTable ? item->text(0).toStdString() : "";
}

std::string TDBObjectView::SelectedObject() const {
    QTreeWidgetItem* item = ui_->tvDBObjects->currentItem();
    return item && item->isSelected() && (item->type() == kTable || item->type() == kView)
               ? item->text(0).toStdString()
               : "";
}

std::vector<std::string> TDBObjectView::Objects(TNodeKind folder) const {
    std::vector<std::string> names;
    if (QTreeWidgetItem* node = Folder(folder))
        for (int i = 0; i < node->childCount(); ++i)
            names.push_back(node->child(i)->text(0).toStdString());
    return names;
}

// Searches Tables before Views, comparing names exactly, so a table wins over a view of the same
// name; the first match becomes current.
bool TDBObjectView::Select(const std::string& name) {
    for (TNodeKind folder : {kTables, kViews}) {
        QTreeWidgetItem* node = Folder(folder);
        for (int i = 0; node && i < node->childCount(); ++i) {
            if (node->child(i)->text(0).toStdString() != name) continue;
            ui_->tvDBObjects->setCurrentItem(node->child(i));
            return true;
        }
    }
    return false;
}

void TDBObjectView::UpdateActions() {
    const bool table = built_ && !SelectedTable().empty();
    // View Table Data is enabled without a selection; ViewTableData then shows kSelectTableOrView
    // instead.
    for (QAction* action : {refresh_, createTable_, viewData_}) action->setEnabled(built_);
    dropTable_->setEnabled(table);
    viewStruct_->setEnabled(table);
}

void TDBObjectView::CreateTable() {
    if (!built_ || !factory_) return;
    TNewTableCreator creator(factory_->GetConnection(), &factory_->GetDictionary(),
                             factory_->GetDBType());
    creator.ShowDialog = ShowCreateTable;
    creator.DefaultFieldType = TDBImportSettings::DefaultFieldType;
    // The tree is reread even when Run failed or was cancelled.
    Guarded([&] { creator.Run(); });
    Refresh();
    // Select returns false quietly when the new name is not in the reread tree.
    if (!creator.TableName().empty()) Select(creator.TableName());
}

void TDBObjectView::DropTable() {
    const std::string table = SelectedTable();
    if (table.empty()) return dialogs_.ShowMessage(kSelectTable);
    // Cancel leaves the database untouched.
    if (!dialogs_.AskOkCancel("Drop table " + table + "?")) return;
    TDBDictionary& dictionary = factory_->GetDictionary();
    Guarded([&] {
        factory_->GetSqlExecutor().ExecuteSql(dictionary.GetDropTableSql(Schema(), table));
    });
    // Reread even after a failed drop, so the tree shows what the server has.
    Refresh();
}

void TDBObjectView::ViewTableStruct() {
    const std::string table = SelectedTable();
    if (table.empty()) return dialogs_.ShowMessage(kSelectTable);
    Guarded([&] {
        // A failure in either step, or in showing the structure, becomes an error box.
        std::unique_ptr<TTableInfo> info = factory_->GetDictionary().GetTableInfo(Schema(), table);
        std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory_->GetDBType());
        ShowTableStructure(*creator, *info, dialogs_, window());
    });
}

void TDBObjectView::ViewTableData() {
    const std::string object = SelectedObject();
    if (object.empty()) return dialogs_.ShowMessage(kSelectTableOrView);
    // With no ShowTableData set, nothing happens.
    if (ShowTableData) ShowTableData(Schema(), object);
}

void TDBObjectView::ItemDoubleClicked(QTreeWidgetItem* item) {
    // Double-clicks on the root or a folder are ignored.
    if (item && (item->type() == kTable || item->type() == kView) && ShowTableData)
        ShowTableData(Schema(), item->text(0).toStdString());
}

}  // namespace velmora
