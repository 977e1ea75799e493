/*
 * Shows a dialog's validation sentence in small, wrapped red text and hides itself while there is
 * none.
 */
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"

namespace brenlow {

WexoAdjustValidationText::WexoAdjustValidationText(QWidget* parent) : QLabel(parent) {
  QFont caption = font();
  caption.setPixelSize(10);
  setFont(caption);
  QPalette p = palette();
  // Alpha 230 of 255 is about 90 %.
  p.setColor(QPalette::WindowText, QColor(255, 59, 48, 230));
  setPalette(p);
  setWordWrap(true);
  setVisible(false);
}

void WexoAdjustValidationText::setMessage(const std::optional<std::string>& message) {
  setText(message ? QString::fromStdString(*message) : QString());
  // Presence decides, not content: an empty string still keeps the line visible.
  setVisible(message.has_value());
}

}  // namespace brenlow
