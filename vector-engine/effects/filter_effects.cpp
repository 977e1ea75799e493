/*
 * Turns effect settings into SVG filter elements and edits the scene through one transaction per
 * command. The commands settle their targets and refusals before scene.begin, so a refused call
 * opens no transaction. Edits made in a transaction show in the scene at once, and the steps count
 * on that: a fresh filter is looked up before the commit, and a reference is taken off before its
 * filter is tested for other users. Apart from the in-place blur edit, writing deletes the filter
 * with the wanted id, appends the new one and then sets the reference.
 */
#include "vector-engine/effects/filter_effects.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Null both for a missing id and for a node that is not an element, so callers need a single test.
const Node* element_at(const Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  return node != nullptr && node->type == NodeType::element ? node : nullptr;
}

// Appended as the last child of the defs; its node id, 0 without a root.
std::uint64_t append_to_defs(Scene& scene, Transaction& tx, Node node) {
  // The parent is looked up only after ensure_defs, so its child count is the position past the
  // last child.
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* parent = defs != 0 ? scene.find(defs) : nullptr;
  if (parent == nullptr) return 0;
  return tx.insert(defs, parent->children.size(), std::move(node));
}

// The filter element called `id`, when one exists.
void remove_filter_named(Scene& scene, Transaction& tx, std::string_view id) {
  // Does nothing when no filter has the id, so writers can call it before an insert without a
  // test.
  if (const std::uint64_t old = find_filter_by_id(scene, id)) tx.remove(old);
}

// After the element's reference went: its own filter goes too unless another
// element still uses it.
void remove_unused_filter(Scene& scene, Transaction& tx, std::string_view id) {
  if (!id_referenced_elsewhere(scene.root, id, {})) remove_filter_named(scene, tx, id);
}

// Takes the target's reference off when it names exactly `own_id`.
bool take_off_own_filter(Scene& scene, Transaction& tx, std::uint64_t target, const std::string& own_id) {
  const Node* node = element_at(scene, target);
  // An empty own_id never counts as a match, and a reference to another filter is left as it is.
  if (node == nullptr || own_id.empty() || url_ref_id(node->attr("filter")) != own_id) return false;
  // The reference must go first: while it is in the tree it counts as a use and would keep the
  // filter alive.
  tx.set_attr(target, "filter", std::nullopt);
  remove_unused_filter(scene, tx, own_id);
  return true;
}

// For commands that may find nothing to change: the rollback keeps an empty step out of the undo
// history.
void finish(Scene& scene, Transaction& tx) {
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return;
  }
  scene.commit(tx);
}

// Above a deviation of 3 the wide region is written; at 3 or less the filter keeps SVG's default,
// 10% past the box on each side. set_blur applies the same limit when it edits in place, so the
// two must change together.
Node blur_filter(const std::string& id, double sd) {
  Attrs attrs{{"id", id}};
  if (sd > 3) attrs.insert(attrs.end(), filter_region_attrs().begin(), filter_region_attrs().end());
  Node filter = make_container_element("filter", attrs);
  filter.children.push_back(
      make_element("feGaussianBlur", {{"in", "SourceGraphic"}, {"stdDeviation", format_attr_number(sd)}}));
  return filter;
}

const char* flag(bool on) { return on ? "true" : "false"; }

}  // namespace

// Callers take begin() and end() from two separate calls, which is valid only because both return
// the same static vector.
const std::vector<std::pair<std::string, std::string>>& filter_region_attrs() {
  static const Attrs region{{"x", "-50%"}, {"y", "-50%"}, {"width", "200%"}, {"height", "200%"}};
  return region;
}

// Alpha gets no function, and SVG passes a channel without one through unchanged, so transparency
// is kept.
Node make_component_transfer(const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node transfer = make_container_element("feComponentTransfer", {});
  for (const char* func : {"feFuncR", "feFuncG", "feFuncB"}) transfer.children.push_back(make_element(func, attrs));
  return transfer;
}

// Takes one of three ways: remove the element's own filter, edit the blur inside the filter in
// use, or write a new filter. The edit keeps the filter's existing id, which need not be
// filter_id.
BlurResult set_blur(Scene& scene, std::uint64_t element, const std::string& filter_id, double sd) {
  BlurResult result;
  const Node* node = element_at(scene, element);
  if (node == nullptr) {
    result.error = "element gone / not an element";
    return result;
  }
  const std::string used_id = url_ref_id(node->attr("filter"));
  const std::uint64_t used = find_filter_by_id(scene, used_id);
  const bool own = used != 0 && !filter_id.empty() && used_id == filter_id;
  // Written as a negation so that NaN also counts as removal. Without a filter of its own the
  // element is left alone and the call still succeeds.
  if (!(sd > 0)) {
    result.ok = result.removed = true;
    if (!own) return result;
    Transaction tx = scene.begin("Blur");
    take_off_own_filter(scene, tx, element, filter_id);
    finish(scene, tx);
    return result;
  }
  if (used != 0) {
    // A filter without a feGaussianBlur falls through to the code below, which points the element
    // at a new filter instead of adding a blur to this one.
    const std::uint64_t child = first_child_by_tag(*scene.find(used), "feGaussianBlur");
    if (child != 0) {
      Transaction tx = scene.begin("Blur");
      tx.set_attr(child, "stdDeviation", format_attr_number(sd));
      // The region follows the new deviation: going from 5 to 2 takes the four attributes off,
      // going from 2 to 5 writes them.
      for (const auto& [name, value] : filter_region_attrs()) {
        if (sd > 3) {
          tx.set_attr(used, name, value);
        } else {
          tx.set_attr(used, name, std::nullopt);
        }
      }
      finish(scene, tx);
      result.ok = true;
      result.filter = used;
      result.blur = child;
      return result;
    }
  }
  Transaction tx = scene.begin("Blur");
  // The new filter takes this id, and url(#id) must name a single element, so an older holder of
  // the id goes first.
  remove_filter_named(scene, tx, filter_id);
  result.filter = append_to_defs(scene, tx, blur_filter(filter_id, sd));
  // The blur is the only child that blur_filter builds, so the front child is the one to report.
  if (const Node* filter = scene.find(result.filter); filter != nullptr && !filter->children.empty()) {
    result.blur = filter->children.front().id;
  }
  tx.set_attr(element, "filter", "url(#" + filter_id + ")");
  scene.commit(tx);
  result.ok = true;
  return result;
}

namespace {

// A selection to work on, with a filter id for each target when `need_ids`;
// false with the refusal in `result` otherwise.
bool targets_have_ids(const std::vector<std::uint64_t>& targets, const std::vector<std::string>& filter_ids,
                      bool need_ids, FilterEffectResult* result) {
  if (targets.empty()) {
    result->error = "empty selection";
    return false;
  }
  // Too few ids are refused before any edit because the writing loops index filter_ids by target
  // position; surplus ids are ignored.
  if (need_ids && filter_ids.size() < targets.size()) {
    result->error = "not enough filter ids";
    return false;
  }
  return true;
}

}  // namespace

FilterEffectResult drop_shadow(Scene& scene, const std::vector<std::uint64_t>& ids, const DropShadowParams& params,
                               const std::vector<std::string>& filter_ids) {
  FilterEffectResult result;
  const std::vector<std::uint64_t> targets = element_ids(scene, ids);
  if (!targets_have_ids(targets, filter_ids, !params.remove, &result)) return result;
  Transaction tx = scene.begin("Drop Shadow");
  if (params.remove) {
    // Removal is let through without enough ids, so this loop stops at the shorter list and later
    // targets keep their filters.
    for (std::size_t i = 0; i < targets.size() && i < filter_ids.size(); ++i) {
      take_off_own_filter(scene, tx, targets[i], filter_ids[i]);
    }
    finish(scene, tx);
    result.ok = true;
    return result;
  }
  const std::string color = params.color.empty() ? "#000000" : params.color;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    remove_filter_named(scene, tx, filter_ids[i]);
    Attrs attrs{{"id", filter_ids[i]}};
    // Written at any deviation, unlike for the blur, since dx and dy also move the shadow out of
    // the box.
    attrs.insert(attrs.end(), filter_region_attrs().begin(), filter_region_attrs().end());
    Node filter = make_container_element("filter", attrs);
    // Opacity arrives in percent while flood-opacity runs from 0 to 1: 40 is written as 0.4.
    filter.children.push_back(make_element("feDropShadow", {{"dx", format_attr_number(params.dx)},
                                                            {"dy", format_attr_number(params.dy)},
                                                            {"stdDeviation", format_attr_number(params.blur)},
                                                            {"flood-color", color},
                                                            {"flood-opacity", format_attr_number(params.opacity / 100)}}));
    result.filters.push_back(append_to_defs(scene, tx, std::move(filter)));
    tx.set_attr(targets[i], "filter", "url(#" + filter_ids[i] + ")");
  }
  scene.commit(tx);
  result.ok = true;
  return result;
}

FilterEffectResult image_filter(Scene& scene, const std::vector<std::uint64_t>& ids, const ImageEffectsParams& params,
                                const std::vector<std::string>& filter_ids) {
  FilterEffectResult result;
  const std::vector<std::uint64_t> targets = element_ids(scene, ids);
  // Ids are required even for removal, as both loops below index filter_ids without a bound of
  // their own.
  if (!targets_have_ids(targets, filter_ids, true, &result)) return result;
  // A NaN clamps to nothing: it counts as unchanged.
  auto clamp_unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0); };
  const double brightness = clamp_unit(params.brightness);
  const double contrast = clamp_unit(params.contrast);
  const double saturation = clamp_unit(params.saturation);
  // std::max would hand back a NaN given as its first argument, so it is caught beforehand.
  const double blur = std::isnan(params.blur) ? 0.0 : std::max(params.blur, 0.0);
  // Tested on the clamped values, so a negative blur with nothing else set also means removal.
  const bool remove = params.remove || (!params.grayscale && !params.sepia && !params.invert && brightness == 0 &&
                                        contrast == 0 && saturation == 0 && blur == 0);
  // Holds the clamped settings, the same numbers the primitives below are built from.
  const std::string record = std::string("{\"grayscale\":") + flag(params.grayscale) + ",\"sepia\":" +
                             flag(params.sepia) + ",\"invert\":" + flag(params.invert) +
                             ",\"brightness\":" + format_attr_number(brightness) +
                             ",\"contrast\":" + format_attr_number(contrast) +
                             ",\"saturation\":" + format_attr_number(saturation) +
                             ",\"blur\":" + format_attr_number(blur) + "}";
  Transaction tx = scene.begin("Image Effects");
  if (remove) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // When the target does not refer to this filter, a leftover definition with its id is still
      // deleted if nothing uses it.
      if (!take_off_own_filter(scene, tx, targets[i], filter_ids[i])) remove_unused_filter(scene, tx, filter_ids[i]);
    }
    finish(scene, tx);
    result.ok = true;
    return result;
  }
  // Slope of the contrast line: -1 gives 0 (flat grey), 0 gives 1 (unchanged), 0.5 gives about
  // 2.95 and 1 gives 129.5. The clamp to 1 keeps the divisor at 255 × 4 or more, so it cannot
  // reach 0.
  const double k = 259 * (255 * contrast + 255) / (255 * (259 - 255 * contrast));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    remove_filter_named(scene, tx, filter_ids[i]);
    // SVG filters compute in linearRGB by default; sRGB makes the numbers act on the colour values
    // as written.
    Attrs attrs{{"id", filter_ids[i]}, {"color-interpolation-filters", "sRGB"}};
    if (blur > 3) attrs.insert(attrs.end(), filter_region_attrs().begin(), filter_region_attrs().end());
    attrs.emplace_back("data-wexo-imgfx", record);
    Node filter = make_container_element("filter", attrs);
    // No primitive names its input, so each works on the result before it and the first on the
    // source graphic. The order therefore shapes the outcome: brightness 0.2 and then invert turns
    // 0.5 into 0.3, the reverse order gives 0.7.
    if (brightness != 0) {
      filter.children.push_back(make_component_transfer(
          {{"type", "linear"}, {"slope", "1"}, {"intercept", format_attr_number(brightness)}}));
    }
    if (contrast != 0) {
      // The intercept holds mid grey in place: 0.5k + (1 - k) / 2 is 0.5 for any slope.
      filter.children.push_back(make_component_transfer(
          {{"type", "linear"}, {"slope", format_attr_number(k)}, {"intercept", format_attr_number((1 - k) / 2)}}));
    }
    if (saturation != 0) {
      // For saturate 1 means unchanged, hence the shift: -1 becomes 0, which removes all colour,
      // and 0.5 becomes 1.5.
      filter.children.push_back(make_element(
          "feColorMatrix", {{"type", "saturate"}, {"values", format_attr_number(std::max(1 + saturation, 0.0))}}));
    }
    if (params.grayscale) {
      // The three colour rows share weights that add up to 1, so white stays white; the last row
      // keeps alpha.
      filter.children.push_back(make_element(
          "feColorMatrix",
          {{"type", "matrix"}, {"values", "0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0 0 0 1 0"}}));
    }
    if (params.sepia) {
      filter.children.push_back(make_element(
          "feColorMatrix", {{"type", "matrix"},
                            {"values", "0.393 0.769 0.189 0 0 0.349 0.686 0.168 0 0 0.272 0.534 0.131 0 0 0 0 0 1 0"}}));
    }
    // The table runs from 1 down to 0, so 0.25 becomes 0.75.
    if (params.invert) filter.children.push_back(make_component_transfer({{"type", "table"}, {"tableValues", "1 0"}}));
    if (blur > 0) filter.children.push_back(make_element("feGaussianBlur", {{"stdDeviation", format_attr_number(blur)}}));
    result.filters.push_back(append_to_defs(scene, tx, std::move(filter)));
    tx.set_attr(targets[i], "filter", "url(#" + filter_ids[i] + ")");
  }
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
