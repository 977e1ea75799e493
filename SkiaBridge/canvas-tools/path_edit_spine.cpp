// Path edit on a brush stroke: the session edits the spine the stroke
// group remembers, and every committed spine is stamped anew in the
// group's place.

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "vector-engine/commands/stroke_elements.h"
#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/effects/brush_art_paint.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// How far up a stroke group is looked for from an element of its art.
constexpr int kSpineGroupReach = 64;

bool is_stroke_group(const svgscene::Node& n) {
  return n.type == svgscene::NodeType::element && svgscene::has_class(n, svgscene::kBrushStrokeClass) &&
         !n.attr("data-wexo-brush-spine").empty();
}

// The definition and art box a stroke group was stamped with: the brush
// JSON's markup (required), spacing, scale and follow, and its box, whose
// width or height must be positive. False for anything else.
bool read_spine_brush(const std::string& text, svgscene::BrushDef* def, svgscene::ArtBox* box) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  *def = svgscene::BrushDef{};
  const auto markup = j.find("markup");
  if (markup == j.end() || !markup->is_string()) return false;
  def->markup = markup->get<std::string>();
  if (def->markup.empty()) return false;
  auto number = [&](const char* key, double* out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    *out = it->get<double>();
    return std::isfinite(*out);
  };
  number("spacing", &def->spacing);
  number("scale", &def->scale);
  double follow = 0;
  if (number("follow", &follow)) def->follow = follow != 0;
  double x = 0, y = 0, w = 0, h = 0;
  if (!number("w", &w) || !number("h", &h) || !(w > 0 || h > 0)) return false;
  if (!number("x", &x)) x = 0;
  if (!number("y", &y)) y = 0;
  *box = {x, y, w, h};
  return true;
}

}  // namespace

std::uint64_t pe_brush_spine_group(const svgscene::Scene& scene, std::uint64_t id) {
  const svgscene::Node* n = id ? scene.find(id) : nullptr;
  for (int i = 0; n && i < kSpineGroupReach; ++i) {
    if (is_stroke_group(*n)) return n->id;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // The scene's parent index is a cache of the tree: asking it changes
    // nothing the caller can see.
    if (!const_cast<svgscene::Scene&>(scene).find_parent_index(n->id, &parent, &index)) break;
    n = scene.find(parent);
  }
  return 0;
}

bool PathEditSession::enterSpineEditGroup(const svgscene::Scene& scene, std::uint64_t group) {
  const svgscene::Node* node = group ? scene.find(group) : nullptr;
  svgscene::BrushStrokeInfo info;
  if (!node || !svgscene::read_brush_attrs(*node, info)) return false;
  svgscene::BrushDef def;
  svgscene::ArtBox art;
  if (!read_spine_brush(info.def, &def, &art)) return false;
  if (pathEdit && peSpineGroup == group) return true;
  pathEdit = true;
  pathEditNode = 0;
  peSpineGroup = group;
  peSpineBrush = std::move(def);
  peSpineArt = art;
  peSpineInfo = std::move(info);
  peRaw = svgscene::tokenize_path_cmds(peSpineInfo.spine);
  peDraft.clear();
  peAbs = svgscene::world_transform(scene.root, group);
  peInv = pe_inverse(peAbs);
  rebuildPEGripsFrom(peRaw);
  peSelected.clear();
  for (const PEGrip& g : peGrips) {
    if (!g.ctrl) {
      peSelected.push_back(g.seg);
      break;
    }
  }
  resetGesture();
  peCo.clear();
  wexo_skiaproto_log("[SkiaProto][pathedit] enter SPINE group=" + std::to_string(group) +
                     " segs=" + std::to_string(peRaw.size()) + " grips=" + std::to_string(peGrips.size()));
  return true;
}

bool PathEditSession::peRestampSpineD(const std::string& d, svgscene::Transaction& tx) {
  svgscene::Scene* scene = tx.scene;
  if (!scene || !peSpineGroup || d.empty()) return false;
  const svgscene::Node* group = scene->find(peSpineGroup);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!group || !scene->find_parent_index(peSpineGroup, &parent, &index)) return false;
  const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::ArcSampler::from_path_data(d);
  if (!sampler) return false;
  const svgscene::BrushStrokeInfo info{d, peSpineInfo.brush_id, peSpineInfo.def, group->attr("id")};
  // One-coloured art keeps the colour it was stamped in.
  const svgscene::BrushPaint paint = svgscene::brush_paint_of(*group);
  svgscene::BrushStrokeBuild build =
      svgscene::build_brush_stroke(*sampler, peSpineArt, peSpineBrush,
                                   svgscene::id_source(svgscene::make_id_allocator(*scene)), &info, nullptr, &paint);
  if (!build.ok) return false;
  // The group's own attributes (its transform, opacity, …) go along.
  for (const svgscene::Attr& attr : group->attrs) {
    const std::string_view local = svgscene::local_name(attr.qname);
    if (local == "id" || local == "class" || local == "style" || local == "data-wexo-nid") continue;
    if (attr.qname.rfind("data-wexo-brush", 0) == 0) continue;
    svgscene::apply_attr_pairs(build.group, {{attr.qname, attr.value}});
  }
  const std::uint64_t old = peSpineGroup;
  const std::uint64_t made = tx.insert(parent, index, std::move(build.group));
  if (made == 0) return false;
  tx.remove(old);
  peSpineGroup = made;
  peSpineInfo.spine = d;
  return true;
}

}  // namespace skiabridge
