#include "SkiaBridge/vector-facade/vector_session.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/guides.h"
#include "SkiaBridge/vector-facade/hatches.h"
#include "SkiaBridge/vector-facade/image_trace.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "SkiaBridge/vector-facade/patterns.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "vector-engine/geometry/id_allocator.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;

namespace {

bool is_object_tag(const Node& node) {
  static const std::unordered_set<std::string_view> kTags = {"path", "rect", "circle",  "ellipse", "line",
                                                             "polyline", "polygon", "text", "tspan", "image",
                                                             "use", "g", "a"};
  return kTags.count(svgscene::local_name(node.tag)) != 0;
}

// Pre-order with an inside-definitions flag that a "defs" element sets for
// its subtree.
template <class Visit>
void walk_with_defs_flag(Node& root, const Visit& visit) {
  std::vector<std::pair<Node*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [node, in_defs] = stack.back();
    stack.pop_back();
    bool child_flag = in_defs;
    if (node->type == NodeType::element) {
      visit(*node, in_defs);
      child_flag = in_defs || svgscene::local_name(node->tag) == "defs";
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({&*it, child_flag});
  }
}

}  // namespace

VectorSession::VectorSession()
    : create_(std::make_unique<VectorCreate>(*this)),
      edit_(std::make_unique<VectorEdit>(*this)),
      layers_(std::make_unique<VectorLayers>(*this)),
      transform_(std::make_unique<VectorTransform>(*this)),
      guides_(std::make_unique<VectorGuides>(*this)),
      structure_(std::make_unique<VectorStructure>(*this)),
      pathfinder_(std::make_unique<VectorPathfinder>(*this)),
      pathEdits_(std::make_unique<VectorPathEdits>(*this)),
      symbols_(std::make_unique<VectorSymbols>(*this)),
      strokes_(std::make_unique<VectorStrokes>(*this)),
      brushes_(std::make_unique<VectorBrushes>(*this)),
      clipboard_(std::make_unique<VectorClipboard>(*this)),
      text_(std::make_unique<VectorText>(*this)),
      attributes_(std::make_unique<VectorAttributes>(*this)),
      arrangement_(std::make_unique<VectorArrangement>(*this)),
      swatches_(std::make_unique<VectorSwatches>(*this)),
      paint_(std::make_unique<VectorPaint>(*this)),
      visibility_(std::make_unique<VectorVisibility>(*this)),
      geometry_(std::make_unique<VectorGeometry>(*this)),
      patterns_(std::make_unique<VectorPatterns>(*this)),
      effects_(std::make_unique<VectorEffects>(*this)),
      imageTrace_(std::make_unique<VectorImageTrace>(*this)),
      hatches_(std::make_unique<VectorHatches>(*this)) {
  // Texts measure alike with or without a canvas.
  wexo_install_text_measure();
}

VectorSession::~VectorSession() {
  // The preview refers into the master: end it while the master lives.
  transform_->closePreview();
}

// ---- scenes ----

svgscene::Scene* VectorSession::wexoTextSceneForNids(const std::vector<std::string>& nids) const {
  auto holds_any = [&](const svgscene::Scene& scene) {
    const NidIndex index(scene.root);
    for (const std::string& nid : nids) {
      if (index.find(nid) != 0) return true;
    }
    return false;
  };
  // The master's answer takes the selection's own nodes when the nids are its.
  if (master_ && !wexo_node_ids_for_nids(*master_, nids).empty()) return master_.get();
  if (std::shared_ptr<svgscene::Scene> text_scene = divuzTextScene_.lock(); text_scene && holds_any(*text_scene)) {
    return text_scene.get();
  }
  return master_.get();
}

// ---- nids and element ids ----

void VectorSession::masterSeedUnmarkedNids() {
  if (!master_) return;
  std::int64_t counter = wexo_max_nid(master_->root, 0);
  counter = wexo_dedupe_nids(master_->root, counter);
  walk_with_defs_flag(master_->root, [&](Node& element, bool in_defs) {
    if (!element.attr(kNidAttr).empty()) return;
    const bool has_id = !element.attr("id").empty();
    if (!has_id && (in_defs || !is_object_tag(element))) return;
    wexo_write_nid(element, ++counter);
  });
}

std::int64_t VectorSession::masterEnsureElementIds() {
  if (!master_) return 0;
  svgscene::IdAllocator ids(*master_);
  std::int64_t count = 0;
  walk_with_defs_flag(master_->root, [&](Node& element, bool in_defs) {
    if (in_defs) return;
    const std::string_view local = svgscene::local_name(element.tag);
    if (local == "defs" || local == "tspan" || !is_object_tag(element)) return;
    if (!element.attr("id").empty()) return;
    const std::string fresh = ids.next();
    for (const svgscene::Attr& attr : element.attrs) {
      if (attr.qname == "id") return;
    }
    element.attrs.push_back(svgscene::make_attr("id", fresh));
    ++count;
  });
  return count;
}

std::vector<std::string> VectorSession::existingNids(const std::vector<std::uint64_t>& ids) const {
  std::vector<std::string> out;
  if (!master_) return out;
  for (const auto [node, nid] : wexo_named_nodes(*master_, ids)) {
    if (node != nullptr && nid != nullptr && !nid->value.empty()) out.push_back(nid->value);
  }
  return out;
}

}  // namespace skiabridge
