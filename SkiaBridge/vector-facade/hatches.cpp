// Hatch fills of the master: the hatch JSON read, the selection turned into
// targets, and the engine's apply and remove commands.

#include "SkiaBridge/vector-facade/hatches.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/art_json.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/effects/hatch_fills.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/polyline_contours.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using nlohmann::json;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::Rect;

namespace {

using art_json::number;
using art_json::stated_box;

// Turns two corners into an origin and a size: (10, 20) to (40, 60) becomes 10, 20, 30, 40.
svgscene::HatchBox hatch_box(const Rect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }

// Both sides must be greater than zero, so a straight horizontal or vertical line is no target for
// a hatch. A NaN side fails the comparison too.
bool positive_area(const Rect& r) { return !r.empty() && r.x1 - r.x0 > 0 && r.y1 - r.y0 > 0; }

// The shape's outline in its parent's coordinates; empty for elements
// without one (groups, text).
std::string outline_in_parent(const Node& node) {
  // A path gives its own "d"; other shapes are first turned into equivalent path data.
  const std::string own =
      svgscene::local_name(node.tag) == "path" ? node.attr("d") : svgscene::outline_path_data(node);
  if (own.empty()) return {};
  svgscene::PathData path = svgscene::parse_path_data(own);
  if (path.segments.empty()) return {};
  // The node's own transform is worked into the points, which is what brings the outline into the
  // parent's coordinates: a box from 0 to 10 moved by 5 comes out from 5 to 15.
  const svgscene::Mat3 m = node.transform();
  if (!m.is_identity()) path.transform(m);
  return svgscene::path_data_text(path);
}

// Made on the first id asked for: rebuilding groups in place asks for none,
// and a scan of every element's id would then be spent for nothing.
svgscene::IdSource lazy_id_source(const svgscene::Scene& scene) {
  // The outer pointer is shared by all copies of the returned function, so they draw from one
  // allocator even when the copy was taken before the first id. With a plain captured pointer each
  // copy would make its own and could hand out the same id twice. The scene is captured by
  // reference and must outlive the function.
  auto allocator = std::make_shared<std::shared_ptr<svgscene::IdAllocator>>();
  return [&scene, allocator] {
    if (!*allocator) *allocator = svgscene::make_id_allocator(scene);
    return (*allocator)->next();
  };
}

}  // namespace

svgscene::Scene* VectorHatches::master() const { return session_.masterScene(); }

// Reads the JSON into a spec, measures the motif, turns each usable selected element into a target
// and hands all targets to the engine in a single call. Elements without a usable outline are
// skipped; there is no answer only when no target is left or the engine makes nothing.
std::optional<std::vector<std::string>> VectorHatches::applyHatchToSelection(const std::vector<std::string>& nids,
                                                                             std::string_view text,
                                                                             std::string* refusal) {
  using Answer = std::optional<std::vector<std::string>>;
  if (master() == nullptr || text.empty()) return std::nullopt;
  return wexo_guarded<Answer>(std::nullopt, [&]() -> Answer {
    // With exceptions switched off, malformed text comes back as a discarded value, tested on the
    // next line.
    const json object = json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    const auto markup = object.find("markup");
    if (markup == object.end() || !markup->is_string() || markup->get_ref<const std::string&>().empty()) {
      return std::nullopt;
    }
    svgscene::HatchSpec spec;
    spec.markup = markup->get<std::string>();
    // The list is optional, and entries that are empty or no strings are dropped, whereas a
    // missing or empty "markup" ends the call.
    if (const auto list = object.find("markups"); list != object.end() && list->is_array()) {
      for (const json& m : *list) {
        if (m.is_string() && !m.get_ref<const std::string&>().empty()) spec.markups.push_back(m.get<std::string>());
      }
    }
    spec.spacing = number(object, "spacing").value_or(0);
    spec.scale = number(object, "scale").value_or(1);
    spec.angle = number(object, "angle").value_or(0);
    std::string hatch_id;
    if (const auto id = object.find("id"); id != object.end() && id->is_string()) hatch_id = id->get<std::string>();

    // The box measured from the markup wins; the box stated in the JSON is used only when the
    // measured one is empty.
    Rect box = wexo_markup_bounds(*master(), spec.markup);
    if (box.empty()) box = stated_box(object);
    if (box.empty() || !(box.x1 - box.x0 > 0 || box.y1 - box.y0 > 0)) return std::nullopt;
    // The same text goes into every target, so fills made by one call later compare equal in
    // hatchDefForSelection.
    const std::string def_text = wexo_brush_def_json(text, box);
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return std::nullopt;
    const svgscene::IdSource next_id = lazy_id_source(*master());

    std::vector<svgscene::HatchTarget> targets;
    // Grows in step with targets, with an empty string for a newly hatched shape, because the
    // engine's result refers to targets by index.
    std::vector<std::string> kept_nids;  // a group rebuilt in place keeps its nid
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      if (node == nullptr || node->type != NodeType::element) continue;
      svgscene::HatchTarget target;
      target.node = id;
      svgscene::HatchAttrs old;
      // For an existing hatch group the outline comes from the source stored in its attributes, so
      // hatching again replaces the fill and does not hatch the motif copies inside the group.
      if (svgscene::is_hatch_group(*node) && svgscene::hatch_def_of(*node, old)) {
        const Rect b = svgscene::path_bounds(svgscene::parse_path_data(old.source));
        if (!positive_area(b)) continue;
        target.existing = true;
        target.outline = old.source;
        target.box = hatch_box(b);
        // old.source has been copied to the outline before this move empties it. The remaining old
        // attributes carry over; only the hatch id and the definition are replaced.
        target.attrs = std::move(old);
        target.attrs.hatch_id = hatch_id;
        target.attrs.def = def_text;
        kept_nids.push_back(node->attr("data-wexo-nid"));
      } else {
        std::string outline = outline_in_parent(*node);
        if (outline.empty()) continue;
        const Rect b = svgscene::path_bounds(svgscene::parse_path_data(outline));
        if (!positive_area(b)) continue;
        target.outline = outline;
        target.box = hatch_box(b);
        // The outline is moved from last, after target.outline took its copy and the box was
        // measured. The fill rule is recorded because it decides which parts of an overlapping
        // outline count as inside.
        target.attrs = {std::move(outline), hatch_id, def_text,
                        svgscene::presentation_value(*node, "fill-rule") == "evenodd", std::string(), std::string()};
        kept_nids.emplace_back();
      }
      targets.push_back(std::move(target));
    }
    if (targets.empty()) return std::nullopt;
    svgscene::HatchApplyResult result =
        svgscene::apply_hatch(*master(), targets, hatch_box(box), spec, next_id, "Apply Hatch");
    // Handed over before the result is tested, so the caller gets the sentence even when the
    // answer is empty.
    if (refusal != nullptr) *refusal = std::move(result.refusal);
    if (!result.ok || result.ids.empty()) return std::nullopt;
    // Keeping the nid spares a walk of every element for the highest one.
    std::vector<std::string_view> handed_on;
    // result.targets[i] is the index of the target that ids[i] was made for, and so also the index
    // into kept_nids. With kept_nids {"12", ""}, a group made for target 0 takes 12 and one made
    // for target 1 is passed over.
    for (std::size_t i = 0; i < result.ids.size() && i < result.targets.size(); ++i) {
      const std::string& nid = kept_nids[result.targets[i]];
      // A nid must name one element, so only the first group made for it may take it over.
      if (std::find(handed_on.begin(), handed_on.end(), nid) != handed_on.end()) continue;
      handed_on.push_back(nid);
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(nid.data(), nid.data() + nid.size(), value);
      // The whole text must be a positive number that fits 64 bits: "", "0" and "12a" are all
      // passed over.
      if (nid.empty() || ec != std::errc() || end != nid.data() + nid.size() || value <= 0) continue;
      // A group that already carries a nid keeps it.
      if (Node* made = master()->find(result.ids[i]); made != nullptr && made->attr("data-wexo-nid").empty()) {
        wexo_write_nid(*made, value);
      }
    }
    return nids_array(*master(), result.ids);
  });
}

std::optional<std::vector<std::string>> VectorHatches::removeHatchFromSelection(
    const std::vector<std::string>& nids) {
  using Answer = std::optional<std::vector<std::string>>;
  return wexo_guarded_on_nids<Answer>(master(), nids, [&](const std::vector<std::uint64_t>& ids) -> Answer {
    std::vector<std::uint64_t> groups;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      // Other selected elements are ignored and do not stop the removal; only a selection without
      // a hatch group gives no answer.
      if (node != nullptr && svgscene::is_hatch_group(*node)) groups.push_back(id);
    }
    if (groups.empty()) return std::nullopt;
    const svgscene::HatchRemoveResult result = svgscene::remove_hatch(*master(), groups, "Remove Hatch");
    if (!result.ok) return std::nullopt;
    return nids_array(*master(), result.ids);
  });
}

std::optional<std::string> VectorHatches::hatchDefForSelection(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return std::nullopt;
  // master() answers a mutable pointer even in a const method; the cast keeps this query from
  // picking an overload that could write to the scene.
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*static_cast<const svgscene::Scene*>(master()), nids);
  if (ids.empty()) return std::nullopt;
  std::optional<std::string> shared;
  for (const std::uint64_t id : ids) {
    const Node* node = master()->find(id);
    svgscene::HatchAttrs attrs;
    // A single element that is no hatch group, or has no definition text, leaves the whole
    // selection without an answer.
    if (node == nullptr || !svgscene::is_hatch_group(*node) || !svgscene::hatch_def_of(*node, attrs) ||
        attrs.def.empty()) {
      return std::nullopt;
    }
    if (!shared) {
      // The first definition becomes the measure for the rest. They are compared as text, so two
      // that mean the same but are written differently do not count as shared.
      shared = std::move(attrs.def);
    } else if (*shared != attrs.def) {
      return std::nullopt;
    }
  }
  return shared;
}

}  // namespace skiabridge
