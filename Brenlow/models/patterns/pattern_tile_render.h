#pragma once

// Drawing pattern tiles as pictures: one SVG text over a tile's pixels, and
// a picture stretched over a tile. Every tile picture of the patterns, the
// Pattern palette's image tile and the user patterns' tiles alike, is drawn
// here. Any thread; the renderer reads no file unless asked to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

// Straight RGBA rows, top first.
struct WexoPatternImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The SVG text drawn at its own width and height; none past `max_text`
// bytes or when nothing is drawn.
std::optional<WexoPatternImage> render_tile_svg(const std::string& svg, bool read_files, std::size_t max_text);

// The picture `reference` names (a data: URL, or a local file the caller has
// already checked, with `read_files`) stretched over width × height pixels;
// none unless the picture decodes and draws at exactly that size. The
// picture's decoder checks its pixel size before it decodes.
std::optional<WexoPatternImage> render_image_tile(const std::string& reference, std::int64_t width,
                                                  std::int64_t height, bool read_files, std::size_t max_text);

}  // namespace brenlow
