// The geometry steps before a develop: scale, orientation, straighten and
// crop. Each returns its input when it has nothing to do or cannot make its
// output.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/worker_pool.h"
#include "raw/decode/raw_decode_pipeline.h"
#include "raw/image/child_sampler.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// Mitchell-Netravali cubic weight with B = C = 1/3.
inline float mitchell(float x) {
  // The weight is even in x and ends at distance 2. Its two cubic pieces meet at 1 with the same
  // value, 1/18, and the peak at 0 is 16/18, so taps at -1, 0 and 1 add up to 1. The weights of
  // four neighbouring taps sum to 1 at other phases too, which is why resample does not normalise
  // them.
  x = std::fabs(x);
  constexpr float b = 1.0f / 3.0f, c = 1.0f / 3.0f;
  if (x < 1.0f)
    return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6.0f;
  if (x < 2.0f)
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6.0f;
  return 0.0f;
}

// Draws `image` into a new w x h image: each destination pixel centre maps
// through `to_source` into the image, is read there with the filter
// (clamping at the image's edges) and replaces the target; centres that
// map outside the image stay transparent when `cover_only` is set.
HeskImageRef resample(const HeskImageRef& image, int w, int h, const HeskMatrix& to_source, bool cubic,
                      bool cover_only) {
  // Without memory for the output the caller gets its input back, at the input's size rather than
  // w x h.
  std::shared_ptr<HeskImage> out = HeskImage::allocate(w, h);
  if (!out) return image;
  HeskChildShader child;
  child.image = image;
  child.tiling = HeskTileMode::Clamp;
  child.filter = HeskFilter::Linear;
  const ChildSampler sampler(child);
  const int iw = image->width(), ih = image->height();
  platform::parallel_for(
      0, h,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          std::uint16_t* row = out->mutable_row(y);
          for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float u = to_source.sx * px + to_source.kx * py + to_source.tx;
            const float v = to_source.ky * px + to_source.sy * py + to_source.ty;
            float rgba[4] = {0, 0, 0, 0};
            // A skipped pixel keeps all four channels at 0. Without this test the clamped tiling
            // would smear the border texels outwards.
            if (cover_only && (u < 0 || v < 0 || u > float(iw) || v > float(ih))) {
              // outside the turned picture: transparent
            } else if (!cubic) {
              sampler.sample(u, v, rgba);
            } else {
              // Texel centres sit at index + 0.5, so the shift turns u into texel units. For u =
              // 10.25, fu is 9.75 and bu is 9; the taps are 8 to 11, at distances 1.75, 0.75, 0.25
              // and 1.25.
              const float fu = u - 0.5f, fv = v - 0.5f;
              const int bu = int(std::floor(fu)), bv = int(std::floor(fv));
              for (int j = -1; j <= 2; ++j) {
                const float wy = mitchell(fv - float(bv + j));
                for (int i = -1; i <= 2; ++i) {
                  const float wx = mitchell(fu - float(bu + i)) * wy;
                  float t[4];
                  sampler.texel(bu + i, bv + j, t);
                  for (int k = 0; k < 4; ++k) rgba[k] += t[k] * wx;
                }
              }
              // The outer piece of the filter goes negative, so the sum can fall below 0 or rise
              // above 1 beside a sharp edge. Alpha is capped at 1, while colour stays open above
              // 1.
              for (float& c : rgba) c = std::max(c, 0.0f);
              rgba[3] = std::min(rgba[3], 1.0f);
            }
            std::uint16_t* p = row + std::size_t(x) * 4;
            for (int k = 0; k < 4; ++k) p[k] = float_to_half(rgba[k]);
          }
        }
      },
      8);
  return out;
}

}  // namespace

HeskImageRef HeskScaleToLongEdge(const HeskImageRef& image, int longEdge) {
  if (!image) return nullptr;
  const int w = image->width(), h = image->height();
  const int m = std::max(w, h);
  // The picture is never enlarged: a long edge at or above the present one returns the input
  // itself.
  if (longEdge >= m || longEdge < 1) return image;
  const float scale = float(longEdge) / float(m);
  // Each side rounds on its own and keeps at least one pixel: 5000 x 2 brought to 1000 gives a
  // height of 0.4, which rounds to 0 and is raised to 1.
  const int nw = std::max(1, int(std::lround(scale * float(w))));
  const int nh = std::max(1, int(std::lround(scale * float(h))));
  HeskMatrix to_source;
  // The step comes from the rounded sizes, not from `scale`, so that the output's far edges land
  // on the source's. 1000 x 667 brought to 500 becomes 500 x 334, with a vertical step of 667/334.
  to_source.sx = float(w) / float(nw);
  to_source.sy = float(h) / float(nh);
  return korvi::raw::resample(image, nw, nh, to_source, false, false);
}

HeskImageRef HeskApplyOrientation(const HeskImageRef& image, int code) {
  if (!image || code < 2 || code > 8) return image;
  const int w = image->width(), h = image->height();
  // Codes 5 to 8 exchange width and height.
  const bool swap = code >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  std::shared_ptr<HeskImage> out = HeskImage::allocate(ow, oh);
  if (!out) return image;
  platform::parallel_for(
      0, oh,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          std::uint16_t* row = out->mutable_row(y);
          for (int x = 0; x < ow; ++x) {
            // The source position is looked up for each output pixel and the four halves are
            // copied unchanged, so nothing is filtered or rounded. The position must lie inside
            // the w x h source, since row() does not check it.
            const korvi::raw::SourcePixel s = korvi::raw::korvi_raw_orient_source(code, x, y, w, h);
            const std::uint16_t* p = image->row(s.y) + std::size_t(s.x) * 4;
            std::copy(p, p + 4, row + std::size_t(x) * 4);
          }
        }
      },
      16);
  return out;
}

HeskImageRef HeskApplyStraighten(const HeskImageRef& image, float degrees) {
  if (!image || std::fabs(degrees) < 0.05f) return image;
  const int w = image->width(), h = image->height();
  const double a = std::fabs(double(degrees)) * std::numbers::pi / 180.0;
  // The smallest zoom that keeps the turned frame inside the picture, taken from the tighter side.
  // 3000 x 2000 at 5 degrees needs about 1.054 across and 1.127 down, so 1.127 is used. The
  // angle's sign does not matter here.
  const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
  // Destination to source: undo the zoom and the turn about the centre
  // (positive degrees turn clockwise, y pointing down).
  const double t = double(degrees) * std::numbers::pi / 180.0;
  const double c = std::cos(t) / scale, s = std::sin(t) / scale;
  const double cx = w / 2.0, cy = h / 2.0;
  HeskMatrix to_source;
  to_source.sx = float(c);
  to_source.kx = float(s);
  to_source.ky = float(-s);
  to_source.sy = float(c);
  // The offsets make the picture's centre map to itself.
  to_source.tx = float(cx - c * cx - s * cy);
  to_source.ty = float(cy + s * cx - c * cy);
  return korvi::raw::resample(image, w, h, to_source, true, true);
}

HeskImageRef HeskApplyCrop(const HeskImageRef& image, float left, float top, float right, float bottom) {
  if (!image) return nullptr;
  if ((left <= 0.0005f && top <= 0.0005f && right >= 0.9995f && bottom >= 0.9995f) || left >= right ||
      top >= bottom)
    return image;
  const int w = image->width(), h = image->height();
  // Edges are fractions of the size: a width of 4000 with left 0.1 and right 0.9 keeps columns 400
  // to 3599.
  int x0 = int(std::lround(std::max(left, 0.0f) * float(w)));
  int y0 = int(std::lround(std::max(top, 0.0f) * float(h)));
  int x1 = int(std::lround(std::min(right, 1.0f) * float(w)));
  int y1 = int(std::lround(std::min(bottom, 1.0f) * float(h)));
  // The start is held inside the picture first and the end is then pushed at least one pixel past
  // it, so a very thin crop still yields one column or row.
  x0 = std::clamp(x0, 0, w - 1);
  y0 = std::clamp(y0, 0, h - 1);
  x1 = std::max(std::min(x1, w), x0 + 1);
  y1 = std::max(std::min(y1, h), y0 + 1);
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return image;
  // The crop is a window on the same pixels, so nothing is copied and the full picture's storage
  // stays alive as long as the crop does.
  HeskImageRef subset = HeskImage::subset(image, x0, y0, x1 - x0, y1 - y0);
  return subset ? subset : image;
}

}  // namespace korvi::raw
