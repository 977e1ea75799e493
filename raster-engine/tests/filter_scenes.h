#pragma once

// Documents for the filter driver and preview tests: one pixel layer with
// busy planes (and alpha, for a transparent layer), its History, and the
// layer's samples as comparable values.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/document/filter_effect.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::testing {

struct FilterScene {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  std::uint64_t id = 0;

  // transparent: "Layer 1" with an alpha plane; else the Background. At 16
  // bits the twins get low bytes of their own.
  FilterScene(Mode mode, int depth, int rows, int cols, bool transparent) {
    doc = DivuzDocument::create(mode, rows, cols, transparent);
    id = doc->active_layer;
    PixelLayer& px = layer();
    for (std::size_t p = 0; p < px.planes.size(); ++p)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) px.planes[p].row(y)[x] = busy_sample(y, x, static_cast<std::uint32_t>(p) * 77);
    if (px.alpha)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) px.alpha->row(y)[x] = static_cast<std::uint8_t>(busy_sample(y, x, 999) | 0x40);
    if (depth == 16) {
      convert_depth(*doc, 16);
      auto low = [](int y, int x) { return static_cast<std::uint16_t>((y * 31 + x * 17) & 255); };
      for (std::size_t p = 0; p < px.deep_planes.size(); ++p)
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x)
            px.deep_planes[p].row(y)[x] = static_cast<std::uint16_t>(px.planes[p].row(y)[x] * 256 + low(y, x));
      if (px.deep_alpha)
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x)
            px.deep_alpha->row(y)[x] = static_cast<std::uint16_t>(px.alpha->row(y)[x] * 256 + low(x, y));
      px.proxy_from_deep({0, 0, rows, cols});
    }
  }

  PixelLayer& layer() { return *static_cast<PixelLayer*>(doc->layers.find(id)); }

  void select(const IRect& bounds) {
    doc->selection.bounds = bounds;
    doc->selection.mask.reset();
  }
  // A selection whose mask ramps across its width, 0 at the left edge.
  void select_feathered(const IRect& bounds) {
    doc->selection.bounds = bounds;
    doc->selection.mask = Plane8::allocate(bounds.height(), bounds.width());
    for (int y = 0; y < bounds.height(); ++y)
      for (int x = 0; x < bounds.width(); ++x)
        doc->selection.mask->row(y)[x] = static_cast<std::uint8_t>(x * 255 / std::max(1, bounds.width() - 1));
  }
};

// One entry of a Filter Gallery chain or a layer's filter effects.
inline FilterEffect filter_effect(const char* id, std::map<std::string, double> params = {}, bool on = true) {
  FilterEffect e;
  e.on = on;
  e.id = id;
  e.params = std::move(params);
  return e;
}

// Every sample of a layer, twins included, with its bounds.
struct LayerBytes {
  IRect bounds;
  std::vector<std::vector<std::uint8_t>> planes;
  std::vector<std::vector<std::uint16_t>> deep;

  bool operator==(const LayerBytes&) const = default;
};

inline std::vector<std::uint8_t> samples_of(const Plane8& p) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < p.rows; ++y) out.insert(out.end(), p.row(y), p.row(y) + p.cols);
  return out;
}

inline LayerBytes bytes_of(const PixelLayer& layer) {
  LayerBytes b;
  b.bounds = layer.bounds;
  for (const Plane8& p : layer.planes) b.planes.push_back(samples_of(p));
  if (layer.alpha) b.planes.push_back(samples_of(*layer.alpha));
  for (const Plane16& p : layer.deep_planes) b.deep.emplace_back(p.data, p.data + p.sample_count());
  if (layer.deep_alpha) b.deep.emplace_back(layer.deep_alpha->data, layer.deep_alpha->data + layer.deep_alpha->sample_count());
  return b;
}

// Sample (y, x), in document coordinates, of plane k of a layer (k past the
// colour planes: alpha).
inline std::uint8_t sample_at(const PixelLayer& layer, std::size_t k, int y, int x) {
  const Plane8& p = k < layer.planes.size() ? layer.planes[k] : *layer.alpha;
  return p.row(y - layer.bounds.top)[x - layer.bounds.left];
}

}  // namespace photodoc::testing
