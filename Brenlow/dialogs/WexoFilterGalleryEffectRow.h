#pragma once

// One effect of the Filter Gallery's chain list: the eye (show or hide), the
// filter's title, then Apply earlier, Apply later and Delete. A click
// anywhere else on the row selects the effect; the selected row is tinted
// with the accent colour.

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace brenlow {

class WexoFilterGalleryEffectRow : public QWidget {
 public:
  struct Actions {
    std::function<void()> select;
    std::function<void()> toggle;
    std::function<void()> moveUp;
    std::function<void()> moveDown;
    std::function<void()> remove;
  };

  WexoFilterGalleryEffectRow(const std::string& title, bool enabled, bool selected, bool first, bool last,
                             Actions actions, QWidget* parent = nullptr);

  QToolButton* eyeButton() const { return eye_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
  QToolButton* deleteButton() const { return trash_; }
  QLabel* titleLabel() const { return title_; }
  bool selected() const { return selected_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Actions actions_;
  bool selected_;
  QToolButton* eye_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QToolButton* trash_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace brenlow
