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
// Whether the desktop's palette is its own rather than its bare style's;
// "system" on a desktop that states none is Korvi's dark look.
bool desktop_states_a_look(const QPalette& desktop, const QPalette& bare_style);
// Korvi's dark palette; palettes and dialogs always use it.
QPalette wexo_dark_palette();

}  // namespace brenlow
