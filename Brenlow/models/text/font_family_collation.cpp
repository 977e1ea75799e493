// Locale-aware ordering and search of font family names (ICU).

#include "Brenlow/models/text/font_family_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace brenlow {

namespace {

icu::UnicodeString unicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// The user's locale; the C and POSIX locales (which ICU reads as
// en_US_POSIX, whose order puts every capital before every small letter)
// take the root order.
icu::Locale collation_locale() {
  const icu::Locale locale = icu::Locale::getDefault();
  if (std::string_view(locale.getVariant()) == "POSIX") return icu::Locale::getRoot();
  return locale;
}

// Secondary strength: letters, then accents, never case; numeric order on.
// One per thread, since a collator's compare is not safe to share.
icu::Collator* display_collator() {
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(collation_locale(), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    made->setStrength(icu::Collator::SECONDARY);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    return made;
  }();
  return collator.get();
}

icu::UnicodeString folded(std::string_view text) {
  icu::UnicodeString u = unicode(text);
  UErrorCode status = U_ZERO_ERROR;
  if (const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status); U_SUCCESS(status)) {
    icu::UnicodeString composed = nfc->normalize(u, status);
    if (U_SUCCESS(status)) u = composed;
  }
  const std::string_view language = icu::Locale::getDefault().getLanguage();
  const uint32_t options = (language == "tr" || language == "az") ? U_FOLD_CASE_EXCLUDE_SPECIAL_I
                                                                   : U_FOLD_CASE_DEFAULT;
  return u.foldCase(options);
}

}  // namespace

bool familyOrderedBefore(std::string_view a, std::string_view b) {
  if (icu::Collator* collator = display_collator()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = collator->compare(unicode(a), unicode(b), status);
    if (U_SUCCESS(status)) return order == UCOL_LESS;
  }
  return folded(a) < folded(b);
}

void sortFamiliesForDisplay(std::vector<std::string>& names) {
  icu::Collator* collator = display_collator();
  if (!collator) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return familyOrderedBefore(a, b); });
    return;
  }
  // Sort keys once per name instead of a comparison of texts per step.
  struct Keyed {
    std::string key;
    std::string name;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) {
    const icu::UnicodeString u = unicode(name);
    std::string key(static_cast<std::size_t>(collator->getSortKey(u, nullptr, 0)), '\0');
    collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    keyed.push_back({std::move(key), std::move(name)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].name);
}

bool familyNameContains(std::string_view name, std::string_view search) {
  if (search.empty()) return true;
  return folded(name).indexOf(folded(search)) >= 0;
}

}  // namespace brenlow
