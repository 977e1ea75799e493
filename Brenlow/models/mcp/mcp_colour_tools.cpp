/*
 * Serves the requests about toolbox colours, swatches, the pattern tile and the brush tip. The
 * functions check the arguments, and the selection where one is needed, then act through callbacks
 * on the window rather than changing the document themselves. Colour answers are read back from
 * the window after the callback has run, so that order must be kept. A swatch ends in the same
 * setColour callback as a colour given directly, and the pattern answer is gathered from state
 * shared by the whole process.
 */
#include "Brenlow/models/mcp/mcp_colour_tools.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// The buffer fits '#', six digits and the terminator exactly. The mask keeps it that way:
// 0xFF1A2B3C gives "#1a2b3c", whereas unmasked it would print eight digits and be cut to
// "#ff1a2b", a different colour.
std::string lower_hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", unsigned(rgb & 0xFFFFFFu));
  return text;
}

bool same_name(const std::string& a, const std::string& b) { return mcp_lowered(a) == mcp_lowered(b); }

}  // namespace

json mcp_color_state(const WexoMCPWindow& window) {
  return {{"ok", true}, {"foreground", lower_hex(window.foregroundRGB())}, {"background", lower_hex(window.backgroundRGB())}};
}

json mcp_pattern_state(const json& extra) {
  // The answer joins two sources: the size comes from the record kept by the fill commands, the
  // presence and name from SelectionJob.
  const WexoFillCommands::PatternRecord& record = WexoFillCommands::patternRecord();
  json state = {{"ok", true},
                {"has_pattern", skiabridge::SelectionJob::hasPattern()},
                {"name", skiabridge::SelectionJob::patternName()},
                {"width", std::int64_t(record.width)},
                {"height", std::int64_t(record.height)}};
  // Members of `extra` replace those of the same key; anything that is not an object is ignored.
  if (extra.is_object()) {
    for (auto it = extra.begin(); it != extra.end(); ++it) state[it.key()] = it.value();
  }
  return state;
}

json mcp_swatch_list(const std::vector<WexoSwatch>& swatches) {
  json list = json::array();
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    // "index" is the position in the vector passed in, the same number 'apply' accepts, so it
    // holds only while the list keeps its order. "hex" is copied unchecked and need not be a plain
    // colour.
    list.push_back({{"index", i}, {"id", swatches[i].id}, {"name", swatches[i].name}, {"hex", swatches[i].hex}});
  }
  return list;
}

// Each window callback may be unset and is tested before the call. The state is read again after
// it, so the answer gives the colours the window holds, not those requested.
json mcp_color_tool(const json& args, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get") return mcp_color_state(window);
  if (action == "set_foreground" || action == "set_background") {
    const std::optional<std::string> text = mcp_arg_string(args, "color");
    // A missing `color` and one that cannot be parsed both end as an empty optional, so a single
    // refusal covers them.
    const std::optional<std::uint32_t> rgb = text ? mcp_arg_hex_color(*text) : std::nullopt;
    if (!rgb) return mcp_refusal("bq_color " + action + ": `color` must be a '#rrggbb' hex colour.");
    // Writing the parsed number out again gives the callback and the log one form: "#FF8000"
    // becomes "#ff8000".
    const std::string hex = lower_hex(*rgb);
    // The first argument chooses the swatch: true for background, false for foreground.
    if (window.setColour) window.setColour(action == "set_background", hex);
    utilities::WexoDebugLog::log("mcp", "bq_color " + action + " \u2014 " + hex);
    return mcp_color_state(window);
  }
  if (action == "swap") {
    if (window.swapColours) window.swapColours();
    return mcp_color_state(window);
  }
  if (action == "reset") {
    if (window.defaultColours) window.defaultColours();
    return mcp_color_state(window);
  }
  return mcp_refusal("bq_color: unknown action '" + action +
                     "' \u2014 get, set_foreground, set_background, swap or reset.");
}

json mcp_define_pattern_tool(skiabridge::RasterSession& model, const json& args, const WexoMCPWindow& window) {
  // The default here is the acting one, "define"; a caller who only wants to look must say "get".
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("define"));
  if (action == "get") return mcp_pattern_state(json::object());
  if (action != "define") return mcp_refusal("bq_define_pattern: unknown action '" + action + "' \u2014 define or get.");
  // Only the presence of a selection is tested here. Whether its shape gives a tile is found out
  // by the callback, whose failure has its own refusal below. 'get' returns earlier and needs no
  // selection.
  if (!model.selection().hasSelection()) {
    return mcp_refusal("bq_define_pattern: the tile is the RECTANGULAR, un-feathered selection \u2229 active layer "
                       "\u2014 make one first (bq_select rect).");
  }
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  // The short circuit keeps an unset callback from being called; it ends in the same refusal as a
  // failed one.
  if (!window.definePattern || !window.definePattern(name)) {
    return mcp_refusal("bq_define_pattern: the selection produced no pattern tile (it must be rectangular, "
                       "un-feathered and touch a pixel layer).");
  }
  utilities::WexoDebugLog::log("mcp", "bq_define_pattern \u2014 " + skiabridge::SelectionJob::patternName());
  return mcp_pattern_state({{"note", "Define Pattern is NOT a History step (the document is only read); the tile is "
                                     "the process pattern bq_fill use:'pattern' and the Pattern fill layer paint with."}});
}

json mcp_define_brush_tool(skiabridge::RasterSession& model, const json& args, const WexoMCPWindow& window) {
  if (!model.selection().hasSelection()) {
    return mcp_refusal("bq_define_brush: the tip is the RECTANGULAR selection of the active pixel layer \u2014 make "
                       "one first (bq_select rect).");
  }
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  // The callback returns the name the tip was given, or nothing on failure. That name is the one
  // logged and answered, as the request may have left it out.
  const std::optional<std::string> made = window.defineBrush ? window.defineBrush(name) : std::nullopt;
  if (!made) {
    return mcp_refusal("bq_define_brush: the selection does not describe a brush tip (it must hold ink, on a pixel "
                       "layer, and stay within 64 \u00d7 64 px).");
  }
  utilities::WexoDebugLog::log("mcp", "bq_define_brush \u2014 " + *made);
  // These are the bounds of the selection, not of the tip, which is trimmed to its ink and may be
  // smaller.
  const skiabridge::WexoDivuzRect bounds = model.selection().selectionBounds();
  return {{"ok", true},
          {"name", *made},
          {"selection_bounds", mcp_rect_result(bounds.x, bounds.y, bounds.width, bounds.height)},
          {"note", "the tip (the selection's luminance, inverted and trimmed to its ink) is now the shape the next "
                   "stroke stamps and a row of the Brushes palette. NOT a History step: the document is only read."}};
}

json mcp_swatches_tool(const json& args, const std::vector<WexoSwatch>& swatches, const WexoMCPWindow& window) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("list"));
  if (action == "list") {
    const json colours = mcp_color_state(window);
    return {{"ok", true},
            {"swatches", mcp_swatch_list(swatches)},
            {"count", swatches.size()},
            {"foreground", colours["foreground"]},
            {"background", colours["background"]}};
  }
  if (action != "apply") {
    return mcp_refusal("bq_swatches: unknown action '" + action +
                       "' \u2014 list or apply. Adding a swatch goes through the palette's vector library and has no "
                       "raster seam yet.");
  }
  const std::optional<std::string> name = mcp_arg_string(args, "name");
  const std::optional<std::int64_t> index = mcp_arg_int(args, "index");
  const WexoSwatch* chosen = nullptr;
  // A valid index wins over a name. With 10 swatches, index 10 is out of range, so the name is
  // tried if there is one. The size is cast to a signed type and negatives are ruled out first,
  // since -1 cast to size_t would be a huge position.
  if (index && *index >= 0 && *index < std::int64_t(swatches.size())) {
    chosen = &swatches[std::size_t(*index)];
  } else if (name) {
    for (const WexoSwatch& swatch : swatches) {
      // Case is ignored and the first match ends the search, so a later swatch with the same name
      // can be reached only by its index.
      if (same_name(swatch.name, *name)) {
        chosen = &swatch;
        break;
      }
    }
  }
  // An empty `rgb` covers both no swatch found and a swatch without a plain colour. Past the
  // refusal `chosen` is therefore not null, which the uses of chosen->name below rely on.
  const std::optional<std::uint32_t> rgb = chosen ? mcp_arg_hex_color(chosen->hex) : std::nullopt;
  if (!rgb) {
    return mcp_refusal("bq_swatches apply: no swatch with that name / index, or its colour is not a plain '#rrggbb' (a "
                       "gradient or pattern swatch has no raster colour) \u2014 action:'list' shows the library.");
  }
  const std::string hex = lower_hex(*rgb);
  // Only "background", in whatever case, selects the background; every other value of "to" means
  // the foreground.
  const bool background = mcp_lowered(mcp_arg_string(args, "to").value_or("foreground")) == "background";
  if (window.setColour) window.setColour(background, hex);
  const std::string target = background ? "background" : "foreground";
  utilities::WexoDebugLog::log("mcp", "bq_swatches apply \u2014 " + chosen->name + " \u2192 " + target);
  // Read after setColour, so the answer's two colours include the swatch just applied.
  const json colours = mcp_color_state(window);
  return {{"ok", true},
          {"name", chosen->name},
          {"hex", hex},
          {"target", target},
          {"foreground", colours["foreground"]},
          {"background", colours["background"]},
          {"note", "a Swatches click on a photo document sets the toolbox swatch \u2014 the same seam bq_color writes "
                   "(not a History step)."}};
}

}  // namespace brenlow
