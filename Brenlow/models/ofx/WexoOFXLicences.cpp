/*
 * Turns a licence string into a plain-language summary by its prefix, and remembers for each
 * catalogue entry the licence text the user accepted. Checking and accepting both start from one
 * reader of the user default, which gives an empty object when the stored value has the wrong
 * shape, so neither handles malformed data itself.
 */
#include "Brenlow/models/ofx/WexoOFXLicences.h"

#include <nlohmann/json.hpp>

#include "platform/user_defaults.h"

namespace brenlow::WexoOFXLicences {

namespace {

// Prefixes are in upper case because licenceSummary compares them with an upper-cased copy.
struct SummaryRow {
  std::vector<const char*> prefixes;
  const char* summary;
};

// First matching row wins, so ShareAlike comes before plain Attribution.
const std::vector<SummaryRow>& summary_rows() {
  static const std::vector<SummaryRow> rows = {
      {{"GPL-2"},
       "GNU General Public License v2. Free to use and redistribute; the complete source is public at the link below, "
       "and any copy you pass on must come with that source and stay under the same licence."},
      {{"GPL-3"},
       "GNU General Public License v3. Free to use and redistribute; the complete source is public at the link below, "
       "and any copy you pass on must come with that source and stay under the same licence."},
      {{"LGPL"},
       "GNU Lesser General Public License. Free to use and redistribute; the complete source is public at the link "
       "below, and any changed copy of the plug-in you pass on must come with its source under the same licence."},
      {{"CC-BY-SA"},
       "Creative Commons Attribution-ShareAlike 4.0. Free to use, including commercially, as long as the author is "
       "credited and anything you build on it is shared under the same licence."},
      {{"CC-BY"}, "Creative Commons Attribution 4.0. Free to use, including commercially, as long as the author is credited."},
      {{"MIT", "BSD", "APACHE"},
       "A permissive licence: free to use and redistribute, with the copyright notice and the licence text kept with "
       "the copy."},
  };
  return rows;
}

// A single value that is not a string discards the whole record, which lets isLicenceAccepted read
// what it finds as a string without a type check.
nlohmann::json accepted_record() {
  nlohmann::json stored = platform::UserDefaults::shared().get_json(kAcceptedKey);
  if (!stored.is_object()) return nlohmann::json::object();
  for (const auto& [id, licence] : stored.items())
    if (!licence.is_string()) return nlohmann::json::object();
  return stored;
}

}  // namespace

// Only the start of the string is tested: "lgpl-2.1" becomes "LGPL-2.1", passes over both GPL rows
// and matches "LGPL".
std::string licenceSummary(const std::string& licence) {
  std::string upper = licence;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const SummaryRow& row : summary_rows())
    for (const char* prefix : row.prefixes)
      if (upper.rfind(prefix, 0) == 0) return row.summary;
  return "Read the licence at the link below before installing.";
}

// The comparison is exact, so an entry accepted as "MIT" that now reads "MIT-0" counts as not
// accepted.
bool isLicenceAccepted(const WexoOFXCatalogEntry& entry) {
  nlohmann::json record = accepted_record();
  auto found = record.find(entry.id);
  return found != record.end() && found->get<std::string>() == entry.licence;
}

// Replaces an earlier text for the same id and writes the object back whole.
void acceptLicence(const WexoOFXCatalogEntry& entry) {
  nlohmann::json record = accepted_record();
  record[entry.id] = entry.licence;
  platform::UserDefaults::shared().set(kAcceptedKey, std::move(record));
}

}  // namespace brenlow::WexoOFXLicences
