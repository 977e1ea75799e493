#pragma once

// The dark note a Quick Save leaves near the bottom of its window for 4.5
// seconds: the folder and the file written, and "Show in Folder". It never
// takes the focus; one toast shows at a time, and a new one removes the
// last at once. Main thread only.

#include <QPointer>
#include <QWidget>

#include <filesystem>

class QLabel;
class QPushButton;
class QTimer;

namespace brenlow {

class WexoQuickSaveToast : public QWidget {
 public:
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 56;
  static constexpr int kShowMilliseconds = 4500;

  explicit WexoQuickSaveToast(std::filesystem::path url);

  // The toast on screen, if any.
  static WexoQuickSaveToast* current();

  const std::filesystem::path& url() const { return url_; }
  QLabel* folderLine() const { return folder_line_; }
  QLabel* fileLine() const { return file_line_; }
  QPushButton* button() const { return button_; }

  // Centred 88 points above the bottom of `window` (else of the screen),
  // fading in; the dismissal is scheduled.
  void show_over(QWidget* window);
  // Takes the toast away and deletes it later.
  void dismiss(bool animated);
  // Shows the file in the file manager, then dismisses at once.
  void reveal();

  // The top-left corner of a toast over a frame (screen coordinates).
  static QPoint placement(const QRect& reference);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::filesystem::path url_;
  QLabel* folder_line_ = nullptr;
  QLabel* file_line_ = nullptr;
  QPushButton* button_ = nullptr;
  QTimer* dismissal_ = nullptr;
};

// Dismisses the current toast at once and shows a new one for `file`.
void present_quick_save_toast(const std::filesystem::path& file, QWidget* window);

}  // namespace brenlow
