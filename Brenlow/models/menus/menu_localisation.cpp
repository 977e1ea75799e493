/*
 * Maps an English menu key to the text shown by searching a small wording table, and returns the
 * key itself when nothing matches.
 */
#include "Brenlow/models/menus/menu_localisation.h"

#include <utility>

namespace brenlow {

namespace {

// English keys whose shown text differs on Linux.
constexpr std::pair<std::string_view, std::string_view> kLinuxWording[] = {
    {"Reveal in Finder", "Show in File Manager"},
    {"Import from Camera or Scanner…", "Import from Scanner…"},
    {"Minimize All", "Minimise All"},
};

}  // namespace

std::string localized_menu_title(std::string_view english, std::string_view table) {
  // Returns before the search, so "Minimize All" stays unchanged with this table.
  if (table == "WexoKeyOnly") return std::string(english);
  for (const auto& [key, shown] : kLinuxWording) {
    if (key == english) return std::string(shown);
  }
  return std::string(english);
}

}  // namespace brenlow
