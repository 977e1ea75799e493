#pragma once

// Reads a child image of a runtime program at shader coordinates: through
// the inverse of its local matrix, with its tiling and filtering, at pixel
// centres (a texel's centre is its index plus 0.5).

#include <cmath>

#include "raw/image/pixel_math.h"
#include "raw/image/runtime_effect.h"

namespace korvi::raw {

class ChildSampler {
 public:
  explicit ChildSampler(const HeskChildShader& child) : image_(child.image.get()), tiling_(child.tiling),
                                                         filter_(child.filter) {
    if (!child.localMatrix.invert(&inverse_)) inverse_ = HeskMatrix();
    identity_ = inverse_.is_identity();
  }

  bool present() const { return image_ != nullptr; }
  const HeskImage* image() const { return image_; }
  bool identity() const { return identity_; }
  const HeskMatrix& inverse() const { return inverse_; }

  // RGBA at shader point (x, y).
  void sample(float x, float y, float out[4]) const {
    if (!image_) {
      out[0] = out[1] = out[2] = out[3] = 0.0f;
      return;
    }
    float u = x, v = y;
    if (!identity_) {
      u = inverse_.sx * x + inverse_.kx * y + inverse_.tx;
      v = inverse_.ky * x + inverse_.sy * y + inverse_.ty;
    }
    if (filter_ == HeskFilter::Nearest) {
      texel(int(std::floor(u)), int(std::floor(v)), out);
      return;
    }
    const float fu = u - 0.5f, fv = v - 0.5f;
    const float iu = std::floor(fu), iv = std::floor(fv);
    const float tu = fu - iu, tv = fv - iv;
    const int x0 = int(iu), y0 = int(iv);
    float a[4], b[4], c[4], d[4];
    texel(x0, y0, a);
    texel(x0 + 1, y0, b);
    texel(x0, y0 + 1, c);
    texel(x0 + 1, y0 + 1, d);
    for (int k = 0; k < 4; ++k) {
      const float top = a[k] + (b[k] - a[k]) * tu;
      const float bottom = c[k] + (d[k] - c[k]) * tu;
      out[k] = top + (bottom - top) * tv;
    }
  }

  // The texel at integer position (x, y) with the child's tiling.
  void texel(int x, int y, float out[4]) const {
    const int w = image_->width(), h = image_->height();
    if (x < 0 || y < 0 || x >= w || y >= h) {
      if (tiling_ == HeskTileMode::Decal) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
      }
      x = x < 0 ? 0 : (x >= w ? w - 1 : x);
      y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    }
    const std::uint16_t* p = image_->row(y) + std::size_t(x) * 4;
    for (int k = 0; k < 4; ++k) out[k] = half_to_float(p[k]);
  }

 private:
  const HeskImage* image_;
  HeskTileMode tiling_;
  HeskFilter filter_;
  HeskMatrix inverse_;
  bool identity_ = true;
};

}  // namespace korvi::raw
