/*
 * Keeps a column of text rows in step with a list of console lines, followed by a busy row and a
 * stretch that are created once and stay. The ids of the lines shown last decide whether the rows
 * are rebuilt; a rebuild replaces them all. The busy row is updated on every call, whether or not
 * the rows were. Scrolling to the end is put off to the next event loop turn, when the new rows
 * have their sizes.
 */
#include "Brenlow/controls/WexoTranscriptView.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

using Role = ai::WexoAIConsoleLine::Role;

// Every role reads at 4.5:1 on the dark palettes' window and field; notes
// are secondary text (the frame colour they had all but vanished).
QString role_colour(Role role, const QPalette& palette) {
  switch (role) {
    case Role::user: return "palette(text)";
    case Role::assistant: return "#34c759";
    case Role::error: return "#ff6961";
    // The colour is fixed as a hex name when the row is built, unlike palette(text), which the
    // style sheet looks up itself.
    case Role::info: return palette.color(QPalette::PlaceholderText).name();
  }
  return "palette(text)";
}

QFont transcript_font() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(11);
  return font;
}

}  // namespace

WexoTranscriptView::WexoTranscriptView(int spacing, int padding, int longBoxHeight, QWidget* parent)
    : QScrollArea(parent), long_box_height_(longBoxHeight) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  setBackgroundRole(QPalette::Base);
  rows_ = new QWidget();
  rows_->setBackgroundRole(QPalette::Base);
  // The scroll area's content is a separate widget, so it has to fill its own background to match
  // the field colour.
  rows_->setAutoFillBackground(true);
  layout_ = new QVBoxLayout(rows_);
  layout_->setContentsMargins(padding, padding, padding, padding);
  layout_->setSpacing(spacing);
  busy_ = new QLabel();
  busy_->setObjectName("busy");
  QFont busy_font = transcript_font();
  busy_font.setWeight(QFont::Medium);
  busy_->setFont(busy_font);
  busy_->setForegroundRole(QPalette::PlaceholderText);  // the hint colour reads on dark and light
  busy_->hide();
  layout_->addWidget(busy_);
  // Takes up spare height, so a short transcript stays at the top.
  layout_->addStretch(1);
  setWidget(rows_);
}

void WexoTranscriptView::show(const std::vector<ai::WexoAIConsoleLine>& lines, const QString& busyText) {
  std::vector<std::string> ids;
  for (const auto& line : lines) ids.push_back(line.id);
  // Compares counts, not contents: going from 3 lines to 3 others rebuilds the rows but leaves the
  // scroll position alone, while going from 3 to 4, or back to 0, scrolls.
  const bool grew = ids.size() != shown_ids_.size();
  const bool busy_now = !busyText.isEmpty();
  // isHidden reports the row's own hidden state; isVisible would also be false whenever the whole
  // view is not on screen.
  const bool busy_began = busy_now && busy_->isHidden();
  // Equal ids leave the existing widgets alone, and with them any text the user has selected.
  if (ids != shown_ids_) {
    // Everything but the busy row and the stretch.
    while (layout_->count() > 2) {
      QLayoutItem* item = layout_->takeAt(0);
      // An item taken from a layout belongs to the caller, and deleting it does not delete its
      // widget, so both are deleted.
      delete item->widget();
      delete item;
    }
    // Inserting from index 0 upwards keeps the lines in order and ahead of the busy row.
    int at = 0;
    for (const auto& line : lines) {
      const QString text = QString::fromUtf8(ai::ai_line_prefix(line.role)) + QString::fromStdString(line.text);
      const QString style = "color: " + role_colour(line.role, palette());
      if (long_box_height_ > 0 && ai::ai_line_is_long(line)) {
        auto* box = new QPlainTextEdit();
        box->setObjectName("longLine");
        box->setReadOnly(true);
        box->setFont(transcript_font());
        box->setPlainText(text);
        box->setStyleSheet("QPlainTextEdit { " + style + "; border-radius: 4px; }");
        box->setMaximumHeight(long_box_height_);
        // With a limit of 200, the box gets between 100 and 200 pixels, and its text scrolls
        // inside.
        box->setMinimumHeight(long_box_height_ / 2);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout_->insertWidget(at++, box);
      } else {
        auto* row = new QLabel(text);
        row->setObjectName("line");
        // Without this, QLabel would guess the format and could render text that looks like markup
        // instead of showing it as written.
        row->setTextFormat(Qt::PlainText);
        row->setWordWrap(true);
        row->setFont(transcript_font());
        row->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->setStyleSheet(style);
        layout_->insertWidget(at++, row);
      }
    }
    shown_ids_ = std::move(ids);
  }
  busy_->setText(busyText);
  busy_->setVisible(busy_now);
  if (grew || busy_began) {
    // After the layout took the new rows in.
    QTimer::singleShot(0, this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
  }
}

}  // namespace brenlow
