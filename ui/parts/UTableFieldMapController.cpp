/*
 * Shows and edits the mapping from source columns to destination table fields in a grid, and moves
 * that mapping to and from the source options and TTableDestOptions. TFieldMapView builds the
 * six-column grid, keeps its cells and checks them. TTableFieldMapView adds drop-down choices for
 * fields, formats and multi-value policies. TTableFieldMapController fills the rows from the
 * source's column names, auto-maps them to fields, and saves or loads the included rows as the
 * table's field items. For a Relational RDF source it also runs a background profile of the class
 * and marks columns with warning words; cells written by code are set with signals blocked, so
 * itemChanged sees only the user's edits.
 */
#include "ui/parts/UTableFieldMapController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

#include "engine/io/UDateFormatMatcher.h"
#include "engine/io/UTableStruct.h"
#include "mysql/write/UTableDestOptions.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/views/URdfFileStruct.h"
#include "text/UStringUtil.h"
#include "ui/parts/UPartServices.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UComboDelegate.h"
#include "ui/widgets/UDialogs.h"

namespace velmora {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The table field equal to name ignoring case; empty when none is.
std::string MatchingField(const std::vector<std::string>& fields, const std::string& name) {
    // The comparison is case-insensitive through QString, and the first match in the fields' order
    // wins: "name" matches "Name".
    auto match = std::find_if(fields.begin(), fields.end(), [&](const std::string& field) {
        return Q(field).compare(Q(name), Qt::CaseInsensitive) == 0;
    });
    return match == fields.end() ? std::string() : *match;
}

std::string Underscored(std::string name) {
    for (char& c : name)
        if (c == '.' || c == ':' || c == '\\' || c == '/') c = '_';
    return name;
}

}  // namespace

// --- the grid ---

TFieldMapView::TFieldMapView(TFieldMapUIPackage& package, TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package) {
    QTableWidget* grid = package_.grdFields;
    grid->setColumnCount(6);
    grid->setHorizontalHeaderLabels({"Include", "File Column", "Table Field", "Date/Number Format",
                                     "NULLIF", "Several Values"});
    // The multi-values column stays hidden until ShowMultiValuesColumn(true).
    grid->setColumnHidden(kMultiValues, true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every edit trigger on, a single click opens a cell's editor.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(kInclude, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int column : {kFileColumn, kFieldName, kDataFormat}) grid->setColumnWidth(column, 170);
    // Each button is the connection's context object, so the connection ends when the button is
    // destroyed.
    QObject::connect(package_.btnSelectAll, &QAbstractButton::clicked, package_.btnSelectAll,
                     [this] { SetAllIncluded(true); });
    QObject::connect(package_.btnSelectNone, &QAbstractButton::clicked, package_.btnSelectNone,
                     [this] { SetAllIncluded(false); });
    if (package_.cbMapColumns) {
        QObject::connect(package_.cbMapColumns, &QCheckBox::toggled, package_.cbMapColumns,
                         [this] { ShowMapping(); });
        // Sets the first visibility to match the checkbox. Without the checkbox, MappingOn is
        // always true and the grid always shows.
        ShowMapping();
    }
}

void TFieldMapView::SetAllIncluded(bool included) {
    for (int row = 0; row < RowCount(); ++row) SetIncluded(row, included);
    // Changed fires once for the whole batch, with the pressed button as its sender.
    Changed(included ? package_.btnSelectAll : package_.btnSelectNone);
}

void TFieldMapView::ShowMapping() {
    bool on = MappingOn();
    for (QWidget* control :
         {static_cast<QWidget*>(package_.grdFields), static_cast<QWidget*>(package_.btnSelectAll),
          static_cast<QWidget*>(package_.btnSelectNone)})
        control->setVisible(on);
}

bool TFieldMapView::MappingOn() const {
    // Without the checkbox, mapping is always on.
    return !package_.cbMapColumns || package_.cbMapColumns->isChecked();
}

void TFieldMapView::SetMappingOn(bool on) {
    if (package_.cbMapColumns) package_.cbMapColumns->setChecked(on);
}

QTableWidget* TFieldMapView::Grid() const {
    return package_.grdFields;
}

int TFieldMapView::RowCount() const {
    return Grid()->rowCount();
}

void TFieldMapView::SetRowCount(int rows) {
    QTableWidget* grid = Grid();
    // Blocking signals keeps the new items from firing itemChanged, and so from firing
    // OnFieldChosen.
    QSignalBlocker quiet(grid);
    grid->setRowCount(rows);
    // Every row gets fresh items in all six columns, so item() is never null for rows below the
    // count; old text, checks and flags are lost.
    for (int row = 0; row < rows; ++row) {
        auto* include = new QTableWidgetItem();
        // The include cell has no ItemIsEditable flag, so it can only be checked; the file column
        // at the next step is read-only too.
        include->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        include->setCheckState(Qt::Unchecked);
        grid->setItem(row, kInclude, include);
        auto* name = new QTableWidgetItem();
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, kFileColumn, name);
        for (int column : {kFieldName, kDataFormat, kNullIf, kMultiValues})
            grid->setItem(row, column, new QTableWidgetItem());
    }
}

bool TFieldMapView::Included(int row) const {
    // The row must lie in the range built by SetRowCount; any other row has no item.
    return Grid()->item(row, kInclude)->checkState() == Qt::Checked;
}

void TFieldMapView::SetIncluded(int row, bool included) {
    Grid()->item(row, kInclude)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

std::string TFieldMapView::Cell(int row, TColumn column) const {
    return Grid()->item(row, column)->text().toStdString();
}

void TFieldMapView::SetCell(int row, TColumn column, const std::string& text) {
    // Blocked, so text set by code never counts as the user choosing a field.
    QSignalBlocker quiet(Grid());
    Grid()->item(row, column)->setText(Q(text));
}

void TFieldMapView::SetFlags(int row, const std::string& words) {
    QSignalBlocker quiet(Grid());
    QTableWidgetItem* item = Grid()->item(row, kFileColumn);
    // Non-empty words show a warning icon with the words as tooltip and accessible text; empty
    // words clear all three.
    item->setIcon(words.empty()
                      ? QIcon()
                      : QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setToolTip(Q(words));
    item->setData(Qt::AccessibleDescriptionRole, Q(words));
}

std::string TFieldMapView::Flags(int row) const {
    return Grid()->item(row, kFileColumn)->toolTip().toStdString();
}

// Three checks run in order: at least one row is included, every included row has a field from the
// list, and no two included rows share a field. Rows are reported 1-based, so row 0 reads "#1".
bool TFieldMapView::IsValid() {
    std::vector<int> included;
    for (int row = 0; row < RowCount(); ++row)
        if (Included(row)) included.push_back(row);
    if (included.empty()) {
        ShowMessageAt(Grid(), "please select table fields.");
        return false;
    }
    auto selectRow = [this](int row) {
        Grid()->selectRow(row);
        Grid()->setFocus();
    };
    for (int row : included) {
        // GetDestField is also empty for text that is not in the field list, so such a row fails
        // here.
        if (GetDestField(row).empty()) {
            selectRow(row);
            Dialogs().ShowMessage("please config field #" + std::to_string(row + 1));
            return false;
        }
    }
    // Compares every pair of included rows and reports the later row of the first duplicate pair:
    // with rows 1 and 4 both on "id", row 4 is selected and the message names #5 and #2.
    for (std::size_t n = 0; n < included.size(); ++n) {
        for (std::size_t m = n + 1; m < included.size(); ++m) {
            if (GetDestField(included[n]) != GetDestField(included[m])) continue;
            selectRow(included[m]);
            Dialogs().ShowMessage("field #" + std::to_string(included[m] + 1) +
                                  " should not same as field #" + std::to_string(included[n] + 1) +
                                  " please change it.");
            return false;
        }
    }
    return true;
}

TTableFieldMapView::TTableFieldMapView(TFieldMapUIPackage& package, TDialogs& dialogs)
    : TFieldMapView(package, dialogs) {
    QTableWidget* grid = Grid();
    // The empty choice takes a field away again.
    auto choices = [](const std::vector<std::string>& items) {
        // The leading empty string is the choice that clears a field.
        QStringList list{QString()};
        for (const std::string& item : items) list << Q(item);
        return list;
    };
    grid->setItemDelegateForColumn(
        kFieldName, new TComboDelegate([this, choices] { return choices(fields_); }, false, grid));
    grid->setItemDelegateForColumn(
        kDataFormat, new TComboDelegate([this, choices] { return choices(formats_); }, true, grid));
    grid->setItemDelegateForColumn(kMultiValues,
                                   new TComboDelegate(
                                       [] {
                                           return QStringList{"Join", "First", "Json", "Table"};
                                       },
                                       false, grid));
    // Filling the grid blocks its signals: only the user's choices come here.
    QObject::connect(grid, &QTableWidget::itemChanged, grid, [this](QTableWidgetItem* item) {
        if (item->column() == kFieldName && OnFieldChosen)
            Guarded([&] { OnFieldChosen(item->row()); });
    });
}

TTableFieldMapView::~TTableFieldMapView() = default;

std::string TTableFieldMapView::GetDestField(int row) const {
    std::string name = Cell(row, kFieldName);
    // Text that is not one of the field choices counts as no field.
    return std::find(fields_.begin(), fields_.end(), name) != fields_.end() ? name : std::string();
}

void TTableFieldMapView::SetDestField(int row, const std::string& name) {
    SetCell(row, kFieldName, name);
}

void TTableFieldMapView::SetFieldChoices(const std::vector<std::string>& names) {
    fields_ = names;
}

void TTableFieldMapView::SetFormatChoices(const std::vector<std::string>& formats) {
    formats_ = formats;
    // With no formats the format column is hidden and both name columns widen from 170 to 250.
    Grid()->setColumnHidden(kDataFormat, formats_.empty());
    int nameWidth = formats_.empty() ? 250 : 170;
    Grid()->setColumnWidth(kFileColumn, nameWidth);
    Grid()->setColumnWidth(kFieldName, nameWidth);
}

void TTableFieldMapView::ShowNullIfColumn(bool shown) {
    Grid()->setColumnHidden(kNullIf, !shown);
}

void TTableFieldMapView::ShowMultiValuesColumn(bool shown) {
    Grid()->setColumnHidden(kMultiValues, !shown);
    // Hiding leaves the column widths as they were.
    if (!shown) return;
    // Six columns share the page's width: the last one keeps its header whole.
    bool formats = !formats_.empty();
    for (int column : {kFileColumn, kFieldName})
        Grid()->setColumnWidth(column, formats ? 135 : 200);
    Grid()->setColumnWidth(kDataFormat, 145);
    Grid()->setColumnWidth(kNullIf, 70);
}

// --- the controller ---

TTableFieldMapController::~TTableFieldMapController() {
    // Stops a running job, whose callback captures this, before the controller goes away.
    if (profileJob_) profileJob_->Stop();
}

TRdfSourceOptions* TTableFieldMapController::RelationalSource() const {
    auto* rdf = dynamic_cast<TRdfSourceOptions*>(Source);
    // Null unless the source is RDF in Relational mode, so every RDF-only step below is skipped
    // for other sources.
    return rdf && rdf->DataViewMode == TRdfFileStruct::kModeRelational ? rdf : nullptr;
}

void TTableFieldMapController::StartProfile() {
    TRdfSourceOptions* rdf = RelationalSource();
    if (!rdf || rdf->SourceFile().empty()) return;
    // File, class and prefixed-name choice, joined by newlines, name one profile: the same key
    // starts no new job.
    std::string key = rdf->SourceFile() + '\n' + rdf->ClassType() + '\n' +
                      (rdf->KeepPrefixedNames ? "keep" : "expand");
    if (key == profileKey_) {
        // With the same key and a profile already in, the flags are drawn again on the refilled
        // rows; if the job is still running, its callback draws them.
        if (profile_) ShowFlags();
        return;
    }
    // Any job for an earlier key is stopped, and its profile dropped, before the new one starts.
    if (profileJob_) profileJob_->Stop();
    profileKey_ = key;
    profile_.reset();
    // The flags are a help, not a step: a file that cannot be profiled just
    // shows none.
    profileJob_ = TProfileJob::Start(rdf->SourceFile(), rdf->ClassType(), rdf->KeepPrefixedNames,
                                     MapView().Grid(),
                                     [this](const TClassProfile* profile, const std::string&) {
                                         // The job clears itself when it ends. A null profile
                                         // leaves the rows as SetRowCount made them, without
                                         // flags.
                                         profileJob_.reset();
                                         if (!profile) return;
                                         profile_ = *profile;
                                         ShowFlags();
                                     });
}

void TTableFieldMapController::ShowFlags() {
    TTableFieldMapView& view = MapView();
    for (int row = 0; row < view.RowCount(); ++row) {
        std::string name = view.Cell(row, TFieldMapView::kFileColumn);
        std::string words;
        for (const TColumnProfile& column : profile_->Columns)
            if (column.Column == name) words = FlagWords(column, profile_->Subjects);
        view.SetFlags(row, words);
    }
    if (OnFlagsShown) OnFlagsShown();
}

std::unique_ptr<TDataConvertView> TTableFieldMapController::CreateView() {
    auto& package = CheckedCast<TFieldMapUIPackage>(UIPackage, "TUIPackage", "TFieldMapUIPackage");
    auto view = std::make_unique<TTableFieldMapView>(package, Dialogs());
    // table_ is null until SetDestOptions gets a table destination; then the format list is empty
    // and its column hidden.
    view->SetFormatChoices(table_ ? FormatChoices(*table_->DateMatcher)
                                  : std::vector<std::string>());
    // Without services the NULLIF column is shown.
    view->ShowNullIfColumn(!Services || Services->ShowsNullIfColumn());
    view->OnFieldChosen = [this, v = view.get()](int row) {
        // After the user picks a field, the suggested format replaces the format cell; the empty
        // choice clears it, because SuggestFormat returns empty for it.
        v->SetCell(row, TFieldMapView::kDataFormat, SuggestFormat(v->GetDestField(row), row));
    };
    return view;
}

void TTableFieldMapController::SetDestOptions(TDestOptions* dest) {
    TFieldMapController::SetDestOptions(dest);
    // A destination that is not a table leaves table_ null, and the table-only steps skip.
    table_ = dynamic_cast<TTableDestOptions*>(dest);
}

TFileSourceOptions* TTableFieldMapController::FileSource() const {
    return dynamic_cast<TFileSourceOptions*>(Source);
}

std::string TTableFieldMapController::SuggestFormat(const std::string& fieldName, int row) {
    if (!table_ || !Source || fieldName.empty()) return {};
    TFileSourceOptions* file = FileSource();
    // File sources take all their sample rows; other sources take GetSampleRows.
    const TSampleRows& sample = file ? file->AllSampleRows() : Source->GetSampleRows();
    return velmora::SuggestFormat(*table_->DateMatcher, fieldName, row, sample);
}

void TTableFieldMapController::FillSourceRows() {
    TTableFieldMapView& view = MapView();
    std::vector<std::string> names =
        Source ? Source->GetOriginColumnNames() : std::vector<std::string>();
    // Rebuilding the rows drops every earlier inclusion, mapping and flag.
    view.SetRowCount(static_cast<int>(names.size()));
    TRdfSourceOptions* rdf = RelationalSource();
    view.ShowMultiValuesColumn(rdf != nullptr);
    for (int row = 0; row < view.RowCount(); ++row) {
        // Every row starts included, with NULLIF set to "NULL".
        view.SetIncluded(row, true);
        view.SetCell(row, TFieldMapView::kFileColumn, names[row]);
        view.SetCell(row, TFieldMapView::kNullIf, "NULL");
        // The subject is always one value.
        if (rdf && row > 0)
            view.SetCell(row, TFieldMapView::kMultiValues,
                         MultiValuesWord(rdf->ColumnPolicy(names[row])));
        else
            view.Grid()->item(row, TFieldMapView::kMultiValues)->setFlags(Qt::NoItemFlags);
    }
    // The profile starts only after the rows exist, so ShowFlags can find them by name.
    StartProfile();
}

void TTableFieldMapController::FillDestChoices() {
    // With no table destination the field choices are empty, and AutoMap then does nothing.
    MapView().SetFieldChoices(table_ ? table_->TableStruct->DBFieldNames.Items()
                                     : std::vector<std::string>());
}

void TTableFieldMapController::RefreshFromSource() {
    // Unlike RefreshFromDest, this keeps the current field choices.
    FillSourceRows();
    AutoMap();
}

void TTableFieldMapController::RefreshFromDest() {
    FillSourceRows();
    FillDestChoices();
    AutoMap();
}

void TTableFieldMapController::AutoMap() {
    TTableFieldMapView& view = MapView();
    const std::vector<std::string>& fields = view.FieldChoices();
    int rows = view.RowCount();
    std::vector<std::string> columns =
        Source ? Source->GetOriginColumnNames() : std::vector<std::string>();
    // Returns without touching the grid when there are no fields, no rows, or fewer column names
    // than rows.
    if (fields.empty() || rows == 0 || static_cast<int>(columns.size()) < rows) return;
    // With as many fields as rows, an unmatched column falls back to the field at its own
    // position.
    bool samePositions = static_cast<int>(fields.size()) == rows;
    for (int row = 0; row < rows; ++row) {
        for (auto column :
             {TFieldMapView::kFieldName, TFieldMapView::kDataFormat, TFieldMapView::kNullIf})
            view.SetCell(row, column, "");
        std::string name = Trim(columns[row]);
        std::string field = MatchingField(fields, name);
        view.SetCell(row, TFieldMapView::kNullIf, "NULL");
        // Matching runs in three tries: the trimmed name ignoring case, then its underscored form,
        // then, when counts agree, the position. With columns "ID", "ex:name" and "x" and fields
        // "id", "ex_name" and "z", the rows get "id", "ex_name" and "z".
        if (field.empty()) field = MatchingField(fields, Underscored(name));
        if (field.empty() && samePositions) field = fields[row];
        if (field.empty()) continue;
        view.SetDestField(row, field);
        // Only a mapped row gets a suggested format.
        view.SetCell(row, TFieldMapView::kDataFormat, SuggestFormat(field, row));
    }
}

void TTableFieldMapController::SaveOptions() {
    TTableFieldMapView& view = MapView();
    TFileSourceOptions* source = FileSource();
    // MapColumns is saved even when mapping is off.
    if (source) source->MapColumns = view.MappingOn();
    // A column's own policy is kept only where it differs from the session's.
    if (TRdfSourceOptions* rdf = RelationalSource()) {
        // Row 1 is the first row saved, because the subject row has no policy.
        for (int row = 1; row < view.RowCount(); ++row) {
            std::string name = view.Cell(row, TFieldMapView::kFileColumn);
            std::optional<TMultiValues> policy =
                MultiValuesOf(view.Cell(row, TFieldMapView::kMultiValues));
            // A word that is not a policy, or a policy equal to the session's, removes the
            // column's entry.
            if (policy && *policy != rdf->MultiValues)
                rdf->MultiValueColumns[name] = *policy;
            else
                rdf->MultiValueColumns.erase(name);
        }
    }
    // With mapping off or no table destination, the earlier selections and field items stay as
    // they were.
    if (!view.MappingOn() || !table_) return;
    if (source) {
        source->SelectedIndexes.clear();
        source->SelectedNames.clear();
    }
    table_->ClearItems();
    for (int row = 0; row < view.RowCount(); ++row) {
        if (!view.Included(row)) continue;
        if (source) {
            // The grid row is the source column's position, because the rows come from
            // GetOriginColumnNames in order.
            source->SelectedIndexes.push_back(row);
            source->SelectedNames.push_back(view.Cell(row, TFieldMapView::kFileColumn));
        }
        // Only included rows become field items, each with its field, format and NULLIF text.
        table_->AddItem({view.GetDestField(row), view.Cell(row, TFieldMapView::kDataFormat),
                         view.Cell(row, TFieldMapView::kNullIf), false});
    }
}

void TTableFieldMapController::LoadOptions() {
    TTableFieldMapView& view = MapView();
    TFileSourceOptions* source = FileSource();
    if (source && view.Package().cbMapColumns) {
        view.SetMappingOn(source->MapColumns);
        // With the checkbox present and mapping off, the grid is not filled at all.
        if (!source->MapColumns) return;
    }
    FillSourceRows();
    FillDestChoices();
    std::vector<int> selected;
    if (source) {
        // SelectedIndexes is replaced by IndexesOfNames() before use.
        source->SelectedIndexes = source->IndexesOfNames();
        selected = source->SelectedIndexes;
    }
    // No selection stands for every column.
    if (selected.empty())
        for (int row = 0; row < view.RowCount(); ++row) selected.push_back(row);
    // k counts the included rows already seen, so when there are fewer items than rows, the n-th
    // included row takes field item n.
    int items = table_ ? table_->FieldCount() : 0;
    int k = 0;
    for (int row = 0; row < view.RowCount(); ++row) {
        if (std::find(selected.begin(), selected.end(), row) == selected.end()) {
            view.SetIncluded(row, false);
            view.SetDestField(row, "");
            continue;
        }
        view.SetIncluded(row, true);
        if (items > 0) {
            int p = k;
            if (items >= view.RowCount()) {
                auto at = std::find(selected.begin(), selected.end(), k);
                p = at == selected.end() ? -1 : static_cast<int>(at - selected.begin());
            }
            // A position outside the items throws std::out_of_range, for example "field item 3 of
            // 3" when a fourth included row meets three items.
            if (p < 0 || p >= items)
                throw std::out_of_range("field item " + std::to_string(p) + " of " +
                                        std::to_string(items));
            const std::string& field = table_->Fields[p];
            view.SetDestField(row, field);
            // Format and NULLIF come from the table options' per-field values.
            view.SetCell(row, TFieldMapView::kDataFormat, table_->FieldDateFormats.Value(field));
            view.SetCell(row, TFieldMapView::kNullIf, table_->FieldNullValues.Value(field));
        }
        ++k;
    }
}

bool TTableFieldMapController::CheckOptions() {
    // Without a table destination, or with no update key, the check passes.
    if (!table_) return true;
    const std::string& key = table_->TableOptions.UpdateKey;
    if (key.empty()) return true;
    TFieldMapView& view = MapView();
    for (int row = 0; row < view.RowCount(); ++row)
        if (view.Included(row) && view.GetDestField(row) == key) return true;
    Dialogs().ShowMessage("Please check Update Key: " + key);
    return false;
}

}  // namespace velmora
