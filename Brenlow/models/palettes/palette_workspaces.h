#pragma once

// Named palette layouts: where each palette stands, how large it is and
// whether it shows. The list is stored in the user defaults as a JSON array
// under "WexoPaletteWorkspaces" and read workspace by workspace, so one damaged
// workspace costs only itself; what cannot be read is kept under
// "WexoPaletteWorkspaces.unreadable" rather than lost on the next save.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoPaletteWorkspace {
  struct Entry {
    // "{{x, y}, {width, height}}" in the design's screen space.
    std::optional<std::string> frame;
    bool visible = false;
    bool operator==(const Entry&) const = default;
  };
  std::string name;
  std::map<std::string, Entry> palettes;
  bool operator==(const WexoPaletteWorkspace&) const = default;
};

inline constexpr std::string_view kPaletteWorkspacesKey = "WexoPaletteWorkspaces";
inline constexpr std::string_view kPaletteWorkspacesBackupKey = "WexoPaletteWorkspaces.unreadable";
inline constexpr std::string_view kActiveWorkspaceKey = "WexoPaletteActiveWorkspace";

// The 36 registered palettes, then "Brushes" and "Symbols": every workspace
// pass walks them in this order.
const std::vector<std::string>& workspace_palette_names();
// Palettes whose whole frame a workspace restores, the list and wide ones of
// the catalogue; the others only move.
bool workspace_restores_size(std::string_view name);
// The rows the start-up restore leaves hidden are never recorded as shown.
bool workspace_never_visible(std::string_view name);

nlohmann::json workspace_json(const WexoPaletteWorkspace& workspace);
// None when "name", "palettes" or an entry's "visible" is missing or of the
// wrong type.
std::optional<WexoPaletteWorkspace> workspace_from_json(const nlohmann::json& value);

struct WexoWorkspaceReading {
  std::vector<WexoPaletteWorkspace> workspaces;
  // The parts that could not be read, as found (the whole value when it is
  // no list, else the list of unreadable elements); null when all was read.
  nlohmann::json unreadable;
};
// Reads a stored value: a JSON array, or the text of one.
WexoWorkspaceReading read_workspaces(const nlohmann::json& stored);

// The stored list; unreadable parts go to the backup key (the first damage
// found is kept, a later one does not overwrite it).
std::vector<WexoPaletteWorkspace> load_palette_workspaces(platform::UserDefaults& defaults);
// Replaces the stored list and writes the defaults to disk; false with a
// sentence when the file could not be written.
bool save_palette_workspaces(platform::UserDefaults& defaults, const std::vector<WexoPaletteWorkspace>& list,
                             std::string* error = nullptr);

// White space and line breaks trimmed at both ends.
std::string trimmed_workspace_name(std::string_view text);

}  // namespace brenlow
