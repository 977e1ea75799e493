// The layer tree as the interface reads it, the active layer, and New Layer
// and New Group.

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/layers/layer_arrangement.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/new_layers.h"

namespace skiabridge {

namespace {

// Blend codes in menu order: dissolve (1) comes after luminosity.
constexpr std::uint8_t kBlendMenuOrder[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                            15, 16, 1,  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
// Last entry of the menu order. newLayer turns it into code 0, while newGroup sets pass-through as
// a flag on the group instead.
constexpr std::uint8_t kPassThroughCode = 27;

}  // namespace

std::vector<WexoDivuzLayerInfo> WexoDivuzModel::layerTree() const {
  std::vector<WexoDivuzLayerInfo> rows;
  // Without a document the list is empty rather than an error.
  if (!doc_) return rows;
  for (const photodoc::LayerInfo& info : photodoc::layer_tree_of(*doc_)) rows.push_back(WexoDivuzLayerInfo::fromInfo(info));
  return rows;
}

std::optional<WexoDivuzLayerInfo> WexoDivuzModel::layerInfo(std::uint64_t layerId) const {
  photodoc::LayerInfo info;
  if (!doc_ || !photodoc::layer_info_of(*doc_, layerId, info)) return std::nullopt;
  return WexoDivuzLayerInfo::fromInfo(info);
}

// Id 0 means no layer throughout these methods, and newLayer and newGroup return it on failure.
std::uint64_t WexoDivuzModel::activeLayerId() const { return doc_ ? doc_->active_layer : 0; }

bool WexoDivuzModel::activeLayerHasTransparency() const {
  photodoc::Layer* layer = activeLayer();
  // is_pixel has to be tested before the static_cast, which checks nothing itself and would
  // misread another kind of layer.
  return layer && layer->is_pixel() && static_cast<photodoc::PixelLayer*>(layer)->alpha.has_value();
}

bool WexoDivuzModel::activeLayerBelowIsPixel() const {
  std::uint64_t below = doc_ ? layerBelow(doc_->active_layer) : 0;
  // A nonzero id can only come from an open document, so doc_ needs no second test here.
  photodoc::Layer* layer = below ? doc_->layers.find(below) : nullptr;
  return layer && layer->is_pixel();
}

std::uint64_t WexoDivuzModel::layerBelow(std::uint64_t layerId) const {
  // A missing document or id 0 is answered here with 0, without asking the engine.
  return doc_ && layerId ? photodoc::layer_below(*doc_, layerId) : 0;
}

std::uint64_t WexoDivuzModel::layerAbove(std::uint64_t layerId) const {
  return doc_ && layerId ? photodoc::layer_above(*doc_, layerId) : 0;
}

std::string WexoDivuzModel::uniqueLayerName(const std::string& base) const {
  if (!doc_) return base;
  return photodoc::layer_ops::unique_layer_name(*doc_, base);
}

const std::vector<std::string>& WexoDivuzModel::blendKeys() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. A position in the list is a menu row and not a blend code: row 1 holds the key of code
  // 2, and row 16 the key of code 1.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (std::uint8_t code : kBlendMenuOrder) list.emplace_back(photodoc::layer_blend_entry(code).key);
    return list;
  }();
  return keys;
}

bool WexoDivuzModel::setActiveLayer(std::uint64_t layerId) {
  if (!doc_) return false;
  // Choosing the layer that is already active succeeds without a notice or a redraw.
  if (doc_->active_layer == layerId) return true;
  if (!photodoc::set_active_layer(*doc_, layerId, nullptr)) return false;
  // A mask view belonging to another layer is closed before observers are notified, so they don't
  // read the new active layer alongside the old mask view.
  if (maskViewLayerId() != layerId) wexo_clearMaskView();
  notify();
  if (auto view = boundView_.lock()) view->divuzSetNeedsRender();
  return true;
}

std::uint64_t WexoDivuzModel::newLayer(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                                       std::string* error) {
  if (!requireDocument(error)) return 0;
  std::uint8_t code = 0;
  // An unknown key and pass-through both fall back to code 0, so a bad key does not stop the layer
  // from being made.
  if (!photodoc::blend_mode_from_key(blendKey, &code) || code == kPassThroughCode) code = 0;
  // Values from 0 to 254 are kept and everything else becomes 255: 128 stays 128, while -1 and 300
  // both give 255. The range test comes before the narrowing cast, which would otherwise wrap 300
  // to 44.
  std::uint8_t alpha = opacity >= 0 && opacity <= 254 ? static_cast<std::uint8_t>(opacity) : 255;
  std::string engine_error;
  std::uint64_t id = photodoc::layer_ops::new_layer(*doc_, *history_, name, 0, true,
                                                    static_cast<photodoc::LayerBlend>(code), alpha, &engine_error);
  if (id == 0 && error) *error = engine_error.empty() ? "The layer could not be created." : engine_error;
  return id;
}

std::uint64_t WexoDivuzModel::newGroup(const std::string& name, std::string* error) {
  if (!requireDocument(error)) return 0;
  if (doc_->mode == photodoc::Mode::Bitmap || doc_->mode == photodoc::Mode::Indexed) {
    if (error) *error = "This mode holds a single Background \u2014 convert the mode first.";
    return 0;
  }
  // Tested before the group is built, since inserting it is to be a History step of its own.
  if (history_->open) {
    if (error) *error = "A History step is already open.";
    return 0;
  }
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  photodoc::layer_ops::insertion_point(*doc_, 0, parent, index);
  // The group is filled in before it is moved into insert_layer_step; after the move this pointer
  // is empty and the group can no longer be reached through it.
  auto group = std::make_unique<photodoc::GroupLayer>();
  group->name = name.empty() ? photodoc::layer_ops::unique_layer_name(*doc_, "Group") : name;
  group->groupOpen = true;
  group->passThrough = true;
  std::uint64_t id = photodoc::layer_ops::insert_layer_step(*doc_, *history_, std::move(group), parent, index,
                                                            "New Group");
  if (id == 0 && error) *error = "The group could not be created.";
  return id;
}

}  // namespace skiabridge
