/*
 * Answers questions about a raster document, namely the colour of a pixel, the histogram of a
 * channel and the filters on offer, and adds ruler guides. The pixel and histogram tools take the
 * session as const and only read it, and the filter list needs no document at all. The guide tool
 * is the one that changes something, through the paths job. Arguments are checked before the
 * session is asked, and bad ones come back as a refusal.
 */
#include "Brenlow/models/mcp/mcp_probe_tools.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/numbers.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// Each value gives two digits, high four bits first: 171 is 10 and 11, hence "ab". Bits above the
// lowest eight are dropped.
std::string hex_of(unsigned r, unsigned g, unsigned b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (unsigned v : {r, g, b}) {
    text += kDigits[(v >> 4) & 0xF];
    text += kDigits[v & 0xF];
  }
  return text;
}

// The catalogue's parameter kinds by number; a kind past the list reads "int".
std::string kind_word(int kind) {
  // The words are found by position, so their order must match the numbers of the catalogue's
  // kinds; 2 reads "choice". The range test also keeps a negative number from indexing the table.
  static const char* const kWords[] = {"int", "fixed1", "choice", "bool", "kernel3", "kernel5", "angle"};
  return kind >= 0 && kind < int(std::size(kWords)) ? kWords[kind] : "int";
}

// A whole coordinate keeps one decimal place ("120.0"); others are written
// in their shortest form. Locale-free.
std::string coordinate_text(double value) {
  std::string text = platform::format_shortest(value);
  // 120 becomes "120.0" and 12.5 stays as it is. Text that already has a point or an exponent is
  // left alone, since "1e+20.0" would be no number, and the finite test does the same for
  // infinity.
  if (std::isfinite(value) && value == std::trunc(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

json mcp_pixel_tool(const skiabridge::RasterSession& model, const json& args) {
  const std::optional<std::int64_t> x = mcp_arg_int(args, "x"), y = mcp_arg_int(args, "y");
  if (!x || !y) return mcp_refusal("bq_pixel: x and y are required.");
  // Columns and rows count from 0, so in a canvas 100 wide the last valid x is 99. A point outside
  // is never passed to the sampler; a default sample stands in for it.
  const bool inside = *x >= 0 && *y >= 0 && *x < model.cols() && *y < model.rows();
  const skiabridge::WexoDivuzSample s = inside ? model.sampling().sampleColorAt(*x, *y) : skiabridge::WexoDivuzSample{};
  // An unpainted pixel is an ordinary answer, not a refusal: "ok" stays true and "valid" tells the
  // client that no colour follows.
  if (!s.valid) {
    return {{"ok", true},
            {"valid", false},
            {"x", *x},
            {"y", *y},
            {"note", "nothing is painted at that pixel (or it is outside the canvas)"}};
  }
  json components = json::array();
  // At most eight components are listed, even if the sample reports more channels.
  for (int i = 0; i < s.channelCount && i < 8; ++i) components.push_back(int(s.channels[i]));
  return {{"ok", true},
          {"valid", true},
          {"x", *x},
          {"y", *y},
          {"components", components},
          {"alpha", int(s.alpha)},
          {"rgb", {{"r", int(s.r)}, {"g", int(s.g)}, {"b", int(s.b)}}},
          {"hex", hex_of(s.r, s.g, s.b)},
          {"cmyk", {s.cmyk[0], s.cmyk[1], s.cmyk[2], s.cmyk[3]}},
          {"lab", {s.lab[0], s.lab[1], s.lab[2]}},
          {"hsb", {s.hsb[0], s.hsb[1], s.hsb[2]}},
          {"gray_percent", s.grayK},
          {"index", s.index}};
}

json mcp_filter_list_tool() {
  json filters = json::array();
  for (const photodoc::filters::FilterSpec& spec : skiabridge::FiltersJob::filterRegistry()) {
    json params = json::array();
    for (const photodoc::filters::FilterParam& p : spec.params) {
      json param = {{"key", p.key},     {"label", p.label}, {"min", p.min},   {"max", p.max},
                    {"default", p.def}, {"step", p.step},   {"unit", p.unit}, {"kind", kind_word(int(p.kind))}};
      // "choices" appears only for parameters that have some, so a client must not expect the key.
      if (!p.choices.empty()) param["choices"] = p.choices;
      params.push_back(std::move(param));
    }
    filters.push_back({{"id", spec.id},
                       {"title", spec.label},
                       {"group", spec.category},
                       {"has_dialog", spec.has_dialog},
                       {"params", std::move(params)}});
  }
  // The count is taken before the reply is built, because the list is moved into it and would be
  // empty if asked afterwards.
  const std::size_t count = filters.size();
  return {{"ok", true}, {"filters", std::move(filters)}, {"count", count}};
}

json mcp_histogram_tool(const skiabridge::RasterSession& model, const json& args) {
  // Without a `channel` the tool asks for -1, the luminosity or first plane, as the note in the
  // reply explains.
  const std::int64_t channel = mcp_arg_int(args, "channel").value_or(-1);
  const bool selection_only = mcp_arg_bool(args, "selection_only").value_or(false);
  const std::string source = mcp_lowered(mcp_arg_string(args, "source").value_or("composite"));
  if (source != "composite" && source != "layer") {
    return mcp_refusal("bq_histogram: `source` must be 'composite' (what the canvas shows \u2014 the default, the "
                       "Histogram palette's own) or 'layer' (the active layer only).");
  }
  // Both sources take the same channel and selection flag and differ only in whose pixels are
  // counted. The result is optional: a channel or layer without a histogram leaves it empty, which
  // is refused below rather than shown as zero bins.
  const std::optional<photodoc::pixel_ops::Histogram> histogram =
      source == "composite" ? model.tonal().compositeHistogramForChannel(channel, selection_only)
                            : model.tonal().histogramForChannel(channel, selection_only);
  if (!histogram) {
    return mcp_refusal("bq_histogram: no histogram for channel " + std::to_string(channel) + " of the " + source +
                       " (an adjustment / group / smart-object layer has no pixels of its own; try "
                       "source:'composite').");
  }
  json bins = json::array();
  // Bins keep their order, so the position in the array is the level being counted.
  for (std::uint32_t count : histogram->bins) bins.push_back(count);
  return {{"ok", true},
          {"source", source},
          {"channel", channel},
          {"selection_only", selection_only},
          {"bins", std::move(bins)},
          {"pixels", histogram->total},
          {"mean", histogram->mean},
          {"median", histogram->median},
          {"stddev", histogram->deviation},
          {"mode", mcp_mode_key(model.mode())},
          {"channel_count", model.channelCount()},
          {"note", "256 bins, 0\u2026255. channel \u22121 = luminosity (RGB) / plane 0 elsewhere; 0\u2026n\u22121 = one "
                   "colour plane. Never a History step."}};
}

json mcp_brush_stroke_tool() {
  return mcp_refusal(
      "bq_brush_stroke is NOT available yet: a raster stroke is a photodoc::PaintSession driven by the canvas' pointer "
      "events (WexoSkiaView+RasterTools), and neither WexoDivuzModel nor the canvas exposes a headless entry point for "
      "a point list. Use bq_fill / bq_select (+ bq_fill) to paint areas, or drive the tool by hand in the app. This "
      "tool starts working as soon as the model gets a scripted-stroke API.");
}

json mcp_guides_tool(skiabridge::RasterSession& model, const json& args) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("add"));
  if (action != "add") {
    return mcp_refusal("bq_guides: only 'add' exists \u2014 listing and clearing the guides of a PIXEL document go "
                       "through the paths-scene overlay (x_clear_guides runs on the vector engine) and have no raster "
                       "seam yet.");
  }
  const std::string kind = mcp_lowered(mcp_arg_string(args, "kind").value_or(""));
  // Only these four words pass, which is what lets the first letter alone decide the orientation
  // further down. A missing kind is an empty string and stops here, before kind[0] is read.
  if (kind != "v" && kind != "h" && kind != "vertical" && kind != "horizontal") {
    return mcp_refusal("bq_guides add: `kind` must be 'v' (vertical, at x = coord) or 'h' (horizontal, at y = coord).");
  }
  const std::optional<double> coord = mcp_arg_double(args, "coord");
  // A guide off any finite position would never show.
  if (!coord || !std::isfinite(*coord)) return mcp_refusal("bq_guides add: `coord` (document pixels) is required.");
  // Tested apart from a missing or infinite value so that the client learns which limit it broke.
  if (!mcp_coordinate_in_bounds(*coord)) {
    return mcp_refusal("bq_guides add: `coord` must lie within \u00b132767 document pixels.");
  }
  // The long words are reduced to one letter: "vertical" becomes "v", and the reply returns that
  // letter rather than the word that was sent.
  const std::string orientation = kind[0] == 'v' ? "v" : "h";
  if (!model.pathsJob().createRulerGuide(orientation, *coord)) {
    return mcp_refusal("bq_guides add: the guide could not be created (no document, or no paths overlay).");
  }
  // Logged only once the guide exists. The log gets the formatted text, such as "v at 120.0",
  // while the reply carries the number itself.
  utilities::WexoDebugLog::log("mcp", "bq_guides add \u2014 " + orientation + " at " + coordinate_text(*coord));
  return {{"ok", true}, {"step", "Create Guide"}, {"kind", orientation}, {"coord", *coord}, {"undo_label", model.undoLabel()}};
}

}  // namespace brenlow
