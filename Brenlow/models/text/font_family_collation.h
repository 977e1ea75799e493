#pragma once

// How font family lists compare names in the user's locale: the display
// order (case-insensitive, accents after letters, digits by value) and the
// search's substring test (case folded, accents significant). Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

// The locale's collation, digits compared as numbers ("Font 2" before
// "Font 10"); equal names keep their order.
void sortFamiliesForDisplay(std::vector<std::string>& names);
bool familyOrderedBefore(std::string_view a, std::string_view b);

// Whether `name` holds `search` as a substring once both are case folded
// (Turkic dotted and dotless i under a Turkish or Azeri locale) and composed
// alike. An empty search is in every name.
bool familyNameContains(std::string_view name, std::string_view search);

}  // namespace brenlow
