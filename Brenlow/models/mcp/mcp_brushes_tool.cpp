#include "Brenlow/models/mcp/mcp_brushes_tool.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

json refusal(const std::string& error) { return {{"ok", false}, {"error", error}}; }

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && utilities::ascii_lowercased(a) == utilities::ascii_lowercased(b);
}

// A built-in is one of the 24 the brush service supplies, by its id.
bool is_built_in(const WexoDivuzBrush& preset) { return preset.id.rfind("builtin-", 0) == 0; }

json brush_record(const WexoDivuzBrush& preset, const std::string& selected) {
  return {{"id", preset.id},
          {"name", preset.name},
          {"diameter", preset.diameter},
          {"hardness", preset.hardness},
          {"spacing", preset.spacing},
          {"built_in", is_built_in(preset)},
          {"custom_tip", preset.has_tip()},
          {"selected", preset.id == selected}};
}

json merged(json state, const json& extra) {
  if (extra.is_object()) {
    for (auto it = extra.begin(); it != extra.end(); ++it) state[it.key()] = it.value();
  }
  return state;
}

}  // namespace

json mcp_bq_brushes_state(const WexoDivuzBrushesStore& store, const WexoToolOptionsModel& options, const json& extra) {
  json list = json::array();
  for (const WexoDivuzBrush& preset : store.allBrushes()) list.push_back(brush_record(preset, store.selectedId));
  const std::optional<WexoDivuzBrush> selected = store.selectedBrush();
  json state = {{"ok", true},
                {"brushes", std::move(list)},
                {"selected_id", store.selectedId},
                {"selected_name", selected ? selected->name : std::string()},
                {"diameter", options.read_double("bq.tool.brush.diameter", 13)},
                {"hardness", options.read_double("bq.tool.brush.hardness", 100)},
                {"spacing", options.read_double("bq.tool.brush.spacing", 25)}};
  return merged(std::move(state), extra);
}

json mcp_bq_brushes(WexoDivuzBrushesStore& store, WexoToolOptionsModel& options, const json& args) {
  const std::string action = utilities::ascii_lowercased(mcp_arg_string(args, "action").value_or("list"));
  if (action == "list" || action == "get") return mcp_bq_brushes_state(store, options);
  if (action == "select") {
    const std::optional<std::string> id = mcp_arg_string(args, "id");
    const std::optional<std::string> name = mcp_arg_string(args, "name");
    for (const WexoDivuzBrush& preset : store.allBrushes()) {
      if ((id && preset.id == *id) || (name && same_ignoring_case(preset.name, *name))) {
        store.applyRasterBrushPreset(preset, options);
        utilities::WexoDebugLog::log("mcp", "bq_brushes select \u2014 " + preset.name);
        return mcp_bq_brushes_state(
            store, options,
            {{"note", "the preset's tip AND its declared diameter / hardness / spacing are now the shared brush "
                      "shape every paint tool stamps (not a History step)"}});
      }
    }
    return refusal("bq_brushes select: no brush with that id / name (action:'list' shows them).");
  }
  if (action == "set") {
    json applied = json::array();
    if (const std::optional<double> v = mcp_arg_double(args, "diameter")) {
      options.set_brushDiameter(std::clamp(*v, 1.0, 999.0));
      applied.push_back("diameter");
    }
    if (const std::optional<double> v = mcp_arg_double(args, "hardness")) {
      options.set_brushHardness(std::clamp(*v, 0.0, 100.0));
      applied.push_back("hardness");
    }
    if (const std::optional<double> v = mcp_arg_double(args, "spacing")) {
      options.set_brushSpacing(std::clamp(*v, 1.0, 999.0));
      applied.push_back("spacing");
    }
    if (applied.empty()) return refusal("bq_brushes set: nothing to change (diameter / hardness / spacing).");
    return mcp_bq_brushes_state(store, options, {{"applied", applied}});
  }
  return refusal("bq_brushes: unknown action '" + action + "' \u2014 list, select or set.");
}

}  // namespace brenlow
