/*
 * Runs the on-page hint label. ShowHint places the label, shows it and starts a single-shot timer,
 * and the timer's timeout calls HideHint.
 */
#include "ui/widgets/UHintBalloon.h"

namespace velmora {

THintBalloon::THintBalloon(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(4);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    // Clicks pass through the balloon to the controls beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &THintBalloon::HideHint);
}

void THintBalloon::ShowHint(QWidget* target, const QString& text, int msec) {
    target_ = target;
    setText(text);
    adjustSize();
    if (QWidget* host = parentWidget(); host && target) {
        QPoint below = target->mapTo(host, QPoint(0, target->height() + 2));
        // Kept inside the page, so that the whole text shows.
        int x = std::max(0, std::min(below.x(), host->width() - width()));
        move(x, below.y());
    }
    raise();
    show();
    // start() restarts a running timer, so a new hint gets its full time.
    timer_.start(msec);
}

void THintBalloon::HideHint() {
    timer_.stop();
    hide();
}

}  // namespace velmora
