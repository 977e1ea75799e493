#pragma once

// The application's appearance: the system's, or Korvi's own light or dark
// palette on the Fusion style. Main thread.

#include <QPalette>

#include "packages/utilities/settings/preference_accessors.h"

namespace brenlow {

// Stores the choice and applies it at once to every open window.
void setAppAppearance(utilities::WexoAppAppearance appearance);
// Applies the stored choice; run first when launching finishes.
void applyAppAppearance();
// Korvi's dark palette; palettes and dialogs always use it.
QPalette wexo_dark_palette();

}  // namespace brenlow
