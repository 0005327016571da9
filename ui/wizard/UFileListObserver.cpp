/*
 * Keeps a four-column grid in step with a folder run's observer calls. RunStarted fetches the file
 * list and resets every row to "waiting". A status is matched to a row by the file path its source
 * description contains, and ItemReported tries the listed name first. Errors and messages wait per
 * row until the item is reported, and a row that is not a full success shows the last one as its
 * note. RunFinished marks rows still waiting or converting as not converted and notes the moved-to
 * folder on rows converted whole.
 */
#include "ui/wizard/UFileListObserver.h"

#include <QHeaderView>
#include <QTableWidget>

namespace velmora {

TFileListObserver::TFileListObserver(QTableWidget& grid, std::function<std::vector<TFile>()> files,
                                     std::function<std::string()> movedTo)
    : grid_(grid), listFiles_(std::move(files)), movedTo_(std::move(movedTo)) {
    // The four columns are the four TColumn values, which Set and the rest of the file use as
    // indices.
    grid_.setColumnCount(4);
    grid_.setHorizontalHeaderLabels({"File", "State", "Rows", "Note"});
    grid_.horizontalHeader()->setStretchLastSection(true);
    grid_.verticalHeader()->setVisible(false);
}

void TFileListObserver::Set(int row, int column, const std::string& text) {
    // Rows out of range are ignored, including the -1 that RowOf returns when nothing matches, so
    // callers may pass an unmatched row without checking it.
    if (row < 0 || row >= grid_.rowCount()) return;
    auto* item = grid_.item(row, column);
    // A cell that was never filled has no item, so one is created here and handed to the grid.
    if (!item) {
        item = new QTableWidgetItem();
        grid_.setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
    if (column == kNote) item->setToolTip(QString::fromStdString(text));
}

int TFileListObserver::RowOf(const std::string& description) const {
    // The longest path the description holds: "a.nt" is inside "data.nt".
    int found = -1;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const std::string& path = files_[i].Path;
        // Example: with files "a.nt" and "data.nt", the description ".../data.nt" contains both,
        // and "data.nt" wins because it is longer. Empty paths are skipped because every string
        // contains them. On equal lengths the earlier file is kept.
        if (!path.empty() && path.size() > longest && description.find(path) != std::string::npos) {
            found = static_cast<int>(i);
            longest = path.size();
        }
    }
    return found;
}

void TFileListObserver::RunStarted(int itemCount) {
    // The list is fetched again on every run. With no provider, the grid is emptied.
    files_ = listFiles_ ? listFiles_() : std::vector<TFile>{};
    grid_.setRowCount(static_cast<int>(files_.size()));
    // reasons_ and done_ are sized to the rows, so a row index from RowOf is always in range for
    // them.
    reasons_.assign(files_.size(), {});
    done_.assign(files_.size(), false);
    current_ = -1;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        int row = static_cast<int>(i);
        Set(row, kFile, files_[i].Name);
        Set(row, kState, "waiting");
        Set(row, kRows, "");
        Set(row, kNote, "");
    }
    grid_.resizeColumnToContents(kFile);
}

void TFileListObserver::ItemStarted(const TConvertStatus& status) {
    // An unmatched source leaves current_ at -1, and the two Set calls then do nothing.
    current_ = RowOf(status.SourceDesc);
    Set(current_, kState, "converting");
    Set(current_, kRows, "0");
}

void TFileListObserver::ItemProgress(const TConvertStatus& status) {
    // Only the row started last takes progress, and a status that maps to another row is dropped.
    if (RowOf(status.SourceDesc) != current_) return;
    Set(current_, kRows, std::to_string(status.ConvertedRows));
}

void TFileListObserver::ItemError(const TConvertStatus& status) {
    int row = RowOf(status.SourceDesc);
    // The reason is only stored here. It is shown when ItemReported finds the item not fully
    // successful, and a later error or message replaces it.
    if (row >= 0) reasons_[static_cast<std::size_t>(row)] = status.LastError;
}

void TFileListObserver::ItemMessage(const TConvertStatus& status) {
    int row = RowOf(status.SourceDesc);
    // Empty messages are ignored so they do not wipe an earlier error.
    if (row >= 0 && !status.Message.empty())
        reasons_[static_cast<std::size_t>(row)] = status.Message;
}

void TFileListObserver::ItemReported(const TConvertItemResult& item) {
    int row = -1;
    // The relative name from the folder listing is tried first, and a path match on item.Name is
    // the fallback.
    for (std::size_t i = 0; i < files_.size() && row < 0; ++i)
        if (files_[i].Name == item.ItemName) row = static_cast<int>(i);
    if (row < 0) row = RowOf(item.Name);
    if (row < 0) return;
    const char* state = item.State == TItemState::Success  ? "done"
                        : item.State == TItemState::Partly ? "partly"
                                                           : "failed";
    Set(row, kState, state);
    Set(row, kRows, std::to_string(item.ConvertedRows));
    const std::string& reason = reasons_[static_cast<std::size_t>(row)];
    if (item.State != TItemState::Success) Set(row, kNote, reason);
    // done_ decides the "moved to" note in RunFinished, and "partly" counts as not done.
    done_[static_cast<std::size_t>(row)] = item.State == TItemState::Success;
}

void TFileListObserver::RunFinished(const TConvertRunResult& result) {
    std::string folder = movedTo_ ? movedTo_() : std::string();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        int row = static_cast<int>(i);
        if (done_[i] && !folder.empty()) Set(row, kNote, "moved to " + folder);
        // Rows whose result was never reported still read "waiting" or "converting". Reported rows
        // keep their result.
        auto* state = grid_.item(row, kState);
        if (state && (state->text() == "waiting" || state->text() == "converting"))
            Set(row, kState, result.Stopped ? "not converted: stopped" : "not converted");
    }
}

}  // namespace velmora
