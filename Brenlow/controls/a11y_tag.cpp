/*
 * Writes what the tag's applied() returns onto the widget, so the tag itself decides when it
 * counts; a null widget or an empty result changes nothing.
 */
#include "Brenlow/controls/a11y_tag.h"

#include <QString>
#include <QWidget>

namespace brenlow {

void apply_a11y_tag(QWidget* widget, const WexoA11yTag& tag) {
  std::optional<WexoA11yTag> applied = tag.applied();
  if (!widget || !applied) return;
  widget->setObjectName(QString::fromStdString(applied->id));
  widget->setAccessibleName(QString::fromStdString(applied->label));
  widget->setAccessibleDescription(QString::fromStdString(applied->value));
}

}  // namespace brenlow
