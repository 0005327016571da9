#pragma once
// The rows of a query for a grid, read from a server-side cursor as the view
// scrolls (canFetchMore / fetchMore), never all at once unless asked.
//
// Edits are kept per row until Post sends them: one UPDATE per edited row,
// its new values bound as parameters, the row found by its table's primary key
// (or a unique key over NOT NULL columns) with the values it was read with.
// Only a result whose columns all come from one table holding such a key in
// the result is editable; the others are read-only and say why.
//
// Binary columns show as hexadecimal digits, two per byte; NULL shows empty.

#include <QAbstractTableModel>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mysql/read/UMysqlCursor.h"

namespace velmora {

class TSqlResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Rows read from the server per fetchMore.
    static constexpr std::size_t kFetchStep = 100;
    static constexpr const char* kReadOnlyMessage =
        "The result can not be edited: its columns do not all come from one table, or that "
        "table's primary key (or a unique key of NOT NULL columns) is not among them.";

    // The connection (not owned) runs the cursor and the updates; it must
    // outlive the model. The first rows are read at once. editable: whether
    // edits may be offered at all (a viewer passes false).
    TSqlResultModel(TMysqlConnection& connection, std::unique_ptr<TMysqlCursor> cursor,
                    bool editable, QObject* parent = nullptr);
    ~TSqlResultModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The cell becomes NULL when posted (an edit cannot type one); false for a
    // cell that may not be edited.
    bool SetNull(const QModelIndex& index);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Reads every row still on the server (for copying a whole column).
    void FetchAll();
    const std::vector<TMysqlColumn>& Columns() const { return columns_; }
    // The cell as text: what the grid shows (the whole text, hexadecimal for
    // bytes, empty for NULL).
    std::string CellText(int row, int column) const;
    // Rows read so far.
    std::size_t Fetched() const { return rows_.size(); }

    // Edits were asked for when the model was made.
    bool EditsOffered() const { return offered_; }
    // Edits are possible: they were offered and the key was found.
    bool IsEditable() const { return editable_; }
    // Whether a column may be edited in place (not bytes, not a long text).
    bool IsColumnEditable(int column) const;
    bool HasEdits() const { return !edits_.empty(); }
    // Sends the cached edits in one transaction; empty on success (the edits
    // become the rows' values), else the server's message (nothing changed, the
    // edits stay).
    std::string Post();
    void CancelEdits();
    // The table the edits go to, "`db`.`table`"; empty when read-only.
    std::string TargetTable() const;

private:
    void FindKey(TMysqlConnection& connection);
    std::optional<std::string> Value(int row, int column) const;

    TMysqlConnection& connection_;
    std::unique_ptr<TMysqlCursor> cursor_;
    std::vector<TMysqlColumn> columns_;
    std::vector<TMysqlRow> rows_;
    // row -> column -> new value
    std::map<int, std::map<int, std::optional<std::string>>> edits_;
    bool offered_;
    bool editable_ = false;
    std::string database_, table_;  // the one table of every column
    std::vector<int> keyColumns_;   // result columns that find a row
};

}  // namespace velmora
