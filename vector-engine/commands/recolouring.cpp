/*
 * Rewrites the paints of a selection through a colour function. The ids are first cut down to
 * existing elements, then opened into targets without repeats, and each target's two paints are
 * read, converted and compared as hex text before anything is written. recolor_selection wraps
 * this in its own transaction and lets finish_recolor_step commit it or roll it back;
 * adjust_colors_into does the same writing in a transaction that its caller must end.
 */
#include "vector-engine/commands/recolouring.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// Goes from RGB to HSL, shifts, and comes back. Pure red with hue +120 has h 0, s 1 and l 0.5; h2
// becomes 120 and a 0.5, and the channels come out as 0, 255, 0.
RGB recolor_fn(const RGB& colour, const AdjustParams& params) {
  const double r = colour.red / 255;
  const double g = colour.green / 255;
  const double b = colour.blue / 255;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double l = (max + min) * 0.5;
  const double d = max - min;
  double s = 0;
  double h = 0;
  // A grey has no spread between its channels, so it skips the divisions by d and keeps saturation
  // 0 and hue 0.
  if (d > 0) {
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    double sixths = 0;
    if (max == r) {
      // The 6 keeps the hue from going negative on the blue side of red: magenta gives (0 - 1) / 1
      // + 6 = 5 sixths, which is 300 degrees.
      sixths = (g - b) / d + (g < b ? 6 : 0);
    } else if (max == g) {
      sixths = (b - r) / d + 2;
    } else {
      sixths = (r - g) / d + 4;
    }
    h = sixths * 60;
  }
  // fmod keeps the sign of its input, so one call is not enough: -30 stays -30, then adding 360
  // and wrapping again gives 330.
  const double h2 = std::fmod(std::fmod(h + params.hue, 360) + 360, 360);
  const double s2 = std::clamp(s + params.saturation / 100, 0.0, 1.0);
  const double l2 = std::clamp(l + params.lightness / 100, 0.0, 1.0);
  const double a = s2 * std::min(l2, 1 - l2);
  auto channel = [&](double n) {
    const double k = std::fmod(n + h2 / 30, 12);
    return (l2 - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}))) * 255;
  };
  return {channel(0), channel(8), channel(4)};
}

RGB color_filter_fn(const RGB& colour, ColorFilter filter) {
  if (filter == ColorFilter::invert) return {255 - colour.red, 255 - colour.green, 255 - colour.blue};
  const double y = std::fma(colour.blue, 0.0722, std::fma(colour.red, 0.2126, colour.green * 0.7152));
  return {y, y, y};
}

void collect_recolor_targets(const Node& node, std::vector<std::uint64_t>& out) {
  if (local_name(node.tag) == "g") {
    for (const Node& child : node.children) {
      if (child.type == NodeType::element) collect_recolor_targets(child, out);
    }
    return;
  }
  out.push_back(node.id);
}

namespace {

// The found elements of `ids`.
std::vector<std::uint64_t> recolor_kept(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node != nullptr && node->type == NodeType::element) kept.push_back(id);
  }
  return kept;
}

void write_recolored_paints(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                            const ColorFunction& function, RecolorResult& result) {
  std::vector<std::uint64_t> targets;
  // The lookup is not tested for null because recolor_kept has already dropped the ids that find
  // nothing.
  for (std::uint64_t id : kept) collect_recolor_targets(*scene.find(id), targets);
  // Invert applied twice to a member selected with its group would undo itself.
  std::unordered_set<std::uint64_t> seen;
  std::erase_if(targets, [&seen](std::uint64_t id) { return !seen.insert(id).second; });

  for (std::uint64_t target : targets) {
    bool changed = false;
    for (const char* paint : {"fill", "stroke"}) {
      // Looked up afresh for each paint, so that "stroke" is not read through a pointer taken
      // before "fill" was written.
      const Node* node = scene.find(target);
      if (node == nullptr) break;
      const std::optional<std::string> text = node->attr_opt(paint);
      if (!text) continue;
      // "transparent" reads as black but draws nothing; recolouring it would
      // make an invisible object appear.
      if (trim_lower(*text) == "transparent") continue;
      const std::optional<RGB> colour = parse_color(*text);
      if (!colour) continue;
      // Compared as written colours, so a shift too small to alter the hex text writes nothing,
      // and the attribute keeps its own spelling.
      const std::string before = rgb_hex_upper(*colour);
      const std::string after = rgb_hex_upper(function(*colour));
      if (after == before) continue;
      tx.set_attr(target, paint, after);
      tx.set_attr(target, std::string("se:") + paint + "-swatch", std::nullopt);
      ++result.paints;
      changed = true;
    }
    // Counted once per target: an object with both fill and stroke rewritten adds 2 to paints but
    // 1 to objects.
    if (changed) ++result.objects;
  }
}

}  // namespace

RecolorResult recolor_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                const ColorFunction& function) {
  RecolorResult result;
  result.label = label;
  const std::vector<std::uint64_t> kept = recolor_kept(scene, ids);
  if (kept.empty()) return result;
  Transaction tx = scene.begin(label);
  write_recolored_paints(scene, tx, kept, function, result);
  finish_recolor_step(scene, tx, kept, result);
  return result;
}

std::int32_t adjust_colors_into(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                                const AdjustParams& params) {
  RecolorResult result;
  write_recolored_paints(scene, tx, recolor_kept(scene, ids), [params](const RGB& c) { return recolor_fn(c, params); },
                         result);
  return result.objects;
}

void finish_recolor_step(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                         RecolorResult& result) {
  if (tx.changes.changes.empty()) {
    tx.rollback();
    result.ok = false;
    return;
  }
  tx.set_selection(kept);
  scene.commit(tx);
  result.ok = true;
}

RecolorResult adjust_colors(Scene& scene, const std::vector<std::uint64_t>& ids, const AdjustParams& params) {
  // Divided by 100 as in recolor_fn, so the test looks at the very amounts that would be added
  // there.
  if (params.hue == 0 && params.saturation / 100 == 0 && params.lightness / 100 == 0) return {};
  return recolor_selection(scene, ids, "Adjust Colors",
                           [params](const RGB& colour) { return recolor_fn(colour, params); });
}

// Converting colours that are already grey yields the same hex text, so the step stays empty and
// is rolled back with ok false.
RecolorResult filter_colors(Scene& scene, const std::vector<std::uint64_t>& ids, ColorFilter filter) {
  return recolor_selection(scene, ids, filter == ColorFilter::invert ? "Invert Colors" : "Convert to Grayscale",
                           [filter](const RGB& colour) { return color_filter_fn(colour, filter); });
}

}  // namespace svgscene
