/*
 * Changes 8-bit colour planes in place, either through one lookup table a plane or by packing
 * samples into opaque ARGB32 words, running a canvas colour filter on them and unpacking the
 * result. Both filters keep only what their constructors were given, and filter_planes writes
 * nothing but the caller's samples and local buffers. The adjustment functions store a builder in
 * the shared compositor hooks and later run a copy of it, with the hooks' mutex guarding both the
 * store and the copy.
 */
#include "raster-engine/compositor/planes_filter.h"

#include <algorithm>
#include <array>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/compositor_hooks.h"

namespace photodoc {

namespace {

class PlaneTablesFilter final : public PlanesFilter {
 public:
  explicit PlaneTablesFilter(std::vector<std::vector<std::uint8_t>> tables) : tables_(std::move(tables)) {}

  void filter_planes(std::uint8_t* const* planes, std::size_t plane_count, std::size_t count) const override {
    for (std::size_t p = 0; p < plane_count && p < tables_.size(); ++p) {
      // Demanding exactly 256 entries keeps every byte value a valid index; a table of another
      // size leaves its plane unchanged.
      if (tables_[p].size() != 256) continue;
      const std::uint8_t* t = tables_[p].data();
      std::uint8_t* s = planes[p];
      for (std::size_t i = 0; i < count; ++i) s[i] = t[s[i]];
    }
  }

 private:
  std::vector<std::vector<std::uint8_t>> tables_;
};

// Opaque pixels through the canvas's filter, a chunk at a time.
class ColorFilterOnPlanes final : public PlanesFilter {
 public:
  ColorFilterOnPlanes(ColorFilterRef filter, bool gray) : filter_(std::move(filter)), gray_(gray) {}

  void filter_planes(std::uint8_t* const* planes, std::size_t plane_count, std::size_t count) const override {
    const std::size_t needed = gray_ ? 1 : 3;
    if (plane_count < needed) return;
    std::uint8_t* r = planes[0];
    std::uint8_t* g = gray_ ? planes[0] : planes[1];
    std::uint8_t* b = gray_ ? planes[0] : planes[2];
    constexpr std::size_t kChunk = 256;
    std::array<Argb32, kChunk> words;
    for (std::size_t at = 0; at < count; at += kChunk) {
      // The last chunk may be short: 600 samples go as 256, 256 and 88.
      const std::size_t n = std::min(kChunk, count - at);
      for (std::size_t i = 0; i < n; ++i) words[i] = make_argb(255, r[at + i], g[at + i], b[at + i]);
      filter_->filter_argb32(words.data(), static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        r[at + i] = static_cast<std::uint8_t>(argb_red(words[i]));
        // In grey, g and b point at the red plane, so storing them would overwrite the red result
        // just written.
        if (gray_) continue;
        g[at + i] = static_cast<std::uint8_t>(argb_green(words[i]));
        b[at + i] = static_cast<std::uint8_t>(argb_blue(words[i]));
      }
    }
  }

 private:
  ColorFilterRef filter_;
  bool gray_;
};

}  // namespace

PlanesFilterRef plane_tables_filter(std::vector<std::vector<std::uint8_t>> tables) {
  return std::make_shared<PlaneTablesFilter>(std::move(tables));
}

PlanesFilterRef color_filter_on_planes(ColorFilterRef filter, Mode mode) {
  if (!filter || (mode != Mode::RGB && mode != Mode::Grayscale)) return nullptr;
  return std::make_shared<ColorFilterOnPlanes>(std::move(filter), mode == Mode::Grayscale);
}

void set_adjustment_planes_filter_hook(AdjustmentPlanesBuilder builder) {
  std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
  compositor_hooks().adjustment_planes = std::move(builder);
}

PlanesFilterRef adjustment_planes_filter(const Layer& adjustment, Mode mode, std::size_t plane_count) {
  AdjustmentPlanesBuilder builder;
  {
    // The builder is copied under the lock and called after its release, so one that takes this
    // mutex itself cannot deadlock.
    std::lock_guard<std::mutex> lock(compositor_hooks().mutex);
    builder = compositor_hooks().adjustment_planes;
  }
  return builder ? builder(adjustment, mode, plane_count) : nullptr;
}

}  // namespace photodoc
