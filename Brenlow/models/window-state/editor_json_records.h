#pragma once

// The small records the vector editor exchanges as JSON: the paint box of
// the selection, the colour a palette assigns, the context menu's state and
// its items, and the undo/redo and colour-pick records of the same family.
// `json_string` writes a record pretty-printed with its keys in field order;
// optional fields are written only when present. Decoding is strict: a
// required key missing or of the wrong type fails the whole record, a null
// or missing optional key reads as absent, unknown keys are ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/selection/WexoPaintBoxModel.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

// A colour to assign to a paint family: six upper-case hexadecimal digits.
struct SVGSinglePaintBoxAssignModel {
  std::string type;
  std::string newColor;
  bool operator==(const SVGSinglePaintBoxAssignModel&) const = default;
  static std::optional<SVGSinglePaintBoxAssignModel> from_json(std::string_view text);
};

struct WexoUndoRedoModel {
  long long redo = 0;
  long long undo = 0;
  bool operator==(const WexoUndoRedoModel&) const = default;
  static std::optional<WexoUndoRedoModel> from_json(std::string_view text);
};

// The initial values hold for records made in code only: a decoded record
// has exactly what its JSON holds.
struct WexoColorPickModel {
  std::optional<std::string> solidColor = "";
  std::optional<std::string> type = "";
  std::optional<long long> alpha = 100;
  bool operator==(const WexoColorPickModel&) const = default;
  static std::optional<WexoColorPickModel> from_json(std::string_view text);
};

struct WexoColorPickContainerModel {
  std::optional<std::string> newColor = "";
  std::optional<WexoColorPickModel> paint;
  std::optional<std::string> type = "";
  bool operator==(const WexoColorPickContainerModel&) const = default;
  static std::optional<WexoColorPickContainerModel> from_json(std::string_view text);
};

// One item of the context menu.
struct WexoSingleMenuModel {
  std::string text;
  std::string id;
  long long disabled = 0;
  bool operator==(const WexoSingleMenuModel&) const = default;
  // Each member of its own type, else empty (0).
  static WexoSingleMenuModel from_dictionary(const nlohmann::json& dictionary);
  // The label cut before its shortcut: at "⌘", "⌫", "+" and "Ctrl", in
  // that order, each where the text still holds it. Nothing is trimmed.
  std::string display_title() const;
};

// The menu record of a dictionary: none for an empty one or one without a
// "menu" list of dictionaries; "wireframe" and "rulers" read as 0 unless
// they are integers. Items of one id keep the later in the id map.
std::optional<WexoMenuModel> wexo_menu_model_from_dictionary(const nlohmann::json& dictionary);
std::vector<WexoSingleMenuModel> wexo_menu_items(const WexoMenuModel& model);

std::string json_string(const WexoPaintBoxModel& record);
std::string json_string(const SVGSinglePaintBoxAssignModel& record);
std::string json_string(const WexoUndoRedoModel& record);
std::string json_string(const WexoColorPickModel& record);
std::string json_string(const WexoColorPickContainerModel& record);
std::string json_string(const WexoSingleMenuModel& record);
std::string json_string(const WexoMenuModel& record);

}  // namespace brenlow
