/*
 * Vertical list of step captions. SetItems deletes the previous labels and inserts new ones above
 * a trailing stretch, bolding the current step and putting its wrapped comment label directly
 * under it.
 */
#include "ui/wizard/UStepList.h"

namespace velmora {

TStepList::TStepList(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    layout_->setContentsMargins(12, 16, 12, 12);
    layout_->setSpacing(8);
    // The stretch stays last because SetItems inserts by index before it, so the labels pack at
    // the top.
    layout_->addStretch(1);
}

void TStepList::SetItems(const std::vector<std::pair<std::string, std::string>>& steps,
                         int current) {
    for (QLabel* label : captions_) delete label;
    captions_.clear();
    delete comment_;
    comment_ = nullptr;
    // An out-of-range current becomes -1: with 3 steps, current 3 marks no caption bold and adds
    // no comment.
    current_ = current >= 0 && current < static_cast<int>(steps.size()) ? current : -1;
    // at counts inserted widgets, so the comment takes the slot right after its caption and later
    // captions shift one down.
    int at = 0;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        auto* caption = new QLabel(QString::fromStdString(steps[i].first), this);
        caption->setObjectName(QString("step%1").arg(i));
        QFont font = caption->font();
        font.setBold(i == current_);
        caption->setFont(font);
        if (i != current_) caption->setForegroundRole(QPalette::PlaceholderText);
        layout_->insertWidget(at++, caption);
        captions_.push_back(caption);
        if (i == current_) {
            comment_ = new QLabel(QString::fromStdString(steps[i].second), this);
            comment_->setObjectName("stepComment");
            comment_->setWordWrap(true);
            comment_->setIndent(16);
            layout_->insertWidget(at++, comment_);
        }
    }
}

}  // namespace velmora
