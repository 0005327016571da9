/*
 * Builds the destination page's schema and table parts on top of the view base. Each view reads
 * schemas, tables, unique keys and columns from the dictionary and refills its combo boxes.
 * Refills run under TEventsDisabled so they do not come back as user edits; the user-driven
 * handlers call Changed themselves afterwards. The controllers cast their UI package and options,
 * copy control text into the options in SaveOptions and back in LoadOptions. They report a change
 * through ViewChanged only when the shown selection differs from what was stored, or when a source
 * brings a selected table.
 */
#include "ui/parts/UDestTableView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <set>

#include "app/UAppSettings.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UDestTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UTableDestOptions.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "text/UStringUtil.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui/parts/UPartServices.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/widgets/UWaitCursor.h"

namespace velmora {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void FillBox(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& item : items) box->addItem(Q(item));
}

// Selects the item equal to name, ignoring case; none when it is absent.
bool SelectText(QComboBox* box, const std::string& name) {
    // Qt::MatchFixedString compares whole strings without case. An empty name gives index -1,
    // which clears the selection.
    int index = name.empty() ? -1 : box->findText(Q(name), Qt::MatchFixedString);
    box->setCurrentIndex(index);
    return index >= 0;
}

std::string Text(const QComboBox* box) {
    return box->currentText().toStdString();
}

// Only these two load types use the update key; this one test decides showing, offering and
// validating it.
bool NeedsUpdateKey(const std::string& loadType) {
    return loadType == "Update" || loadType == "Upsert";
}

}  // namespace

TDestSchemaView::TDestSchemaView(TDestSchemaUIPackage& package, TDBDictionary& dictionary,
                                 TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package), dictionary_(dictionary) {
    // The wait cursor's scope ends before Changed, so the normal cursor is back before listeners
    // react.
    RegisterEvent(package_.cbbDestSchema, &QComboBox::currentIndexChanged, "OnChange", [this] {
        {
            TWaitCursor wait;
            FillTableList();
        }
        Changed(package_.cbbDestSchema);
    });
    // Filling runs after registration but with events disabled, so selecting the default schema
    // does not run the handler; SetSchema refills the table list itself.
    TEventsDisabled disabled(*this);
    bool schemas = dictionary_.SupportsSchemas();
    package_.lblDestSchema->setVisible(schemas);
    package_.cbbDestSchema->setVisible(schemas);
    FillBox(package_.cbbDestSchema, dictionary_.GetSchemas());
    SetSchema(dictionary_.GetDefaultSchema());
}

void TDestSchemaView::SetSchema(const std::string& name) {
    QComboBox* box = package_.cbbDestSchema;
    // With "Sales" not listed and three schemas in the box, the first schema is selected. An empty
    // name leaves nothing selected.
    if (!SelectText(box, name) && !name.empty() && box->count() > 0) box->setCurrentIndex(0);
    FillTableList();
}

std::string TDestSchemaView::Schema() const {
    return Text(package_.cbbDestSchema);
}

void TDestSchemaView::FillTableList() {
    QTableWidget* grid = package_.grdTableList;
    if (!grid) return;
    std::vector<std::string> tables = dictionary_.GetTables(Schema());
    grid->setRowCount(static_cast<int>(tables.size()));
    // QTableWidget takes ownership of each item; every row gets one table name in column 0.
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(Q(tables[row])));
}

std::unique_ptr<TDataConvertView> TDestSchemaController::CreateView() {
    auto& package =
        CheckedCast<TDestSchemaUIPackage>(UIPackage, "TUIPackage", "TDestSchemaUIPackage");
    return std::make_unique<TDestSchemaView>(package, Services->TargetDB().GetDictionary(),
                                             Dialogs());
}

void TDestSchemaController::SetOptions(TDataConvertModel* options) {
    schema_ = &CheckedCast<TDestSchemaOptions>(options, "TDataConvertModel", "TDestSchemaOptions");
    TDataConvertController::SetOptions(options);
}

void TDestSchemaController::SaveOptions() {
    schema_->DestSchema = SchemaView().Schema();
}

void TDestSchemaController::LoadOptions() {
    {
        // The scope closes before the check below, so ViewChanged runs with events enabled again.
        TEventsDisabled disabled(SchemaView());
        SchemaView().SetSchema(schema_->DestSchema);
    }
    // A schema that is gone would leave the table part listing the tables of
    // nothing, with no way to list those of the schema shown.
    if (SchemaView().Schema() != schema_->DestSchema && !SchemaView().Schema().empty())
        ViewChanged(nullptr);
}

TDestTableView::TDestTableView(TDestTableUIPackage& package, TDBDictionary& dictionary,
                               TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package), dictionary_(dictionary) {
    // The creator works on the dictionary's connection, which is dereferenced here, and also reads
    // the dictionary.
    creator_ = std::make_unique<TDestTableCreator>(*dictionary_.Connection(), &dictionary_);
    creator_->DefaultFieldType = TDBImportSettings::DefaultFieldType;
    ShowTableDialog = [this](TCreateTableForm& form) {
        ShowCreateTableDialog(form, Dialogs(), package_.Page);
    };
    // This hook reads ShowTableDialog at the time of the call, so replacing that member after
    // construction still takes effect. A known schema is filled into the form first.
    creator_->ShowDialog = [this](TCreateTableForm& form) {
        if (!schema_.empty()) form.SchemaName = schema_;
        ShowTableDialog(form);
    };
    RegisterEvent(package_.btnNewTable, &QAbstractButton::clicked, "OnClick", [this] {
        // A change is reported only when a table was actually created.
        if (NewTable()) Changed(package_.btnNewTable);
    });
    RegisterEvent(package_.btnRefreshTables, &QAbstractButton::clicked, "OnClick",
                  [this] { RefreshTables(); });
    RegisterEvent(package_.cbbDestTable, &QComboBox::currentIndexChanged, "OnChange", [this] {
        FillUpdateKeys();
        Changed(package_.cbbDestTable);
    });
    RegisterEvent(package_.cbbLoadType, &QComboBox::currentIndexChanged, "OnChange", [this] {
        ShowUpdateKey();
        Changed(package_.cbbLoadType);
    });
    RegisterEvent(package_.cbbUpdateKey, &QComboBox::currentTextChanged, "OnChange",
                  [this] { Changed(package_.cbbUpdateKey); });
    RegisterEvent(package_.rgSaveTo, &TRadioGroup::clicked, "OnClick", [this] {
        EnableSqlFile();
        Changed(package_.rgSaveTo);
    });
    // Not registered: their changes are reported even while the page is filled.
    QObject::connect(package_.edtSqlFile, &TFileNameEdit::textChanged, package_.edtSqlFile,
                     [this] { Changed(package_.edtSqlFile); });
    QObject::connect(package_.cbbEncoding, &QComboBox::currentTextChanged, package_.cbbEncoding,
                     [this] { Changed(package_.cbbEncoding); });
    package_.edtSqlFile->Configure(TFileNameEdit::TKind::SaveFile,
                                   "Sql file (*.sql)|*.sql|All files (*.*)|*.*", &dialogs);

    // The initial fill runs with events disabled, and no table is selected, so options or the
    // source choose one later. ShowUpdateKey and EnableSqlFile then set visibility and enabling
    // from the boxes' starting state.
    TEventsDisabled disabled(*this);
    schema_ = dictionary_.GetDefaultSchema();
    FillTables();
    package_.cbbDestTable->setCurrentIndex(-1);
    ShowUpdateKey();
    EnableSqlFile();
}

TDestTableView::~TDestTableView() = default;

void TDestTableView::FillTables() {
    FillBox(package_.cbbDestTable, dictionary_.GetTables(schema_));
}

void TDestTableView::SetSchema(const std::string& name) {
    // The same schema again does nothing, so the list and the selection stay as they are.
    if (name == schema_) return;
    schema_ = name;
    // The table text is taken before the refill. SetTable selects it again when the new schema has
    // a table of that name (ignoring case); otherwise nothing is selected.
    std::string table = Text(package_.cbbDestTable);
    FillTables();
    SetTable(table);
}

void TDestTableView::SetTable(const std::string& name) {
    // The result is ignored: an unlisted name leaves no table selected, and the key list then
    // empties.
    SelectText(package_.cbbDestTable, name);
    FillUpdateKeys();
}

void TDestTableView::FillUpdateKeys() {
    QComboBox* box = package_.cbbUpdateKey;
    box->clear();
    // The box is cleared before the empty-table return, so keys of the previous table never
    // remain.
    box->setCurrentIndex(-1);
    std::string table = Text(package_.cbbDestTable);
    if (table.empty()) return;
    std::vector<std::string> keys = dictionary_.GetUniqueKeyColumns(schema_, table);
    offeredKey_ = keys.empty() ? std::string() : keys.front();
    std::set<QString> listed;
    // Columns are deduplicated without case. Unique keys ["ID"] and fields ["id", "Name"] give the
    // list ["ID", "Name"].
    for (const std::string& key : keys) listed.insert(Q(key).toLower());
    for (const std::string& field : dictionary_.GetFieldNames(schema_, table))
        if (listed.insert(Q(field).toLower()).second) keys.push_back(field);
    FillBox(box, keys);
    // Adding items to an empty QComboBox selects the first one; resetting to -1 leaves the choice
    // to OfferUpdateKey or the stored key.
    box->setCurrentIndex(-1);
    OfferUpdateKey();
}

void TDestTableView::OfferUpdateKey() {
    QComboBox* box = package_.cbbUpdateKey;
    // A key is offered only when none is selected, so a key the user chose is kept.
    if (NeedsUpdateKey(Text(package_.cbbLoadType)) && box->currentIndex() < 0 &&
        !offeredKey_.empty())
        SelectText(box, offeredKey_);
}

void TDestTableView::ShowUpdateKey() {
    bool shown = NeedsUpdateKey(Text(package_.cbbLoadType));
    package_.lblUpdateKey->setVisible(shown);
    package_.cbbUpdateKey->setVisible(shown);
    OfferUpdateKey();
}

void TDestTableView::EnableSqlFile() {
    bool file = package_.rgSaveTo->Text() == TTableDestOptions::kSaveToSqlFile;
    package_.lblSqlFile->setEnabled(file);
    package_.edtSqlFile->setEnabled(file);
    package_.cbbEncoding->setEnabled(file);
    // The encoding label is optional on the page, so it is looked up and may be absent.
    if (auto* label = FindOptionalControl<QLabel>(package_.Page, "lblEncoding"))
        label->setEnabled(file);
}

bool TDestTableView::NewTable() {
    if (!source_) return false;
    auto* file = dynamic_cast<TFileSourceOptions*>(source_);
    // A file source suggests its default table name; other sources suggest an empty one. A false
    // result from the creator means no table was made.
    if (!creator_->CreateTable(*source_, file ? file->DefaultTableName : std::string()))
        return false;
    // The refill runs with events disabled; the click handler reports the change once afterwards.
    TEventsDisabled disabled(*this);
    FillTables();
    SetTable(creator_->TableName());
    return true;
}

void TDestTableView::RefreshTables() {
    TEventsDisabled disabled(*this);
    std::string table = Text(package_.cbbDestTable);
    FillTables();
    SetTable(table);
}

bool TDestTableView::IsValid() {
    // The checks run in order; the first failure shows its message at its control and stops. Trim
    // makes a blank name count as empty.
    if (Trim(Text(package_.cbbDestTable)).empty()) {
        ShowMessageAt(package_.cbbDestTable, "select table name");
        return false;
    }
    std::string loadType = Trim(Text(package_.cbbLoadType));
    if (loadType.empty()) {
        ShowMessageAt(package_.cbbLoadType, "select load type");
        return false;
    }
    if (NeedsUpdateKey(loadType) && Text(package_.cbbUpdateKey).empty()) {
        ShowMessageAt(package_.cbbUpdateKey, "select update key");
        return false;
    }
    if (package_.rgSaveTo->Text() == TTableDestOptions::kSaveToSqlFile &&
        package_.edtSqlFile->Text().empty()) {
        ShowMessageAt(package_.edtSqlFile, "enter SQL file name");
        return false;
    }
    return true;
}

std::unique_ptr<TDataConvertView> TDestTableController::CreateView() {
    auto& package =
        CheckedCast<TDestTableUIPackage>(UIPackage, "TUIPackage", "TDestTableUIPackage");
    auto view =
        std::make_unique<TDestTableView>(package, Services->TargetDB().GetDictionary(), Dialogs());
    // The controller may have received its source before the view existed, so the source is handed
    // over here.
    view->SetSource(Source);
    return view;
}

void TDestTableController::SetOptions(TDataConvertModel* options) {
    table_ = &CheckedCast<TDestTableOptions>(options, "TDataConvertModel", "TDestTableOptions");
    TDataConvertController::SetOptions(options);
}

void TDestTableController::SetSource(TSourceOptions* source) {
    TDestController::SetSource(source);
    // Before CreateView there is no view; the source is passed to it in CreateView.
    if (View) TableView().SetSource(source);
}

void TDestTableController::SaveOptions() {
    auto& package = TableView().Package();
    // Every value is stored as the text shown, which is empty when nothing is selected.
    table_->DestTable = Text(package.cbbDestTable);
    table_->LoadType = Text(package.cbbLoadType);
    table_->UpdateKey = Text(package.cbbUpdateKey);
    table_->SaveTo = package.rgSaveTo->Text();
    table_->SaveToSqlFile = package.edtSqlFile->Text();
    table_->SqlToSqlEncoding = Text(package.cbbEncoding);
}

void TDestTableController::LoadOptions() {
    TDestTableView& view = TableView();
    auto& package = view.Package();
    {
        TEventsDisabled disabled(view);
        // The order matters. SetTable fills the keys, ShowUpdateKey may then offer one, and the
        // stored key is set last with an exact match. A stored key that is not listed, or is
        // empty, therefore leaves no key selected.
        view.SetSchema(table_->Schema);
        view.SetTable(table_->DestTable);
        package.cbbLoadType->setCurrentIndex(
            package.cbbLoadType->findText(Q(table_->LoadType), Qt::MatchExactly));
        view.ShowUpdateKey();
        package.cbbUpdateKey->setCurrentIndex(
            package.cbbUpdateKey->findText(Q(table_->UpdateKey), Qt::MatchExactly));
        // An unknown SaveTo value falls back to the first choice.
        if (!package.rgSaveTo->SetText(table_->SaveTo)) package.rgSaveTo->setItemIndex(0);
        view.EnableSqlFile();
    }
    // Not registered: these report their change while they are filled.
    package.edtSqlFile->SetText(table_->SaveToSqlFile);
    package.cbbEncoding->setCurrentText(Q(table_->SqlToSqlEncoding));
}

void TDestTableController::SourceChanged() {
    auto* file = dynamic_cast<TFileSourceOptions*>(Source);
    TDestTableView& view = TableView();
    {
        TEventsDisabled disabled(view);
        // A source other than a file gives an empty name, so no table is selected.
        view.SetTable(file ? file->DefaultTableName : std::string());
    }
    // A change is reported only when a table got selected.
    if (view.Package().cbbDestTable->currentIndex() >= 0) ViewChanged(view.Package().cbbDestTable);
}

}  // namespace velmora
