/*
 * Defines the shared flag, which starts out false.
 */
#include "Brenlow/models/palettes/font_menu_state.h"

namespace brenlow {

bool fontFamilyListOpen = false;

}  // namespace brenlow
