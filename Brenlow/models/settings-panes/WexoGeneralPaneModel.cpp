/*
 * Turns the pane's getters and setters into reads and whole-record writes of the shared settings.
 * The setters go through write(), which hands the store an edited copy. storedChanged() receives
 * the coming record while prefs_ still returns the old one, and picks the side effects by
 * comparing the two. Work that must see the new record is posted to the main queue and guarded by
 * alive_. Proof writes also call the broadcast hook once write() has returned. The EDR switch and
 * the save panel's bake choice live in the user defaults, outside the record.
 */
#include "Brenlow/models/settings-panes/WexoGeneralPaneModel.h"

#include <algorithm>
#include <filesystem>

#include "Brenlow/models/window-controller/WexoProofState.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kEDRKey = "WexoDivuzEDR";
constexpr const char* kBakeChoiceKey = "WexoDivuzBakeLUTPreview";

double clamp_headroom(double value) { return std::clamp(value > 1.0 ? value : 1.0, 1.0, 64.0); }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The picker's groups in order: film profiles, colour spaces, looks, stocks.
int group_of(WexoLUTPreset preset) {
  // A raw value without one of the three prefixes falls into group 0. That includes the custom
  // preset, so proofChoices() has to leave it out by name.
  const std::string_view raw = lut_preset_raw_value(preset);
  if (starts_with(raw, "sys:")) return 1;
  if (starts_with(raw, "look:")) return 2;
  if (starts_with(raw, "lut:")) return 3;
  return 0;
}

}  // namespace

WexoGeneralPaneModel::WexoGeneralPaneModel(utilities::CRPrefUIObj& prefs, platform::UserDefaults& defaults,
                                           WexoLookFolders folders, Hooks hooks)
    : prefs_(prefs), defaults_(defaults), folders_(std::move(folders)), hooks_(std::move(hooks)) {
  prefs_observer_ = prefs_.add_observer([this](const utilities::CRSettings& next) { storedChanged(next); });
}

// The registered callback holds a bare this, so it must be gone before the members are. alive_
// covers only the work already queued.
WexoGeneralPaneModel::~WexoGeneralPaneModel() { prefs_.remove_observer(prefs_observer_); }

// Editing a copy keeps the fields the caller doesn't touch, and leaves the old record in place for
// storedChanged() to compare with. Observers may hear of one change twice, here and from the
// queued call in storedChanged(), so they should only re-read values.
void WexoGeneralPaneModel::write(const std::function<void(utilities::CRSettings&)>& edit) {
  utilities::CRSettings record = prefs_.settings();
  edit(record);
  prefs_.set_settings(std::move(record));
  observers_.notify();
}

void WexoGeneralPaneModel::storedChanged(const utilities::CRSettings& next) {
  const utilities::CRSettings& now = prefs_.settings();
  if (next.realtime_zoom != now.realtime_zoom && hooks_.applyViewPreferences) {
    // After the record took effect: the windows read it.
    platform::main_queue_post([hook = hooks_.applyViewPreferences, alive = std::weak_ptr<bool>(alive_)] {
      // The hook is captured by copy and the token expires with the model, so a call still queued
      // when the pane closes does nothing.
      if (alive.lock()) hook();
    });
  }
  // This compares the optionals, not the effective rule: going from unset to true counts as a
  // change although bakeOnSave() returns true for both.
  if (next.bake_lut_preview_on_save != now.bake_lut_preview_on_save) defaults_.remove(kBakeChoiceKey);
  if (next.opaque_panels != now.opaque_panels) platform::NotificationCenter::shared().post("WexoOpaquePanelsChanged");
  // The record takes effect after this returns; the pane redraws then.
  platform::main_queue_post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) observers_.notify();
  });
}

bool WexoGeneralPaneModel::realtimeZoom() const { return prefs_.settings().realtime_zoom_on(); }

void WexoGeneralPaneModel::setRealtimeZoom(bool on) {
  write([on](utilities::CRSettings& s) { s.realtime_zoom = on; });
}

bool WexoGeneralPaneModel::useEDR() const { return defaults_.get_bool(kEDRKey, false); }

// Both values are clamped separately, so the current headroom is not held below the potential one.
// A potential of 0.5 becomes 1.0 and gives the SDR line, whatever the current value is.
std::string WexoGeneralPaneModel::edrStatusLine(const std::string& monitor, double now, double potential) {
  const std::string name = monitor.empty() ? "display" : monitor;
  const double p = clamp_headroom(potential);
  if (p <= 1.0) return "Monitor: " + name + " \u2014 SDR only (no EDR headroom)";
  return "Monitor: " + name + " \u2014 EDR \u00d7" + platform::format_fixed(clamp_headroom(now), 1) +
         " (potential \u00d7" + platform::format_fixed(p, 1) + ")";
}

std::vector<WexoGeneralPaneModel::ProofChoice> WexoGeneralPaneModel::proofChoices() const {
  std::vector<ProofChoice> out{{"", "Off"}};
  // One pass over all presets per group gives the group order while keeping the preset order
  // inside each group. Presets that resolve to no file in the look folders are left out.
  for (int group = 0; group < 4; ++group) {
    for (WexoLUTPreset preset : lut_preset_all_cases()) {
      if (preset == WexoLUTPreset::custom || group_of(preset) != group) continue;
      if (!lut_preset_url(preset, folders_)) continue;
      out.push_back({std::string(lut_preset_raw_value(preset)), lut_preset_title(preset, folders_)});
    }
  }
  // The look file comes last, and only when a path is stored; whether the file still exists is not
  // checked here.
  if (hasCustomLUT()) out.push_back({"custom", customLUTName()});
  return out;
}

std::string WexoGeneralPaneModel::proofSelection() const {
  const utilities::CRSettings& s = prefs_.settings();
  if (!s.lut_preview_on()) return "";
  return std::string(lut_preset_raw_value(WexoProofState::default_preset(s, folders_)));
}

void WexoGeneralPaneModel::selectProof(const std::string& tag) {
  write([&tag](utilities::CRSettings& s) {
    // Off clears only the switch. The last preset stays in the record, ready for when the proof is
    // turned on again.
    if (!tag.empty()) s.lut_preview_preset = tag;
    s.lut_preview = !tag.empty();
  });
  if (hooks_.broadcastProof) hooks_.broadcastProof();
}

void WexoGeneralPaneModel::customLUTChosen(const std::string& path) {
  if (path.empty()) return;
  // The on/off switch is not touched: with the proof off, proofSelection() still returns "" after
  // a file is chosen.
  write([&path](utilities::CRSettings& s) {
    s.lut_preview_path = path;
    s.lut_preview_preset = std::string("custom");
  });
  if (hooks_.broadcastProof) hooks_.broadcastProof();
}

bool WexoGeneralPaneModel::hasCustomLUT() const { return !prefs_.settings().lut_preview_file().empty(); }

std::string WexoGeneralPaneModel::customLUTName() const {
  if (!hasCustomLUT()) return "No LUT selected";
  return std::filesystem::path(prefs_.settings().lut_preview_file()).filename().string();
}

std::string WexoGeneralPaneModel::customLUTHelp() const {
  return hasCustomLUT() ? prefs_.settings().lut_preview_file() : std::string("No LUT selected");
}

void WexoGeneralPaneModel::clearCustomLUT() {
  if (!hasCustomLUT()) return;
  // Worked out before the write, while the path is still in the record. A built-in preset survives
  // the clearing; only the custom one, which would be left without its file, is replaced by
  // filmDaylight.
  const bool was_custom = WexoProofState::default_preset(prefs_.settings(), folders_) == WexoLUTPreset::custom;
  write([was_custom](utilities::CRSettings& s) {
    s.lut_preview_path.reset();
    if (was_custom) s.lut_preview_preset = std::string(lut_preset_raw_value(WexoLUTPreset::filmDaylight));
  });
  if (hooks_.broadcastProof) hooks_.broadcastProof();
}

bool WexoGeneralPaneModel::bakeOnSave() const { return prefs_.settings().bake_lut_preview_on_save.value_or(true); }

void WexoGeneralPaneModel::setBakeOnSave(bool on) {
  write([on](utilities::CRSettings& s) { s.bake_lut_preview_on_save = on; });
  // The pane's own choice wins over the save panel's, even when unchanged.
  defaults_.remove(kBakeChoiceKey);
}

bool WexoGeneralPaneModel::opaquePanels() const { return prefs_.settings().opaque_panels_on(); }

void WexoGeneralPaneModel::setOpaquePanels(bool on) {
  write([on](utilities::CRSettings& s) { s.opaque_panels = on; });
}

bool WexoGeneralPaneModel::showFeedbackIntro() const { return !prefs_.settings().feedback_intro_hidden_on(); }

void WexoGeneralPaneModel::setShowFeedbackIntro(bool on) {
  // The record stores the opposite sense: showing the card writes false to feedback_intro_hidden.
  write([on](utilities::CRSettings& s) { s.feedback_intro_hidden = !on; });
}

}  // namespace brenlow
