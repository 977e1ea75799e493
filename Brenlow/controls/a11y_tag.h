#pragma once

// Gives a widget the accessibility identifier, label and value of a tag: the
// identifier is its object name, the label its accessible name and the value
// its accessible description. A tag with neither id nor label leaves the
// widget as it is.

#include "Brenlow/models/controls/WexoA11yTag.h"

class QWidget;

namespace brenlow {

void apply_a11y_tag(QWidget* widget, const WexoA11yTag& tag);

}  // namespace brenlow
