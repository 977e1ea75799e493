/*
 * Reads and writes application-wide switches, the appearance and the language in the process's
 * user defaults. System is stored as the absence of a key, so choosing it removes the key and
 * reading finds nothing. Languages pass through one table in both directions, and reading also
 * reduces a longer regional code to one the table knows.
 */
#include "packages/utilities/settings/preference_accessors.h"

#include <string>
#include <vector>

#include "packages/utilities/foundation/build_info.h"
#include "platform/user_defaults.h"

namespace utilities {

namespace {

struct LanguageRow {
  WexoAppLanguage language;
  std::string_view raw;
};

// Both lookups scan this table, so each language and each code must appear once. The empty code
// belongs to system.
constexpr LanguageRow kLanguages[] = {
    {WexoAppLanguage::system, ""},    {WexoAppLanguage::english, "en"}, {WexoAppLanguage::japanese, "ja"},
    {WexoAppLanguage::italian, "it"}, {WexoAppLanguage::spanish, "es"}, {WexoAppLanguage::german, "de"},
    {WexoAppLanguage::chineseSimplified, "zh-Hans"},
};

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

}  // namespace

bool mcpExternalControlEnabled() { return defaults().get_bool_reading("WexoMCPExternalControl", false); }
bool sendDiagnosticLogsEnabled() { return defaults().get_bool_reading("WexoSendDiagnosticLogs", true); }
bool tabbedDocumentsPreferred() { return defaults().get_bool("WexoPrefTabbedDocuments", true); }

WexoAppAppearance appAppearance() {
  std::string stored = defaults().get_string("WexoPrefAppearance", "");
  if (stored == "light") return WexoAppAppearance::light;
  if (stored == "dark") return WexoAppAppearance::dark;
  return WexoAppAppearance::system;
}

void store_app_appearance(WexoAppAppearance appearance) {
  // There is no default case, so a compiler can warn when a new appearance is not handled.
  switch (appearance) {
    case WexoAppAppearance::system:
      defaults().remove("WexoPrefAppearance");
      break;
    case WexoAppAppearance::light:
      defaults().set("WexoPrefAppearance", "light");
      break;
    case WexoAppAppearance::dark:
      defaults().set("WexoPrefAppearance", "dark");
      break;
  }
}

std::string_view wexo_app_language_raw(WexoAppLanguage language) {
  for (const LanguageRow& row : kLanguages)
    if (row.language == language) return row.raw;
  return "";
}

// Matching is exact and case-sensitive: "" gives system, while "EN" and a bare "zh" give none.
std::optional<WexoAppLanguage> wexo_app_language_from_raw(std::string_view raw) {
  for (const LanguageRow& row : kLanguages)
    if (row.raw == raw) return row.language;
  return std::nullopt;
}

WexoAppLanguage appLanguage() {
  // Without a bundle identifier the stored list is not consulted.
  if (!build_info_value("CFBundleIdentifier")) return WexoAppLanguage::system;
  std::vector<std::string> codes = defaults().get_string_list("AppleLanguages");
  if (codes.empty()) return WexoAppLanguage::system;
  const std::string& code = codes.front();
  if (auto whole = wexo_app_language_from_raw(code)) return *whole;
  // Splits the code at its dashes: "zh-Hans-CN" matches by its first two pieces, "en-US" by its
  // first, and "pt-BR" by neither, so it gives system. The pieces are views into codes, which must
  // outlive them.
  std::vector<std::string_view> pieces;
  std::string_view rest = code;
  while (!rest.empty()) {
    std::size_t dash = rest.find('-');
    std::string_view piece = rest.substr(0, dash);
    if (!piece.empty()) pieces.push_back(piece);
    // Needed to end the loop: npos + 1 wraps to 0, so nothing would be removed from rest.
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  if (pieces.size() >= 2) {
    std::string two = std::string(pieces[0]) + "-" + std::string(pieces[1]);
    if (auto match = wexo_app_language_from_raw(two)) return *match;
  }
  // There are no pieces when the code is only dashes; it then matches nothing and gives system.
  std::string_view first = pieces.empty() ? std::string_view(code) : pieces[0];
  return wexo_app_language_from_raw(first).value_or(WexoAppLanguage::system);
}

void setAppLanguage(WexoAppLanguage language) {
  if (language == WexoAppLanguage::system) {
    defaults().remove("AppleLanguages");
  } else {
    // The list is replaced, not extended. German stores {"de"}, whose first entry appLanguage
    // reads back as German.
    defaults().set("AppleLanguages", std::vector<std::string>{std::string(wexo_app_language_raw(language))});
  }
}

}  // namespace utilities
