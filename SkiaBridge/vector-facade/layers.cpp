// Layers of the master, addressed by name.

#include <nlohmann/json.hpp>

#include <algorithm>

#include "SkiaBridge/vector-facade/layers.h"

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::LayerInfo;
using svgscene::Node;

namespace {

constexpr const char* kDefaultLayerColours[] = {"#4F80FF", "#E03B3B", "#3BA84F", "#E0A800", "#B83BE0",
                                                "#00B3B3", "#E06A00", "#1E40AF", "#777777"};

// The layer's group, found in a tree without an index (the side document).
const Node* find_node(const Node& root, std::uint64_t id) { return root.find(id); }

// Turns a bottom-first layer list into palette records. The ids in layers are looked up in root,
// so both have to come from the same scene; a layer whose group is not found there is left out.
std::optional<std::string> layer_records(const std::vector<LayerInfo>& layers, const Node& root,
                                         std::string_view current) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  // Counts down from the end because the list is bottom first and the palette wants the top layer
  // first. The test comes before the decrement, so the unsigned index stops at 0 and an empty list
  // gives an empty array.
  for (std::size_t i = layers.size(); i-- > 0;) {
    const Node* group = find_node(root, layers[i].id);
    if (group == nullptr || group->attr("id") == svgscene::kGuidesLayerId) continue;
    const std::string name = utf8_or_empty(layer_display_name(layers[i].name));
    std::string colour = group->attr("data-wexo-color");
    // The colour goes by the position from the bottom, with skipped layers counted too. Index 0
    // gets #4F80FF, index 8 gets #777777 and index 9 starts over with #4F80FF; a layer without its
    // own colour can therefore change colour when it is moved.
    if (colour.empty()) colour = kDefaultLayerColours[i % 9];
    // The empty test keeps a layer with an empty display name from being marked when no current
    // name is given. Layers of equal name are all marked, since only the name is compared.
    records.push_back({{"name", name},
                       {"visible", layers[i].visible},
                       {"locked", layers[i].locked},
                       {"current", !current.empty() && name == current},
                       {"color", colour}});
  }
  // With the replace handler a byte sequence that is not valid UTF-8 becomes the replacement
  // character; the default handler would throw here.
  return records.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Position of the named layer in the bottom-first list.
std::optional<std::size_t> layer_position(const std::vector<LayerInfo>& layers, std::uint64_t id) {
  // Compares ids and not names, so among layers of equal name the position is that of the one
  // already resolved.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

VectorLayers::VectorLayers(VectorSession& session) : session_(session) {}

// Defined here and not in the header because the header only declares Document, and unique_ptr
// needs the complete type to delete it.
VectorLayers::~VectorLayers() = default;

svgscene::Scene* VectorLayers::master() const { return session_.masterScene(); }

void VectorLayers::closePreview() { session_.transforms().closePreview(); }

// A missing text keeps the previous side document. An empty text is still a text: it is parsed and
// replaces what was there.
bool VectorLayers::ingestSideDocument(std::optional<std::string_view> svg) {
  if (!svg) return false;
  sideDocument_ = std::make_unique<svgscene::Document>(svgscene::parse_svg(*svg));
  return true;
}

std::optional<std::string> VectorLayers::masterLayersJSON(std::string_view current) const {
  if (!master()) return std::nullopt;
  return layer_records(svgscene::list_layers(*master()), master()->root, current);
}

std::optional<std::string> VectorLayers::sideLayersJSON(std::string_view current) const {
  if (!sideDocument_) return std::nullopt;
  // The side document has no history: a scene over a copy lists its layers.
  const svgscene::Scene scene(svgscene::Document{sideDocument_->root, sideDocument_->report});
  // Uses scene.root and not the side document's own root, so that the listed ids and the searched
  // tree belong together.
  return layer_records(svgscene::list_layers(scene), scene.root, current);
}

std::optional<std::string> VectorLayers::currentLayerName() const {
  if (!master()) return std::nullopt;
  // The stored name is resolved by wexo_target_layer, so the answer can differ from
  // currentLayer(), for instance while that is still empty.
  const std::uint64_t id = wexo_target_layer(*master(), {}, currentLayer_);
  for (const LayerInfo& layer : svgscene::list_layers(*master())) {
    if (layer.id == id) return layer_display_name(layer.name);
  }
  return std::nullopt;
}

bool VectorLayers::setCurrentLayer(std::string_view name) {
  // Only a name that resolves to a layer is accepted; otherwise the earlier current layer stays.
  if (!master() || wexo_layer_id_by_name(*master(), name) == 0) return false;
  currentLayer_ = std::string(name);
  return true;
}

bool VectorLayers::create(std::string_view name) {
  if (!master()) return false;
  closePreview();
  std::string used(name);
  if (used.empty()) {
    // Tries 1, 2, 3 and so on until a name finds no layer. With "Layer 1" and "Layer 3" present
    // the new one is "Layer 2"; the loop ends because the master holds a finite number of layers.
    for (int n = 1;; ++n) {
      used = "Layer " + std::to_string(n);
      if (wexo_layer_id_by_name(*master(), used) == 0) break;
    }
  }
  if (svgscene::layer_create(*master(), used) == 0) return false;
  currentLayer_ = used;
  return true;
}

bool VectorLayers::remove(std::string_view name) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  if (!svgscene::layer_delete(*master(), id)) return false;
  // The current layer is chosen anew after each deletion, even when another layer than the current
  // one was deleted. The list is read after the deletion and walked from its end, so the topmost
  // remaining layer is taken; if only the guides layer is left, the name stays empty.
  currentLayer_.clear();
  const std::vector<LayerInfo> layers = svgscene::list_layers(*master());
  // The guides layer never becomes current.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const Node* group = master()->find(it->id);
    if (group != nullptr && group->attr("id") != svgscene::kGuidesLayerId) {
      currentLayer_ = layer_display_name(it->name);
      break;
    }
  }
  return true;
}

bool VectorLayers::rename(std::string_view name, std::string_view new_name) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  const std::string old_name(name);
  if (!svgscene::layer_rename(*master(), id, new_name)) return false;
  // The current layer is kept by name and not by id, so it has to follow the rename or it would
  // point at a name that is gone.
  if (currentLayer_ == old_name) currentLayer_ = std::string(new_name);
  return true;
}

bool VectorLayers::setVisible(std::string_view name, bool visible) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  // The result says that the layer was found, not that its visibility changed.
  svgscene::layer_set_visible(*master(), id, visible);
  return true;
}

bool VectorLayers::setLocked(std::string_view name, bool locked) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  svgscene::layer_set_locked(*master(), id, locked);
  return true;
}

bool VectorLayers::setColor(std::string_view name, std::string_view hex) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  // Here the engine's own answer is passed on, unlike in setVisible and setLocked.
  return svgscene::layer_set_color(*master(), id, hex);
}

bool VectorLayers::setOptions(std::string_view name, std::string_view new_name, std::string_view hex,
                                          bool visible, bool locked) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  const std::string old_name(name);
  if (!svgscene::layer_set_options(*master(), id, new_name, hex, visible, locked)) return false;
  // The current name follows only when the new name leads back to this same layer. If a lower
  // layer already bears it, the lookup finds that one and the current name is left alone.
  if (!new_name.empty() && new_name != old_name && currentLayer_ == old_name &&
      wexo_layer_id_by_name(*master(), new_name) == id) {
    currentLayer_ = std::string(new_name);
  }
  return true;
}

bool VectorLayers::move(std::string_view name, std::int64_t delta) {
  if (!master() || delta == 0) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  const std::vector<LayerInfo> layers = svgscene::list_layers(*master());
  const std::optional<std::size_t> position = layer_position(layers, id);
  if (!position) return false;
  const std::int64_t last = static_cast<std::int64_t>(layers.size()) - 1;
  const std::int64_t from = static_cast<std::int64_t>(*position);
  // Saturating: a delta near the integer limits must not wrap.
  const std::int64_t target = delta > 0 ? (delta > last - from ? last : from + delta)
                                        : (-delta > from ? 0 : from + delta);
  // A layer already at the end it is pushed towards is refused before the preview is closed, so a
  // move without effect leaves an open preview alone.
  if (target == from) return false;
  closePreview();
  return svgscene::layer_move(*master(), id, static_cast<std::size_t>(target));
}

bool VectorLayers::clone(std::string_view name, std::string_view new_name) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  closePreview();
  // The plan tells how many ids the copy needs. It is asked for after the preview is closed, so
  // the count fits the tree that is then cloned.
  const std::size_t needed = svgscene::layer_clone_plan(*master(), id);
  svgscene::IdAllocator allocator(*master());
  std::vector<std::string> ids;
  ids.reserve(needed);
  for (std::size_t i = 0; i < needed; ++i) ids.push_back(allocator.next());
  if (svgscene::layer_clone(*master(), id, new_name, ids) == 0) return false;
  currentLayer_ = std::string(new_name);
  return true;
}

bool VectorLayers::mergeDown(std::string_view name) {
  if (!master()) return false;
  const std::uint64_t id = wexo_layer_id_by_name(*master(), name);
  if (id == 0) return false;
  const std::vector<LayerInfo> layers = svgscene::list_layers(*master());
  const std::optional<std::size_t> position = layer_position(layers, id);
  if (!position) return false;
  // The name of the layer below is read before the merge, while the positions still hold. At
  // position 0 there is none, and the current layer is then left as it is.
  const std::string below = *position > 0 ? layer_display_name(layers[*position - 1].name) : std::string();
  closePreview();
  if (!svgscene::layer_merge_down(*master(), id)) return false;
  if (!below.empty()) currentLayer_ = below;
  return true;
}

bool VectorLayers::mergeAll() {
  if (!master()) return false;
  const std::vector<LayerInfo> layers = svgscene::list_layers(*master());
  // The front of the list is the bottom layer. Its name is copied before the merge, because the
  // current layer moves to it only once the merge has succeeded.
  const std::string bottom = layers.empty() ? std::string() : layer_display_name(layers.front().name);
  closePreview();
  if (!svgscene::layer_merge_all(*master())) return false;
  if (!bottom.empty()) currentLayer_ = bottom;
  return true;
}

bool VectorLayers::reverse() {
  if (!master()) return false;
  closePreview();
  return svgscene::layers_reverse(*master());
}

}  // namespace skiabridge
