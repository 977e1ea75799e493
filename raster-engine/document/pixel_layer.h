#pragma once

// A layer of pixels: colour planes and an optional alpha plane over `bounds`,
// and in 16-bit documents a 16-bit twin beside each of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

class PixelLayer : public Layer {
 public:
  PixelLayer() = default;
  ~PixelLayer() override;
  LayerKind kind() const override { return kPixelLayer; }

  IRect bounds;                 // document area of the planes; may reach past the canvas
  std::vector<Plane8> planes;   // colour planes, bounds.height() x bounds.width()
  std::optional<Plane8> alpha;  // absent: opaque
  bool background = false;      // the document's Background
  std::vector<Plane16> deep_planes;   // 16-bit twins of `planes`
  std::optional<Plane16> deep_alpha;  // twin of `alpha`
  // The data of each colour plane then of alpha (or null), as they were when
  // the twins were last brought in line; empty when nothing is recorded.
  std::vector<const std::uint8_t*> plane_cache;

  // Replaces the planes with `count` fresh ones over `rect` filled with
  // `fill` (and an alpha plane filled with `alpha_fill` when asked). The
  // twins are left alone. False (layer unchanged) on an empty rect, a count
  // below one or allocation failure.
  bool allocate_planes(const IRect& rect, std::int32_t count, bool with_alpha, std::uint8_t fill,
                       std::uint8_t alpha_fill);

  // Grows the layer, with a 64-pixel margin, until its bounds hold `rect`;
  // the new area is black and transparent, complete twins grow along.
  // `mode` decides the planes of a layer that has none yet.
  bool ensure_covers(const IRect& rect, Mode mode);

  // Twins are complete when every colour plane has a twin with data.
  bool has_deep_planes() const;
  // Complete and of the same sizes as their proxies, alpha twin included.
  bool deep_planes_consistent() const;
  // Builds fresh twins from the 8-bit planes; false (layer unchanged) when a
  // plane has no data or memory runs out.
  bool promote_to_deep();
  void drop_deep_planes();
  // Rewrites proxies from twins (or twins from proxies) inside `rect`, in
  // plane coordinates; records the plane cache first.
  void proxy_from_deep(const IRect& rect);
  void deep_from_proxy(const IRect& rect);
  void refresh_plane_cache();
  // True when nothing is recorded or the record matches the current planes.
  bool plane_cache_valid() const;

 private:
  bool alpha_has_data() const { return alpha.has_value() && alpha->has_data(); }
  bool deep_alpha_has_data() const { return deep_alpha.has_value() && deep_alpha->has_data(); }
};

}  // namespace photodoc
