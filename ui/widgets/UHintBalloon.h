#pragma once
// A balloon hint: a short note shown next to a control for a while, then
// hidden. It sits on the page (not in a separate window), so it shows in
// page grabs and tests can read it.

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace velmora {

class THintBalloon : public QLabel {
    Q_OBJECT

public:
    explicit THintBalloon(QWidget* parent = nullptr);

    // Shows text just below target (a control of the same page) for msec
    // milliseconds.
    void ShowHint(QWidget* target, const QString& text, int msec);
    void HideHint();
    // The control the hint was last shown at; null when none or gone.
    QWidget* Target() const { return target_; }

private:
    QTimer timer_;
    QPointer<QWidget> target_;
};

}  // namespace velmora
