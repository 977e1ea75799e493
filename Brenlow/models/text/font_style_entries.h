#pragma once

// The entries of a font style pop-up: an empty first entry while the
// selected texts use different styles, then one per face of the family
// (id its PostScript name, title its style name). The pop-up rebuilds its
// menu only when the entries' signatures change.

#include <string>
#include <vector>

#include "Brenlow/models/text/WexoFontStyleCatalog.h"

namespace brenlow {

struct WexoFontStyleEntry {
  std::string id;
  std::string title;
};

std::vector<WexoFontStyleEntry> fontStyleEntries(const std::vector<WexoFontStyleCatalog::Member>& members, bool mixed);
// id, U+0001, title for each entry.
std::vector<std::string> fontStyleSignatures(const std::vector<WexoFontStyleEntry>& entries);

}  // namespace brenlow
