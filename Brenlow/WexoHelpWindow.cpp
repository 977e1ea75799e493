/*
 * Shows the help text in one reused window. Each show_help() builds the pieces anew from the build
 * facts and the current menu bar, and write_help() turns each piece into one text block whose look
 * depends on its style. A link in the text does not navigate; a click is compared with the one
 * known target, which opens the feedback window.
 */
#include "Brenlow/WexoHelpWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

#include "Brenlow/WexoFeedbackWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/menu_bar_snapshot.h"
#include "Brenlow/windowing/WexoAppActivation.h"

namespace brenlow {

namespace {

// Starts from the application font, so the family follows the system and only size and weight
// differ.
QFont system_font(qreal points, QFont::Weight weight) {
  QFont font = QApplication::font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace

WexoHelpWindow& WexoHelpWindow::shared() {
  static WexoHelpWindow* window = new WexoHelpWindow();
  return *window;
}

WexoHelpWindow::WexoHelpWindow() : QWidget(nullptr, Qt::Window) {
  setWindowTitle("Korvi Help");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(460, 320);
  resize(680, 620);
  text_view_ = new QTextBrowser();
  // Without this the browser would try to load a clicked link as a document; anchorClicked is
  // still emitted.
  text_view_->setOpenLinks(false);
  text_view_->setFrameShape(QFrame::NoFrame);
  text_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_view_->setLineWrapMode(QTextEdit::WidgetWidth);
  text_view_->setAccessibleName("Korvi Help");
  connect(text_view_, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (url.toString() == QLatin1String(kHelpFeedbackWindowLink)) WexoFeedbackWindow::shared().show_feedback();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_view_);
  WexoFloatingDialog::restoreFrame(this, "WexoHelpWindow");
}

// Replaces the whole document with the pieces, in their order. Colours are read from the palette
// on each call, so a changed theme shows the next time help is opened.
void WexoHelpWindow::write_help(QTextDocument* document, const std::vector<WexoHelpPiece>& pieces) {
  document->clear();
  // Setting the document margin rewrites the root frame's margins, so it has to come before the
  // insets below.
  document->setDocumentMargin(0);
  QTextFrameFormat inset = document->rootFrame()->frameFormat();
  inset.setLeftMargin(18);
  inset.setRightMargin(18);
  inset.setTopMargin(16);
  inset.setBottomMargin(16);
  document->rootFrame()->setFrameFormat(inset);
  QTextCursor cursor(document);
  const QPalette palette = QApplication::palette();
  const QColor label = palette.color(QPalette::Text);
  const QColor secondary = palette.color(QPalette::PlaceholderText);
  bool first = true;
  for (const WexoHelpPiece& piece : pieces) {
    QTextBlockFormat block;
    QTextCharFormat chars;
    chars.setForeground(label);
    switch (piece.style) {
      case WexoHelpStyle::title: chars.setFont(system_font(22, QFont::DemiBold)); break;
      case WexoHelpStyle::heading:
        chars.setFont(system_font(16, QFont::DemiBold));
        block.setTopMargin(6);
        block.setBottomMargin(4);
        break;
      case WexoHelpStyle::menu_heading:
        chars.setFont(system_font(12, QFont::DemiBold));
        chars.setForeground(secondary);
        block.setTopMargin(8);
        block.setBottomMargin(2);
        break;
      case WexoHelpStyle::body:
        chars.setFont(system_font(12, QFont::Normal));
        // The 2 is added to the natural line height instead of replacing it.
        block.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        block.setBottomMargin(6);
        break;
      case WexoHelpStyle::bullet:
        chars.setFont(system_font(12, QFont::Normal));
        block.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        block.setBottomMargin(4);
        block.setLeftMargin(16);
        // The negative indent of 12 makes a hanging bullet: the first line starts at 16 - 12 = 4,
        // and wrapped lines start at 16.
        block.setTextIndent(4 - 16);
        break;
      case WexoHelpStyle::row:
        chars.setFont(system_font(12, QFont::Normal));
        block.setLeftMargin(12);
        // A right tab makes the values end at the same position, 430, however long each one is.
        block.setTabPositions({QTextOption::Tab(430, QTextOption::RightTab)});
        break;
      // An empty block takes its height from its character format, so the small font sets the size
      // of the gap.
      case WexoHelpStyle::spacer: chars.setFont(system_font(6, QFont::Normal)); break;
    }
    // A cleared document already holds one empty block. The first piece formats that block;
    // inserting another would leave a blank line at the top.
    if (first) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(chars);
      first = false;
    } else {
      cursor.insertBlock(block, chars);
    }
    QString text = QString::fromStdString(piece.text);
    if (piece.style == WexoHelpStyle::bullet) text = QStringLiteral("•  ") + text;
    if (!piece.link.empty()) {
      // Copied from the piece's own format, so a link keeps the size and weight of its style and
      // changes only colour and underline.
      QTextCharFormat link = chars;
      link.setAnchor(true);
      link.setAnchorHref(QString::fromStdString(piece.link));
      link.setForeground(palette.color(QPalette::Link));
      link.setFontUnderline(true);
      cursor.insertText(text, link);
    } else {
      cursor.insertText(text, chars);
    }
    // A row continues in the same block: the label is already in, then a tab leads to the value in
    // a muted fixed-width font.
    if (piece.style == WexoHelpStyle::row) {
      QTextCharFormat value = chars;
      QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      mono.setPointSizeF(12);
      mono.setWeight(QFont::Medium);
      value.setFont(mono);
      value.setForeground(secondary);
      cursor.insertText(QStringLiteral("\t"), chars);
      cursor.insertText(QString::fromStdString(piece.value), value);
    }
  }
}

// The text is written before the window is presented, so it does not come up with the previous
// contents. View and cursor then go to the start, because the same window may have been left
// scrolled down.
void WexoHelpWindow::show_help() {
  write_help(text_view_->document(),
             build_help_text(help_facts_from_build_info(), menu_bar_snapshot(application_menu_bar())));
  WexoAppActivation::present(this);
  text_view_->verticalScrollBar()->setValue(0);
  text_view_->moveCursor(QTextCursor::Start);
}

}  // namespace brenlow
