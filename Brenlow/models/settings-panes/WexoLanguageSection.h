#pragma once

// Settings ▸ Language (in General and in Interface): the interface language,
// stored at once and used from the next launch, so a new choice asks whether
// to restart now. Only languages this build has a text table for can be
// chosen; the others are listed, disabled, with the reason. Main thread.

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/settings-panes/WexoSettingsConfirmation.h"
#include "packages/utilities/settings/preference_accessors.h"

namespace brenlow {

class WexoLanguageSection {
 public:
  struct Option {
    utilities::WexoAppLanguage language;
    std::string title;
    bool enabled;
    std::string reason;  // why it cannot be chosen; empty when it can
  };

  // `relaunch` restarts the application (it reviews unsaved documents first).
  WexoLanguageSection(WexoSettingsConfirm confirm, std::function<void()> relaunch);

  static std::vector<Option> options();
  static std::string title(utilities::WexoAppLanguage language);

  utilities::WexoAppLanguage language() const { return language_; }
  // Re-reads the stored language (the section comes on screen).
  void reload();
  // Nothing for the current language or one that cannot be chosen;
  // otherwise stores it and asks to restart.
  void selectLanguage(utilities::WexoAppLanguage language);

 private:
  WexoSettingsConfirm confirm_;
  std::function<void()> relaunch_;
  utilities::WexoAppLanguage language_;
};

}  // namespace brenlow
