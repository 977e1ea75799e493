#pragma once

// The AI Script Console palette: the transcript with a busy row that counts
// seconds, the draft bar with Save to Scripts and Copy, and the prompt row
// with Clear and Send; all of it bound to the shared console model, which
// keeps everything shown. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QTimer;
class QToolButton;

namespace brenlow {

class WexoPaletteManager;
class WexoPromptField;
class WexoTranscriptView;

class WexoAIScriptConsoleView : public QWidget {
 public:
  explicit WexoAIScriptConsoleView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoAIScriptConsoleView() override;

  void refresh();

  // Parts the tests drive.
  WexoTranscriptView* transcript() const { return transcript_; }
  QWidget* draftBar() const { return draft_bar_; }
  QLabel* draftName() const { return draft_name_; }
  WexoPromptField* promptField() const { return prompt_; }
  QToolButton* clearButton() const { return clear_; }
  QToolButton* sendButton() const { return send_; }

 private:
  WexoTranscriptView* transcript_ = nullptr;
  QWidget* draft_bar_ = nullptr;
  QLabel* draft_name_ = nullptr;
  WexoPromptField* prompt_ = nullptr;
  QToolButton* clear_ = nullptr;
  QToolButton* send_ = nullptr;
  QTimer* ticker_ = nullptr;
  std::uint64_t observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
