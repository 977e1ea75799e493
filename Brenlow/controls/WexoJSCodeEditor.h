#pragma once

// The script source editor: plain text in the editor's monospaced font,
// coloured as the user types (only the edited lines, and the rest of the
// text when a block comment or template literal opens), Ctrl+S handed to
// the owner, Ctrl+/ commenting the selected lines, and a text the owner
// pushes with a version number. Main thread only.

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/models/scripts/WexoJSHighlighter.h"

class QSyntaxHighlighter;

namespace brenlow {

class WexoJSCodeEditor : public QPlainTextEdit {
 public:
  explicit WexoJSCodeEditor(QWidget* parent = nullptr);

  std::function<void()> onSave;
  std::function<void(const std::string&)> onChange;

  // Shows `text` when `version` differs from the last one pushed; an
  // undoable push into a non-empty editor can be undone with Ctrl+Z.
  void applyText(const std::string& text, std::int64_t version, bool undoable);
  void toggleLineComments();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSyntaxHighlighter* highlighter_ = nullptr;
  WexoJSTextGate gate_;
  bool pushing_ = false;
};

}  // namespace brenlow
