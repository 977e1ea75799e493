#pragma once

// The texts of menu items. Titles are English keys; `localized_menu_title`
// gives the text shown (Linux wording where the English key names a macOS
// thing), and the table "WexoKeyOnly" holds no translations, so an item's
// English title stays the key in every language.

#include <string>
#include <string_view>

namespace brenlow {

std::string localized_menu_title(std::string_view english, std::string_view table = "Localizable");

}  // namespace brenlow
