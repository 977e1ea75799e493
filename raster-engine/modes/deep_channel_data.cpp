/*
 * Moves whole channels between a document and canvas-size 16-bit buffers. Reading takes a colour
 * plane from the layer's 16-bit twins or widens the bytes of an alpha channel, and clips it to the
 * canvas. Writing goes the other way into the Background: the twins are filled first and the 8-bit
 * planes are then derived from them. Colour planes sit at the layer's bounds, which may start
 * outside the canvas, so both directions translate between canvas and layer coordinates.
 */
#include "raster-engine/modes/deep_channel_data.h"

#include <algorithm>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/pixel_layer.h"

namespace photodoc {

std::vector<std::uint16_t> channel_values16(const DivuzDocument& doc, const PixelLayer& layer, int channel) {
  if (doc.height < 1 || doc.width < 1 || channel < 0) return {};
  const std::size_t width = static_cast<std::size_t>(doc.width);
  const auto colours = static_cast<int>(layer.planes.size());
  if (channel < colours) {
    if (!layer.has_deep_planes()) return {};
    const Plane16& twin = layer.deep_planes[static_cast<std::size_t>(channel)];
    if (!twin.has_data()) return {};
    std::vector<std::uint16_t> out(static_cast<std::size_t>(doc.height) * width, 0);
    const IRect& b = layer.bounds;
    // The overlap is kept in canvas coordinates. A twin of 100 columns at left = -10 on a canvas
    // 50 wide gives x0 = 0 and x1 = 50, read from twin column 10 on.
    const std::int32_t y0 = std::max(0, b.top), y1 = std::min({doc.height, b.top + twin.rows});
    const std::int32_t x0 = std::max(0, b.left), x1 = std::min({doc.width, b.left + twin.cols});
    for (std::int32_t y = y0; y < y1 && x0 < x1; ++y)
      std::copy_n(twin.row(y - b.top) + (x0 - b.left), x1 - x0, out.data() + static_cast<std::size_t>(y) * width + x0);
    return out;
  }
  const auto index = static_cast<std::size_t>(channel - colours);
  if (index >= doc.alpha_channels.size() || !doc.alpha_channels[index].plane.has_data()) return {};
  const Plane8& plane = doc.alpha_channels[index].plane;
  std::vector<std::uint16_t> out(static_cast<std::size_t>(doc.height) * width, 0);
  const std::int32_t rows = std::min(plane.rows, doc.height), cols = std::min(plane.cols, doc.width);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* from = plane.row(y);
    std::uint16_t* to = out.data() + static_cast<std::size_t>(y) * width;
    // 257 repeats the byte in both halves, so 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
    for (std::int32_t x = 0; x < cols; ++x) to[x] = static_cast<std::uint16_t>(from[x] * 257u);
  }
  return out;
}

bool set_background_deep_planes(DivuzDocument& doc, const std::vector<std::vector<std::uint16_t>>& planes,
                                std::string* error) {
  PixelLayer* background = doc.background_layer();
  if (background == nullptr) return refuse(error, "the document has no Background");
  if (planes.size() != background->planes.size())
    return refuse(error, "the 16-bit plane count does not match the document");
  const std::size_t count = static_cast<std::size_t>(std::max(doc.height, 0)) * std::max(doc.width, 0);
  // A longer plane passes and its surplus is ignored. The supplied planes are checked before the
  // depth changes, so unsuitable ones leave the document as it was.
  for (const std::vector<std::uint16_t>& plane : planes)
    if (plane.size() < count) return refuse(error, "a 16-bit plane does not match the document size");
  if (doc.depth != 16 && !convert_depth(doc, 16)) return refuse(error, "the document could not be converted to 16 bits");
  if (!background->has_deep_planes()) return refuse(error, "the Background has no deep planes");
  const IRect& b = background->bounds;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    Plane16& twin = background->deep_planes[i];
    for (std::int32_t r = 0; r < twin.rows; ++r) {
      const std::int32_t y = b.top + r;
      if (y < 0 || y >= doc.height) continue;
      // These are layer columns: with b.left = -10 the copy starts at column 10, which is canvas
      // column 0.
      const std::int32_t c0 = std::max(0, -b.left), c1 = std::min(twin.cols, doc.width - b.left);
      if (c0 >= c1) continue;
      std::copy_n(planes[i].data() + static_cast<std::size_t>(y) * doc.width + (b.left + c0), c1 - c0,
                  twin.row(r) + c0);
    }
  }
  background->proxy_from_deep({0, 0, b.height(), b.width()});
  background->refresh_plane_cache();
  std::string why;
  if (!doc.validate(&why)) return refuse(error, why.empty() ? std::string("the seeded document is not valid") : why);
  return true;
}

}  // namespace photodoc
