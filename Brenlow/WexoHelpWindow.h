#pragma once

// The help window: one per process, a read-only rich text rebuilt at every
// show from the build's facts, the tools and the live menu bar. Closing only
// hides it. A link in the feedback section opens the Send Feedback window.

#include <QWidget>

#include <vector>

#include "Brenlow/models/dialogs/help_text.h"

class QTextBrowser;
class QTextDocument;

namespace brenlow {

class WexoHelpWindow : public QWidget {
 public:
  static WexoHelpWindow& shared();

  // Rebuilds the text and brings the window in, scrolled to the top.
  void show_help();
  QTextBrowser* text_view() const { return text_view_; }

  // The pieces written into a document in their styles.
  static void write_help(QTextDocument* document, const std::vector<WexoHelpPiece>& pieces);

 private:
  WexoHelpWindow();
  QTextBrowser* text_view_ = nullptr;
};

}  // namespace brenlow
