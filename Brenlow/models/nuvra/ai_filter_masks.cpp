#include "Brenlow/models/nuvra/ai_filter_masks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "SkiaBridge/raster-facade/smart_objects.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/geometry/geometry_frame.h"
#include "raster-engine/geometry/image_size.h"

namespace brenlow::nuvra {

namespace {

struct DecodedMask {
  std::vector<std::uint8_t> rgba;  // premultiplied
  std::int32_t width = 0, height = 0;
};

std::optional<DecodedMask> decodeMask(const std::string& png, std::uint64_t maxPixels) {
  if (png.empty()) return std::nullopt;
  DecodedMask out;
  std::string why;
  const std::vector<std::uint8_t> bytes(png.begin(), png.end());
  if (!skiabridge::SmartObjects::decodeImagePixels(bytes, maxPixels, &out.rgba, &out.width, &out.height, &why))
    return std::nullopt;
  if (out.width < 1 || out.height < 1) return std::nullopt;
  return out;
}

// Rec. 601 luma of the premultiplied colour: a mask drawn on black.
std::uint8_t greyOf(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
}

bool planeSizeOK(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= 1 << 20 && height <= 1 << 20;
}

std::optional<std::string> allocatePlane(std::int64_t width, std::int64_t height, char fill) {
  try {
    return std::string(static_cast<std::size_t>(std::uint64_t(width) * std::uint64_t(height)), fill);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Pixels of `plane` whose centres lie in `box` take the nearest source byte.
template <class Pick>
void drawNearest(std::string& plane, std::int64_t width, std::int64_t height, const DecodedMask& mask,
                 const WexoNvrRect& box, const Pick& pick) {
  if (!(box.width > 0) || !(box.height > 0)) return;
  const auto first = [](double edge) { return static_cast<std::int64_t>(std::ceil(edge - 0.5)); };
  const std::int64_t x0 = std::max<std::int64_t>(0, first(box.x)), x1 = std::min<std::int64_t>(width, first(box.x + box.width));
  const std::int64_t y0 = std::max<std::int64_t>(0, first(box.y)), y1 = std::min<std::int64_t>(height, first(box.y + box.height));
  for (std::int64_t y = y0; y < y1; ++y) {
    const double sy = (double(y) + 0.5 - box.y) * mask.height / box.height;
    const auto row = static_cast<std::size_t>(std::clamp<double>(std::floor(sy), 0, mask.height - 1));
    for (std::int64_t x = x0; x < x1; ++x) {
      const double sx = (double(x) + 0.5 - box.x) * mask.width / box.width;
      const auto col = static_cast<std::size_t>(std::clamp<double>(std::floor(sx), 0, mask.width - 1));
      plane[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          static_cast<char>(pick(mask.rgba.data() + (row * std::size_t(mask.width) + col) * 4));
    }
  }
}

}  // namespace

std::vector<std::int64_t> segmentBox(double x, double y, double width, double height) {
  const auto left = static_cast<std::int64_t>(std::floor(x));
  const auto top = static_cast<std::int64_t>(std::floor(y));
  const std::int64_t w = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(width)));
  const std::int64_t h = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(height)));
  return {left, top, left + w, top + h};
}

std::optional<std::string> maskPlaneFromPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                            std::uint64_t maxPixels) {
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  photodoc::Plane8 plane = photodoc::Plane8::allocate(mask->height, mask->width);
  if (!plane.has_data()) return std::nullopt;
  for (std::int32_t y = 0; y < mask->height; ++y)
    for (std::int32_t x = 0; x < mask->width; ++x)
      plane.row(y)[x] = greyOf(mask->rgba.data() + (std::size_t(y) * mask->width + x) * 4);
  std::string why;
  if ((plane.rows != height || plane.cols != width) &&
      !photodoc::geometry_ops::resample_plane8_by_mode(plane, static_cast<std::int32_t>(height),
                                                       static_cast<std::int32_t>(width), photodoc::Mode::Grayscale,
                                                       photodoc::geometry_ops::Interp::Bicubic, &why))
    return std::nullopt;
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  for (std::int32_t y = 0; y < plane.rows; ++y)
    std::copy_n(plane.row(y), plane.cols, out->data() + std::size_t(y) * std::size_t(width));
  return out;
}

std::optional<std::string> maskPlaneInBox(const std::string& png, std::int64_t width, std::int64_t height,
                                          const WexoNvrRect& box, std::uint64_t maxPixels) {
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  const WexoNvrRect area = box.width > 0 && box.height > 0 ? box : WexoNvrRect{0, 0, double(width), double(height)};
  drawNearest(*out, width, height, *mask, area, greyOf);
  return out;
}

std::optional<std::string> alphaPlaneFromLayerPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                                  const std::optional<WexoNvrRect>& box, std::uint64_t maxPixels) {
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  const WexoNvrRect area = box && box->width > 0 && box->height > 0
                               ? *box
                               : WexoNvrRect{0, 0, double(mask->width), double(mask->height)};
  drawNearest(*out, width, height, *mask, area, [](const std::uint8_t* p) { return p[3]; });
  return out;
}

std::optional<std::int64_t> intArgument(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (!it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start >= text.size()) return std::nullopt;
  if (text[start] < '0' || text[start] > '9') return std::nullopt;
  std::int64_t value = 0;
  const char* begin = text.data() + start;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return negative ? -value : value;
}

std::string layerNameOf(const std::string& resultName) {
  if (resultName.size() >= 4 && resultName.compare(resultName.size() - 4, 4, ".png") == 0)
    return resultName.substr(0, resultName.size() - 4);
  return resultName;
}

std::string percentText(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %%", share * 100);
  return text;
}

}  // namespace brenlow::nuvra
