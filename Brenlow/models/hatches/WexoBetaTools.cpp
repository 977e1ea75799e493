/*
 * Keeps the beta tools' switches in user defaults and mirrors them in a published map. The state
 * reads a default for each row of its tool table when constructed and again on reload; setOn
 * writes the default and the map together. A second map holds the switches as they stood at the
 * last snapshot, and needsRelaunch compares the two. A key missing from either map counts as off.
 */
#include "Brenlow/models/hatches/WexoBetaTools.h"

#include "platform/user_defaults.h"

namespace brenlow {

const std::vector<WexoBetaTool>& WexoBetaTool::all() {
  static const std::vector<WexoBetaTool> table = {
      {"WexoBetaSkiaParagraphTool", "Skia Paragraph (area text) \u2014 now a tool",
       "This is no longer a setting: it is a tool. Long-press the Type tool in the toolbox and pick \"Skia "
       "Paragraph (beta)\", then drag a rectangle \u2014 that box is laid out by Skia's professional paragraph "
       "engine, while every other text box in the same document keeps the standard layout, so you can compare "
       "them side by side. In a Skia Paragraph box lines break with the real Unicode rules, so languages without "
       "spaces between words \u2014 Chinese, Japanese, Thai \u2014 wrap correctly, and words break after a hyphen "
       "instead of at an arbitrary letter; justified paragraphs are really stretched to the margins rather than "
       "falling back to left-aligned, and automatic line spacing follows the font's own metrics. Your text is "
       "still saved exactly as before, and the box remembers its engine when you save and reopen the file. Text "
       "with per-character styling, or with a first-line indent, keeps using the standard layout.",
       false, std::nullopt, false},
      {"WexoBetaHatchFill", "Hatch Fill (fill a shape with your own object)",
       "Turns any drawing of yours into a fill pattern. Pick the object you want repeated and press \"Use "
       "Selection as Hatch Object\", then select a shape and press Apply: the object is tiled over the shape and "
       "trimmed exactly to its outline. Spacing, size and angle control how the pattern is laid out. The shape "
       "underneath is kept \u2014 the hatch is an ordinary object on top of it that you can move, restyle or "
       "delete on its own, and one Undo removes the whole fill. (Object \u25B8 Path \u25B8 Hatch Fill\u2026 is "
       "the other kind of hatch: straight parallel lines instead of an object of yours.)",
       false, WexoBetaToolPanel::hatch_fill, true},
  };
  return table;
}

WexoBetaToolsState& WexoBetaToolsState::shared() {
  // Allocated and never deleted, so references to it stay valid while other statics are destroyed
  // at exit.
  static WexoBetaToolsState* state = new WexoBetaToolsState(platform::UserDefaults::shared());
  return *state;
}

// The tools are copied but the defaults are held by reference, so the defaults object must outlive
// this one.
WexoBetaToolsState::WexoBetaToolsState(platform::UserDefaults& defaults, const std::vector<WexoBetaTool>& tools)
    : defaults_(defaults), tools_(tools) {
  reload();
}

// Builds a fresh map and swaps it in whole, so observers do not see a half-read one. A default
// that was never written reads as off.
void WexoBetaToolsState::reload() {
  std::map<std::string, bool> read;
  for (const WexoBetaTool& tool : tools_) read[tool.key] = defaults_.get_bool(tool.key, false);
  values.set(std::move(read));
}

bool WexoBetaToolsState::isOn(const std::string& key) const {
  const auto it = values().find(key);
  return it != values().end() && it->second;
}

// The default is written first, so code that reacts to the map change and reads the default itself
// finds the new value.
void WexoBetaToolsState::setOn(const std::string& key, bool on) {
  defaults_.set(key, on);
  values.modify([&](std::map<std::string, bool>& v) { v[key] = on; });
}

// Compares states rather than counting changes: a flagged tool switched on and then off again
// since the snapshot needs no relaunch.
bool WexoBetaToolsState::needsRelaunch() const {
  auto entry = [](const std::map<std::string, bool>& m, const std::string& key) {
    const auto it = m.find(key);
    return it != m.end() && it->second;
  };
  for (const WexoBetaTool& tool : tools_) {
    if (tool.needs_relaunch && entry(values(), tool.key) != entry(at_open_, tool.key)) return true;
  }
  return false;
}

void WexoBetaToolsState::snapshotAtOpen() {
  // Reads the defaults first, so a switch changed elsewhere belongs to the baseline and is not
  // reported as a change.
  reload();
  at_open_ = values();
}

}  // namespace brenlow
