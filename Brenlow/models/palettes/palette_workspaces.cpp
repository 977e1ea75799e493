/*
 * Turns named palette layouts into JSON and back, and moves the list between memory and the user
 * defaults. Loading passes the stored value through read_workspaces, which hands each element to
 * workspace_from_json and collects the rejects for the backup key. Saving runs a load first, for
 * the sake of that backup, and then replaces the whole list.
 */
#include "Brenlow/models/palettes/palette_workspaces.h"

#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Null for a name the catalogue does not know; both callers below then answer false.
const WexoPaletteSpec* row_of(std::string_view name) {
  const std::optional<std::size_t> index = wexo_palette_row_index(name);
  return index ? &wexo_palette_specs_with_self_managed()[*index] : nullptr;
}

}  // namespace

const std::vector<std::string>& workspace_palette_names() {
  static const std::vector<std::string> names = wexo_palette_names_with_self_managed();
  return names;
}

bool workspace_restores_size(std::string_view name) {
  const WexoPaletteSpec* row = row_of(name);
  return row && row->size != WexoPaletteSizeClass::standard;
}

bool workspace_never_visible(std::string_view name) {
  const WexoPaletteSpec* row = row_of(name);
  return row && !row->restorable;
}

nlohmann::json workspace_json(const WexoPaletteWorkspace& workspace) {
  nlohmann::json palettes = nlohmann::json::object();
  for (const auto& [name, entry] : workspace.palettes) {
    nlohmann::json e = nlohmann::json::object();
    // The key is left out when there is no frame; workspace_from_json accepts a missing or null
    // "frame", so such an entry survives the round trip.
    if (entry.frame) e["frame"] = *entry.frame;
    e["visible"] = entry.visible;
    palettes[name] = std::move(e);
  }
  return {{"name", workspace.name}, {"palettes", std::move(palettes)}};
}

std::optional<WexoPaletteWorkspace> workspace_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto name = value.find("name");
  auto palettes = value.find("palettes");
  if (name == value.end() || !name->is_string() || palettes == value.end() || !palettes->is_object()) {
    return std::nullopt;
  }
  WexoPaletteWorkspace workspace;
  workspace.name = name->get<std::string>();
  for (const auto& [palette, e] : palettes->items()) {
    // One malformed entry rejects the whole workspace, not just that palette, so the caller can
    // set the element aside complete.
    if (!e.is_object()) return std::nullopt;
    auto visible = e.find("visible");
    if (visible == e.end() || !visible->is_boolean()) return std::nullopt;
    WexoPaletteWorkspace::Entry entry;
    entry.visible = visible->get<bool>();
    if (auto frame = e.find("frame"); frame != e.end() && !frame->is_null()) {
      if (!frame->is_string()) return std::nullopt;
      entry.frame = frame->get<std::string>();
    }
    workspace.palettes[palette] = std::move(entry);
  }
  return workspace;
}

WexoWorkspaceReading read_workspaces(const nlohmann::json& stored) {
  WexoWorkspaceReading reading;
  if (stored.is_null()) return reading;
  nlohmann::json list = stored;
  if (stored.is_string()) {
    // With exceptions switched off, bad text yields a discarded value. It becomes null here so
    // that it fails the array test below like any other non-list.
    list = nlohmann::json::parse(stored.get<std::string>(), nullptr, false);
    if (list.is_discarded()) list = nullptr;
  }
  if (!list.is_array()) {
    // This keeps the value as stored, not the parsed copy, so damaged text is preserved exactly.
    reading.unreadable = stored;
    return reading;
  }
  nlohmann::json bad = nlohmann::json::array();
  for (const nlohmann::json& element : list) {
    if (std::optional<WexoPaletteWorkspace> workspace = workspace_from_json(element)) {
      reading.workspaces.push_back(std::move(*workspace));
    } else {
      bad.push_back(element);
    }
  }
  // Left null when every element was read; load_palette_workspaces takes null to mean there is
  // nothing to back up.
  if (!bad.empty()) reading.unreadable = std::move(bad);
  return reading;
}

std::vector<WexoPaletteWorkspace> load_palette_workspaces(platform::UserDefaults& defaults) {
  WexoWorkspaceReading reading = read_workspaces(defaults.get_json(kPaletteWorkspacesKey));
  if (!reading.unreadable.is_null() && !defaults.contains(kPaletteWorkspacesBackupKey)) {
    defaults.set(kPaletteWorkspacesBackupKey, std::move(reading.unreadable));
  }
  // A member of a local object is not moved implicitly on return; without std::move the vector
  // would be copied.
  return std::move(reading.workspaces);
}

bool save_palette_workspaces(platform::UserDefaults& defaults, const std::vector<WexoPaletteWorkspace>& list,
                             std::string* error) {
  // What cannot be read now is set aside before it is replaced.
  load_palette_workspaces(defaults);
  nlohmann::json array = nlohmann::json::array();
  for (const WexoPaletteWorkspace& workspace : list) array.push_back(workspace_json(workspace));
  defaults.set(kPaletteWorkspacesKey, std::move(array));
  // A write-through store reports nothing from `set`: writing again says
  // whether the list reached the disk.
  return defaults.flush(error) && defaults.save(error);
}

std::string trimmed_workspace_name(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  // Text that is empty or all white space ends here. Otherwise "  My set\n" gives first 2 and last
  // 7, so 6 characters are kept.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace brenlow
