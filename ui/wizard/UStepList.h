#pragma once
// The steps of a wizard at the left of each page: every step caption, the
// current one bold with its comment below it. It takes no input.

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TStepList : public QWidget {
    Q_OBJECT

public:
    explicit TStepList(QWidget* parent = nullptr);

    // (caption, comment) per step; index of the current step (-1 for none).
    void SetItems(const std::vector<std::pair<std::string, std::string>>& steps, int current);
    int Count() const { return static_cast<int>(captions_.size()); }
    int Current() const { return current_; }
    QLabel* CaptionLabel(int index) const { return captions_.at(index); }
    QLabel* CommentLabel() const { return comment_; }

private:
    QVBoxLayout* layout_;
    std::vector<QLabel*> captions_;
    QLabel* comment_ = nullptr;
    int current_ = -1;
};

}  // namespace velmora
