#pragma once
// The files of a folder run in a grid, as they go: waiting, converting (with
// its rows), done, partly or failed (with the rows and the reason), and moved
// to the folder a run moves its converted files to. Called on the window's
// thread (through TQueuedRunObserver).

#include <functional>
#include <string>
#include <vector>

#include "engine/report/URunObserver.h"

class QTableWidget;

namespace velmora {

class TFileListObserver : public TRunObserver {
public:
    struct TFile {
        std::string Path;  // as the run reads it
        std::string Name;  // as the folder lists it (relative)
    };
    // The grid is not owned. files: the run's files, asked when it starts;
    // movedTo: the folder converted files are moved to, empty when they stay.
    TFileListObserver(QTableWidget& grid, std::function<std::vector<TFile>()> files,
                      std::function<std::string()> movedTo);

    void RunStarted(int itemCount) override;
    void ItemStarted(const TConvertStatus& status) override;
    void ItemProgress(const TConvertStatus& status) override;
    void ItemError(const TConvertStatus& status) override;
    void ItemMessage(const TConvertStatus& status) override;
    void ItemReported(const TConvertItemResult& item) override;
    void RunFinished(const TConvertRunResult& result) override;

    enum TColumn { kFile, kState, kRows, kNote };

private:
    // The row of the item a status is about: the file its source names.
    int RowOf(const std::string& description) const;
    void Set(int row, int column, const std::string& text);

    QTableWidget& grid_;
    std::function<std::vector<TFile>()> listFiles_;
    std::function<std::string()> movedTo_;
    std::vector<TFile> files_;
    std::vector<std::string> reasons_;  // the last error or message of each row
    std::vector<bool> done_;            // converted whole
    int current_ = -1;                  // the row converting
};

}  // namespace velmora
