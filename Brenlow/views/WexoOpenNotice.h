#pragma once

// The note an open leaves at the top of its document window about what it
// did (how a camera file was rendered, a mode drawn otherwise): a strip over
// the content that never takes the focus or blocks the window, and goes when
// closed or after a while. One per window; a new one replaces the last.
// Main thread only.

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QTimer;
class QToolButton;

namespace brenlow {

class WexoOpenNotice : public QWidget {
 public:
  static constexpr int kMaxWidth = 640;
  static constexpr int kShowMilliseconds = 20000;

  // The notice showing over `window` (the top-level window of it), if any.
  static WexoOpenNotice* of(QWidget* window);

  WexoOpenNotice(QWidget* window, const std::string& title, const std::string& text);

  QLabel* titleLine() const { return title_; }
  QLabel* textLine() const { return text_; }
  QToolButton* closeButton() const { return close_; }
  // Takes the notice away and deletes it later.
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QToolButton* close_ = nullptr;
  QTimer* dismissal_ = nullptr;
};

// Shows what the open of `display_name` did over `window`.
void present_open_notice(QWidget* window, const std::string& display_name, const std::string& text);

}  // namespace brenlow
