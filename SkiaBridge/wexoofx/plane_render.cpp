/*
 * Turns integer planes into a bottom-up float RGBA buffer, has render_mixed work on it in place
 * and blends the result back into the same planes. Every refusal comes before the first write, so
 * a failed render leaves the planes untouched. Both pixel loops share one offset function and the
 * same row flip, and must stay in step or the picture comes back shifted or upside down. Selection
 * coverage plays no part in the render and is applied only while writing back.
 */
#include "SkiaBridge/wexoofx/plane_render.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "platform/worker_pool.h"

namespace wexoofx {

namespace {

inline float sample(const PlaneView& p, std::int64_t offset) {
  return p.data16 ? static_cast<float>(p.data16[offset]) * (1.0f / 65535.0f)
                  : static_cast<float>(p.data8[offset]) * 0.003921569f;
}

// The negated test also sends NaN to 0, which would make the cast undefined. The added half rounds
// to nearest: 0.5 gives 127.5 + 0.5 = 128.
inline std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

inline std::uint16_t to_word(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
}

}  // namespace

// Starts at the new value and moves back toward the old one by the uncovered share. Times 257 and
// shifted by 16 stands in for a rounded division by 255: old 200, now 100, coverage 128 gives
// 12700 / 255, about 49.8, so t is 50 and the result 150.
std::uint8_t blend_by_coverage(std::uint8_t old, std::uint8_t now, std::uint8_t s) {
  if (s == 255) return now;
  if (s == 0) return old;
  const int d = static_cast<int>(old) - static_cast<int>(now);
  const int t = ((255 - s) * std::abs(d) * 257 + 32639) >> 16;
  return static_cast<std::uint8_t>(d > 0 ? std::min(255, now + t) : std::max(0, now - t));
}

std::uint16_t blend_by_coverage16(std::uint16_t old, std::uint16_t now, std::uint8_t s) {
  if (s == 255) return now;
  if (s == 0) return old;
  const std::int64_t d = static_cast<std::int64_t>(old) - now;
  // Adding 127 before the division rounds to nearest: old 1000, now 2000, coverage 128 gives
  // 127127 / 255 = 498, so the result is 1502.
  const std::int64_t t = ((255 - s) * (d < 0 ? -d : d) + 127) / 255;
  return static_cast<std::uint16_t>(d > 0 ? now + t : now - t);
}

bool render_planes(const photodoc::Selection& selection, const std::vector<PlaneView>& planes,
                   const std::optional<PlaneView>& transparency, const photodoc::IRect& origin,
                   const photodoc::IRect& region, const FoundPlugin& plugin, const nlohmann::json& params,
                   std::string& error, const RenderWaiter& waiter) {
  const int width = region.width(), height = region.height();
  if (planes.empty() || width < 1 || height < 1) return error = "nothing to render", false;
  // Widened before multiplying, so a huge region cannot overflow int and slip under the limit.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels >= 96000001) return error = "the region is too large to hand to an OpenFX plug-in", false;
  if (!fits_in_memory(pixels * 16)) return error = "not enough memory for the OpenFX pixel buffer", false;
  std::unique_ptr<float[]> buffer(new (std::nothrow) float[pixels * 4]);
  if (!buffer) return error = "not enough memory for the OpenFX pixel buffer", false;
  // Two planes count as one: only the first is then read and written.
  const int count = planes.size() >= 3 ? 3 : 1;
  for (int k = 0; k < count; ++k)
    if (!planes[k].data8 && !planes[k].data16)
      return error = count == 3 ? "the layer has no colour planes" : "could not read the layer's pixels", false;
  const std::int64_t dy = region.top - origin.top, dx = region.left - origin.left;
  auto at = [&](const PlaneView& p, std::int32_t r, std::int32_t c) { return (dy + r) * p.stride + dx + c; };

  float* rgba = buffer.get();
  platform::parallel_for(0, height, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      // OpenFX images start at the bottom row, so row 0 of a 10-row region goes to buffer row 9.
      float* row = rgba + static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(width) * 4;
      for (int c = 0; c < width; ++c) {
        float* px = row + static_cast<std::size_t>(c) * 4;
        px[0] = sample(planes[0], at(planes[0], r, c));
        px[1] = count == 3 ? sample(planes[1], at(planes[1], r, c)) : px[0];
        px[2] = count == 3 ? sample(planes[2], at(planes[2], r, c)) : px[0];
        px[3] = transparency ? sample(*transparency, at(*transparency, r, c)) : 1.0f;
      }
    }
  }, 16);

  // The vertical offset is measured up from the frame's bottom: a frame ending at 100 and a region
  // ending at 80 give 20.
  const std::optional<RenderView> view =
      RenderView{static_cast<double>(origin.width()), static_cast<double>(origin.height()),
                 static_cast<double>(region.left - origin.left), static_cast<double>(origin.bottom - region.bottom), 1};
  if (waiter) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      render_mixed(error, plugin, rgba, width, height, transparency.has_value(), params, view);
      finished.store(true);
    });
    waiter([&finished] { return finished.load(); });
    // The join must come before error and the buffer are read, even when the waiter returns early.
    worker.join();
  } else {
    render_mixed(error, plugin, rgba, width, height, transparency.has_value(), params, view);
  }
  if (!error.empty()) return false;

  // Written straight back: the buffer is the only copy the road keeps.
  const bool selected = !selection.bounds.empty();
  platform::parallel_for(0, height, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const float* row = rgba + static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(width) * 4;
      for (int c = 0; c < width; ++c) {
        const float* px = row + static_cast<std::size_t>(c) * 4;
        // Coverage is looked up in document coordinates; with no selection every sample is taken
        // in full.
        const std::uint8_t s = selected ? photodoc::selection_value_at(selection, region.top + r, region.left + c) : 255;
        auto put = [&](const PlaneView& p, float v) {
          const std::int64_t o = at(p, r, c);
          if (p.data16) p.data16[o] = blend_by_coverage16(p.data16[o], to_word(v), s);
          else p.data8[o] = blend_by_coverage(p.data8[o], to_byte(v), s);
        };
        if (count == 3) {
          put(planes[0], px[0]);
          put(planes[1], px[1]);
          put(planes[2], px[2]);
        } else {
          // The plug-in may have changed the three copies of a single channel differently, so
          // their mean is stored.
          put(planes[0], (px[0] + px[1] + px[2]) * 0.33333334f);
        }
        if (transparency) put(*transparency, px[3]);
      }
    }
  }, 16);
  return true;
}

}  // namespace wexoofx
