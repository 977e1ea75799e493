#pragma once

// The composer of the Feedback palette (and of any other host): the
// recording being compressed, the attached recording, the chips of the other
// attachments with the slot counter, the notice, the text box, the tool and
// send row and a footer. Everything shown comes from the composer model and
// the outbox; the widget holds nothing the model does not.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "Brenlow/feedback/WexoFeedbackDropZone.h"

#include <functional>
#include <optional>
#include <string>

class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace brenlow {

class WexoFeedbackComposerVM;

// Secondary text: the window text colour, dimmed, on light and dark backings alike.
void set_secondary(QWidget* label);

// The message field: Return sends (Shift+Return breaks the line), pasted or
// dropped files and pictures go to the composer, other text is pasted. A
// click activates its window and takes the keyboard; when its window becomes
// active with no text field or text view holding the keyboard, it takes it.
class WexoComposerTextEdit : public QPlainTextEdit {
 public:
  explicit WexoComposerTextEdit(QWidget* parent = nullptr);
  std::function<void()> onSend;
  std::function<void(const std::vector<std::string>&)> onFiles;
  std::function<bool()> onPasteImages;
  // The window whose activation is observed; one at a time.
  QWidget* observedWindow() const { return observed_window_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void observeWindow();
  void windowBecameActive();
  QPointer<QWidget> observed_window_;
};

class WexoFeedbackComposerView : public WexoFeedbackDropZone {
 public:
  struct Options {
    int textHeight = 56;
    bool textFills = false;
    std::function<std::optional<std::string>()> status;
    std::function<bool()> sendBlocked;
    std::function<void()> onSend;
    std::function<void()> onCancel;  // empty: no Cancel button
  };
  WexoFeedbackComposerView(WexoFeedbackComposerVM& vm, Options options, QWidget* parent = nullptr);
  ~WexoFeedbackComposerView() override;

  // Reads the model and the outbox again.
  void refresh();
  QPushButton* sendButton() const { return send_; }
  WexoComposerTextEdit* textBox() const { return text_; }

 private:
  void paste();
  void chooseFiles();

  WexoFeedbackComposerVM& vm_;
  Options options_;
  std::uint64_t observer_ = 0;
  std::uint64_t queue_observer_ = 0;

  QFrame* compression_ = nullptr;
  QLabel* compression_name_ = nullptr;
  QLabel* compression_text_ = nullptr;
  QProgressBar* compression_bar_ = nullptr;
  QFrame* recording_ = nullptr;
  QLabel* recording_thumb_ = nullptr;
  QLabel* recording_name_ = nullptr;
  QLabel* recording_info_ = nullptr;
  QWidget* chips_ = nullptr;
  QHBoxLayout* chip_row_ = nullptr;
  QFrame* notice_ = nullptr;
  QLabel* notice_text_ = nullptr;
  WexoComposerTextEdit* text_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* activity_ = nullptr;
  QPushButton* send_ = nullptr;
};

}  // namespace brenlow
