#pragma once

// Multi-size icon files built by Korvi itself: Windows ico and Apple icns,
// each image a PNG. The size tables say which images a file holds, in
// order; a composite is fitted into each square keeping its aspect ratio
// and centred on a transparent canvas.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace photodoc {

struct IconSize {
  std::int32_t pixels;  // the square's side
  std::int32_t dpi;     // 0: none recorded
  char icns_type[5];    // the icns element holding it; empty for ico
};

// The ten icns images or the six ico images, in file order.
std::span<const IconSize> icon_sizes(bool icns);

// Straight RGBA `width` x `height` fitted into a transparent `side` x `side`
// square: scaled by min(side / height, side / width) (bicubic), rounded,
// and placed at ((side - w) / 2, (side - h) / 2). Empty with the sentence
// on failure.
std::vector<std::uint8_t> fit_icon_square(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                          std::int32_t side, std::string* error, std::int32_t* fitted_width = nullptr,
                                          std::int32_t* fitted_height = nullptr);

struct IconImage {
  IconSize size;
  std::vector<std::uint8_t> png;
};

// The whole file; false with the sentence when an image does not fit the
// format (an ico image larger than 256, a size without an icns element).
bool build_ico(const std::vector<IconImage>& images, std::vector<std::uint8_t>* out, std::string* error);
bool build_icns(const std::vector<IconImage>& images, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace photodoc
