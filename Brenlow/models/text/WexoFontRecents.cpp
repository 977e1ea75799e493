// The recent font families, kept in the settings record.

#include "Brenlow/models/text/WexoFontRecents.h"

#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <utility>

#include "Brenlow/models/text/font_list_entries.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/settings/CRSettings.h"

namespace brenlow {

namespace {

// Unicode white space and line ends at either end; the middle is kept.
std::string trimmed(std::string_view name) {
  // U+001D does not have the Unicode white space property, so a list marker keeps its first
  // character here and isFamilyEntry still sees it in note().
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // Both offsets count UTF-16 units, but the steps go by whole code points, so a surrogate pair is
  // never split.
  int32_t begin = 0, end = text.length();
  while (begin < end && u_isUWhiteSpace(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  while (end > begin && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1)))) end = text.moveIndex32(end, -1);
  std::string out;
  text.tempSubStringBetween(begin, end).toUTF8String(out);
  return out;
}

// Full case folding, the same in every locale; accents are not folded.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto unicode = [](std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  };
  return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace

WexoFontRecents& WexoFontRecents::shared() {
  // Allocated once and never deleted, so no destructor runs at exit while other code may still
  // hold the reference.
  static WexoFontRecents* store = new WexoFontRecents(utilities::CRPrefUIObj::shared());
  return *store;
}

WexoFontRecents::WexoFontRecents(utilities::CRPrefUIObj& pref) : pref_(pref) {
  families.set(pref_.settings().recent_font_families.value_or(std::vector<std::string>{}));
}

void WexoFontRecents::note(std::string_view family) {
  const std::string name = trimmed(family);
  if (name.empty() || !isFamilyEntry(name)) return;
  std::vector<std::string> next;
  next.push_back(name);
  for (const std::string& entry : families()) {
    if (!same_ignoring_case(entry, name)) next.push_back(entry);
  }
  // This also shortens a stored list that was loaded longer than the limit.
  if (next.size() > kMaxFamilies) next.resize(kMaxFamilies);
  // The comparison is exact: with "Arial, Lato", noting " lato " gives "lato, Arial", while noting
  // "Arial" again stops here.
  if (next == families()) return;
  families.set(next);
  // The whole record is copied and one field replaced, so the other settings keep their values.
  utilities::CRSettings settings = pref_.settings();
  settings.recent_font_families = std::move(next);
  pref_.set_settings(std::move(settings));
}

}  // namespace brenlow
