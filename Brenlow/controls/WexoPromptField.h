#pragma once

// The prompt field of the script consoles: plain text in the monospaced
// font that grows from one line to `maxLines` as the user types, with
// Return submitting and Shift+Return starting a new line, and a placeholder.
// Main thread only.

#include <QPlainTextEdit>

#include <functional>

namespace brenlow {

class WexoPromptField : public QPlainTextEdit {
 public:
  explicit WexoPromptField(int maxLines, QWidget* parent = nullptr);

  std::function<void()> onSubmit;
  // Replaces the text unless it already reads so (keeps the caret).
  void showText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fit_height();
  int max_lines_;
};

}  // namespace brenlow
