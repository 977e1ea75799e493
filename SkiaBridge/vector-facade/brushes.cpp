// Vector brushes of the master: the active brush, brush application and
// removal, pencil strokes and the definitions made from the selection.

#include "SkiaBridge/vector-facade/brushes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/art_json.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/brush_strokes.h"
#include "vector-engine/commands/pencil_stroke.h"
#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/effects/brush_art_paint.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/effects/curve_fitting.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

using nlohmann::json;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::Rect;

namespace {

// Brush markup is a fragment with no root of its own; this opening tag gives it one, with the SVG
// namespace, so that the reader can parse it.
constexpr std::string_view kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

// The last argument of json::parse turns exceptions off, so broken text comes back as a discarded
// value. Arrays, strings and numbers are refused too, since the callers look up members by key.
std::optional<json> parse_object(std::string_view text) {
  if (text.empty()) return std::nullopt;
  json parsed = json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

using art_json::number;

// Accepts 1 and 0 as well as true and false. Anything else, such as "yes", counts as missing, so
// the caller's default stays.
std::optional<bool> flag(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return std::nullopt;
}

// A missing member, a member of another type and an empty string all give the same answer, so
// callers need one test.
std::string text(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Truncates toward zero and clamps before the cast, because casting an out-of-range double to an
// integer is undefined: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647. NaN would pass
// through the clamp, so it is handled first.
std::int32_t int32_of(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), lo, hi));
}

// Whole doubles become integers, so that 10.0 is written 10 as other JSON
// tools write it.
void whole_numbers_as_integers(json& root) {
  // An explicit stack instead of recursion keeps deeply nested input from using up the call stack.
  // The stored pointers stay valid because numbers are replaced in place and no array or object
  // changes its size.
  std::vector<json*> stack{&root};
  while (!stack.empty()) {
    json* value = stack.back();
    stack.pop_back();
    if (value->is_number_float()) {
      const double v = value->get<double>();
      // The limit is 2 to the power of 53, below which a double holds each whole number exactly
      // and the cast to 64 bits cannot overflow. 10.0 becomes 10, while 2.5 and 1e300 stay
      // doubles.
      if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9007199254740992.0) {
        *value = static_cast<std::int64_t>(v);
      }
    } else if (value->is_structured()) {
      for (json& child : *value) stack.push_back(&child);
    }
  }
}

std::optional<std::string> dump_json(const json& value) {
  // dump() throws when a string holds invalid UTF-8; none lets the callers answer without a
  // definition.
  try {
    return value.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// Writes the members art_json::stated_box reads, so a box stored in a definition can be read back:
// corners 10, 20 and 40, 25 become x 10, y 20, w 30, h 5.
void set_box(json& object, const Rect& box) {
  object["x"] = box.x0;
  object["y"] = box.y0;
  object["w"] = box.x1 - box.x0;
  object["h"] = box.y1 - box.y0;
}

svgscene::ArtBox art_box(const Rect& box) { return {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0}; }

// One positive side is enough, so that art made of a single horizontal or vertical line still
// works as a brush; a lone point does not.
bool usable_box(const Rect& box) { return !box.empty() && (box.x1 - box.x0 > 0 || box.y1 - box.y0 > 0); }

// Carries the old stroke group's own attributes onto its rebuilt group.
void copy_brush_group_attrs(const Node& old_group, Node& new_group) {
  for (const svgscene::Attr& attr : old_group.attrs) {
    // The skipped names belong to the rebuilt group itself: its identity, its class and style, and
    // the brush data just written for the new brush. Copying the old values over them would bring
    // the previous brush back. A transform is not skipped, so a moved stroke stays where it was.
    const std::string_view local = svgscene::local_name(attr.qname);
    if (local == "id" || local == "class" || local == "style" || local == kNidAttr) continue;
    // rfind with position 0 is a starts-with test, so it covers each attribute that begins with
    // this prefix.
    if (attr.qname.rfind("data-wexo-brush", 0) == 0) continue;
    svgscene::apply_attr_pairs(new_group, {{attr.qname, attr.value}});
  }
}

// The object's own paint wins, and fill and stroke are filled in separately: an object with just a
// fill keeps it and takes the current stroke colour.
svgscene::BrushPaint paint_for(const Node& node, const VectorSession::Paint& current) {
  svgscene::BrushPaint paint = svgscene::brush_paint_of(node);
  if (paint.fill.empty()) paint.fill = current.fill;
  if (paint.stroke.empty()) paint.stroke = current.stroke;
  return paint;
}

// The element a pencil stroke redraws: the one selected path or stroke
// group, outside definitions and untransformed groups.
std::uint64_t redraw_target(svgscene::Scene& scene) {
  // Zero means no redraw, and pencilStroke then adds a new object. With two paths selected it
  // would be unclear which one is meant, so both are left alone.
  if (scene.selection.size() != 1) return 0;
  const std::uint64_t id = scene.selection.front();
  const Node* node = scene.find(id);
  if (node == nullptr || node->type != NodeType::element) return 0;
  const std::string_view name = svgscene::local_name(node->tag);
  if (name != "path" && !(name == "g" && svgscene::has_class(*node, svgscene::kBrushStrokeClass))) return 0;
  std::uint64_t current = id;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // Climbs from the element to the top. The element's own transform is not tested here; the loop
  // looks at its ancestors.
  while (scene.find_parent_index(current, &parent, &index)) {
    const Node* up = scene.find(parent);
    if (up == nullptr) break;
    if (up->type == NodeType::element) {
      const std::string_view up_name = svgscene::local_name(up->tag);
      // Content of these elements is drawn through references to it, so redrawing it could change
      // objects elsewhere in the document.
      for (std::string_view no : {"defs", "mask", "symbol", "marker", "clipPath", "pattern"}) {
        if (up_name == no) return 0;
      }
      // The stroke's points are not converted into an ancestor's coordinates, so a transformed
      // group would shift the redrawn path away from the pointer.
      if (!up->attr("transform").empty()) return 0;
    }
    current = parent;
  }
  return id;
}

}  // namespace

// Overwrites just the members the JSON states, so whatever the caller set or the BrushDef defaults
// hold stays otherwise. `markup`, `spacing`, `scale` and `follow` are not read here; the callers
// fill those in. `markups` is appended to, so the def passed in should be a fresh one.
void wexo_read_brush_def(const json& object, svgscene::BrushDef& def) {
  if (const auto it = object.find("markups"); it != object.end() && it->is_array()) {
    for (const json& entry : *it) {
      // Entries that are empty or no strings are dropped, which shifts the later ones forward:
      // ["a", "", "b"] gives two markups.
      if (entry.is_string() && !entry.get_ref<const std::string&>().empty()) def.markups.push_back(entry);
    }
  }
  if (const std::string s = text(object, "space_type"); !s.empty()) def.spaceType = svgscene::parse_brush_spacing_mode(s);
  if (const std::string s = text(object, "cycle"); !s.empty()) def.cycleMode = svgscene::parse_brush_variation(s);
  if (const std::string s = text(object, "rot_style"); !s.empty()) {
    def.rotStyle = svgscene::parse_brush_orientation(s);
  }
  if (const auto v = number(object, "count")) def.count = int32_of(*v);
  // Pairs each JSON key with a pointer to its member, so one loop reads them all. A new numeric
  // setting needs one more row.
  const std::pair<const char*, double svgscene::BrushDef::*> doubles[] = {
      {"adjust_fit", &svgscene::BrushDef::adjustFit},
      {"fade_start", &svgscene::BrushDef::fadeStart},
      {"fade_end", &svgscene::BrushDef::fadeEnd},
      {"rot_step", &svgscene::BrushDef::rotStep},
      {"rot_jitter", &svgscene::BrushDef::rotJitter},
      {"rot_center_x", &svgscene::BrushDef::rotCenterX},
      {"rot_center_y", &svgscene::BrushDef::rotCenterY},
      {"offset_jitter", &svgscene::BrushDef::offsetJitter},
      {"scale_jitter", &svgscene::BrushDef::scaleJitter},
      {"opacity_jitter", &svgscene::BrushDef::opacityJitter},
      {"size_velocity", &svgscene::BrushDef::sizeVelocity},
      {"opacity_velocity", &svgscene::BrushDef::opacityVelocity},
      {"spacing_velocity", &svgscene::BrushDef::spacingVelocity},
  };
  for (const auto& [key, field] : doubles) {
    if (const auto v = number(object, key)) def.*field = *v;
  }
  if (const auto v = number(object, "seed"); v && std::isfinite(*v) && *v >= 0) {
    constexpr double kRange = 4294967296.0;
    // Wraps the seed into 32 bits, since casting a larger double would be undefined: 4294967301
    // gives 5. Negative seeds never get here and leave the default.
    def.seed = static_cast<std::uint32_t>(std::trunc(*v - std::trunc(*v / kRange) * kRange));
  }
}

// Measures art that is not part of the scene: the fragment is parsed in a wrapper and the boxes of
// its top-level elements are gathered in `box`. The result is empty for empty markup or when
// nothing in it has a size.
Rect wexo_markup_bounds(const svgscene::Scene& scene, std::string_view markup) {
  Rect box;
  if (markup.empty()) return box;
  std::string wrapped(kSvgOpen);
  wrapped += markup;
  wrapped += "</svg>";
  const svgscene::Document doc = svgscene::parse_svg(wrapped);
  for (const Node& top : doc.root.children) {
    if (top.type != NodeType::element || svgscene::local_name(top.tag) != "svg") continue;
    for (const Node& child : top.children) {
      // The scene's root goes in, not the wrapper's, because a fragment may refer to elements that
      // exist just in the document.
      if (child.type == NodeType::element) wexo_use_aware_bounds(scene.root, child, svgscene::Mat3{}, box, 0);
    }
  }
  return box;
}

// This is the text stored on each brush stroke. The measured box replaces any x, y, w and h the
// definition states, so the stored size is the one the stroke was built with. The answer is empty
// when the input is no JSON object or cannot be written out.
std::string wexo_brush_def_json(std::string_view text, const Rect& box) {
  std::optional<json> object = parse_object(text);
  if (!object) return {};
  if (!box.empty()) set_box(*object, box);
  whole_numbers_as_integers(*object);
  return dump_json(*object).value_or(std::string());
}

// Builds a brush definition from scene nodes: the joined markup, each object's markup on its own,
// the definitions they refer to, and their common box. None when no node gives any markup.
std::optional<std::string> wexo_selection_definition_json(svgscene::Scene& scene,
                                                         const std::vector<std::uint64_t>& ids) {
  std::string markup;
  json markups = json::array();
  Rect box;
  std::int64_t count = 0;
  for (const std::uint64_t id : ids) {
    // Counts the ids passed in, before the lookup, so an id without a node still counts although
    // it adds no markup.
    ++count;
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    Node copy = *node;
    // The nids identify nodes of the scene, so they are removed from a copy; the selected objects
    // keep theirs.
    wexo_strip_nids(copy);
    const std::string xml = svgscene::to_xml(copy);
    if (!xml.empty()) {
      markup += xml;
      markups.push_back(xml);
    }
    if (node->type == NodeType::element) box.unite(wexo_subtree_bounds(scene, *node));
  }
  if (markup.empty()) return std::nullopt;
  // When the scene measure finds nothing, the markup itself is measured before the box is given
  // up.
  if (box.empty()) box = wexo_markup_bounds(scene, markup);
  json out = json::object();
  out["markup"] = markup;
  out["markups"] = std::move(markups);
  out["defs"] = svgscene::defs_markup_for(scene.root, markup, kDefinitionDefsLimit);
  if (box.empty()) {
    // With w and h at 0, art_json::stated_box later reads this as no box at all.
    out["x"] = out["y"] = out["w"] = out["h"] = 0;
  } else {
    set_box(out, box);
  }
  out["count"] = count;
  whole_numbers_as_integers(out);
  return dump_json(out);
}

// Gives a speed between 0 and 1 at each point, placed by its share of the stroke's length. Points
// at x 0, 9 and 36 with times 0, 0.02 and 0.05 at zoom 1 have speeds 450 and 900, so the positions
// are 0, 0.25, 1 and the values 0.5, 0.5, 1. The profile stays empty for fewer than two timed
// points or a stroke without length.
svgscene::VelocityProfile wexo_stroke_speed_profile(const std::vector<svgscene::Point>& points,
                                                    const std::vector<double>& times, double zoom) {
  svgscene::VelocityProfile profile;
  // Pairs points and times up to the shorter list, so surplus entries of either are ignored.
  const std::size_t n = std::min(points.size(), times.size());
  if (n <= 1) return profile;
  const double z = zoom > 0 ? zoom : 1;
  std::vector<double> running(n, 0);
  std::vector<double> speeds(n, 0);
  double speed = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = svgscene::distance(points[i - 1], points[i]);
    const double dt = times[i] - times[i - 1];
    // Two points with the same or a falling time keep the last known speed, which avoids a
    // division by zero. Multiplying by the zoom makes the same hand movement count alike at any
    // magnification.
    if (dt > 0) speed = z * d / dt;
    speeds[i] = speed;
    running[i] = running[i - 1] + d;
  }
  // The first point has no segment before it, so it borrows the speed of the first segment instead
  // of starting at 0.
  speeds[0] = speeds[1];
  const double total = running[n - 1];
  // Written as a negation so that a NaN length is refused along with 0.
  if (!(total > 0)) return profile;
  for (std::size_t i = 0; i < n; ++i) {
    profile.positions.push_back(running[i] / total);
    profile.values.push_back(std::clamp(speeds[i] / 900, 0.0, 1.0));
  }
  profile.positions.front() = 0;
  profile.positions.back() = 1;
  return profile;
}

svgscene::Scene* VectorBrushes::master() const { return session_.masterScene(); }

void VectorBrushes::setActiveBrushJSON(std::string_view text) {
  // Clears first, so text that cannot be read, or an empty one, leaves no active brush, and
  // pencilStroke then draws plain strokes.
  active_ = WexoActiveBrush{};
  const std::optional<json> object = parse_object(text);
  if (!object) return;
  // The parameter `text` hides the helper of the same name, hence the qualified call.
  const std::string markup = ::skiabridge::text(*object, "markup");
  // `active_.markup` is set just after this check, and pencilStroke takes a non-empty markup as
  // the sign of an active brush.
  if (markup.empty() || !svgscene::check_brush_markup(markup)) return;
  active_.markup = markup;
  active_.json = std::string(text);
  active_.id = ::skiabridge::text(*object, "id");
  if (const auto v = number(*object, "spacing")) active_.spacing = *v;
  if (const auto v = number(*object, "scale")) active_.scale = *v;
  if (const auto v = flag(*object, "follow")) active_.follow = *v;
  active_.def.markup = active_.markup;
  active_.def.spacing = active_.spacing;
  active_.def.scale = active_.scale;
  active_.def.follow = active_.follow;
  // Must come after the members above are copied, as it adds the remaining settings to the same
  // def.
  wexo_read_brush_def(*object, active_.def);
  // Kept as a fallback: pencilStroke measures the markup first and uses this box when that finds
  // nothing.
  active_.bboxHint = art_json::stated_box(*object);
}

std::optional<std::string> VectorBrushes::defineBrushJSON(const std::vector<std::string>& nids) {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    // Nids that name nothing, or none at all, fall back to the scene's own selection.
    if (ids.empty()) ids = master()->selection;
    if (ids.empty()) return std::nullopt;
    return wexo_selection_definition_json(*master(), ids);
  });
}

std::optional<std::string> VectorBrushes::defsMarkupForMarkup(std::string_view markup) const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    // Uses the same limit as wexo_selection_definition_json, so a definition gets the same
    // treatment on both routes.
    return svgscene::defs_markup_for(master()->root, markup, kDefinitionDefsLimit);
  });
}

// Works in two passes. The first builds a stroke group for each object without touching the scene;
// the second swaps them in within one transaction. Objects that have no outline or cannot be built
// are passed over, so the answer may name fewer objects than were given, and none when nothing was
// replaced.
std::optional<std::vector<std::string>> VectorBrushes::applyBrushToSelection(const std::vector<std::string>& nids,
                                                                             std::string_view text) {
  using Answer = std::optional<std::vector<std::string>>;
  if (master() == nullptr || text.empty()) return std::nullopt;
  return wexo_guarded<Answer>(std::nullopt, [&]() -> Answer {
    const std::optional<json> object = parse_object(text);
    if (!object) return std::nullopt;
    svgscene::BrushDef def;
    def.markup = ::skiabridge::text(*object, "markup");
    if (def.markup.empty()) return std::nullopt;
    if (const auto v = number(*object, "spacing")) def.spacing = *v;
    if (const auto v = number(*object, "scale")) def.scale = *v;
    if (const auto v = flag(*object, "follow")) def.follow = *v;
    wexo_read_brush_def(*object, def);
    const std::string brush_id = ::skiabridge::text(*object, "id");
    Rect box = wexo_markup_bounds(*master(), def.markup);
    // The measured box wins over the stated one, as the JSON may carry an outdated size. Without a
    // usable box there is no scale for the art, so the command stops.
    if (box.empty()) box = art_json::stated_box(*object);
    if (!usable_box(box)) return std::nullopt;
    const svgscene::ArtBox art = art_box(box);
    const std::string def_text = wexo_brush_def_json(text, box);
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return std::nullopt;
    const svgscene::IdSource next_id = svgscene::id_source(svgscene::make_id_allocator(*master()));
    const VectorSession::Paint current = session_.creation().currentPaintForFamily(std::nullopt);

    struct Built {
      std::uint64_t old = 0;
      Node group;
    };
    std::vector<Built> built;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      if (node == nullptr || node->type != NodeType::element) continue;
      std::uint64_t parent = 0;
      std::size_t index = 0;
      svgscene::BrushStrokeInfo old_info;
      // True for an object that already is a brush stroke. It is then rebuilt from the spine
      // stored in its attributes, not from the outline of its painted art, so changing brushes
      // again and again does not distort the path.
      const bool regroup =
          svgscene::has_class(*node, svgscene::kBrushStrokeClass) && svgscene::read_brush_attrs(*node, old_info);
      const std::string spine = regroup ? old_info.spine : svgscene::outline_path_data(*node);
      if (spine.empty()) continue;
      const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::ArcSampler::from_path_data(spine);
      // An object with no parent could not be replaced in its place, so it is passed over; the
      // position found is not used further.
      if (!sampler || !master()->find_parent_index(id, &parent, &index)) continue;
      // A rebuilt stroke passes on its old inner id; a first application leaves that member empty.
      const svgscene::BrushStrokeInfo info{spine, brush_id, def_text, regroup ? old_info.id : std::string()};
      const svgscene::BrushPaint paint = paint_for(*node, current);
      svgscene::BrushStrokeBuild build =
          svgscene::build_brush_stroke(*sampler, art, def, next_id, &info, nullptr, &paint);
      if (!build.ok) continue;
      if (regroup) {
        copy_brush_group_attrs(*node, build.group);
      } else if (const std::string transform = node->attr("transform"); !transform.empty()) {
        svgscene::apply_attr_pairs(build.group, {{"transform", transform}});
      }
      built.push_back({id, std::move(build.group)});
    }
    if (built.empty()) return std::nullopt;

    // One step for the whole selection, so that one undo takes it all back.
    svgscene::Transaction tx = master()->begin("Apply Brush");
    std::vector<std::uint64_t> made;
    for (Built& b : built) {
      // In the path's place, so that no sibling moves.
      const std::uint64_t node = tx.replace(b.old, std::move(b.group));
      if (node != 0) made.push_back(node);
    }
    if (made.empty()) {
      // If no replacement succeeded, the step is taken back, so that no empty "Apply Brush" lands
      // in the undo list.
      tx.rollback();
      return std::nullopt;
    }
    // Set inside the transaction, so that undo brings back the earlier selection together with the
    // paths.
    tx.set_selection(made);
    master()->commit(tx);
    return nids_array(*master(), made);
  });
}

// Refreshes strokes after their brush was edited. Just the groups whose stored brush id equals the
// definition's are kept: with strokes of "b1" and "b2" given and a definition of "b1", the second
// is left alone. The rest is applyBrushToSelection's rebuild from the stored spine.
std::optional<std::vector<std::string>> VectorBrushes::updateBrushOnSelection(const std::vector<std::string>& nids,
                                                                              std::string_view text) {
  if (master() == nullptr || text.empty() || nids.empty()) return std::nullopt;
  const std::optional<json> object = parse_object(text);
  if (!object) return std::nullopt;
  const std::string brush_id = ::skiabridge::text(*object, "id");
  // A brush without an id would match each stroke stored without one, so it is refused.
  if (brush_id.empty()) return std::nullopt;
  std::vector<std::string> kept;
  for (const std::string& nid : nids) {
    const std::uint64_t id = wexo_node_id_for_nid(master()->root, nid);
    const Node* node = id != 0 ? master()->find(id) : nullptr;
    svgscene::BrushStrokeInfo info;
    if (node == nullptr || !svgscene::has_class(*node, svgscene::kBrushStrokeClass) ||
        !svgscene::read_brush_attrs(*node, info) || info.brush_id != brush_id) {
      continue;
    }
    kept.push_back(nid);
  }
  if (kept.empty()) return std::nullopt;
  return applyBrushToSelection(kept, text);
}

std::optional<std::vector<std::string>> VectorBrushes::removeBrushFromSelection(
    const std::vector<std::string>& nids) {
  using Answer = std::optional<std::vector<std::string>>;
  // The stored spine of each stroke becomes a plain path again, painted with the current colours
  // and width. Objects that are no brush strokes are passed over, and with none left the document
  // stays unchanged.
  return wexo_guarded_on_nids<Answer>(master(), nids, [&](const std::vector<std::uint64_t>& ids) -> Answer {
    const VectorSession::Paint current = session_.creation().currentPaintForFamily(std::nullopt);
    const svgscene::StrokeStyle paint{current.stroke, current.fill,
                                      session_.creation().currentShapeStrokeWidth().value_or(1), 1, 1};
    std::vector<svgscene::RemoveBrushItem> items;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      svgscene::RemoveBrushItem item;
      item.group = id;
      if (node == nullptr || !svgscene::has_class(*node, svgscene::kBrushStrokeClass) ||
          !svgscene::read_brush_attrs(*node, item.info)) {
        continue;
      }
      // The spine is in the group's coordinates, so the restored path needs the group's transform
      // to stay in place.
      if (const std::string transform = node->attr("transform"); !transform.empty()) {
        item.extra.emplace_back("transform", transform);
      }
      items.push_back(std::move(item));
    }
    if (items.empty()) return std::nullopt;
    const svgscene::RemoveBrushResult result = svgscene::remove_brushes(
        *master(), items, paint, svgscene::id_source(svgscene::make_id_allocator(*master())), true, "Remove Brush");
    if (!result.ok) return std::nullopt;
    return nids_array(*master(), result.nodes);
  });
}

// Either redraws the one selected path or stroke group or adds a new object on top of the target
// layer. With an active brush it tries a brush stroke first; when that fails at any point, it goes
// on to the plain pencil stroke below, so a drawn line is not lost. None for fewer than two
// points.
std::optional<std::string> VectorBrushes::pencilStroke(const std::vector<svgscene::Point>& points,
                                                       const std::optional<std::vector<double>>& times,
                                                       std::optional<std::string_view> layer, double zoom) {
  if (master() == nullptr || points.size() < 2) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    svgscene::Scene& scene = *master();
    std::uint64_t target = redraw_target(scene);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    std::vector<std::pair<std::string, std::string>> carried;
    if (target != 0 && scene.find_parent_index(target, &parent, &index)) {
      const Node* node = scene.find(target);
      if (svgscene::local_name(node->tag) == "path") {
        for (const svgscene::Attr& attr : node->attrs) {
          const std::string_view local = svgscene::local_name(attr.qname);
          // The new points replace the old geometry and already lie where they were drawn, so the
          // old transform must go with the old "d". The remaining attributes, style among them,
          // pass to the new path. For a brush group nothing is carried over.
          if (local == "d" || local == "transform" || local == kNidAttr) continue;
          carried.emplace_back(attr.qname, attr.value);
        }
      }
    } else {
      target = 0;
      parent = wexo_target_layer(scene, layer.value_or(""), session_.layers().currentLayer());
      const Node* layer_node = parent != 0 ? scene.find(parent) : nullptr;
      if (layer_node == nullptr) return std::nullopt;
      // The end of the child list is the top of the layer in painting order.
      index = layer_node->children.size();
    }
    const svgscene::IdSource next_id = svgscene::id_source(svgscene::make_id_allocator(scene));
    const VectorSession::Paint current = session_.creation().currentPaintForFamily(std::nullopt);
    const svgscene::StrokeStyle style{current.stroke, current.fill,
                                      session_.creation().currentShapeStrokeWidth().value_or(1), 1, 1};

    if (!active_.markup.empty()) {
      // Dividing by the zoom keeps the fit equally tight on screen: at zoom 2 the tolerance is
      // 1.25 document units. A zoom that is zero, negative or not finite counts as 1.
      const double tolerance = zoom > 0 && std::isfinite(zoom) ? 2.5 / zoom : 2.5;
      const std::string d = svgscene::fit_stroke_path(points, tolerance);
      const std::unique_ptr<svgscene::ArcSampler> sampler =
          d.empty() ? nullptr : svgscene::ArcSampler::from_path_data(d);
      Rect box = wexo_markup_bounds(scene, active_.markup);
      if (box.empty()) box = active_.bboxHint;
      if (sampler && usable_box(box)) {
        svgscene::BrushDef def = active_.def;
        def.markup = active_.markup;
        // `active_.json` is the text as it was handed over; the box is written into it here, so
        // the stroke can later be rebuilt by updateBrushOnSelection.
        const svgscene::BrushStrokeInfo info{d, active_.id, wexo_brush_def_json(active_.json, box), {}};
        std::optional<svgscene::VelocityProfile> profile;
        // The profile is worked out just when one of the three settings reacts to speed. Without
        // times it comes out unusable, and the stroke is drawn without a profile.
        if (def.sizeVelocity != 0 || def.opacityVelocity != 0 || def.spacingVelocity != 0) {
          svgscene::VelocityProfile made = wexo_stroke_speed_profile(points, times.value_or(std::vector<double>{}), zoom);
          if (made.usable()) profile = std::move(made);
        }
        const svgscene::BrushPaint paint{current.fill, current.stroke};
        const svgscene::BrushStrokeResult result = svgscene::brush_stroke(
            scene, {parent, index, target}, *sampler, art_box(box), def, next_id, true, target != 0 ? "Redraw" : "",
            &info, profile ? &*profile : nullptr, &paint);
        if (result.ok && result.node != 0) {
          const std::vector<std::string> nids = nids_array(scene, {result.node});
          if (!nids.empty()) return nids.front();
        }
      }
    }

    std::optional<svgscene::StrokeReplace> replace;
    // Moves `carried` away, which is fine as the brush branch above does not read it. Without a
    // target `replace` stays empty and the engine inserts at `parent` and `index`.
    if (target != 0) replace = svgscene::StrokeReplace{target, std::move(carried), "Redraw"};
    const svgscene::StrokeResult result =
        svgscene::pencil_stroke(scene, parent, index, points, style, next_id, true, replace, zoom);
    if (!result.ok || result.id == 0) return std::nullopt;
    const std::vector<std::string> nids = nids_array(scene, {result.id});
    if (nids.empty()) return std::nullopt;
    return nids.front();
  });
}

std::optional<std::string> VectorBrushes::createPath(std::string_view d, std::optional<std::string_view> layer,
                                                     bool select) {
  if (master() == nullptr || d.empty()) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    svgscene::Scene& scene = *master();
    // An empty layer argument leaves the choice to the current layer, as in pencilStroke.
    const std::uint64_t parent = wexo_target_layer(scene, layer.value_or(""), session_.layers().currentLayer());
    const Node* layer_node = parent != 0 ? scene.find(parent) : nullptr;
    if (layer_node == nullptr) return std::nullopt;
    // Takes the id from an allocator over this scene, so that the new path does not share one with
    // an existing element.
    svgscene::IdAllocator ids(scene);
    const VectorSession::Paint current = session_.creation().currentPaintForFamily(std::nullopt);
    std::vector<std::pair<std::string, std::string>> attrs = {{"d", std::string(d)}, {"id", ids.next()}};
    wexo_new_paint_attrs(attrs, current.fill, current.stroke,
                         wexo_number_or_default(session_.creation().currentShapeStrokeWidth(), "1"), true);
    attrs.emplace_back("style", "pointer-events:inherit");
    svgscene::Transaction tx = scene.begin("Create path");
    const std::uint64_t node = tx.insert(parent, layer_node->children.size(), svgscene::make_element("path", attrs));
    if (node == 0) return std::nullopt;
    // Part of the same step, so undo restores the earlier selection too; with `select` off the
    // selection is left as it was.
    if (select) tx.set_selection({node});
    scene.commit(tx);
    const std::vector<std::string> nids = nids_array(scene, {node});
    if (nids.empty()) return std::nullopt;
    return nids.front();
  });
}

}  // namespace skiabridge
