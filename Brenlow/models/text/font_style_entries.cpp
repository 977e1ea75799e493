// The font style pop-up's entries.

#include "Brenlow/models/text/font_style_entries.h"

namespace brenlow {

// Members keep their order, so entry i is member i, or member i - 1 when the empty mixed entry
// comes first.
std::vector<WexoFontStyleEntry> fontStyleEntries(const std::vector<WexoFontStyleCatalog::Member>& members, bool mixed) {
  std::vector<WexoFontStyleEntry> entries;
  entries.reserve(members.size() + 1);
  if (mixed) entries.push_back({"", ""});
  for (const WexoFontStyleCatalog::Member& member : members) entries.push_back({member.psName, member.style});
  return entries;
}

std::vector<std::string> fontStyleSignatures(const std::vector<WexoFontStyleEntry>& entries) {
  std::vector<std::string> signatures;
  signatures.reserve(entries.size());
  // The U+0001 between the parts keeps different entries apart: without it, id "ab" with title "c"
  // and id "a" with title "bc" would both read "abc".
  for (const WexoFontStyleEntry& entry : entries) signatures.push_back(entry.id + '\x01' + entry.title);
  return signatures;
}

}  // namespace brenlow
