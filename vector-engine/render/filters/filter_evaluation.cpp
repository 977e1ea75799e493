/*
 * Runs a prepared filter program over an image of 32-bit premultiplied pixels and writes the
 * result back into it. run_filter walks the steps in order: it fetches each step's inputs in the
 * colour space the step works in, hands them to a pixel routine, and keeps the output until its
 * last reader has run. Step outputs have the full size of the image, and what they show is
 * confined to the step's own pixel rectangle. Limits on work and on live images are checked before
 * the caller's pixels change.
 */
#include "vector-engine/render/filters/filter_evaluation.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/filters/filter_lighting.h"
#include "vector-engine/render/filters/turbulence_noise.h"

namespace svgscene::filters {
namespace {

using Pixels = std::vector<std::uint32_t>;

constexpr double kUnbounded = 1e9;
// Pixels all steps of one run may cover together, so that a file with
// thousands of primitives cannot hold a frame for minutes.
constexpr double kMaxStepPixels = 2147483648.0;  // 2^31
// Bytes of intermediate images one run may hold at once.
constexpr std::size_t kFilterMemoryBudget = std::size_t{1} << 30;

// What the pixel routines share for one run. A Pixels image is width * height values without row
// padding, so pixel (x, y) sits at y * width + x; only the caller's image has a stride of its own.
struct Work {
  int width = 0;
  int height = 0;
  const FilterPlacement* placement = nullptr;
  double scale_x = 1;  // user units to pixels along each axis
  double scale_y = 1;
};

std::uint32_t alpha_of(std::uint32_t p) { return p >> 24; }

// Nothing is masked here: a value above 255 would spill into the next channel, so callers round
// and cap first. The colours must already be multiplied by alpha.
std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Runs body(y, row_begin, x0, x1) for every row of `rect` in bands.
template <typename Body>
void for_rows(const PixelRect& rect, const Body& body) {
  if (rect.empty()) return;
  // Bands can run side by side, so a body may write only to row y of its output and must not rely
  // on the order of rows.
  platform::parallel_for(
      rect.y0, rect.y1,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) body(y);
      },
      8);
}

// unpremultiply[a][c]: colour c under alpha a, unpremultiplied and rounded.
struct UnpremultiplyTable {
  std::uint8_t values[256][256];
  UnpremultiplyTable() {
    for (int a = 0; a < 256; ++a) {
      // Alpha 0 has no colour to recover and gives 0. For alpha 128, a stored 64 gives (64 * 255 +
      // 64) / 128 = 128. A colour above its alpha is capped: 200 under alpha 100 would give 510.
      for (int c = 0; c < 256; ++c) values[a][c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
    }
  }
};

const UnpremultiplyTable& unpremultiply_table() {
  static const UnpremultiplyTable table;
  return table;
}

// Unpremultiplied 8-bit channels through a per-channel function, then
// premultiplied again; `fn(a, r, g, b)` works in place.
template <typename Fn>
void map_unpremultiplied(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect, const Fn& fn) {
  const UnpremultiplyTable& table = unpremultiply_table();
  for_rows(rect, [&](int y) {
    const std::size_t row = static_cast<std::size_t>(y) * w.width;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::uint32_t p = in[row + x];
      std::uint32_t a = alpha_of(p);
      const std::uint8_t* un = table.values[a];
      std::uint32_t r = un[(p >> 16) & 255], g = un[(p >> 8) & 255], b = un[p & 255];
      // fn may change the alpha too, and the colours are then multiplied by the new one. Reading p
      // before writing out lets in and out be the same image, which convert_space relies on.
      fn(a, r, g, b);
      out[row + x] = pack(a, (r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255);
    }
  });
}

struct GammaTables {
  std::uint8_t to_linear[256];
  std::uint8_t to_srgb[256];
  GammaTables() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      to_linear[i] = static_cast<std::uint8_t>(std::lround(photodoc::color::srgb_decode(c) * 255.0));
      to_srgb[i] = static_cast<std::uint8_t>(std::lround(photodoc::color::srgb_encode(c) * 255.0));
    }
  }
};

const GammaTables& gamma_tables() {
  static const GammaTables tables;
  return tables;
}

// The curves apply to straight colours, not premultiplied ones, which is why this goes through
// map_unpremultiplied; alpha stays as it is. The image must be in the other space beforehand, or
// the curve would be applied twice.
void convert_space(Pixels& image, const Work& w, FilterColorSpace to) {
  const std::uint8_t* table = to == FilterColorSpace::linear_rgb ? gamma_tables().to_linear : gamma_tables().to_srgb;
  const PixelRect all{0, 0, w.width, w.height};
  map_unpremultiplied(image, image, w, all, [table](std::uint32_t, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) {
    r = table[r];
    g = table[g];
    b = table[b];
  });
}

// An sRGB colour (unpremultiplied) as the step's space holds it.
Argb colour_in(Argb colour, FilterColorSpace space) {
  if (space != FilterColorSpace::linear_rgb) return colour;
  const std::uint8_t* table = gamma_tables().to_linear;
  return (colour & 0xff000000u) | (static_cast<Argb>(table[(colour >> 16) & 255]) << 16) |
         (static_cast<Argb>(table[(colour >> 8) & 255]) << 8) | table[colour & 255];
}

// Offset of a user-space vector in whole pixels.
void device_offset(const Work& w, double dx, double dy, int* ox, int* oy) {
  const Mat3& m = w.placement->user_to_pixel;
  // A vector takes only the linear part of the matrix, without the translation. At a scale of 2 an
  // offset of 1.3 becomes 2.6 and rounds to 3 pixels.
  const double px = m.a * dx + m.c * dy, py = m.b * dx + m.d * dy;
  *ox = static_cast<int>(std::clamp(std::round(px), -kUnbounded, kUnbounded));
  *oy = static_cast<int>(std::clamp(std::round(py), -kUnbounded, kUnbounded));
}

// Pulls each target pixel from (x - ox, y - oy). Where that falls off the image, out is left
// alone, so it must start transparent, as both callers make it. in and out must be different
// images, or moved pixels would be read again.
void shift(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect, int ox, int oy) {
  for_rows(rect, [&](int y) {
    const long sy = static_cast<long>(y) - oy;
    if (sy < 0 || sy >= w.height) return;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const long sx = static_cast<long>(x) - ox;
      if (sx >= 0 && sx < w.width) out[static_cast<std::size_t>(y) * w.width + x] = in[sy * w.width + sx];
    }
  });
}

Argb32View view_of(Pixels& image, const Work& w) {
  return {reinterpret_cast<std::uint8_t*>(image.data()), w.width, w.height, static_cast<std::ptrdiff_t>(w.width) * 4};
}

// Deviations of at least this many pixels blur a reduced copy of the image:
// the result is so smooth that blurring every pixel gains nothing, while
// the kernels' cost grows with the deviation.
constexpr double kReducedBlurSigma = 64;
// The reduced copy keeps this many of its pixels per deviation.
constexpr double kReducedPixelsPerSigma = 16;

// The image reduced by whole factors, blurred there and brought back by
// bilinear interpolation; pixels beyond the image count as transparent.
void blur_reduced(Pixels& image, const Work& w, double px, double py, int kx, int ky) {
  const int sw = (w.width + kx - 1) / kx, sh = (w.height + ky - 1) / ky;
  std::vector<std::uint32_t> small(static_cast<std::size_t>(sw) * sh);
  const double area = static_cast<double>(kx) * ky;
  platform::parallel_for(0, sh, [&](int y0, int y1) {
    std::vector<double> sums(static_cast<std::size_t>(sw) * 4);
    for (int sy = y0; sy < y1; ++sy) {
      std::fill(sums.begin(), sums.end(), 0.0);
      for (int y = sy * ky; y < std::min(w.height, (sy + 1) * ky); ++y) {
        const std::uint32_t* row = image.data() + static_cast<std::size_t>(y) * w.width;
        for (int x = 0; x < w.width; ++x) {
          double* s = &sums[static_cast<std::size_t>(x / kx) * 4];
          const std::uint32_t p = row[x];
          for (int ch = 0; ch < 4; ++ch) s[ch] += (p >> (8 * ch)) & 255;
        }
      }
      for (int sx = 0; sx < sw; ++sx) {
        std::uint32_t p = 0;
        for (int ch = 0; ch < 4; ++ch) {
          // Dividing by the whole cell area, even where a cell hangs over the edge, counts the
          // absent pixels as transparent. With kx 4 and ky 1, a last cell holding two of four
          // pixels at 255 gives 510 / 4, rounded to 128.
          p |= static_cast<std::uint32_t>(std::lround(sums[static_cast<std::size_t>(sx) * 4 + ch] / area)) << (8 * ch);
        }
        small[static_cast<std::size_t>(sy) * sw + sx] = p;
      }
    }
  }, 8);
  gaussian_blur(Argb32View{reinterpret_cast<std::uint8_t*>(small.data()), sw, sh, static_cast<std::ptrdiff_t>(sw) * 4},
                px / kx, py / ky);
  platform::parallel_for(0, w.height, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      // Maps pixel centres to pixel centres. With ky 4, row 6 lands at 6.5 / 4 - 0.5 = 1.125, so
      // it takes 7/8 of small row 1 and 1/8 of row 2; the clamp holds the outermost rows on the
      // first or last small row.
      const double v = std::clamp((y + 0.5) / ky - 0.5, 0.0, sh - 1.0);
      const int r0 = static_cast<int>(v), r1 = std::min(r0 + 1, sh - 1);
      const double fy = v - r0;
      std::uint32_t* out = image.data() + static_cast<std::size_t>(y) * w.width;
      for (int x = 0; x < w.width; ++x) {
        const double u = std::clamp((x + 0.5) / kx - 0.5, 0.0, sw - 1.0);
        const int c0 = static_cast<int>(u), c1 = std::min(c0 + 1, sw - 1);
        const double fx = u - c0;
        const std::uint32_t a = small[static_cast<std::size_t>(r0) * sw + c0], b = small[static_cast<std::size_t>(r0) * sw + c1];
        const std::uint32_t c = small[static_cast<std::size_t>(r1) * sw + c0], d = small[static_cast<std::size_t>(r1) * sw + c1];
        std::uint32_t p = 0;
        for (int ch = 0; ch < 4; ++ch) {
          const int shift = 8 * ch;
          const double top = ((a >> shift) & 255) * (1 - fx) + ((b >> shift) & 255) * fx;
          const double bottom = ((c >> shift) & 255) * (1 - fx) + ((d >> shift) & 255) * fx;
          p |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
        }
        out[x] = p;
      }
    }
  }, 8);
}

void blur(Pixels& image, const Work& w, double sx, double sy) {
  const double px = std::min(sx * w.scale_x, kMaxBlurSigma), py = std::min(sy * w.scale_y, kMaxBlurSigma);
  // A deviation of 64 pixels gives a factor of 4, and 100 gives 6. Below the threshold the factor
  // is 1, so one axis can be reduced while the other keeps its full resolution.
  const int kx = px >= kReducedBlurSigma ? static_cast<int>(px / kReducedPixelsPerSigma) : 1;
  const int ky = py >= kReducedBlurSigma ? static_cast<int>(py / kReducedPixelsPerSigma) : 1;
  if (kx > 1 || ky > 1) {
    blur_reduced(image, w, px, py, kx, ky);
    return;
  }
  gaussian_blur(view_of(image, w), px, py);
}

// Each mode comes down to two weights, fs for the source and fd for the backdrop, applied alike to
// all four channels; that works because the pixels are premultiplied. dst and out may be one
// image, as the merge step passes them, since a pixel is read before it is written.
void composite(const Pixels& src, const Pixels& dst, Pixels& out, const Work& w, const PixelRect& rect,
               CompositeMode mode) {
  for_rows(rect, [&](int y) {
    const std::size_t row = static_cast<std::size_t>(y) * w.width;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::uint32_t s = src[row + x], d = dst[row + x];
      const std::uint32_t sa = alpha_of(s), da = alpha_of(d);
      std::uint32_t fs = 0, fd = 0;  // factors on 0..255
      switch (mode) {
        case CompositeMode::source_over: fs = 255, fd = 255 - sa; break;
        case CompositeMode::source_in: fs = da, fd = 0; break;
        case CompositeMode::source_out: fs = 255 - da, fd = 0; break;
        case CompositeMode::source_atop: fs = da, fd = 255 - sa; break;
        case CompositeMode::exclusive_or: fs = 255 - da, fd = 255 - sa; break;
      }
      std::uint32_t result = 0;
      for (int shift_bits = 0; shift_bits < 32; shift_bits += 8) {
        const std::uint32_t c = ((s >> shift_bits) & 255) * fs + ((d >> shift_bits) & 255) * fd;
        result |= std::min(255u, (c + 127) / 255) << shift_bits;
      }
      out[row + x] = result;
    }
  });
}

void arithmetic(const Pixels& i1, const Pixels& i2, Pixels& out, const Work& w, const PixelRect& rect,
                const std::array<double, 4>& k) {
  const auto k1 = static_cast<float>(k[0]), k2 = static_cast<float>(k[1]), k3 = static_cast<float>(k[2]),
             k4 = static_cast<float>(k[3]);
  for_rows(rect, [&](int y) {
    const std::size_t row = static_cast<std::size_t>(y) * w.width;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::uint32_t a = i1[row + x], b = i2[row + x];
      float c[4];
      for (int ch = 0; ch < 4; ++ch) {
        const float va = static_cast<float>((a >> (8 * ch)) & 255) / 255.0f;
        const float vb = static_cast<float>((b >> (8 * ch)) & 255) / 255.0f;
        // Works on the premultiplied channels, alpha included. Free coefficients can leave the
        // range, as k2 = k3 = 1 does for two values of 0.6, so the sum is clamped.
        c[ch] = std::clamp(k1 * va * vb + k2 * va + k3 * vb + k4, 0.0f, 1.0f);
      }
      const auto alpha = static_cast<std::uint32_t>(std::lround(c[3] * 255.0f));
      std::uint32_t result = alpha << 24;
      for (int ch = 0; ch < 3; ++ch) {
        // The colours are computed apart from alpha and may come out larger; capping them at alpha
        // keeps the pixel a valid premultiplied one for the steps that follow.
        result |= std::min(alpha, static_cast<std::uint32_t>(std::lround(c[ch] * 255.0f))) << (8 * ch);
      }
      out[row + x] = result;
    }
  });
}

void colour_matrix(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect,
                   const std::array<float, 20>& m) {
  for_rows(rect, [&](int y) {
    const std::size_t row = static_cast<std::size_t>(y) * w.width;
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::uint32_t p = in[row + x];
      const float a = static_cast<float>(alpha_of(p)) / 255.0f;
      // The matrix expects straight colours, so they are divided by alpha first. A clear pixel
      // keeps 0 for its colours, yet the constant column can still give it colour and alpha.
      float u[4] = {0, 0, 0, a};
      if (a > 0) {
        u[0] = static_cast<float>((p >> 16) & 255) / 255.0f / a;
        u[1] = static_cast<float>((p >> 8) & 255) / 255.0f / a;
        u[2] = static_cast<float>(p & 255) / 255.0f / a;
      }
      float o[4];
      for (int r = 0; r < 4; ++r) {
        const float* mr = &m[static_cast<std::size_t>(r) * 5];
        o[r] = std::clamp(mr[0] * u[0] + mr[1] * u[1] + mr[2] * u[2] + mr[3] * u[3] + mr[4], 0.0f, 1.0f);
      }
      const auto alpha = static_cast<std::uint32_t>(std::lround(o[3] * 255.0f));
      auto channel = [&](float v) { return static_cast<std::uint32_t>(std::lround(v * o[3] * 255.0f)); };
      out[row + x] = pack(alpha, std::min(alpha, channel(o[0])), std::min(alpha, channel(o[1])),
                          std::min(alpha, channel(o[2])));
    }
  });
}

// Brings index v into [lo, lo + size), by the edge mode when it lies outside. size must be
// positive, as repeat divides by it; convolve returns early on empty bounds.
int wrap_index(long v, int lo, int size, EdgeMode edge, bool* outside) {
  *outside = false;
  if (v >= lo && v < lo + size) return static_cast<int>(v);
  switch (edge) {
    case EdgeMode::clamp: return static_cast<int>(std::clamp<long>(v, lo, lo + size - 1));
    // A remainder can be negative in C++, hence the second one: with lo 10 and size 5, v = 8 gives
    // -2, then 3, and so index 13.
    case EdgeMode::repeat: return lo + static_cast<int>(((v - lo) % size + size) % size);
    // The returned index means nothing here: the caller must check outside and skip the sample.
    case EdgeMode::decal: *outside = true; return lo;
  }
  return lo;
}

// in and out must be different images, because neighbours are read after earlier pixels are
// written. bounds is the part of the input that counts as the image: the edge mode takes over at
// its borders, not at those of the canvas.
void convolve(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect, const PixelRect& bounds,
              const FilterStep& step) {
  if (bounds.empty()) return;
  const int bw = bounds.x1 - bounds.x0, bh = bounds.y1 - bounds.y0;
  for_rows(rect, [&](int y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int cy = 0; cy < step.order_y; ++cy) {
        bool out_y = false;
        // The target cell falls on the pixel itself: with order_y 3 and target_y 1, the cells read
        // rows y - 1, y and y + 1.
        const int sy = wrap_index(static_cast<long>(y) + cy - step.target_y, bounds.y0, bh, step.edge, &out_y);
        if (out_y) continue;
        for (int cx = 0; cx < step.order_x; ++cx) {
          bool out_x = false;
          const int sx = wrap_index(static_cast<long>(x) + cx - step.target_x, bounds.x0, bw, step.edge, &out_x);
          if (out_x) continue;
          const float k = step.kernel[static_cast<std::size_t>(cy) * step.order_x + cx];
          const std::uint32_t p = in[static_cast<std::size_t>(sy) * w.width + sx];
          if (step.convolve_alpha) {
            for (int ch = 0; ch < 4; ++ch) sum[ch] += k * static_cast<float>((p >> (8 * ch)) & 255);
          } else {
            const std::uint32_t a = alpha_of(p);
            for (int ch = 0; ch < 3; ++ch) {
              // Without convolve_alpha the kernel works on straight colours, so that nearly clear
              // neighbours do not darken the sum; the result is multiplied by the pixel's own
              // alpha below. A clear neighbour adds nothing.
              const float v = a == 0 ? 0.0f : static_cast<float>((p >> (8 * ch)) & 255) * 255.0f / static_cast<float>(a);
              sum[ch] += k * v;
            }
          }
        }
      }
      const auto gain = static_cast<float>(step.gain), bias = static_cast<float>(step.bias);
      std::uint32_t alpha;
      if (step.convolve_alpha) {
        alpha = static_cast<std::uint32_t>(std::clamp(std::lround(sum[3] * gain + bias), 0L, 255L));
      } else {
        alpha = alpha_of(in[static_cast<std::size_t>(y) * w.width + x]);
      }
      std::uint32_t result = alpha << 24;
      for (int ch = 0; ch < 3; ++ch) {
        long v = std::clamp(std::lround(sum[ch] * gain + bias), 0L, 255L);
        if (!step.convolve_alpha) v = (v * alpha + 127) / 255;
        result |= std::min<std::uint32_t>(alpha, static_cast<std::uint32_t>(v)) << (8 * ch);
      }
      out[static_cast<std::size_t>(y) * w.width + x] = result;
    }
  });
}

// The premultiplied colour at a point between pixel indices, weighting
// the four nearest pixels; beyond the image is transparent.
std::uint32_t sample_bilinear(const Pixels& image, const Work& w, double u, double v) {
  // The comparison is written as a negation so that NaN coordinates, for which each test is false,
  // are refused before the casts to int.
  if (!(u > -1 && u < w.width && v > -1 && v < w.height)) return 0;
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const double fx = u - x0, fy = v - y0;
  double acc[4] = {0, 0, 0, 0};
  for (int dy = 0; dy < 2; ++dy) {
    const int y = y0 + dy;
    if (y < 0 || y >= w.height) continue;
    for (int dx = 0; dx < 2; ++dx) {
      const int x = x0 + dx;
      if (x < 0 || x >= w.width) continue;
      // Weights of pixels off the image are dropped, not shared out, so the edge fades: at u =
      // -0.5 column 0 counts for half.
      const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      const std::uint32_t p = image[static_cast<std::size_t>(y) * w.width + x];
      for (int ch = 0; ch < 4; ++ch) acc[ch] += weight * ((p >> (8 * ch)) & 255);
    }
  }
  std::uint32_t result = 0;
  for (int ch = 0; ch < 4; ++ch) result |= static_cast<std::uint32_t>(std::lround(acc[ch])) << (8 * ch);
  return result;
}

void displacement(const Pixels& colour, const Pixels& map, Pixels& out, const Work& w, const PixelRect& rect,
                  const FilterStep& step) {
  const double scale_x = step.scale * w.scale_x, scale_y = step.scale * w.scale_y;
  // Channel selectors count from red; pixels hold B, G, R, A from the low byte.
  const int shift_x = step.x_channel == 3 ? 24 : 16 - 8 * step.x_channel;
  const int shift_y = step.y_channel == 3 ? 24 : 16 - 8 * step.y_channel;
  for_rows(rect, [&](int y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      const std::uint32_t m = map[static_cast<std::size_t>(y) * w.width + x];
      const std::uint32_t a = alpha_of(m);
      auto unpremultiplied = [&](int bits) -> double {
        const std::uint32_t v = (m >> bits) & 255;
        if (bits == 24) return v / 255.0;
        return a == 0 ? 0.0 : std::min(1.0, static_cast<double>(v) / a);
      };
      // A channel of 0.5 means no movement, and 0 and 1 move by half the scale either way: a scale
      // of 20 with one pixel per unit shifts the sampling point by at most 10 pixels.
      const double u = x + scale_x * (unpremultiplied(shift_x) - 0.5);
      const double v = y + scale_y * (unpremultiplied(shift_y) - 0.5);
      out[static_cast<std::size_t>(y) * w.width + x] = sample_bilinear(colour, w, u, v);
    }
  });
}

void turbulence(Pixels& out, const Work& w, const PixelRect& rect, const FilterStep& step) {
  const TurbulenceNoise noise(std::lround(std::clamp(step.seed, -2e9, 2e9)));
  TurbulenceNoise::Stitch stitch;
  if (step.tile_width > 0 && step.tile_height > 0) {
    stitch.enabled = true;
    stitch.tile_width = step.tile_width;
    stitch.tile_height = step.tile_height;
  }
  // Noise is sampled in user space, so the pattern scales and turns with the drawing. A matrix
  // without an inverse falls back to the identity.
  const Mat3 to_user = renderer::inverse_of(w.placement->user_to_pixel).value_or(Mat3{});
  for_rows(rect, [&](int y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      const Point p = to_user.apply({static_cast<double>(x), static_cast<double>(y)});  // pixel corners, as the reference samples
      const std::array<double, 4> sum = noise.sample(p.x, p.y, step.fx, step.fy, step.octaves, step.fractal, stitch);
      double c[4];
      for (int ch = 0; ch < 4; ++ch) {
        // Fractal sums are centred on 0 and moved to the middle of the range, so a sum of 0 gives
        // 127.5; turbulence sums are only scaled.
        const double v = step.fractal ? (sum[ch] * 255 + 255) / 2 : sum[ch] * 255;
        c[ch] = std::clamp(v, 0.0, 255.0);
      }
      const auto a = static_cast<std::uint32_t>(std::lround(c[3]));
      auto pm = [&](double v) { return std::min(a, static_cast<std::uint32_t>(std::lround(v * a / 255.0))); };
      out[static_cast<std::size_t>(y) * w.width + x] = pack(a, pm(c[0]), pm(c[1]), pm(c[2]));
    }
  });
}

void flood(Pixels& out, const Work& w, const PixelRect& rect, Argb colour) {
  // Premultiplied once for the whole fill: 0x80ff0000 has alpha 128 and red (255 * 128 + 127) /
  // 255 = 128, giving 0x80800000.
  const std::uint32_t a = colour >> 24;
  const std::uint32_t p = pack(a, (((colour >> 16) & 255) * a + 127) / 255, (((colour >> 8) & 255) * a + 127) / 255,
                               ((colour & 255) * a + 127) / 255);
  for_rows(rect, [&](int y) {
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(y) * w.width + rect.x0,
              out.begin() + static_cast<std::ptrdiff_t>(y) * w.width + rect.x1, p);
  });
}

void copy_rect(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect) {
  for_rows(rect, [&](int y) {
    const std::size_t row = static_cast<std::size_t>(y) * w.width;
    std::copy(in.begin() + row + rect.x0, in.begin() + row + rect.x1, out.begin() + row + rect.x0);
  });
}

// `in` blended onto `in2` inside `rect`, by a Cairo operator: the blend
// modes of compositing, each followed by source-over.
void mix(const Pixels& in, const Pixels& in2, Pixels& out, const Work& w, const PixelRect& rect, cairo_operator_t op) {
  if (rect.empty()) return;
  // The backdrop has to be in out before Cairo paints, as the operator blends with what the target
  // already holds. The clip keeps the painting inside rect.
  copy_rect(in2, out, w, rect);
  const int stride = w.width * 4;
  const cairo::Surface target(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.data()),
                                                                  CAIRO_FORMAT_ARGB32, w.width, w.height, stride));
  // Cairo only reads a source surface.
  const cairo::Surface source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(in.data())), CAIRO_FORMAT_ARGB32, w.width,
      w.height, stride));
  {
    const cairo::Context context(cairo_create(target.get()));
    cairo_t* cr = context.get();
    cairo_rectangle(cr, rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    cairo_clip(cr);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_paint(cr);
  }
  // Cairo may hold back drawing to a surface, so it has to be flushed before out is read as plain
  // memory again.
  cairo_surface_flush(target.get());
}

void cut_to(Pixels& image, const Work& w, const PixelRect& keep) {
  platform::parallel_for(0, w.height, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const auto row = image.begin() + static_cast<std::ptrdiff_t>(y) * w.width;
      if (y < keep.y0 || y >= keep.y1 || keep.empty()) {
        std::fill(row, row + w.width, 0u);
        continue;
      }
      std::fill(row, row + keep.x0, 0u);
      std::fill(row + keep.x1, row + w.width, 0u);
    }
  }, 16);
}

// Shadow of `in`: its alpha in the flood colour, blurred and moved, under it.
void drop_shadow(const Pixels& in, Pixels& out, const Work& w, const PixelRect& rect, const FilterStep& step) {
  // The shadow is built and blurred over the whole image, not just rect, since pixels outside the
  // rectangle can spread or move into it.
  Pixels shadow(in.size());
  const Argb colour = colour_in(step.color, step.space);
  const std::uint32_t ca = colour >> 24;
  platform::parallel_for(0, w.height, [&](int y0, int y1) {
    for (std::size_t i = static_cast<std::size_t>(y0) * w.width; i < static_cast<std::size_t>(y1) * w.width; ++i) {
      const std::uint32_t a = (alpha_of(in[i]) * ca + 127) / 255;
      shadow[i] = pack(a, (((colour >> 16) & 255) * a + 127) / 255, (((colour >> 8) & 255) * a + 127) / 255,
                       ((colour & 255) * a + 127) / 255);
    }
  }, 16);
  blur(shadow, w, step.x, step.y);
  Pixels moved(in.size(), 0u);
  int ox = 0, oy = 0;
  device_offset(w, step.dx, step.dy, &ox, &oy);
  shift(shadow, moved, w, rect, ox, oy);
  composite(in, moved, out, w, rect, CompositeMode::source_over);
}

}  // namespace

// Maps all four corners, since a rotation or skew can make any of them the extreme one. The result
// is the upright box round them, clipped to the image and half-open: x1 and y1 are one past the
// last pixel.
PixelRect pixel_rect(const FilterRect& rect, const Mat3& user_to_pixel, int width, int height) {
  if (rect.empty()) return {};
  Rect box;
  for (Point corner : {Point{rect.left, rect.top}, Point{rect.right, rect.top}, Point{rect.left, rect.bottom},
                       Point{rect.right, rect.bottom}}) {
    box.add(user_to_pixel.apply(corner));
  }
  // Edges within a hair of a pixel boundary stay on it.
  auto lo = [](double v, int limit) { return static_cast<int>(std::clamp(std::floor(v + 1e-4), 0.0, double(limit))); };
  // Rounds outwards, except for tiny errors: a right edge of 10.00005 stays 10 instead of taking
  // in column 10, while 10.3 becomes 11.
  auto hi = [](double v, int limit) { return static_cast<int>(std::clamp(std::ceil(v - 1e-4), 0.0, double(limit))); };
  // NaN is the one value unequal to itself; it would pass through the clamp and make the cast to
  // int undefined.
  if (!(box.x0 == box.x0) || !(box.y0 == box.y0)) return {};
  return {lo(box.x0, width), lo(box.y0, height), hi(box.x1, width), hi(box.y1, height)};
}

// Adds up how far each step can pull in colour from around a point, in pixels. Steps on separate
// branches are added too, so the sum can exceed the need. At scale 2 a blur of deviation 2 gives
// 3.5 * 2 * 2 + 2 = 16, and an offset of 5 adds 11, for 27.
double filter_reach(const FilterProgram& program, const Mat3& m) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  const double s = std::max(sx, sy);
  double reach = 0;
  for (const FilterStep& step : program.steps) {
    switch (step.kind) {
      case StepKind::blur: reach += 3.5 * std::max(std::fabs(step.x), std::fabs(step.y)) * s + 2; break;
      case StepKind::offset: reach += std::max(std::fabs(step.x), std::fabs(step.y)) * s + 1; break;
      case StepKind::drop_shadow:
        reach += (3.5 * std::max(std::fabs(step.x), std::fabs(step.y)) + std::max(std::fabs(step.dx), std::fabs(step.dy))) * s + 2;
        break;
      case StepKind::morphology: reach += std::max(std::fabs(step.x), std::fabs(step.y)) * s + 1; break;
      case StepKind::convolve: reach += std::max(step.order_x, step.order_y) + 1; break;
      // Half the scale, as a channel lies at most 0.5 from its neutral value.
      case StepKind::displacement: reach += std::fabs(step.scale) * s / 2 + 1; break;
      case StepKind::diffuse_lighting:
      case StepKind::specular_lighting: reach += 2; break;
      case StepKind::tile: return kUnbounded;
      default: break;
    }
    // The negated test catches NaN as well as sums that are too large.
    if (!(reach < kUnbounded)) return kUnbounded;
  }
  return reach;
}

// Works in place on image and returns false with a message in error when a limit or a lack of
// memory stops it. Steps must be in order, so that each reads only earlier ones, and must bring
// the inputs their kind uses, as the cases below index in[0] and in[1] directly.
bool run_filter(const FilterProgram& program, const Argb32View& image, const FilterPlacement& placement,
                std::string* error) {
  Work w;
  w.width = image.width;
  w.height = image.height;
  w.placement = &placement;
  const Mat3& m = placement.user_to_pixel;
  w.scale_x = std::hypot(m.a, m.b);
  w.scale_y = std::hypot(m.c, m.d);
  const std::size_t count = static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height);
  // Besides having nothing to filter, an empty image would make the division by image_bytes below
  // a division by zero.
  if (count == 0) return true;
  // Primitives that are all disabled (a morphology of no radius, a blur of
  // no deviation) hand on the source as drawn: it is only cut to the region,
  // without copies.
  if (program.steps.empty() && program.output == kSourceGraphic && !program.convert_output &&
      program.effect.mode == ShaderEffectMode::none) {
    const PixelRect keep = pixel_rect(program.region, m, w.width, w.height);
    for (int y = 0; y < w.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.pixels + y * image.stride);
      if (keep.empty() || y < keep.y0 || y >= keep.y1) {
        std::fill(row, row + w.width, 0u);
        continue;
      }
      std::fill(row, row + keep.x0, 0u);
      std::fill(row + keep.x1, row + w.width, 0u);
    }
    return true;
  }
  // Compared as doubles, so the product cannot overflow. An image of 4000 by 4000 pixels may have
  // up to 134 steps.
  if (static_cast<double>(count) * static_cast<double>(program.steps.size()) > kMaxStepPixels) {
    platform::set_error(error, "The filter has too many primitives for the area it covers.");
    return false;
  }

  // Each step's output lives until its last reader has run.
  const int steps = static_cast<int>(program.steps.size());
  // The index of the last step that reads each output, or -1 when none does. The program's result
  // is given the value steps, higher than any index, so that no step takes it over or frees it.
  std::vector<int> last_use(steps, -1);
  for (int i = 0; i < steps; ++i) {
    for (const StepInput& input : program.steps[i].inputs) {
      if (input.step >= 0) last_use[input.step] = i;
    }
  }
  if (program.output >= 0) last_use[program.output] = steps;

  try {
    // The last step that reads the source graphic (or its alpha); `steps`
    // when the source is the result.
    int source_last_use = program.output < 0 ? steps : -1;
    for (int i = 0; i < steps; ++i) {
      for (const StepInput& input : program.steps[i].inputs) {
        if (input.step < 0) source_last_use = std::max(source_last_use, i);
      }
    }

    // Programs that never read the source (a flood, noise) do without a copy.
    Pixels source;
    if (source_last_use >= 0) {
      source.resize(count);
      for (int y = 0; y < w.height; ++y) {
        std::memcpy(source.data() + static_cast<std::size_t>(y) * w.width, image.pixels + y * image.stride,
                    static_cast<std::size_t>(w.width) * 4);
      }
    }
    std::unique_ptr<Pixels> source_alpha;
    std::vector<std::unique_ptr<Pixels>> outputs(steps);

    // An input image in the step's space: the last reader of an image takes
    // it over instead of copying it.
    auto input_image = [&](const StepInput& input, FilterColorSpace space, bool last_reader) {
      Pixels image;
      if (input.step == kSourceAlpha) {
        // Made from source on first demand and kept for later readers, so source has to be still
        // in place then; take sees to that by counting both source kinds as one.
        if (!source_alpha) {
          source_alpha = std::make_unique<Pixels>(count);
          for (std::size_t i = 0; i < count; ++i) (*source_alpha)[i] = source[i] & 0xff000000u;
        }
        image = last_reader ? std::move(*source_alpha) : *source_alpha;
        if (last_reader) source_alpha.reset();
      } else if (input.step >= 0 && outputs[input.step]) {
        image = last_reader ? std::move(*outputs[input.step]) : *outputs[input.step];
        if (last_reader) outputs[input.step].reset();
      } else {
        image = last_reader && input.step == kSourceGraphic ? std::move(source) : source;
      }
      // An image that is not there, such as the source of a program that never reads it, counts as
      // transparent.
      if (image.size() != count) image.assign(count, 0u);
      // Converted after the image was copied or taken over, so a stored output keeps its own space
      // for other readers.
      if (input.space != space) convert_space(image, w, space);
      return image;
    };

    // Intermediate images alive at once stay within the memory budget.
    const std::size_t image_bytes = count * 4;
    // At least 4, so that a simple step can run on a very large image. At 1000 by 1000 pixels one
    // image takes 4,000,000 bytes, and 268 fit the budget.
    const std::size_t max_images = std::max<std::size_t>(4, kFilterMemoryBudget / image_bytes);
    auto live_images = [&] {
      std::size_t n = (source.empty() ? 0 : 1) + (source_alpha ? 1 : 0);
      for (const auto& o : outputs) n += o ? 1 : 0;
      return n;
    };

    for (int i = 0; i < steps; ++i) {
      const FilterStep& step = program.steps[i];
      const PixelRect rect = pixel_rect(step.subregion, m, w.width, w.height);
      // Where each source is read for the last time by this step.
      std::unordered_map<int, std::size_t> last_read;
      for (std::size_t k = 0; k < step.inputs.size(); ++k) {
        const int from = step.inputs[k].step;
        // A later input overwrites an earlier one, which leaves the last position. Source graphic
        // and source alpha share the key -1, because the alpha is built from the graphic: the
        // graphic must not be moved away while the alpha is still to be read.
        last_read[from < 0 ? -1 : from] = k;
      }
      auto take = [&](std::size_t k) {
        const int from = step.inputs[k].step;
        const bool again = last_read[from < 0 ? -1 : from] != k;
        // An image is taken over only at the last position in the last step that reads it. When a
        // blend reads step 0 twice and no later step does, input 0 gets a copy and input 1 the
        // image itself.
        const bool last = !again && (from >= 0 ? last_use[from] == i : source_last_use == i);
        return input_image(step.inputs[k], step.space, last);
      };
      const bool streamed = step.kind == StepKind::merge;
      // Counts what is held, a copy for each input and the new output. Inputs taken over need no
      // copy, so the count errs on the high side.
      if (live_images() + (streamed ? 1 : step.inputs.size()) + 1 > max_images) {
        platform::set_error(error, "The filter needs more memory for its intermediate images than is allowed.");
        return false;
      }
      std::vector<Pixels> in;
      if (!streamed) {
        in.reserve(step.inputs.size());
        for (std::size_t k = 0; k < step.inputs.size(); ++k) in.push_back(take(k));
      }
      // Starts transparent, so whatever a step does not write outside its rectangle stays clear.
      auto out = std::make_unique<Pixels>(count, 0u);
      switch (step.kind) {
        case StepKind::none: break;
        case StepKind::pass_through: copy_rect(in[0], *out, w, rect); break;
        case StepKind::blur:
          // in[0] belongs to this step and can be overwritten. It is blurred whole before the cut,
          // so colour from outside rect still bleeds into it.
          blur(in[0], w, step.x, step.y);
          copy_rect(in[0], *out, w, rect);
          break;
        case StepKind::offset: {
          int ox = 0, oy = 0;
          device_offset(w, step.x, step.y, &ox, &oy);
          shift(in[0], *out, w, rect, ox, oy);
          break;
        }
        case StepKind::flood: flood(*out, w, rect, colour_in(step.color, step.space)); break;
        case StepKind::color_matrix: colour_matrix(in[0], *out, w, rect, step.matrix); break;
        case StepKind::blend: composite(in[0], in[1], *out, w, rect, step.composite); break;
        case StepKind::mix: mix(in[0], in[1], *out, w, rect, step.blend_operator); break;
        case StepKind::image:
          if (step.image_pixels && step.image_pixels->size() == count) copy_rect(*step.image_pixels, *out, w, rect);
          break;
        case StepKind::arithmetic: arithmetic(in[0], in[1], *out, w, rect, step.k); break;
        case StepKind::merge:
          // One input at a time: a merge of many nodes holds two images.
          for (std::size_t k = 0; k < step.inputs.size(); ++k) {
            // Inputs stack in order, the later ones on top, with out as both backdrop and target.
            composite(take(k), *out, *out, w, rect, CompositeMode::source_over);
          }
          break;
        case StepKind::component_transfer:
          map_unpremultiplied(in[0], *out, w, rect, [&](std::uint32_t& a, std::uint32_t& r, std::uint32_t& g,
                                                      std::uint32_t& b) {
            // The tables run alpha, red, green, blue; a null one leaves its channel as it is.
            if (step.tables[0]) a = (*step.tables[0])[a];
            if (step.tables[1]) r = (*step.tables[1])[r];
            if (step.tables[2]) g = (*step.tables[2])[g];
            if (step.tables[3]) b = (*step.tables[3])[b];
          });
          break;
        case StepKind::tile: {
          const PixelRect source_rect = pixel_rect(step.tile_source, m, w.width, w.height);
          if (source_rect.empty()) break;
          const int sw = source_rect.x1 - source_rect.x0, sh = source_rect.y1 - source_rect.y0;
          const Pixels& tile = in[0];
          for_rows(rect, [&](int y) {
            // Counts from the tile's own corner, above it too: with y0 10 and a height of 4, y = 3
            // gives -7 % 4 = -3, then 1, and reads row 11.
            const int sy = source_rect.y0 + ((y - source_rect.y0) % sh + sh) % sh;
            for (int x = rect.x0; x < rect.x1; ++x) {
              const int sx = source_rect.x0 + ((x - source_rect.x0) % sw + sw) % sw;
              (*out)[static_cast<std::size_t>(y) * w.width + x] = tile[static_cast<std::size_t>(sy) * w.width + sx];
            }
          });
          break;
        }
        case StepKind::convolve: {
          const StepInput& input = step.inputs[0];
          // An earlier step shows only inside its own rectangle, so the edge mode has to start
          // there; the source graphic and its alpha cover the whole image.
          const PixelRect bounds =
              input.step >= 0 ? pixel_rect(program.steps[input.step].subregion, m, w.width, w.height)
                              : PixelRect{0, 0, w.width, w.height};
          convolve(in[0], *out, w, rect, bounds, step);
          break;
        }
        case StepKind::drop_shadow: drop_shadow(in[0], *out, w, rect, step); break;
        case StepKind::morphology: {
          // The operator works in place on a whole image, so everything is copied and what lies
          // outside rect is cleared afterwards; pixels from outside can still grow into it.
          copy_rect(in[0], *out, w, {0, 0, w.width, w.height});
          const auto rx = static_cast<int>(std::clamp(std::round(step.x * w.scale_x), 0.0, 1e6));
          const auto ry = static_cast<int>(std::clamp(std::round(step.y * w.scale_y), 0.0, 1e6));
          // A zero radius along either axis leaves the input as it is.
          if (rx > 0 && ry > 0) {
            morphology(view_of(*out, w), rx, ry, step.dilate ? MorphologyOperator::dilate : MorphologyOperator::erode);
          }
          cut_to(*out, w, rect);
          break;
        }
        case StepKind::displacement: displacement(in[0], in[1], *out, w, rect, step); break;
        case StepKind::turbulence: turbulence(*out, w, rect, step); break;
        case StepKind::diffuse_lighting:
        case StepKind::specular_lighting: {
          LightingParams params;
          params.specular = step.kind == StepKind::specular_lighting;
          params.light = step.light;
          params.color = colour_in(step.color, step.space);
          params.surface_scale = step.surface_scale;
          params.constant = step.constant;
          params.exponent = step.exponent;
          params.user_to_pixel = m;
          light_surface(reinterpret_cast<const std::uint32_t*>(in[0].data()),
                        reinterpret_cast<std::uint32_t*>(out->data()), w.width, w.height,
                        {rect.x0, rect.y0, rect.x1, rect.y1}, params);
          break;
        }
      }
      outputs[i] = std::move(out);
      for (int j = 0; j < i; ++j) {
        if (outputs[j] && last_use[j] <= i) outputs[j].reset();
      }
    }

    Pixels result;
    if (program.output >= 0 && outputs[program.output]) {
      result = std::move(*outputs[program.output]);
    } else {
      // A negative output index names the source graphic or its alpha. No step has taken source
      // over in that case, as its last use was set to steps.
      result = std::move(source);
      if (program.output == kSourceAlpha) {
        for (std::uint32_t& p : result) p &= 0xff000000u;
      }
    }
    if (result.size() != count) result.assign(count, 0u);
    outputs.clear();
    if (program.convert_output) convert_space(result, w, FilterColorSpace::srgb);
    Argb32View result_view = view_of(result, w);
    // Runs after the conversion to sRGB, so the effect gets the converted colours, and before the
    // cut, so it cannot show outside the region.
    apply_shader_effect(program.effect, result_view, placement.origin_x, placement.origin_y);
    cut_to(result, w, pixel_rect(program.region, m, w.width, w.height));
    for (int y = 0; y < w.height; ++y) {
      // The first write to the caller's pixels on this path. The limits and the allocations come
      // earlier, so a run they stop leaves the image as it was.
      std::memcpy(image.pixels + y * image.stride, result.data() + static_cast<std::size_t>(y) * w.width,
                  static_cast<std::size_t>(w.width) * 4);
    }
  } catch (const std::bad_alloc&) {
    platform::set_error(error, "There is not enough memory to apply the filter.");
    return false;
  }
  return true;
}

}  // namespace svgscene::filters
