/*
 * Serves a query's rows to a Qt grid from a server-side cursor, reading kFetchStep rows at
 * construction and more whenever the view calls fetchMore. When edits are offered, FindKey looks
 * for a usable key of the single source table among the result columns. Only after that do setData
 * and SetNull accept changes, which sit in edits_ over the fetched rows and are read back through
 * Value. Post turns each edited row into one parameterised UPDATE inside a single transaction. On
 * success it copies the edits into rows_ and clears them through CancelEdits.
 */
#include "ui/database/USqlResultModel.h"

#include <QColor>
#include <algorithm>

#include "mysql/read/UDBDictionary.h"
#include "mysql/read/UTableInfo.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Wraps a name in backticks and doubles each backtick inside it, so a`b becomes `a``b` and an
// inner backtick cannot close the quoting.
std::string Quote(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    return out + "`";
}

}  // namespace

TSqlResultModel::TSqlResultModel(TMysqlConnection& connection, std::unique_ptr<TMysqlCursor> cursor,
                                 bool editable, QObject* parent)
    : QAbstractTableModel(parent),
      connection_(connection),
      cursor_(std::move(cursor)),
      offered_(editable) {
    columns_ = cursor_->Columns();
    // Only the first kFetchStep rows are read here; the rest wait for fetchMore or FetchAll.
    rows_ = cursor_->Fetch(kFetchStep);
    // editable_ stays false unless FindKey finds a key, so a viewer passing false never reads the
    // table's indexes.
    if (editable) FindKey(connection);
}

TSqlResultModel::~TSqlResultModel() = default;

// Sets database_, table_, keyColumns_ and editable_. Every column must name the same database and
// original table; an empty OrgTable, as a computed column has, makes the result read-only.
void TSqlResultModel::FindKey(TMysqlConnection& connection) {
    // An empty column list has no table to edit.
    if (columns_.empty()) return;
    database_ = columns_[0].Database;
    table_ = columns_[0].OrgTable;
    for (const TMysqlColumn& c : columns_)
        if (c.OrgTable.empty() || c.OrgTable != table_ || c.Database != database_) return;
    // A derived table or view reports its own name; only a base table has keys.
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(&connection);
    TTableInfo info;
    try {
        // Any failure reading the indexes leaves the result read-only instead of failing the
        // query.
        dictionary.ReadIndexes(database_, table_, info);
    } catch (const std::exception&) {
        return;
    }
    // Maps an original column name to its position in the result, or -1 when that column was not
    // selected.
    auto columnOf = [this](const std::string& name) {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].OrgName == name) return static_cast<int>(i);
        return -1;
    };
    // Pass 0 considers only the index named PRIMARY and pass 1 only the others; both require kind
    // UNIQUE. The loop stops once a key is found, so a usable primary key always wins.
    for (int pass = 0; pass < 2 && keyColumns_.empty(); ++pass) {
        for (int i = 0; i < info.IndexColumns.Count(); ++i) {
            std::string index = info.IndexColumns.Name(i);
            bool primary = index == "PRIMARY";
            if ((pass == 0) != primary || info.IndexKinds.Value(index) != "UNIQUE") continue;
            std::vector<int> key;
            std::vector<std::string> names;
            // The index's columns come as one comma-separated list, e.g. "a,b" gives a and b, and
            // each must map to a NOT NULL result column.
            SplitText(info.IndexColumns.ValueAt(i), ',', names);
            for (const std::string& name : names) {
                int column = columnOf(name);
                // NULL never equals NULL: a unique key with a NULL may match many rows.
                if (column < 0 || !(columns_[column].Flags & NOT_NULL_FLAG)) {
                    // One unusable column discards the whole index: for PRIMARY (id, code) with
                    // code not selected, columnOf gives -1, key empties and the next index is
                    // tried.
                    key.clear();
                    break;
                }
                key.push_back(column);
            }
            if (!key.empty()) {
                keyColumns_ = key;
                break;
            }
        }
    }
    editable_ = !keyColumns_.empty();
}

int TSqlResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TSqlResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// An edit, including an edit to NULL, overrides the fetched value; nullopt stands for SQL NULL.
std::optional<std::string> TSqlResultModel::Value(int row, int column) const {
    if (auto r = edits_.find(row); r != edits_.end())
        if (auto c = r->second.find(column); c != r->second.end()) return c->second;
    return rows_[row][column];
}

std::string TSqlResultModel::CellText(int row, int column) const {
    std::optional<std::string> value = Value(row, column);
    if (!value) return {};
    // NULL becomes an empty string, so in the grid a NULL and an empty text look alike.
    return columns_[column].IsBytes() ? HexText(*value) : *value;
}

QVariant TSqlResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        std::string text = CellText(index.row(), index.column());
        if (role == Qt::DisplayRole && columns_[index.column()].IsMemo()) {
            // A long text shows its first line; the whole of it opens in a viewer.
            std::size_t end = std::min(text.find_first_of("\r\n"), std::size_t{200});
            if (end < text.size()) text = text.substr(0, end) + "...";
        }
        return QString::fromStdString(text);
    }
    if (role == Qt::TextAlignmentRole && IS_NUM(columns_[index.column()].Type))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Both colour roles key on the row, so an edit to one cell marks the whole row; this is why
    // edits emit dataChanged across every column.
    if (role == Qt::BackgroundRole && edits_.count(index.row()))
        return QColor(255, 250, 205);  // an edited row waits to be posted
    // Dark text on that light yellow, whatever the desktop's palette.
    if (role == Qt::ForegroundRole && edits_.count(index.row())) return QColor(Qt::black);
    return {};
}

QVariant TSqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(columns_[section].Name);
}

bool TSqlResultModel::IsColumnEditable(int column) const {
    return editable_ && column >= 0 && column < columnCount() && !columns_[column].IsBytes() &&
           !columns_[column].IsMemo();
}

Qt::ItemFlags TSqlResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && IsColumnEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool TSqlResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !IsColumnEditable(index.column())) return false;
    std::string text = value.toString().toStdString();
    // An unchanged value records nothing. A NULL cell compares unequal to any text, so typing even
    // an empty text over NULL records an edit of "".
    if (Value(index.row(), index.column()) == text) return true;
    edits_[index.row()][index.column()] = text;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool TSqlResultModel::SetNull(const QModelIndex& index) {
    if (!index.isValid() || !IsColumnEditable(index.column())) return false;
    // A cell that is already NULL, fetched or edited, records nothing.
    if (!Value(index.row(), index.column())) return true;
    edits_[index.row()][index.column()] = std::nullopt;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool TSqlResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !cursor_->AtEnd();
}

void TSqlResultModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || cursor_->AtEnd()) return;
    std::vector<TMysqlRow> more = cursor_->Fetch(kFetchStep);
    // An empty batch inserts nothing, since beginInsertRows needs a last row not before the first.
    if (more.empty()) return;
    int first = rowCount();
    // With 100 rows shown and 100 more read, the new rows are 100 to 199.
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (TMysqlRow& row : more) rows_.push_back(std::move(row));
    endInsertRows();
}

void TSqlResultModel::FetchAll() {
    while (canFetchMore({})) fetchMore({});
}

std::string TSqlResultModel::TargetTable() const {
    // Post builds every UPDATE on this name, so it is only used once FindKey has succeeded.
    return editable_ ? Quote(database_) + "." + Quote(table_) : std::string();
}

std::string TSqlResultModel::Post() {
    if (edits_.empty()) return {};
    try {
        // Autocommit off makes all the row UPDATEs one transaction, committed or rolled back
        // together.
        connection_.SetAutocommit(false);
        for (const auto& [row, changes] : edits_) {
            // For edits to columns a and b of a row keyed by id this builds: update `db`.`t` set
            // `a` = ?, `b` = ? where `id` = ?.
            std::string sql = "update " + TargetTable() + " set ";
            bool first = true;
            for (const auto& change : changes) {
                sql += (first ? "" : ", ") + Quote(columns_[change.first].OrgName) + " = ?";
                first = false;
            }
            sql += " where ";
            for (std::size_t k = 0; k < keyColumns_.size(); ++k)
                sql += (k ? " and " : "") + Quote(columns_[keyColumns_[k]].OrgName) + " = ?";
            TMysqlStatement statement(connection_, sql);
            int param = 0;
            // Parameters follow the placeholders: the changed values first in column order, then
            // the key values from rows_ as fetched, not as edited, so a row whose key column was
            // edited is still found by its old key.
            for (const auto& change : changes) statement.Bind(param++, change.second);
            for (int key : keyColumns_) statement.Bind(param++, rows_[row][key]);
            statement.Execute();
        }
        connection_.Commit();
        connection_.SetAutocommit(true);
    } catch (const std::exception& e) {
        try {
            connection_.Rollback();
            connection_.SetAutocommit(true);
        } catch (const std::exception&) {
            // The connection is gone; its server dropped the transaction already.
        }
        // The edits stay in edits_ so the user can correct them and post again.
        return e.what();
    }
    // Only after the commit do the edits become the fetched values; CancelEdits then clears them
    // and repaints those rows.
    for (const auto& [row, changes] : edits_)
        for (const auto& [column, value] : changes) rows_[row][column] = value;
    CancelEdits();
    return {};
}

void TSqlResultModel::CancelEdits() {
    // The edited rows are noted before edits_ is cleared; dataChanged follows the clearing so
    // views reread the plain values and drop the edit colours.
    std::vector<int> changedRows;
    for (const auto& entry : edits_) changedRows.push_back(entry.first);
    edits_.clear();
    for (int row : changedRows) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace velmora
