#pragma once

// The transcript of the script consoles: one selectable row per line with
// its role's prefix and colour, a long line (a script's source) inside a
// scroll box of its own, and a busy row at the end while a request runs. It
// scrolls to the end when the number of rows changes. Main thread only.

#include <QScrollArea>

#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"

class QLabel;
class QVBoxLayout;

namespace brenlow {

class WexoTranscriptView : public QScrollArea {
 public:
  // `spacing` and `padding` between and around the rows; `longBoxHeight`
  // the most a long line's box takes (0: long lines wrap like any other).
  WexoTranscriptView(int spacing, int padding, int longBoxHeight, QWidget* parent = nullptr);

  // Rebuilds the rows when the lines changed; `busyText` empty hides the
  // busy row.
  void show(const std::vector<ai::WexoAIConsoleLine>& lines, const QString& busyText);
  QLabel* busyRow() const { return busy_; }

 private:
  QWidget* rows_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QLabel* busy_ = nullptr;
  std::vector<std::string> shown_ids_;
  int long_box_height_;
};

}  // namespace brenlow
