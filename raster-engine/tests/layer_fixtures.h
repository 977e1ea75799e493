#pragma once

// Small layered documents for the layer, selection and clipboard tests:
// pixel layers of one colour or of a sample pattern, groups, adjustment and
// smart-object layers, and the names of a sibling list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::testing {

// A document of `mode` whose only layer is the white Background (or, with
// `transparent`, a transparent "Layer 1"), at 8 or 16 bits.
inline std::unique_ptr<DivuzDocument> layered_doc(Mode mode, std::int32_t height, std::int32_t width,
                                                  std::int32_t depth = 8, bool transparent = false) {
  auto doc = DivuzDocument::create(mode, height, width, transparent);
  if (depth == 16) convert_depth(*doc, 16);
  return doc;
}

inline std::uint64_t put(DivuzDocument& doc, std::unique_ptr<Layer> layer, std::uint64_t parent) {
  return doc.layers.insert(layer, parent, -1);
}

// A pixel layer over `rect`: plane k filled with values[k], alpha `alpha`
// (none when negative), on top of `parent`. In 16-bit documents it gets
// twins.
inline PixelLayer* add_pixels(DivuzDocument& doc, const std::string& name, const IRect& rect,
                              const std::vector<std::uint8_t>& values, int alpha = 255, std::uint64_t parent = 0) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  layer->allocate_planes(rect, static_cast<std::int32_t>(values.size()), alpha >= 0, 0,
                         static_cast<std::uint8_t>(alpha < 0 ? 0 : alpha));
  for (std::size_t k = 0; k < values.size(); ++k) layer->planes[k].fill(values[k]);
  if (doc.depth == 16) layer->promote_to_deep();
  PixelLayer* raw = layer.get();
  put(doc, std::move(layer), parent);
  return raw;
}

// Every sample of every plane (and twin) set from its position, so copies
// and restores show; twins carry low bytes of their own.
inline void fill_pattern(PixelLayer& layer, std::uint32_t seed = 1) {
  for (std::size_t k = 0; k < layer.planes.size(); ++k) {
    Plane8& p = layer.planes[k];
    for (std::int32_t r = 0; r < p.rows; ++r)
      for (std::int32_t c = 0; c < p.cols; ++c)
        p.row(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13 + static_cast<std::int32_t>(k) * 61 + seed * 17) & 255);
  }
  if (!layer.deep_planes.empty()) {
    for (std::size_t k = 0; k < layer.deep_planes.size(); ++k) {
      Plane16& p = layer.deep_planes[k];
      for (std::int32_t r = 0; r < p.rows; ++r)
        for (std::int32_t c = 0; c < p.cols; ++c)
          p.row(r)[c] = static_cast<std::uint16_t>(layer.planes[k].row(r)[c] * 256 + ((r + c + seed) & 255));
    }
    layer.refresh_plane_cache();
  }
}

inline GroupLayer* add_group(DivuzDocument& doc, const std::string& name, std::uint64_t parent = 0) {
  auto group = std::make_unique<GroupLayer>();
  group->name = name;
  GroupLayer* raw = group.get();
  put(doc, std::move(group), parent);
  return raw;
}

inline AdjustmentLayer* add_adjustment(DivuzDocument& doc, const std::string& name, const std::string& kind,
                                       std::uint64_t parent = 0) {
  auto layer = std::make_unique<AdjustmentLayer>();
  layer->name = name;
  layer->adjustment_kind = kind;
  layer->params = {1, 2, 3};
  AdjustmentLayer* raw = layer.get();
  put(doc, std::move(layer), parent);
  return raw;
}

inline SmartObjectLayer* add_smart(DivuzDocument& doc, const std::string& name, const IRect& bounds,
                                   std::uint64_t parent = 0) {
  auto layer = std::make_unique<SmartObjectLayer>();
  layer->name = name;
  layer->placement_bounds = bounds;
  layer->source_kind = 1;
  layer->source_bytes = {'%', 'P', 'D', 'F'};
  SmartObjectLayer* raw = layer.get();
  put(doc, std::move(layer), parent);
  return raw;
}

// An RGB document with roots Background, A, G {C, D}, B (bottom first) and
// its History.
struct SampleTree {
  std::unique_ptr<DivuzDocument> doc = layered_doc(Mode::RGB, 3, 3);
  History history;
  std::uint64_t bg = doc->layers.roots[0]->id;
  std::uint64_t a = add_pixels(*doc, "A", {0, 0, 1, 1}, {0, 0, 0})->id;
  GroupLayer* group = add_group(*doc, "G");
  std::uint64_t g = group->id;
  std::uint64_t c = add_pixels(*doc, "C", {0, 0, 1, 1}, {0, 0, 0}, 255, g)->id;
  std::uint64_t d = add_pixels(*doc, "D", {0, 0, 1, 1}, {0, 0, 0}, 255, g)->id;
  std::uint64_t b = add_pixels(*doc, "B", {0, 0, 1, 1}, {0, 0, 0})->id;
};

// The names of a sibling list, bottom first.
inline std::vector<std::string> names_of(const LayerList& list) {
  std::vector<std::string> names;
  for (const auto& layer : list) names.push_back(layer->name);
  return names;
}

inline std::uint8_t at(const Plane8& plane, std::int32_t r, std::int32_t c) { return plane.row(r)[c]; }

}  // namespace photodoc::testing
