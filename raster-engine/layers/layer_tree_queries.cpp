/*
 * Flattens the layer tree into panel rows, finds neighbours and free names, and turns one stored
 * pixel into display RGBA. The rows come from a single recursive walk that hands each group's
 * effective visibility down to its children. The lookup of one row runs the same walk and picks
 * from its result, so the two agree. The name helpers share one exact-match test against the
 * document's layers and count upwards until it fails. Nothing here writes to the document.
 */
#include "raster-engine/layers/layer_tree_queries.h"

#include <algorithm>
#include <cmath>

#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc {

namespace {

// `index` is the layer's place in its own list, with 0 at the bottom, and `inherited_visible`
// stands for all enclosing groups together. Fields that belong to one kind of layer are set only
// for that kind and otherwise keep the defaults of LayerInfo.
LayerInfo info_of(const DivuzDocument& document, const Layer& layer, std::uint64_t parent_id, std::int32_t index,
                  std::int32_t depth, bool inherited_visible) {
  LayerInfo info;
  info.id = layer.id;
  info.parent_id = parent_id;
  info.index = index;
  info.name = layer.name;
  info.kind = layer.kind();
  info.visible = layer.visible;
  info.effectively_visible = layer.visible && inherited_visible;
  info.locked = layer.locked;
  info.opacity = layer.opacity;
  info.blend = static_cast<std::uint8_t>(layer.blend);
  info.clip_to_below = layer.clipToBelow;
  if (layer.mask) {
    info.has_mask = true;
    info.mask_enabled = layer.mask->enabled;
    info.mask_linked = layer.mask->linked;
  }
  info.has_vector_mask = layer.vectorMaskPathId.has_value();
  info.vector_mask_enabled = layer.vectorMaskEnabled;
  // An absent path gives an empty string; has_vector_mask is what tells the two cases apart.
  info.vector_mask_path_id = layer.vectorMaskPathId.value_or(std::string());
  info.depth = depth;
  info.is_active = layer.id == document.active_layer;
  info.bounds = layer_extent(layer);
  switch (layer.kind()) {
    case kPixelLayer:
      info.is_background = static_cast<const PixelLayer&>(layer).background;
      break;
    case kGroupLayer: {
      const auto& group = static_cast<const GroupLayer&>(layer);
      info.group_open = group.groupOpen;
      info.pass_through = group.passes_through();
      // Replaces the group's own blend mode stored above, so this must stay after that assignment.
      if (info.pass_through) info.blend = kBlendPassThrough;
      break;
    }
    case kSmartObjectLayer: {
      const auto& smart = static_cast<const SmartObjectLayer&>(layer);
      info.source_name = smart.source_name;
      info.smart_kind = smart_kind_name(smart.source_kind);
      info.source_path = smart.source_path;
      break;
    }
    default:
      break;
  }
  return info;
}

void walk(const DivuzDocument& document, const LayerList& list, std::uint64_t parent_id, std::int32_t depth,
          bool inherited_visible, std::vector<LayerInfo>& out) {
  // Lists run bottom to top, so counting down puts the top sibling first: three layers give 2, 1,
  // 0. Testing before the decrement keeps the unsigned index from wrapping on an empty list.
  for (std::size_t i = list.size(); i-- > 0;) {
    const Layer& layer = *list[i];
    out.push_back(info_of(document, layer, parent_id, static_cast<std::int32_t>(i), depth, inherited_visible));
    if (layer.is_group()) {
      // Read from the row just pushed, before the recursion appends others behind it. One hidden
      // group thus marks its whole subtree as not effectively visible.
      const bool visible = out.back().effectively_visible;
      walk(document, static_cast<const GroupLayer&>(layer).children, layer.id, depth + 1, visible, out);
    }
  }
}

std::uint64_t sibling(DivuzDocument& document, std::uint64_t id, std::int32_t step) {
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return 0;
  // Signed 64-bit arithmetic lets index 0 with step -1 become -1 and fail the range test instead
  // of wrapping. The search stays inside one list and does not step out of a group.
  const std::int64_t j = static_cast<std::int64_t>(at.index) + step;
  if (j < 0 || j >= static_cast<std::int64_t>(at.list->size())) return 0;
  return (*at.list)[static_cast<std::size_t>(j)]->id;
}

// Clamping first keeps out-of-gamut values within 0 to 255, so the narrowing cast cannot wrap.
std::uint8_t to_display_byte(double linear) {
  return static_cast<std::uint8_t>(std::lround(color::srgb_encode(std::clamp(linear, 0.0, 1.0)) * 255.0));
}

}  // namespace

std::vector<LayerInfo> layer_tree_of(const DivuzDocument& document) {
  std::vector<LayerInfo> out;
  out.reserve(static_cast<std::size_t>(document.layers.count()));
  walk(document, document.layers.roots, 0, 0, true, out);
  return out;
}

bool layer_info_of(const DivuzDocument& document, std::uint64_t id, LayerInfo& out) {
  // Builds all rows to return one, so a caller that needs many should call layer_tree_of once. The
  // loop keeps the temporary vector alive, which makes moving the row out valid.
  for (LayerInfo& info : layer_tree_of(document)) {
    if (info.id == id) {
      out = std::move(info);
      return true;
    }
  }
  return false;
}

std::uint64_t layer_below(DivuzDocument& document, std::uint64_t id) { return sibling(document, id, -1); }
std::uint64_t layer_above(DivuzDocument& document, std::uint64_t id) { return sibling(document, id, +1); }

const char* smart_kind_name(std::int32_t source_kind) {
  static const char* const kNames[] = {"svg", "pdf", "ai", "tiff", "image"};
  return source_kind >= 0 && source_kind < 5 ? kNames[source_kind] : "";
}

void layer_pixel_rgba(const DivuzDocument& document, const PixelLayer& layer, std::int32_t row, std::int32_t col,
                      std::uint8_t out[4]) {
  const std::size_t n = layer.planes.size();
  // Reads plane k at the pixel, or gives `missing` when the plane does not exist or holds no data.
  auto plane = [&](std::size_t k, std::uint8_t missing) -> std::uint32_t {
    return k < n && layer.planes[k].has_data() ? layer.planes[k].row(row)[col] : missing;
  };
  const std::uint32_t p0 = plane(0, 0);
  std::uint32_t r = 0, g = 0, b = 0;
  switch (document.mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
    case Mode::Multichannel:
      r = g = b = p0;
      break;
    case Mode::Indexed:
      r = document.color_table.r[p0];
      g = document.color_table.g[p0];
      b = document.color_table.b[p0];
      break;
    case Mode::RGB:
      r = p0;
      // An RGB layer with a single plane shows as grey.
      g = n > 1 ? plane(1, 0) : p0;
      b = n > 1 ? plane(2, 0) : p0;
      break;
    case Mode::CMYK: {
      // Planes hold 255 for no ink, so colour is a product with black. Adding 127 rounds to
      // nearest: 128 and 128 give (16384 + 127) / 255 = 64.
      const std::uint32_t k = n >= 4 ? plane(3, 255) : 255;
      r = (p0 * k + 127) / 255;
      g = (plane(1, 255) * k + 127) / 255;
      b = (plane(2, 255) * k + 127) / 255;
      break;
    }
    case Mode::Lab: {
      const double L = p0 * 100.0 / 255.0;
      // Lab a and b are stored with an offset of 128, so byte 128 is neutral and byte 0 means
      // -128.
      const double a = n >= 2 ? static_cast<double>(plane(1, 128)) - 128.0 : 0.0;
      const double bb = n >= 3 ? static_cast<double>(plane(2, 128)) - 128.0 : 0.0;
      double lr = 0, lg = 0, lb = 0;
      color::lab_to_linear_rgb(&lr, &lg, &lb, L, a, bb);
      r = to_display_byte(lr);
      g = to_display_byte(lg);
      b = to_display_byte(lb);
      break;
    }
  }
  out[0] = static_cast<std::uint8_t>(r);
  out[1] = static_cast<std::uint8_t>(g);
  out[2] = static_cast<std::uint8_t>(b);
  out[3] = layer.alpha && layer.alpha->has_data() ? layer.alpha->row(row)[col] : 255;
}

namespace layer_ops {

bool name_in_use(const DivuzDocument& document, const std::string& name) {
  bool used = false;
  document.layers.for_each([&](const Layer& layer) { used = used || layer.name == name; });
  return used;
}

std::string unique_layer_name(const DivuzDocument& document, const std::string& base) {
  // Ends because the tree is finite. Gaps are filled: with "Layer 1" and "Layer 3" taken, the
  // result is "Layer 2".
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = base + ' ' + std::to_string(n);
    if (!name_in_use(document, candidate)) return candidate;
  }
}

// An existing suffix is not parsed, so a copy of "A copy" becomes "A copy copy".
std::string unique_copy_name(const DivuzDocument& document, const std::string& name) {
  std::string candidate = name + " copy";
  if (!name_in_use(document, candidate)) return candidate;
  for (std::uint64_t n = 2;; ++n) {
    candidate = name + " copy " + std::to_string(n);
    if (!name_in_use(document, candidate)) return candidate;
  }
}

}  // namespace layer_ops

}  // namespace photodoc
