/*
 * Drives the language list from one fixed table, whose has_text_table flag decides both what
 * options() shows as enabled and what selectLanguage() accepts. The section keeps its own copy of
 * the stored language, taken at construction and by reload(). A choice goes into that copy and the
 * store first, and only then is the restart question asked.
 */
#include "Brenlow/models/settings-panes/WexoLanguageSection.h"

namespace brenlow {

namespace {

using L = utilities::WexoAppLanguage;

struct LanguageRow {
  L language;
  const char* title;
  // The interface texts exist in English only.
  bool has_text_table;
};

constexpr LanguageRow kLanguages[] = {
    {L::system, "System", true},        {L::english, "English", true},   {L::japanese, "日本語", false},
    {L::italian, "Italiano", false},    {L::spanish, "Español", false},  {L::german, "Deutsch", false},
    {L::chineseSimplified, "中文（简体）", false},
};

constexpr const char* kNoTextTable = "Not available in this build: its interface texts are in English only.";

const LanguageRow& row_of(L language) {
  for (const LanguageRow& row : kLanguages)
    if (row.language == language) return row;
  // A language without a row gets the first one, so System has to stay at the top of the table.
  return kLanguages[0];
}

}  // namespace

WexoLanguageSection::WexoLanguageSection(WexoSettingsConfirm confirm, std::function<void()> relaunch)
    : confirm_(std::move(confirm)), relaunch_(std::move(relaunch)), language_(utilities::appLanguage()) {}

std::vector<WexoLanguageSection::Option> WexoLanguageSection::options() {
  std::vector<Option> out;
  for (const LanguageRow& row : kLanguages)
    out.push_back({row.language, row.title, row.has_text_table, row.has_text_table ? "" : kNoTextTable});
  return out;
}

std::string WexoLanguageSection::title(utilities::WexoAppLanguage language) { return row_of(language).title; }

// Without this, a choice stored elsewhere leaves language_ stale, and selectLanguage() would
// ignore a pick equal to the stale value.
void WexoLanguageSection::reload() { language_ = utilities::appLanguage(); }

void WexoLanguageSection::selectLanguage(utilities::WexoAppLanguage language) {
  if (language == language_ || !row_of(language).has_text_table) return;
  language_ = language;
  // Stored before the question, so answering Later keeps the choice for the next launch.
  utilities::setAppLanguage(language);
  if (!confirm_) return;
  confirm_({false, "Restart Korvi to change the language?",
            "The new language is used the next time Korvi is opened. Unsaved documents are asked about before "
            "restarting.",
            "Restart Now", "Later"},
           [relaunch = relaunch_](bool restart) {
             // The callback owns a copy of relaunch_, so the answer may arrive after the section
             // is gone.
             if (restart && relaunch) relaunch();
           });
}

}  // namespace brenlow
