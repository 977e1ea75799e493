/*
 * Builds a heading and a scroll area of message rows once, in the constructor. WexoOFXMessageList
 * decides the order, tint, symbol name and caption of the messages; the code here turns those
 * answers into labels. Neither the message vector nor a pointer to a row is kept, so the rows do
 * not follow later changes to the messages.
 */
#include "Brenlow/dialogs/kit/WexoOFXMessageListWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoOFXMessageList.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

QColor tint_colour(WexoMessageTint tint, const QPalette& palette) {
  switch (tint) {
    case WexoMessageTint::red: return QColor(255, 59, 48);
    case WexoMessageTint::orange: return QColor(255, 149, 0);
    case WexoMessageTint::secondary: return palette.color(QPalette::PlaceholderText);
    // Primary leaves the switch to share the final return, which also serves a value outside the
    // listed ones.
    case WexoMessageTint::primary: break;
  }
  return palette.color(QPalette::WindowText);
}

QWidget* message_row(const WexoOFXMessage& message) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(7);
  QColor tint = tint_colour(WexoOFXMessageList::tint(message.type), row->palette());
  auto* symbol = new QLabel();
  QIcon icon = system_symbol_icon(WexoOFXMessageList::symbolName(message.type));
  // With a null icon the label stays in the row without a pixmap, and the text is still shown.
  if (!icon.isNull()) symbol->setPixmap(icon.pixmap(14, 14));
  layout->addWidget(symbol, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* text = new QLabel(QString::fromStdString(message.text));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The tint goes into a copy of this label's palette, so it reaches the message text but not the
  // symbol or the caption.
  QPalette p = text->palette();
  p.setColor(QPalette::WindowText, tint);
  text->setPalette(p);
  texts->addWidget(text);
  std::string caption = WexoOFXMessageList::caption(message);
  if (!caption.empty()) {
    auto* line = new QLabel(QString::fromStdString(caption));
    QFont small = line->font();
    small.setPixelSize(10);
    line->setFont(small);
    line->setForegroundRole(QPalette::PlaceholderText);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(line);
  }
  // The stretch of 1 gives the texts the width left beside the symbol, and the message wraps at
  // that width.
  layout->addLayout(texts, 1);
  return row;
}

}  // namespace

WexoOFXMessageListWidget::WexoOFXMessageListWidget(const std::vector<WexoOFXMessage>& messages, double maxHeight,
                                                   QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new QLabel("The plug-in says:"));
  auto* list = new QWidget();
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  for (const auto& message : WexoOFXMessageList::orderedMessages(messages)) rows->addWidget(message_row(message));
  auto* scroll = new QScrollArea();
  // Lets the list follow the viewport's width; otherwise it would keep its own size and the
  // wrapped texts would not adapt.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  // A cap, not a fixed height, rounded to the nearest pixel: 180.4 becomes 180.
  scroll->setMaximumHeight(static_cast<int>(std::lround(maxHeight)));
  column->addWidget(sectionBox(scroll, 10));
}

}  // namespace brenlow
