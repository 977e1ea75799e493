#pragma once

// The AI console's transcript: every line in one read-only text document,
// its role's prefix and colour, the text's inline Markdown, a long line in a
// box of its own. New lines are appended to the document; only a transcript
// that changed otherwise is laid out again, so a long session stays cheap.
// Main thread only.

#include <QTextEdit>

#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"

namespace brenlow {

class WexoAITranscriptText : public QTextEdit {
 public:
  explicit WexoAITranscriptText(QWidget* parent = nullptr);

  // Shows the lines: appends those after the ones shown, or starts again
  // when the shown ones changed.
  void show(const std::vector<ai::WexoAIConsoleLine>& lines);
  std::size_t shownCount() const { return shown_ids_.size(); }
  // The content's bottom edge in the viewport (its height when the end is
  // exactly at the bottom).
  double contentBottom() const;
  void scrollToBottom();

 private:
  void append(const ai::WexoAIConsoleLine& line);
  std::vector<std::string> shown_ids_;
};

}  // namespace brenlow
