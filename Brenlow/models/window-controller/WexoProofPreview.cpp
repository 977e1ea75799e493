/*
 * Decides what the canvas draws for Color Proof and builds the rows of its menu. Both functions
 * work from the state, settings and folders passed in and change none of them. proof_show_for
 * turns a hover or the window's state into a file and a way to draw it, and proof_menu_rows leaves
 * out presets without a file.
 */
#include "Brenlow/models/window-controller/WexoProofPreview.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "packages/utilities/settings/CRSettings.h"

namespace brenlow {

// Only the lowercased extension counts, so "Press.ICC" is a profile. The unsigned char parameter
// matters: std::tolower is undefined for negative char values.
bool is_profile_path(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".icc" || extension == ".icm";
}

WexoProofShow proof_show_for(const WexoProofState& state, const std::optional<WexoLUTHover>& hover,
                             bool raster_document, const utilities::CRSettings& settings,
                             const WexoLookFolders& folders) {
  WexoProofShow show;
  show.hovering = hover.has_value();
  // A hover overrides the state: hovering Off clears a proof that is on, and hovering a preset
  // shows it while the proof is off. The early return keeps Kind::clear and an empty path.
  if ((hover && hover->off) || (!hover && !state.on)) return show;
  const WexoLUTPreset preset = hover ? hover->preset : state.preset;
  // A hovered custom row also takes its file from state.customPath, since a hover carries no path.
  const std::string path = lut_preset_path(preset, state.customPath, settings, folders).value_or("");
  show.path = path;
  // An empty path yields Kind::lut, not clear, so the caller can tell a missing look from a proof
  // that is off. An .icc file outside a raster document is a lut too.
  show.kind = !path.empty() && is_profile_path(path) && raster_document ? WexoProofShow::Kind::profile
                                                                         : WexoProofShow::Kind::lut;
  return show;
}

std::vector<WexoProofMenuRow> proof_menu_rows(const WexoProofState& state, const utilities::CRSettings& settings,
                                              const WexoLookFolders& folders) {
  using Kind = WexoProofMenuRow::Kind;
  std::vector<WexoProofMenuRow> rows;
  rows.push_back({Kind::off, "Off", WexoLUTPreset::custom, !state.on, true});
  auto shipped = [&](WexoLUTPreset preset) { return lut_preset_url(preset, folders).has_value(); };
  auto preset_row = [&](WexoLUTPreset preset) {
    return WexoProofMenuRow{Kind::preset, lut_preset_title(preset, folders), preset,
                            state.on && state.preset == preset, true};
  };
  // A group whose presets have no file stays out of the menu.
  auto group = [&](const char* header, auto&& member) {
    // Members are gathered first so that an empty group adds neither separator nor header. Their
    // order is that of lut_preset_all_cases().
    std::vector<WexoProofMenuRow> members;
    for (WexoLUTPreset preset : lut_preset_all_cases())
      if (member(preset) && shipped(preset)) members.push_back(preset_row(preset));
    if (members.empty()) return;
    rows.push_back({Kind::separator, "", WexoLUTPreset::custom, false, false});
    if (header) rows.push_back({Kind::header, header, WexoLUTPreset::custom, false, false});
    rows.insert(rows.end(), members.begin(), members.end());
  };
  auto raw_starts = [](WexoLUTPreset preset, const char* prefix) {
    return lut_preset_raw_value(preset).starts_with(prefix);
  };
  // A null header gives the two film presets a separator but no heading.
  group(nullptr, [](WexoLUTPreset p) { return p == WexoLUTPreset::filmDaylight || p == WexoLUTPreset::filmTungsten; });
  group("Working Spaces", [&](WexoLUTPreset p) { return raw_starts(p, "sys:"); });
  group("Camera Raw Profiles", [&](WexoLUTPreset p) { return raw_starts(p, "look:"); });
  group("Film Stocks", [&](WexoLUTPreset p) { return raw_starts(p, "lut:"); });
  rows.push_back({Kind::separator, "", WexoLUTPreset::custom, false, false});
  // Unlike the groups, this row stays when no file is chosen, but is disabled.
  rows.push_back({Kind::preset, custom_lut_title(settings, folders), WexoLUTPreset::custom,
                  state.on && state.preset == WexoLUTPreset::custom, !settings.lut_preview_file().empty()});
  return rows;
}

}  // namespace brenlow
