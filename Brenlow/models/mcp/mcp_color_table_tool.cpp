/*
 * Reads and replaces the 256-entry palette of an Indexed Color document and moves it to and from
 * palette files. Entries given in a request and built-in tables both become a flat byte vector and
 * go through mcp_apply_color_table, while loading and saving call the facade directly with a path.
 * Successful answers are built by mcp_color_table_result from the model as it stands afterwards,
 * so a change must be made before the answer is assembled.
 */
#include "Brenlow/models/mcp/mcp_color_table_tool.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// 256 entries of three bytes each: 256 × 3 = 768.
constexpr std::size_t kTableBytes = 768;
// The value of model.mode() that the table-replacing actions require.
constexpr int kIndexedMode = 2;

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Fractions are cut and the range clamped: 12.9 gives 12, 300 gives 255, -4 gives 0. The negated
// comparison also sends NaN to 0, which `v <= 0` would let through. Clamping comes before the cast
// because converting an out-of-range double to a byte is undefined.
std::uint8_t channel_byte(const json& value) {
  const double v = value.get<double>();
  if (!(v > 0)) return 0;
  return std::uint8_t(std::min(255.0, std::trunc(v)));
}

// The bytes of a "colors" argument: 256 triples of numbers; none with the
// refusal otherwise.
std::optional<std::vector<std::uint8_t>> table_of(const json& args, std::string* refusal) {
  const auto colors = args.is_object() ? args.find("colors") : args.end();
  // The iterator is compared with end() before anything dereferences it, so a missing `colors`
  // ends in the refusal. The number test matters as well: channel_byte calls get<double>(), which
  // throws on a string or null.
  const bool rows = colors != args.end() && colors->is_array() && colors->size() == 256 &&
                    std::all_of(colors->begin(), colors->end(), [](const json& entry) {
                      return entry.is_array() &&
                             std::all_of(entry.begin(), entry.end(), [](const json& v) { return v.is_number(); });
                    });
  if (!rows) {
    *refusal = "bq_color_table set: `colors` must be 256 [r, g, b] triples (0\u2026255 each) \u2014 the .act layout.";
    return std::nullopt;
  }
  std::vector<std::uint8_t> table;
  table.reserve(kTableBytes);
  for (const json& entry : *colors) {
    // The check above looks at types, not lengths, and all_of even accepts an empty entry. A pair
    // such as [1, 2] would leave the table a byte short and shift every entry after it.
    if (entry.size() != 3) {
      *refusal = "bq_color_table set: every entry of `colors` is an [r, g, b] triple.";
      return std::nullopt;
    }
    for (const json& v : entry) table.push_back(channel_byte(v));
  }
  return table;
}

}  // namespace

json mcp_color_table_entries(const std::vector<std::uint8_t>& table) {
  json entries = json::array();
  if (table.size() < kTableBytes) return entries;
  // The index runs 0, 3, … 765, so the last entry reads bytes 765 to 767. The size test above is
  // what keeps these reads in bounds.
  for (std::size_t i = 0; i < kTableBytes; i += 3) entries.push_back({table[i], table[i + 1], table[i + 2]});
  return entries;
}

json mcp_color_table_result(const json& extra, const skiabridge::RasterSession& model) {
  // The preset name is asked of the model for each answer, not taken from the request, so after a
  // 'set' it can still name a built-in table if the model finds a match.
  return mcp_merged({{"ok", true},
                 {"mode", mcp_mode_key(model.mode())},
                 {"preset", model.modes().matchingPresetTableName()},
                 {"presets", skiabridge::ModesAndProfiles::presetTableNames()},
                 {"colors", mcp_color_table_entries(model.modes().colorTable())}},
                extra);
}

// Shared last stage of 'set' and 'set_preset'. The mode is tested here, so those two branches
// don't repeat it, and a refusal returns before anything is logged.
json mcp_apply_color_table(const std::vector<std::uint8_t>& table, const std::string& description,
                           skiabridge::RasterSession& model) {
  if (model.mode() != kIndexedMode) {
    return mcp_refusal("bq_color_table: only an INDEXED COLOR document has a colour table (this one is " +
                       model.modeName() + ") \u2014 convert it first (bq_mode target:'indexed').");
  }
  std::string reason;
  if (!model.modes().setColorTable(table, &reason)) {
    return mcp_refusal("bq_color_table: " + (reason.empty() ? std::string("the palette was refused") : reason));
  }
  utilities::WexoDebugLog::log("mcp", "bq_color_table \u2192 " + description);
  // undoLabel() is evaluated after setColorTable has succeeded, so the answer carries the label as
  // it stands after the change.
  return mcp_color_table_result(
      {{"step", "Color Table"}, {"applied", description}, {"undo_label", model.undoLabel()}}, model);
}

json mcp_bq_color_table(skiabridge::RasterSession& model, const json& args,
                        const std::filesystem::path& document_folder) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  // Reading has no mode test: the answer's "mode" tells the caller what kind of document it is,
  // and "colors" is empty when the model's table is shorter than 768 bytes.
  if (action == "get") return mcp_color_table_result(json::object(), model);
  if (action == "set_preset") {
    const std::vector<std::string> names = skiabridge::ModesAndProfiles::presetTableNames();
    const std::optional<std::string> preset = mcp_arg_string(args, "preset");
    if (!preset) return mcp_refusal("bq_color_table set_preset: `preset` is required \u2014 one of " + joined(names) + ".");
    const std::vector<std::uint8_t> table = skiabridge::ModesAndProfiles::presetTable(*preset);
    // An empty vector is how an unknown preset name shows; the refusal then lists the valid ones.
    if (table.empty()) {
      return mcp_refusal("bq_color_table set_preset: unknown preset '" + *preset + "' \u2014 use one of " +
                         joined(names) + ".");
    }
    return mcp_apply_color_table(table, *preset, model);
  }
  if (action == "set") {
    std::string refusal;
    // table_of fills `refusal` whenever it returns nothing, so the text can be passed on without a
    // fallback.
    const std::optional<std::vector<std::uint8_t>> table = table_of(args, &refusal);
    if (!table) return mcp_refusal(refusal);
    return mcp_apply_color_table(*table, "Edit Table", model);
  }
  if (action == "load" || action == "save") {
    const std::optional<std::string> path = mcp_arg_string(args, "path");
    if (!path) return mcp_refusal("bq_color_table " + action + ": `path` of the .act palette file is required.");
    if (action == "save") {
      // A request names any path: the palette goes only where the output
      // folders allow, and replaces a file only when asked to.
      std::string reason;
      // From here on the checked path is used, not the request's text: it is what gets written,
      // logged and reported. Without "overwrite" the answer to replacing a file is no.
      const std::optional<std::filesystem::path> target =
          mcp_checked_output_path(*path, mcp_output_roots(document_folder),
                                  mcp_arg_bool(args, "overwrite").value_or(false), &reason);
      if (!target) return mcp_refusal("bq_color_table save: " + reason);
      // No mode test precedes this; whether there is a table to write is left to the facade's
      // return value.
      if (!model.modes().saveColorTable(*target, &reason)) {
        return mcp_refusal("bq_color_table save: " +
                           (reason.empty() ? std::string("the file could not be written") : reason));
      }
      utilities::WexoDebugLog::log("mcp", "bq_color_table save \u2014 " + target->string());
      return mcp_color_table_result(
          {{"path", target->string()}, {"note", "written as a 768-byte .act palette (not a History step)"}}, model);
    }
    // loadColorTable reads the file and sets the table in one call, so this branch bypasses
    // mcp_apply_color_table and has to make the mode test itself, before the file is touched.
    if (model.mode() != kIndexedMode) {
      return mcp_refusal("bq_color_table load: only an INDEXED COLOR document has a colour table (this one is " +
                         model.modeName() + ").");
    }
    const std::filesystem::path file = mcp_expand_tilde(*path);
    std::string reason;
    if (!model.modes().loadColorTable(file, &reason)) {
      return mcp_refusal("bq_color_table load: " + (reason.empty() ? std::string("the file was refused") : reason));
    }
    utilities::WexoDebugLog::log("mcp", "bq_color_table load \u2014 " + file.string());
    return mcp_color_table_result(
        {{"step", "Color Table"}, {"path", file.string()}, {"undo_label", model.undoLabel()}}, model);
  }
  return mcp_refusal("bq_color_table: unknown action '" + action + "' \u2014 get, set, set_preset, load or save.");
}

}  // namespace brenlow
