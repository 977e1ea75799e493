#pragma once

// The canvas animated GIF and PNG frames are composed on: straight 8-bit
// RGBA at the animation's size, starting transparent.

#include <cstdint>
#include <vector>

#include "raster-decode/decoded_image.h"

namespace photodoc {

struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class FrameCanvas {
 public:
  // False when memory runs out.
  bool reset(int width, int height);
  // Draws straight RGBA rows (`stride` bytes apart) into `rect`, clipped to
  // the canvas: replacing what is there, or composed over it.
  void draw(const std::uint8_t* rgba, std::size_t stride, const FrameRect& rect, bool over);
  void clear(const FrameRect& rect);
  // Keeps the current pixels, for a frame that is disposed to the previous state.
  void save();
  void restore();
  bool copy_to(DecodedImage* out) const;

 private:
  FrameRect clip(const FrameRect& r) const;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_, saved_;
};

}  // namespace photodoc
