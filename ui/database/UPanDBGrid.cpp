/*
 * Keeps one selection kind for the grid. The header, corner and cell handlers store it in kind_
 * (and the clicked column in section_), and CopyText reads it to build the clipboard text. Every
 * user edit passes through the edit override: it refuses columns the model will not edit and shows
 * the read-only message at most once per result, because SetResult resets toldReadOnly_. Paste and
 * SetNull send their refusals through edit so they share that message. TDBNavigator moves the
 * grid's current index and fetches rows as needed to reach the target row.
 */
#include "ui/database/UPanDBGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

#include "ui/database/USqlResultModel.h"
#include "ui/widgets/UDialogs.h"

namespace velmora {

namespace {

// Ends each line of a column copy or a whole-grid copy; cells within a line are separated by tabs.
const char* const kLineEnd = "\r\n";

}  // namespace

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent), popup_(new QMenu(this)) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Each row is the font height plus 6 pixels, and the Fixed mode stops the user from resizing
    // rows individually.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setFixedWidth(indicatorWidth_);
    // Clicking a column title records the column in section_, so a later Copy knows which column
    // to copy.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        kind_ = TSelectionKind::Column;
        section_ = column;
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { kind_ = TSelectionKind::Row; });
    // findChild takes the first QAbstractButton child it finds as the corner button; if there is
    // none, the All kind is never set.
    if (auto* corner = findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, [this] { kind_ = TSelectionKind::All; });
    // A press on any cell resets the kind, so a cell clicked after a header click copies only that
    // cell.
    connect(this, &QTableView::pressed, this, [this] { kind_ = TSelectionKind::Cell; });
    connect(this, &QTableView::clicked, this, &TPanDBGrid::CellClicked);

    popup_->addAction("Font", this, &TPanDBGrid::ChooseFont);
    popup_->addAction("Copy", this, &TPanDBGrid::Copy);
    popup_->addAction("Paste", this, &TPanDBGrid::Paste);
    // The action is kept so the menu handler can enable or disable it each time the menu opens.
    setNull_ = popup_->addAction("Set to NULL", this, &TPanDBGrid::SetNull);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Only "Set to NULL" depends on the current column being editable; the other commands stay
        // enabled.
        setNull_->setEnabled(result_ && result_->IsColumnEditable(currentIndex().column()));
        popup_->popup(viewport()->mapToGlobal(at));
    });
}

TPanDBGrid::~TPanDBGrid() = default;

void TPanDBGrid::SetResult(TSqlResultModel* result) {
    result_ = result;
    // A new result may show the read-only message once more.
    toldReadOnly_ = false;
    kind_ = TSelectionKind::Cell;
    setModel(result);
    if (result) {
        // Rows fetched later can add digits to the record numbers, so the indicator is resized as
        // they arrive.
        connect(result, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::UpdateIndicatorWidth);
        UpdateIndicatorWidth();
    }
}

void TPanDBGrid::UpdateIndicatorWidth() {
    int digits = 1;
    // Counts decimal digits: with 1234 rows, n goes 1234, 123, 12, 1, so digits is 4. At a 9-point
    // font that gives 4*9+11 = 47, which replaces 30. std::max keeps the indicator from ever
    // narrowing.
    for (int n = result_ ? result_->rowCount() : 0; n >= 10; n /= 10) ++digits;
    int size = font().pointSize() > 0 ? font().pointSize() : font().pixelSize();
    indicatorWidth_ = std::max(indicatorWidth_, digits * size + 11);
    verticalHeader()->setFixedWidth(indicatorWidth_);
}

void TPanDBGrid::FitColumns(int maxWidth) {
    // resizeColumnsToContents measures only the rows already loaded; the loop then caps each
    // column.
    resizeColumnsToContents();
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (columnWidth(c) > maxWidth) setColumnWidth(c, maxWidth);
}

std::string TPanDBGrid::CopyText() {
    if (!result_ || result_->rowCount() == 0) return {};
    TSqlResultModel& m = *result_;
    QModelIndex current = currentIndex();
    // With no current index, the cell and row copies use row 0, column 0.
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : 0;
    // Joins one row's cells with tabs and adds no line end, so the Row case has no trailing CR LF.
    auto rowText = [&m](int r) {
        std::string line;
        for (int c = 0; c < m.columnCount(); ++c) line += (c ? "\t" : "") + m.CellText(r, c);
        return line;
    };
    std::string text;
    switch (kind_) {
        case TSelectionKind::Cell:
            return m.CellText(row, column);
        case TSelectionKind::Row:
            return rowText(row);
        case TSelectionKind::Column:
            // min keeps a stored title index within the current column count.
            column = std::min(section_, m.columnCount() - 1);
            // FetchAll makes Column and All copies include every row, not only the loaded ones;
            // the Cell and Row cases never fetch.
            m.FetchAll();
            text = m.Columns()[column].Name + kLineEnd;
            for (int r = 0; r < m.rowCount(); ++r) text += m.CellText(r, column) + kLineEnd;
            return text;
        case TSelectionKind::All:
            m.FetchAll();
            for (int c = 0; c < m.columnCount(); ++c) text += (c ? "\t" : "") + m.Columns()[c].Name;
            text += kLineEnd;
            for (int r = 0; r < m.rowCount(); ++r) text += rowText(r) + kLineEnd;
            return text;
    }
    return text;
}

void TPanDBGrid::Copy() {
    // The same guard as CopyText, so an empty grid leaves the clipboard unchanged.
    if (!result_ || result_->rowCount() == 0) return;
    QApplication::clipboard()->setText(QString::fromStdString(CopyText()));
}

void TPanDBGrid::Paste() {
    QModelIndex current = currentIndex();
    if (!result_ || !current.isValid()) return;
    if (!result_->IsColumnEditable(current.column())) {
        // Goes through the edit override, which refuses the edit and shows the read-only message
        // only the first time.
        edit(current, QAbstractItemView::EditKeyPressed, nullptr);  // says why, once
        return;
    }
    // The clipboard text reaches the model through setData, as an ordinary edit of the current
    // cell.
    result_->setData(current, QApplication::clipboard()->text());
}

void TPanDBGrid::SetNull() {
    QModelIndex current = currentIndex();
    if (!result_ || !current.isValid()) return;
    if (!result_->IsColumnEditable(current.column())) {
        edit(current, QAbstractItemView::EditKeyPressed, nullptr);  // says why, once
        return;
    }
    result_->SetNull(current);
}

void TPanDBGrid::ChooseFont() {
    QFont chosen = font();
    if (dialogs_ && dialogs_->ChooseFont(chosen)) {
        setFont(chosen);
        // The row height follows the new font, using the same +6 as the constructor, and the
        // indicator is recomputed with the new font size.
        verticalHeader()->setDefaultSectionSize(QFontMetrics(chosen).height() + 6);
        UpdateIndicatorWidth();
    }
}

bool TPanDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only user triggers are checked; any other trigger goes straight to QTableView.
    bool asked = trigger == QAbstractItemView::DoubleClicked ||
                 trigger == QAbstractItemView::EditKeyPressed ||
                 trigger == QAbstractItemView::AnyKeyPressed;
    if (asked && result_ && index.isValid() && !result_->IsColumnEditable(index.column())) {
        // The message appears only when the model offers edits but this result is not editable.
        // Other uneditable columns are refused silently.
        if (result_->EditsOffered() && !result_->IsEditable() && !toldReadOnly_ && dialogs_) {
            toldReadOnly_ = true;
            dialogs_->ShowMessage(TSqlResultModel::kReadOnlyMessage);
        }
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void TPanDBGrid::CellClicked(const QModelIndex& index) {
    if (!result_ || !index.isValid() || !dialogs_) return;
    // For memo columns, a single click opens the text viewer; this does not depend on whether the
    // column is editable.
    if (result_->Columns()[index.column()].IsMemo())
        dialogs_->ShowText(result_->CellText(index.row(), index.column()));
}

TDBNavigator::TDBNavigator(TPanDBGrid& grid, bool withEdits, QWidget* parent)
    : QToolBar(parent), grid_(grid) {
    setObjectName("navSql");
    setIconSize(QSize(16, 16));
    QStyle* s = style();
    // Uses the text both as the label and as the tooltip, and connects the slot to the action's
    // triggered signal.
    auto add = [this, s](QStyle::StandardPixmap icon, const char* text, auto slot) {
        QAction* action = addAction(s->standardIcon(icon), text);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStyle::SP_MediaSkipBackward, "First", [this] { MoveTo(0); });
    // From row 0, Prior asks for -1, and MoveTo clamps it to 0. With no current index, row() is
    // -1, so Next asks for 0.
    add(QStyle::SP_MediaSeekBackward, "Prior", [this] { MoveTo(grid_.currentIndex().row() - 1); });
    add(QStyle::SP_MediaSeekForward, "Next", [this] { MoveTo(grid_.currentIndex().row() + 1); });
    add(QStyle::SP_MediaSkipForward, "Last", [this] {
        if (!grid_.Result()) return;
        // FetchAll runs first so rowCount is the true last row, not just the last loaded one.
        grid_.Result()->FetchAll();
        MoveTo(grid_.Result()->rowCount() - 1);
    });
    if (withEdits) {
        addSeparator();
        post_ = add(QStyle::SP_DialogApplyButton, "Post", [this] { emit postClicked(); });
        cancel_ = add(QStyle::SP_DialogCancelButton, "Cancel", [this] { emit cancelClicked(); });
    }
}

void TDBNavigator::MoveTo(int row) {
    TSqlResultModel* m = grid_.Result();
    if (!m || m->rowCount() == 0) return;
    while (row >= m->rowCount() && m->canFetchMore({})) m->fetchMore({});
    row = std::clamp(row, 0, m->rowCount() - 1);
    // Keeps the current column, or uses column 0 when there is no current index (column -1).
    int column = std::max(grid_.currentIndex().column(), 0);
    grid_.setCurrentIndex(m->index(row, column));
    grid_.scrollTo(m->index(row, column));
}

}  // namespace velmora
