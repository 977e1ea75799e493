#pragma once

// The AI console's transcript: every line in one read-only text document,
// its role's prefix and colour, the text's inline Markdown, a long line in a
// scroll box of its own at most `kLongBoxHeight` high, and the busy row
// after the last line, inside the same scroll. New lines are appended to the document; only a transcript
// that changed otherwise is laid out again, so a long session stays cheap.
// Main thread only.

#include <QPointer>
#include <QTextEdit>

#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"

namespace brenlow {

class WexoAITranscriptText : public QTextEdit {
 public:
  static constexpr int kLongBoxHeight = 260;

  explicit WexoAITranscriptText(QWidget* parent = nullptr);

  // Shows the lines: appends those after the ones shown, or starts again
  // when the shown ones changed.
  void show(const std::vector<ai::WexoAIConsoleLine>& lines);
  std::size_t shownCount() const { return shown_ids_.size(); }
  // The content's bottom edge in the viewport (its height when the end is
  // exactly at the bottom).
  double contentBottom() const;
  void scrollToBottom();
  // The row shown after the last line while `shown`; the transcript takes
  // it into its scrolled content.
  void setBusyRow(QWidget* row);
  void showBusyRow(bool shown);
  // The scroll boxes of the long lines, in order.
  std::vector<QTextEdit*> longBoxes() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct LongBox {
    QTextFrame* frame = nullptr;
    QPointer<QTextEdit> box;
    int height = 0;
  };
  void append(const ai::WexoAIConsoleLine& line);
  void fit_long_boxes();
  void place_children();
  int bottom_inset() const;
  std::vector<std::string> shown_ids_;
  std::vector<LongBox> long_boxes_;
  QPointer<QWidget> busy_row_;
  bool busy_shown_ = false;
};

}  // namespace brenlow
