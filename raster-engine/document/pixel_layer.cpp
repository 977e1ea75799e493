/*
 * Manages a layer's 8-bit planes, the optional 16-bit twins beside them, and a cache of plane data
 * pointers that shows whether the twins still belong to the planes. Allocating, growing and
 * promoting build their results in locals and store them only once nothing can fail, so a false
 * return leaves the layer as it was. Code that replaces plane storage has to refresh the cache
 * afterwards, as growing and promoting do here.
 */
#include "raster-engine/document/pixel_layer.h"

#include <utility>

#include "raster-engine/document/plane_ops.h"
#include "raster-engine/document/twin_conversion.h"

namespace photodoc {

namespace {

constexpr std::int32_t kGrowthMargin = 64;

// Returns nothing both for a plane without data and for a failed allocation; callers treat the two
// alike.
std::optional<Plane16> promote_plane(const Plane8& proxy) {
  if (!proxy.has_data()) return std::nullopt;
  Plane16 twin = Plane16::allocate(proxy.rows, proxy.cols);
  if (!twin.has_data()) return std::nullopt;
  widen_rect(proxy, twin, {0, 0, proxy.rows, proxy.cols});
  return twin;
}

bool same_size(const Plane8& p, const Plane16& t) { return p.rows == t.rows && p.cols == t.cols; }

}  // namespace

PixelLayer::~PixelLayer() = default;

// Replaces the planes, alpha and bounds, but leaves twins and cache alone; a caller with twins
// must deal with those itself.
bool PixelLayer::allocate_planes(const IRect& rect, std::int32_t count, bool with_alpha, std::uint8_t fill,
                                 std::uint8_t alpha_fill) {
  if (rect.empty() || count < 1) return false;
  std::vector<Plane8> fresh;
  fresh.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    fresh.push_back(Plane8::allocate(rect.height(), rect.width(), fill));
    if (!fresh.back().has_data()) return false;
  }
  std::optional<Plane8> fresh_alpha;
  if (with_alpha) {
    fresh_alpha = Plane8::allocate(rect.height(), rect.width(), alpha_fill);
    if (!fresh_alpha->has_data()) return false;
  }
  bounds = rect;
  planes = std::move(fresh);
  alpha = std::move(fresh_alpha);
  return true;
}

bool PixelLayer::ensure_covers(const IRect& rect, Mode mode) {
  if (rect.empty()) return true;
  const IRect old = bounds;
  if (!old.empty() && old.contains(rect)) return true;
  const IRect u = unite(old, rect);
  // The margin goes on all four sides, so further small growth nearby needs no new allocation.
  // Bounds {0, 0, 100, 100} and rect {90, 90, 120, 130} unite to {0, 0, 120, 130} and grow to
  // {-64, -64, 184, 194}.
  const IRect grown{u.top - kGrowthMargin, u.left - kGrowthMargin, u.bottom + kGrowthMargin,
                    u.right + kGrowthMargin};
  // The margin counts towards the limit: a union 30600 wide becomes 30728 and is refused, though
  // it would fit without margin.
  if (grown.width() > plane_ops::kMaxPlaneCols) return false;

  std::int32_t count = 0;
  bool with_alpha = false;
  // The mode matters only for a layer that has no planes yet; otherwise the present count and
  // alpha are kept. Multichannel implies no count, so an empty layer cannot grow in that mode.
  if (planes.empty()) {
    count = mode_plane_count(mode);
    if (mode == Mode::Multichannel || count == 0) return false;
    with_alpha = !background;
  } else {
    count = static_cast<std::int32_t>(planes.size());
    with_alpha = alpha_has_data();
  }

  PixelLayer scratch;
  if (!scratch.allocate_planes(grown, count, with_alpha, 0, 0)) return false;

  // Twins are enlarged by copying their own 16-bit values, not by widening the 8-bit planes, which
  // would lose precision.
  const bool grow_twins = has_deep_planes();
  std::vector<Plane16> twins;
  std::optional<Plane16> twin_alpha;
  if (grow_twins) {
    for (std::int32_t i = 0; i < count; ++i) {
      twins.push_back(Plane16::allocate(grown.height(), grown.width()));
      if (!twins.back().has_data()) return false;
    }
    if (with_alpha && deep_alpha_has_data()) {
      twin_alpha = Plane16::allocate(grown.height(), grown.width());
      if (!twin_alpha->has_data()) return false;
    }
  }

  if (!old.empty()) {
    // Offset of the old top left corner inside the new planes; for old bounds starting at 0, 0 and
    // no growth up or left, both are 64.
    const std::int32_t dy = old.top - grown.top;
    const std::int32_t dx = old.left - grown.left;
    for (std::size_t i = 0; i < planes.size(); ++i)
      scratch.planes[i].copy_rect(planes[i], {0, 0, planes[i].rows, planes[i].cols}, dy, dx);
    if (scratch.alpha && alpha) scratch.alpha->copy_rect(*alpha, {0, 0, alpha->rows, alpha->cols}, dy, dx);
    for (std::size_t i = 0; i < twins.size() && i < deep_planes.size(); ++i)
      twins[i].copy_rect(deep_planes[i], {0, 0, deep_planes[i].rows, deep_planes[i].cols}, dy, dx);
    if (twin_alpha) twin_alpha->copy_rect(*deep_alpha, {0, 0, deep_alpha->rows, deep_alpha->cols}, dy, dx);
  }

  bounds = grown;
  planes = std::move(scratch.planes);
  alpha = std::move(scratch.alpha);
  if (grow_twins) {
    deep_planes = std::move(twins);
    if (twin_alpha) deep_alpha = std::move(twin_alpha);
  }
  // The planes now have new storage, so the cached pointers must be taken again.
  refresh_plane_cache();
  return true;
}

// All or nothing: one missing twin means there are none. Sizes and alpha are not looked at;
// deep_planes_consistent checks those too.
bool PixelLayer::has_deep_planes() const {
  if (planes.empty() || deep_planes.size() != planes.size()) return false;
  for (const Plane16& twin : deep_planes)
    if (!twin.has_data()) return false;
  return true;
}

bool PixelLayer::deep_planes_consistent() const {
  if (!has_deep_planes()) return false;
  for (std::size_t i = 0; i < planes.size(); ++i)
    if (!planes[i].has_data() || !same_size(planes[i], deep_planes[i])) return false;
  const bool a = alpha_has_data();
  // A missing 16-bit alpha and one without data both match a layer that has no alpha data.
  if (!deep_alpha) return !a;
  if (deep_alpha->has_data() != a) return false;
  return !a || same_size(*alpha, *deep_alpha);
}

bool PixelLayer::promote_to_deep() {
  if (planes.empty()) return false;
  std::vector<Plane16> twins;
  twins.reserve(planes.size());
  for (const Plane8& plane : planes) {
    std::optional<Plane16> twin = promote_plane(plane);
    if (!twin) return false;
    twins.push_back(std::move(*twin));
  }
  std::optional<Plane16> twin_alpha;
  if (alpha_has_data()) {
    twin_alpha = promote_plane(*alpha);
    if (!twin_alpha) return false;
  }
  deep_planes = std::move(twins);
  // For a layer without alpha data this also clears an earlier 16-bit alpha.
  deep_alpha = std::move(twin_alpha);
  refresh_plane_cache();
  return true;
}

// The 8-bit planes stay as they are. The cache is emptied too, since without twins a filled one
// would count as invalid.
void PixelLayer::drop_deep_planes() {
  deep_planes.clear();
  deep_alpha.reset();
  plane_cache.clear();
}

void PixelLayer::proxy_from_deep(const IRect& rect) {
  // Runs even for an empty rect, so such a call just brings the cache up to date.
  refresh_plane_cache();
  if (rect.empty()) return;
  for (std::size_t i = 0; i < planes.size() && i < deep_planes.size(); ++i)
    narrow_rect(deep_planes[i], planes[i], rect);
  if (alpha_has_data() && deep_alpha_has_data()) narrow_rect(*deep_alpha, *alpha, rect);
}

// Overwrites the twins inside the rect with widened 8-bit values, so finer 16-bit detail there is
// lost. The rect counts from the plane's corner, not in document coordinates.
void PixelLayer::deep_from_proxy(const IRect& rect) {
  refresh_plane_cache();
  if (rect.empty()) return;
  for (std::size_t i = 0; i < planes.size() && i < deep_planes.size(); ++i)
    widen_rect(planes[i], deep_planes[i], rect);
  if (alpha_has_data() && deep_alpha_has_data()) widen_rect(*alpha, *deep_alpha, rect);
}

// Holds one pointer for each plane and then one for alpha, null if there is none, so three planes
// give four entries. Without twins it stays empty.
void PixelLayer::refresh_plane_cache() {
  plane_cache.clear();
  if (!has_deep_planes()) return;
  for (const Plane8& plane : planes) plane_cache.push_back(plane.data);
  plane_cache.push_back(alpha ? alpha->data : nullptr);
}

bool PixelLayer::plane_cache_valid() const {
  // An empty cache makes no claim about the planes and so counts as valid.
  if (plane_cache.empty()) return true;
  if (!has_deep_planes() || plane_cache.size() != planes.size() + 1) return false;
  for (std::size_t i = 0; i < planes.size(); ++i)
    if (plane_cache[i] != planes[i].data) return false;
  return plane_cache.back() == (alpha ? alpha->data : nullptr);
}

}  // namespace photodoc
