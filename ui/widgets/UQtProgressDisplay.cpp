/*
 * Carries progress to Qt widgets. Each Show call prepares its values on the caller's thread, then
 * hands a lambda to invokeMethod to run in the widget's thread. A QPointer check there skips
 * widgets destroyed in the meantime.
 */
#include "ui/widgets/UQtProgressDisplay.h"

#include <QMetaObject>
#include <algorithm>
#include <climits>

namespace velmora {

TQtProgressDisplay::TQtProgressDisplay(QProgressBar* bar, QLabel* info, QLabel* percent,
                                       QLabel* error)
    : bar_(bar), info_(info), percent_(percent), error_(error) {
    if (error_) error_->setStyleSheet("color: blue");
}

void TQtProgressDisplay::ShowBar(std::int64_t position, std::int64_t maximum) {
    std::int64_t scale = 1;
    while (maximum / scale > INT_MAX) scale *= 2;
    // A bar whose maximum is 0 would show Qt's busy animation, which reads as
    // "still working" after a failed transfer; it shows empty instead.
    int max = std::max(1, static_cast<int>(maximum / scale));
    int value = static_cast<int>(position / scale);
    // A guarded copy is captured so the lambda can tell whether the bar still exists when it runs.
    QPointer<QProgressBar> bar = bar_;
    if (!bar) return;
    QMetaObject::invokeMethod(bar, [bar, max, value] {
        // This is checked again because the bar may be destroyed between posting the call and
        // running it.
        if (!bar) return;
        bar->setMaximum(max);
        bar->setValue(value);
    });
}

void TQtProgressDisplay::ShowLabel(const QPointer<QLabel>& label, const std::string& text) {
    if (!label) return;
    QString q = QString::fromStdString(text);
    QMetaObject::invokeMethod(label, [label, q] {
        if (!label) return;
        label->setText(q);
        label->setToolTip(q);
    });
}

void TQtProgressDisplay::ShowInfo(const std::string& text) {
    ShowLabel(info_, text);
}

void TQtProgressDisplay::ShowPercent(const std::string& text) {
    ShowLabel(percent_, text);
}

void TQtProgressDisplay::ShowError(const std::string& text) {
    ShowLabel(error_, text);
}

}  // namespace velmora
