/*
 * Composes animation frames on one RGBA buffer. reset sizes and clears it, then draw, clear, save
 * and restore change it as the caller steps through the frames, and copy_to hands out a copy, so
 * composing can go on afterwards. Rectangles pass through clip before pixels are touched, so a
 * frame may lie partly or wholly outside the canvas.
 */
#include "raster-decode/frame_canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace photodoc {

bool FrameCanvas::reset(int width, int height) {
  width_ = width;
  height_ = height;
  saved_.clear();
  try {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    pixels_.clear();
    return false;
  }
  return true;
}

FrameRect FrameCanvas::clip(const FrameRect& r) const {
  const std::int64_t x0 = std::clamp<std::int64_t>(r.x, 0, width_), y0 = std::clamp<std::int64_t>(r.y, 0, height_);
  // Sums are taken in 64 bits so that a large offset plus a size cannot overflow int. On a canvas
  // 100 wide, x = -5 with width 20 gives x0 = 0 and x1 = 15, so 15 columns remain.
  const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t(r.x) + r.width, 0, width_);
  const std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t(r.y) + r.height, 0, height_);
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max<std::int64_t>(0, x1 - x0)),
          static_cast<int>(std::max<std::int64_t>(0, y1 - y0))};
}

void FrameCanvas::draw(const std::uint8_t* rgba, std::size_t stride, const FrameRect& rect, bool over) {
  const FrameRect c = clip(rect);
  // A frame wholly outside the canvas draws nothing (and its rows may not
  // even be addressed from the clipped corner).
  if (c.width == 0 || c.height == 0) return;
  for (int y = 0; y < c.height; ++y) {
    // Rows and columns cut off at the top left are skipped in the source: with rect.x = -5 the
    // copy starts at its sixth pixel.
    const std::uint8_t* s = rgba + static_cast<std::size_t>(y + c.y - rect.y) * stride +
                            static_cast<std::size_t>(c.x - rect.x) * 4;
    std::uint8_t* d = pixels_.data() + (static_cast<std::size_t>(y + c.y) * width_ + c.x) * 4;
    if (!over) {
      std::memcpy(d, s, static_cast<std::size_t>(c.width) * 4);
      continue;
    }
    for (int x = 0; x < c.width; ++x, s += 4, d += 4) {
      const unsigned sa = s[3];
      if (sa == 255 || d[3] == 0) {
        std::memcpy(d, s, 4);
      } else if (sa != 0) {
        // Straight-alpha "over", in units of 255 * 255.
        const unsigned da = d[3] * (255 - sa);
        // For s = 200 with alpha 128 over an opaque d = 100, da is 32385 and oa 65025, which gives
        // 150 and alpha 255.
        const unsigned oa = sa * 255 + da;
        for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * sa * 255 + d[k] * da + oa / 2) / oa);
        d[3] = static_cast<std::uint8_t>((oa + 127) / 255);
      }
    }
  }
}

void FrameCanvas::clear(const FrameRect& rect) {
  const FrameRect c = clip(rect);
  for (int y = 0; y < c.height; ++y) {
    std::memset(pixels_.data() + (static_cast<std::size_t>(y + c.y) * width_ + c.x) * 4, 0,
                static_cast<std::size_t>(c.width) * 4);
  }
}

void FrameCanvas::save() { saved_ = pixels_; }

void FrameCanvas::restore() {
  // The sizes differ when nothing was saved since reset, which empties saved_; the canvas then
  // stays as it is.
  if (saved_.size() == pixels_.size()) pixels_ = saved_;
}

bool FrameCanvas::copy_to(DecodedImage* out) const {
  if (!out->allocate(width_, height_, 3, AlphaInfo::Straight, 8)) return false;
  std::memcpy(out->pixels.get(), pixels_.data(), pixels_.size());
  out->color_space = nullptr;
  return true;
}

}  // namespace photodoc
