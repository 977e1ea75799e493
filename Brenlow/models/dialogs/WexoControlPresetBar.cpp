/*
 * Runs the preset pop-up by tags: a special one for Custom, prefixed ones for built-ins and the
 * bare name for stored presets. A change of selection goes through set_selection, which applies
 * the matching values and notifies the observers. names_ is a copy of the stored names, so saving
 * and deleting reload it before they change the selection.
 */
#include "Brenlow/models/dialogs/WexoControlPresetBar.h"

#include "packages/utilities/foundation/extensions.h"
#include "platform/user_defaults.h"

namespace brenlow {

const std::string& WexoControlPresetBar::customTag() {
  // The null is added by count because a plain C string literal starting with it would read as
  // empty.
  static const std::string tag = std::string(1, '\0') + "custom";
  return tag;
}

const std::string& WexoControlPresetBar::builtInPrefix() {
  static const std::string prefix = std::string(1, '\0') + "builtin.";
  return prefix;
}

std::string WexoControlPresetBar::builtInTag(const std::string& name) { return builtInPrefix() + name; }

WexoControlPresetBar::WexoControlPresetBar(Config config, platform::UserDefaults& defaults)
    : config_(std::move(config)), defaults_(defaults), selection_(customTag()) {
  reload_names();
}

std::vector<WexoControlPresetBar::Item> WexoControlPresetBar::items() const {
  std::vector<Item> items{{utilities::localized("Custom"), customTag(), false}};
  // A divider comes with its group, so an empty group leaves none behind.
  if (!config_.builtIns.empty()) {
    items.push_back({"", "", true});
    // The prefix keeps a built-in and a stored preset that are both called "Warm" apart.
    for (const auto& entry : config_.builtIns) items.push_back({entry.name, builtInTag(entry.name), false});
  }
  if (!names_.empty()) {
    items.push_back({"", "", true});
    for (const auto& name : names_) items.push_back({name, name, false});
  }
  return items;
}

void WexoControlPresetBar::choose(const std::string& tag) {
  // Returns before set_selection, which would notify the observers even without a change.
  if (tag == selection_) return;
  set_selection(tag);
}

void WexoControlPresetBar::set_selection(std::string tag) {
  bool changed = tag != selection_;
  selection_ = std::move(tag);
  if (changed) {
    if (selection_ == customTag()) {
      // nothing to apply
    } else if (selection_.starts_with(builtInPrefix())) {
      std::string name = selection_.substr(builtInPrefix().size());
      for (const auto& entry : config_.builtIns) {
        if (entry.name != name) continue;
        if (config_.apply) config_.apply(entry.params);
        // With equal names the first entry wins.
        break;
      }
    } else if (auto stored = loadPresetValues(config_.control, selection_, defaults_)) {
      if (config_.apply) config_.apply(*stored);
    }
  }
  observers_.notify();
}

bool WexoControlPresetBar::deleteEnabled() const {
  return selection_ != customTag() && !selection_.starts_with(builtInPrefix());
}

void WexoControlPresetBar::savePresetRequested() {
  draft_name_.clear();
  showing_save_sheet_ = true;
  observers_.notify();
}

void WexoControlPresetBar::deletePreset() {
  if (!deleteEnabled()) return;
  // Qualified because the member of the same name hides the free function. It needs selection_ as
  // it stands, so Custom is selected last.
  brenlow::deletePreset(config_.control, selection_, defaults_);
  reload_names();
  set_selection(customTag());
}

void WexoControlPresetBar::setAsDefault() {
  if (!config_.capture) return;
  // Saved under the name that WexoColorBalanceDialog loads in appear; the selection stays as it
  // is.
  storePresetValues(config_.capture(), config_.control, kDefaultPresetName, defaults_);
}

void WexoControlPresetBar::resetToDefault() {
  if (config_.apply) config_.apply(defaultPresetValues(config_.control, config_.factory, defaults_));
  // Selecting Custom applies nothing, so the values just set stay.
  set_selection(customTag());
}

void WexoControlPresetBar::setDraftName(std::string name) {
  draft_name_ = std::move(name);
  observers_.notify();
}

bool WexoControlPresetBar::canSave() const { return !utilities::trimmed(draft_name_).empty(); }

void WexoControlPresetBar::save() {
  std::string name = utilities::trimmed(draft_name_);
  bool stored = false;
  if (!name.empty() && config_.capture) stored = savePreset(config_.capture(), draft_name_, config_.control, defaults_);
  showing_save_sheet_ = false;
  if (stored) {
    // Names first, since set_selection notifies and observers may read items(). Selecting a new
    // name also loads and applies the values just captured; saving over the selected preset
    // applies nothing.
    reload_names();
    set_selection(name);
  } else {
    // A refused name ("__default__", a value JSON cannot hold) selects nothing new.
    observers_.notify();
  }
}

void WexoControlPresetBar::cancelSave() {
  showing_save_sheet_ = false;
  observers_.notify();
}

WexoControlPresetBar::GearSize WexoControlPresetBar::gearSize(WexoControlSize size) {
  switch (size) {
    case WexoControlSize::mini: return {26, 16};
    case WexoControlSize::small: return {30, 19};
    default: return {34, 22};
  }
}

double WexoControlPresetBar::gearSymbolPointSize(WexoControlSize size) {
  return size == WexoControlSize::regular ? 11 : 9;
}

void WexoControlPresetBar::reload_names() { names_ = presetNames(config_.control, defaults_); }

}  // namespace brenlow
