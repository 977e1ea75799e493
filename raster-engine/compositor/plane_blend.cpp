/*
 * Fills a rectangle of one to three 8-bit or 16-bit planes with one colour through a blend mode,
 * weighted by an optional mask and an opacity. fill_rect checks the arguments, reads the hook and
 * picks the sample type; fill_rect_t then splits the rows into bands for the worker pool. A band
 * is blended in scratch memory, by the hook if one is installed and otherwise by the arithmetic
 * here, and then mixed into the planes. The hook and the backend name are process-wide atomics.
 */
#include "raster-engine/compositor/plane_blend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::blend {

namespace {

std::atomic<Hook> g_hook{nullptr};
std::atomic<const char*> g_backend{"none"};

template <typename T, std::uint32_t Max>
T blend_sample(Mode mode, std::uint32_t b, std::uint32_t s) {
  // Added before dividing to round to nearest: multiplying 128 by 128 in 8 bits gives (16384 +
  // 127) / 255 = 64. At 16 bits the largest sum, 65535² + 32767, still fits in 32 bits.
  constexpr std::uint32_t half = Max / 2;
  switch (mode) {
    case Darken:
      return static_cast<T>(std::min(b, s));
    case Lighten:
      return static_cast<T>(std::max(b, s));
    case Multiply:
      return static_cast<T>((b * s + half) / Max);
    case Screen:
      return static_cast<T>(Max - ((Max - b) * (Max - s) + half) / Max);
    default:
      return static_cast<T>(s);
  }
}

template <typename T, std::uint32_t Max>
void color_pixel(const T backdrop[3], const T source[3], T out[3]) {
  double cb[3], cs[3];
  for (int i = 0; i < 3; ++i) {
    cb[i] = backdrop[i] / static_cast<double>(Max);
    cs[i] = source[i] / static_cast<double>(Max);
  }
  auto lum = [](const double* c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; };
  const double d = lum(cb) - lum(cs);
  double c[3] = {cs[0] + d, cs[1] + d, cs[2] + d};
  const double l = lum(c);
  const double n = std::min({c[0], c[1], c[2]});
  const double x = std::max({c[0], c[1], c[2]});
  if (n < 0) {
    for (double& v : c) v = l + (v - l) * l / (l - n);
  }
  if (x > 1) {
    for (double& v : c) v = l + (v - l) * (1 - l) / (x - l);
  }
  for (int i = 0; i < 3; ++i) {
    // Catches what floating-point rounding leaves just outside 0…1, before the cast to an unsigned
    // sample.
    const double v = std::clamp(c[i], 0.0, 1.0);
    out[i] = static_cast<T>(std::floor(v * Max + 0.5));
  }
}

template <typename T, std::uint32_t Max>
bool fill_rect_t(Mode mode, const PlanesRect& planes, const std::uint32_t* colour,
                 const std::uint8_t* mask, std::int64_t mask_stride, std::uint8_t opacity,
                 Hook installed, std::string* err) {
  const int count = planes.count;
  const int width = planes.width;
  T value[3] = {0, 0, 0};
  // Keeps the low bits and does not clamp: an 8-bit fill given 256 uses 0.
  for (int i = 0; i < count; ++i) value[i] = static_cast<T>(colour[i] & Max);
  std::atomic<bool> failed{false};
  // Several bands can fail at once; the exchange lets exactly one of them write `message`.
  std::atomic<bool> message_claimed{false};
  std::string message;

  platform::parallel_for(0, planes.height, [&](int top, int bottom) {
    // Bands starting after a failure do nothing, but bands that already finished keep their
    // pixels, so a failed fill may leave the planes partly changed.
    if (failed.load(std::memory_order_acquire)) return;
    const int rows = bottom - top;
    const std::size_t plane_size = static_cast<std::size_t>(rows) * width;
    // Blending happens in a copy because the final mix still needs the untouched backdrop. The
    // copy holds plane after plane, with rows exactly `width` samples long.
    std::vector<T> scratch(plane_size * count, T(0));
    for (int p = 0; p < count; ++p) {
      T* s = scratch.data() + p * plane_size;
      const T* base = static_cast<const T*>(planes.planes[p]);
      for (int r = 0; r < rows; ++r) {
        T* out = s + static_cast<std::size_t>(r) * width;
        if (mode == Normal) {
          std::fill(out, out + width, value[p]);
        } else {
          // Strides count samples, not bytes, since they are applied to a typed pointer.
          const T* in = base + (top + r) * planes.strides[p];
          std::copy(in, in + width, out);
        }
      }
    }
    if (mode != Normal) {
      if (installed) {
        // The hook sees the scratch copy as a rectangle of its own and must leave its result there
        // in place.
        PlanesRect band;
        band.count = count;
        band.width = width;
        band.height = rows;
        band.depth = planes.depth;
        for (int p = 0; p < count; ++p) {
          band.planes[p] = scratch.data() + p * plane_size;
          band.strides[p] = width;
        }
        std::string hook_message;
        if (!installed(mode, band, colour, &hook_message)) {
          if (!message_claimed.exchange(true)) {
            message = hook_message.empty() ? "the blend mode hook refused" : hook_message;
          }
          failed.store(true, std::memory_order_release);
          return;
        }
      } else if (mode == Color) {
        // Relies on fill_rect having refused Color for anything but three planes.
        T* r = scratch.data();
        T* g = r + plane_size;
        T* b = g + plane_size;
        for (std::size_t i = 0; i < plane_size; ++i) {
          const T back[3] = {r[i], g[i], b[i]};
          T out[3];
          color_pixel<T, Max>(back, value, out);
          r[i] = out[0];
          g[i] = out[1];
          b[i] = out[2];
        }
      } else {
        for (int p = 0; p < count; ++p) {
          T* s = scratch.data() + p * plane_size;
          for (std::size_t i = 0; i < plane_size; ++i) s[i] = blend_sample<T, Max>(mode, s[i], value[p]);
        }
      }
    }
    // One row of weights, computed once and shared by the planes. Mask 128 with opacity 128 gives
    // (16384 + 127) / 255 = 64; a null mask counts as 255.
    std::vector<std::uint32_t> alpha(static_cast<std::size_t>(width));
    for (int r = 0; r < rows; ++r) {
      const std::int64_t row = top + r;
      const std::uint8_t* m = mask ? mask + mask_stride * row : nullptr;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t cover = m ? m[x] : 255u;
        alpha[x] = (cover * opacity + 127) / 255;
      }
      for (int p = 0; p < count; ++p) {
        const T* s = scratch.data() + p * plane_size + static_cast<std::size_t>(r) * width;
        T* d = static_cast<T*>(planes.planes[p]) + row * planes.strides[p];
        for (int x = 0; x < width; ++x) {
          const std::uint32_t a = alpha[x];
          // Weight 0 returns d[x] exactly and weight 255 returns s[x] exactly. The largest 16-bit
          // sum, 255·65535 + 127, fits in 32 bits.
          d[x] = static_cast<T>((a * s[x] + (255 - a) * d[x] + 127) / 255);
        }
      }
    }
  });

  if (failed.load()) {
    set_error(err, message);
    return false;
  }
  return true;
}

}  // namespace

std::string_view mode_name(Mode mode) {
  switch (mode) {
    case Darken:
      return "Darken";
    case Lighten:
      return "Lighten";
    case Multiply:
      return "Multiply";
    case Screen:
      return "Screen";
    case Color:
      return "Color";
    default:
      return "Normal";
  }
}

// Color mixes the three channels of a pixel, so it cannot be computed one plane at a time.
bool is_separable(Mode mode) { return mode != Color; }

std::uint8_t blend_u8(Mode mode, std::uint8_t backdrop, std::uint8_t source) {
  return blend_sample<std::uint8_t, 255>(mode, backdrop, source);
}

std::uint16_t blend_u16(Mode mode, std::uint16_t backdrop, std::uint16_t source) {
  return blend_sample<std::uint16_t, 65535>(mode, backdrop, source);
}

void color_u8(const std::uint8_t backdrop[3], const std::uint8_t source[3], std::uint8_t out[3]) {
  color_pixel<std::uint8_t, 255>(backdrop, source, out);
}

void color_u16(const std::uint16_t backdrop[3], const std::uint16_t source[3],
               std::uint16_t out[3]) {
  color_pixel<std::uint16_t, 65535>(backdrop, source, out);
}

bool fill_rect(Mode mode, const PlanesRect& planes, const std::uint32_t* colour,
               const std::uint8_t* mask, std::int64_t mask_stride, std::uint8_t opacity,
               std::string* err) {
  if (planes.count < 1 || planes.count > 3 || planes.width < 1 || planes.height < 1) {
    set_error(err, "blend: an empty rect or a plane count outside 1…3");
    return false;
  }
  if (mode == Color && planes.count != 3) {
    set_error(err, "blend: Color needs the three planes of an RGB pixel");
    return false;
  }
  // Read once so that the bands of this fill use the same hook even if set_hook runs meanwhile.
  const Hook installed = hook();
  // Stored before the work starts, so the name also stands for a fill that then fails. Normal is
  // "direct" because it bypasses the hook.
  g_backend.store(mode == Normal ? "direct" : (installed ? "skia" : "portable"),
                  std::memory_order_relaxed);
  // Any depth other than 16 is handled as 8-bit samples.
  if (planes.depth == 16) {
    return fill_rect_t<std::uint16_t, 65535>(mode, planes, colour, mask, mask_stride, opacity,
                                             installed, err);
  }
  return fill_rect_t<std::uint8_t, 255>(mode, planes, colour, mask, mask_stride, opacity,
                                        installed, err);
}

void set_hook(Hook h) { g_hook.store(h, std::memory_order_release); }

Hook hook() { return g_hook.load(std::memory_order_acquire); }

// The stored pointers are string literals, so the returned view stays valid after later fills.
std::string_view last_backend() { return g_backend.load(std::memory_order_relaxed); }

}  // namespace photodoc::blend
