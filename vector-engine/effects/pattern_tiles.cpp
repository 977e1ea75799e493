/*
 * Generates the markup of built-in tiles and applies them as pattern fills or strokes. A TileSpec
 * goes through pattern_tile_markup, which gives the items and the natural tile size;
 * tile_pattern_content adds offset, transform and an optional other size, and set_pattern hands
 * the result to set_pattern_children. Only the image kind can fail, and it does so before the
 * scene is touched.
 */
#include "vector-engine/effects/pattern_tiles.h"

#include <cmath>

#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

double round4(double v) { return std::floor(v * 10000 + 0.5) / 10000; }

std::string n4(double v) { return format_number_fixed4(v); }

}  // namespace

TileMarkup pattern_tile_markup(const TileSpec& spec) {
  TileMarkup out;
  if (spec.kind == 7) {
    if (spec.href.empty()) {
      out.error = "image tile needs href";
      return out;
    }
    if (!(spec.image_width > 0) || !(spec.image_height > 0)) {
      out.error = "image tile needs width/height > 0";
      return out;
    }
    out.tile_width = spec.image_width;
    out.tile_height = spec.image_height;
    // The reference is written under both names, for readers that know only xlink:href and for
    // those that expect href. The prefixed one is why set_pattern_children may have to declare the
    // xlink namespace.
    out.items.push_back({"image",
                         {{"x", "0"},
                          {"y", "0"},
                          {"width", n4(spec.image_width)},
                          {"height", n4(spec.image_height)},
                          {"xlink:href", spec.href},
                          {"href", spec.href}},
                         true,
                         ""});
    out.ok = true;
    return out;
  }
  // std::max would pass a NaN first argument through, so that is tested separately; sizes under 1
  // become 1.
  const double s = std::isnan(spec.size) ? 1 : std::max(spec.size, 1.0);
  out.tile_width = out.tile_height = s;
  const std::string c = spec.color.empty() ? "#000000" : spec.color;
  // For s = 12: h = 6, q = 3, r = 12, w = 2, hw = 1, rmq = 9 and rpq = 15.
  const double h = round4(s / 2), q = round4(s / 4), r = round4(s), w = round4(std::max(s / 6, 1.0));
  const double hw = round4(w / 2), rmq = round4(r - q), rpq = round4(r + q);
  if (!spec.background.empty() && spec.background != "none") {
    out.items.push_back({"rect", {{"x", "0"}, {"y", "0"}, {"width", n4(s)}, {"height", n4(s)}, {"fill", spec.background}}, true, ""});
  }
  // For s = 12 this is "M0 12 L12 0 M-3 3 L3 -3 M9 15 L15 9": the diagonal plus short pieces
  // across the two corners it ends near in neighbouring tiles. They fill in the stroke width that
  // would otherwise be missing there, so the stripes join without notches.
  const std::string d1 = "M0 " + n4(r) + " L" + n4(r) + " 0 M" + n4(-q) + " " + n4(q) + " L" + n4(q) + " " +
                         n4(-q) + " M" + n4(rmq) + " " + n4(rpq) + " L" + n4(rpq) + " " + n4(rmq);
  const std::string d2 = " M0 0 L" + n4(r) + " " + n4(r) + " M" + n4(rmq) + " " + n4(-q) + " L" + n4(rpq) + " " +
                         n4(q) + " M" + n4(-q) + " " + n4(rmq) + " L" + n4(q) + " " + n4(rpq);
  auto stroked = [&](const std::string& d) {
    return PatternItem{"path", {{"d", d}, {"fill", "none"}, {"stroke", c}, {"stroke-width", n4(w)}}, true, ""};
  };
  switch (spec.kind) {
    case 1:
      out.items.push_back({"rect", {{"x", "0"}, {"y", "0"}, {"width", n4(h)}, {"height", n4(s)}, {"fill", c}}, true, ""});
      break;
    case 2:
      out.items.push_back({"rect", {{"x", "0"}, {"y", "0"}, {"width", n4(s)}, {"height", n4(h)}, {"fill", c}}, true, ""});
      break;
    case 3:
      out.items.push_back(stroked(d1));
      break;
    case 4:
      // Centred half a stroke width in, so the whole stroke lies inside the tile instead of being
      // cut at its edge.
      out.items.push_back(stroked("M0 " + n4(hw) + " H" + n4(r) + " M" + n4(hw) + " 0 V" + n4(r)));
      break;
    case 5:
      out.items.push_back(stroked(d1 + d2));
      break;
    case 6:
      out.items.push_back({"rect", {{"x", "0"}, {"y", "0"}, {"width", n4(h)}, {"height", n4(h)}, {"fill", c}}, true, ""});
      out.items.push_back({"rect", {{"x", n4(h)}, {"y", n4(h)}, {"width", n4(h)}, {"height", n4(h)}, {"fill", c}}, true, ""});
      break;
    default:
      // A kind not listed above gives a dot half the tile wide, so an unknown number is not an
      // error.
      out.items.push_back({"circle", {{"cx", n4(h)}, {"cy", n4(h)}, {"r", n4(q)}, {"fill", c}}, true, ""});
      break;
  }
  out.ok = true;
  return out;
}

// Another width or height changes only the repeat, not the drawing: size 12 with width 20 leaves 8
// units empty beside each copy.
std::optional<PatternContent> tile_pattern_content(const TileSpec& spec, const std::string& pattern_transform,
                                                   std::optional<double> width, std::optional<double> height,
                                                   double x, double y) {
  TileMarkup tile = pattern_tile_markup(spec);
  if (!tile.ok) return std::nullopt;
  PatternContent content;
  content.width = width.value_or(tile.tile_width);
  content.height = height.value_or(tile.tile_height);
  content.x = x;
  content.y = y;
  content.pattern_transform = pattern_transform;
  content.items = std::move(tile.items);
  return content;
}

PatternFillResult set_pattern(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                              const TileSpec& spec, const std::string& pattern_transform,
                              const std::string& new_pattern_id, const std::vector<std::string>& remove_attributes,
                              double x, double y) {
  const std::optional<PatternContent> content =
      tile_pattern_content(spec, pattern_transform, std::nullopt, std::nullopt, x, y);
  if (!content) {
    PatternFillResult failed;
    failed.error = "malformed tile spec";
    return failed;
  }
  return set_pattern_children(scene, ids, target, *content, new_pattern_id, remove_attributes);
}

}  // namespace svgscene
