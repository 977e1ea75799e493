/*
 * Lays out a question from a prompt's texts between the shared dialog frame's two halves and
 * passes the two callbacks on to its footer. Everything is set once in the constructor, so the
 * frame is a local and no model is kept.
 */
#include "Brenlow/dialogs/modes/WexoModePromptWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/modes/mode_dialog_frame.h"

namespace brenlow {

WexoModePromptWidget::WexoModePromptWidget(const WexoModePrompt& prompt, std::function<void()> onConfirm,
                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
  ModeDialogFrame frame = beginModeDialog(this, 440);
  auto* lines = new QVBoxLayout();
  lines->setSpacing(8);
  auto* message = new QLabel(QString::fromStdString(prompt.message), this);
  message->setWordWrap(true);
  message->setFixedWidth(400);
  lines->addWidget(message);
  for (const std::string& note : prompt.notes) lines->addWidget(secondaryLabel(QString::fromStdString(note), this));
  if (!prompt.footnote.empty()) {
    QLabel* caption = secondaryLabel(QString::fromStdString(prompt.footnote), this);
    QFont font = caption->font();
    // Scales the label's own size, so a 10 point font becomes 8.5.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    lines->addWidget(caption);
  }
  frame.column->addLayout(lines);
  // No validation line is asked for, so frame.validation stays null.
  endModeDialog(this, frame, false, prompt.confirm, std::move(onConfirm), std::move(onCancel));
}

}  // namespace brenlow
