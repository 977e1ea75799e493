#pragma once

// The AI Console palette: the transcript of the active document window's
// console (the shared one without a window) that follows its newest line,
// the busy row with Stop, the images waiting to be sent, the native
// server's speed row, the first-use hint and the input bar with Attach,
// Paste, the base-prompt menu, the prompt and Send. Everything shown lives
// in the console model; the view keeps only its scrolling state.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/models/ai/WexoAITranscriptFollow.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;

namespace brenlow {

namespace ai {
class WexoAIConsoleVM;
}
class WexoAITranscriptText;
class WexoPaletteManager;
class WexoPromptField;

class WexoAIConsoleView : public QWidget {
 public:
  explicit WexoAIConsoleView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoAIConsoleView() override;

  // The console shown: the active window's, else the shared one.
  ai::WexoAIConsoleVM& vm() const;
  void refresh();
  // Return in the field and Send.
  void send_now();
  void stop_agent();
  // The clipboard's images into the waiting attachments; whether any came.
  bool paste_images();
  // Dropped files and images; whether the drop was taken.
  bool accept_drop(const QMimeData& data);
  // The open panel for images, PDF, EPS and AI files.
  void choose_attachments();

  // Parts the tests drive.
  WexoAITranscriptText* transcript() const { return transcript_; }
  ai::WexoAITranscriptFollow& follow() { return follow_; }
  QWidget* busyRow() const { return busy_row_; }
  QLabel* busyLabel() const { return busy_label_; }
  QToolButton* stopButton() const { return stop_; }
  QScrollArea* attachmentStrip() const { return strip_; }
  QWidget* speedRow() const { return speed_row_; }
  QSlider* speedSlider() const { return slider_; }
  QLabel* hint() const { return hint_; }
  QToolButton* attachButton() const { return attach_; }
  QToolButton* pasteButton() const { return paste_; }
  QToolButton* promptMenuButton() const { return prompt_menu_; }
  WexoPromptField* promptField() const { return prompt_; }
  QToolButton* sendButton() const { return send_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void bind();
  void rebuild_chips();
  void rebuild_prompt_menu();

  WexoPaletteManager& manager_;
  std::shared_ptr<ai::WexoAIConsoleVM> bound_;
  ai::WexoAIConsoleVM* bound_raw_ = nullptr;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  std::uint64_t presets_observer_ = 0;
  ai::WexoAITranscriptFollow follow_;
  WexoDeferredRefresh deferred_;
  std::size_t shown_lines_ = 0;
  bool shown_busy_ = false;
  std::string shown_status_;
  std::string shown_chips_;

  WexoAITranscriptText* transcript_ = nullptr;
  QWidget* busy_row_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* busy_label_ = nullptr;
  QToolButton* stop_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QWidget* chips_ = nullptr;
  QHBoxLayout* chips_row_ = nullptr;
  QWidget* speed_row_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* speed_label_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* hint_arrow_ = nullptr;
  QToolButton* attach_ = nullptr;
  QToolButton* paste_ = nullptr;
  QToolButton* prompt_menu_ = nullptr;
  QMenu* menu_ = nullptr;
  WexoPromptField* prompt_ = nullptr;
  QToolButton* send_ = nullptr;
  QTimer* ticker_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
