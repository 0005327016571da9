#pragma once
// A progress display over a bar and three labels (information, percent,
// error). It may be called from any thread: each call is carried to the
// widgets' thread, in order.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "engine/report/UGUIProgressMonitor.h"

namespace velmora {

class TQtProgressDisplay : public TProgressDisplay {
public:
    // The widgets are not owned; calls that arrive after one is gone skip it.
    TQtProgressDisplay(QProgressBar* bar, QLabel* info, QLabel* percent, QLabel* error);

    // A bar maximum beyond the widget's int range is scaled down with the
    // position, so large transfers still show their share; a maximum of 0
    // shows an empty bar.
    void ShowBar(std::int64_t position, std::int64_t maximum) override;
    void ShowInfo(const std::string& text) override;
    void ShowPercent(const std::string& text) override;
    // Shown in blue.
    void ShowError(const std::string& text) override;

private:
    static void ShowLabel(const QPointer<QLabel>& label, const std::string& text);

    QPointer<QProgressBar> bar_;
    QPointer<QLabel> info_;
    QPointer<QLabel> percent_;
    QPointer<QLabel> error_;
};

}  // namespace velmora
