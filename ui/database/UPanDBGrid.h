#pragma once
// The result grid of the SQL window and of "View Data", over a
// TSqlResultModel, and the record navigator beside it.
//
// The grid keeps one selection and knows its kind: the top-left corner
// selects everything, a column title its column, the row indicator (the
// record numbers at the left) its row, a cell itself. "Copy" puts on the
// clipboard, for a column, its title and then every row's value, each followed
// by CR LF; for a row, the current row's values joined by tabs; for a cell, its
// value; for everything, the titles joined by tabs and then every row's values
// joined by tabs, each line followed by CR LF. With no rows nothing is copied.
//
// The row indicator starts 30 pixels wide and widens (never narrows) to the
// digits of the largest record number times the font size, plus 11. A click on
// a long-text cell shows its text in the "Text" viewer.

#include <QTableView>
#include <QToolBar>
#include <string>

class QAction;
class QMenu;

namespace velmora {

class TDialogs;
class TSqlResultModel;

class TPanDBGrid : public QTableView {
    Q_OBJECT

public:
    enum class TSelectionKind { Cell, Row, Column, All };
    static constexpr int kIndicatorStartWidth = 30;

    explicit TPanDBGrid(QWidget* parent = nullptr);
    ~TPanDBGrid() override;

    // Messages and the viewer go here (not owned; must outlive the grid).
    void SetDialogs(TDialogs& dialogs) { dialogs_ = &dialogs; }
    // The rows to show (not owned; null shows nothing).
    void SetResult(TSqlResultModel* result);
    TSqlResultModel* Result() const { return result_; }

    TSelectionKind SelectionKind() const { return kind_; }
    // The text "Copy" puts on the clipboard; empty with no rows.
    std::string CopyText();
    // The grid pop-up's three commands.
    void Copy();
    void Paste();
    // "Set to NULL" of the grid's menu: the current cell becomes NULL when the
    // edits are posted.
    void SetNull();
    void ChooseFont();
    // Columns wider than maxWidth are narrowed to it (after fitting the
    // columns to their first rows).
    void FitColumns(int maxWidth);
    int IndicatorWidth() const { return indicatorWidth_; }
    QMenu* PopupMenu() const { return popup_; }

    using QTableView::edit;
    // Refuses (and says once why) an edit of a result that cannot be edited.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void UpdateIndicatorWidth();
    void CellClicked(const QModelIndex& index);

    TDialogs* dialogs_ = nullptr;
    TSqlResultModel* result_ = nullptr;  // not owned
    TSelectionKind kind_ = TSelectionKind::Cell;
    int section_ = 0;  // the column whose title was clicked
    int indicatorWidth_ = kIndicatorStartWidth;
    bool toldReadOnly_ = false;
    QMenu* popup_;
    QAction* setNull_ = nullptr;
};

// The record navigator: first, prior, next, last; post and cancel the cached
// edits. Post and Cancel only raise their signals: the window that owns the
// edits sends them.
class TDBNavigator : public QToolBar {
    Q_OBJECT

public:
    // grid: not owned; must outlive the navigator. withEdits: show Post and Cancel.
    TDBNavigator(TPanDBGrid& grid, bool withEdits, QWidget* parent = nullptr);

    QAction* PostAction() const { return post_; }
    QAction* CancelAction() const { return cancel_; }

signals:
    void postClicked();
    void cancelClicked();

private:
    void MoveTo(int row);

    TPanDBGrid& grid_;
    QAction* post_ = nullptr;
    QAction* cancel_ = nullptr;
};

}  // namespace velmora
