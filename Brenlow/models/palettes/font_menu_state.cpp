#include "Brenlow/models/palettes/font_menu_state.h"

bool fontFamilyListOpen = false;
