/*
 * Fits a picture into icon squares and packs finished PNG images into ico or icns files. Fitting
 * splits the RGBA pixels into four planes, resamples them and lays them on a clear square; PNG
 * encoding happens between that step and the builders, which copy the bytes unchanged. Both
 * builders assemble a local buffer and move it out at the end, so a refusal leaves `*out` as it
 * was.
 */
#include "raster-formats/icons/icon_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/geometry/image_size.h"

namespace photodoc {

namespace {

// At 144 dpi a side spans half as many points, so ic11 is the 16-point icon at double resolution.
// That is why 32, 256 and 512 occur twice under different types.
constexpr IconSize kIcnsSizes[] = {
    {16, 72, "icp4"},   {32, 144, "ic11"}, {32, 72, "icp5"},  {64, 144, "ic12"}, {128, 72, "ic07"},
    {256, 144, "ic13"}, {256, 72, "ic08"}, {512, 144, "ic14"}, {512, 72, "ic09"}, {1024, 144, "ic10"},
};
// The empty type makes build_icns refuse these sizes.
constexpr IconSize kIcoSizes[] = {{16, 0, ""}, {24, 0, ""}, {32, 0, ""}, {48, 0, ""}, {64, 0, ""}, {256, 0, ""}};

// The clamp keeps a thin picture visible: 1000 x 10 fitted to 16 has a height of 0.16, which
// rounds to 0 and becomes 1.
std::int32_t fitted(double scale, std::int32_t length, std::int32_t side) {
  const auto n = static_cast<std::int32_t>(std::lround(scale * length));
  return std::clamp(n, 1, side);
}

// Low byte first, at most four bytes: 256 in two bytes is 0, 1.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::span<const IconSize> icon_sizes(bool icns) {
  if (icns) return kIcnsSizes;
  return kIcoSizes;
}

std::vector<std::uint8_t> fit_icon_square(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                          std::int32_t side, std::string* error, std::int32_t* fitted_width,
                                          std::int32_t* fitted_height) {
  if (!rgba || width < 1 || height < 1 || side < 1) return set_error(error, "no pixels to fit"), std::vector<std::uint8_t>{};
  // The smaller ratio lets both sides fit: 400 x 100 into 32 scales by 0.08 to 32 x 8, placed 12
  // rows down.
  const double scale = std::min(static_cast<double>(side) / height, static_cast<double>(side) / width);
  const std::int32_t w = fitted(scale, width, side), h = fitted(scale, height, side);
  if (fitted_width) *fitted_width = w;
  if (fitted_height) *fitted_height = h;
  std::vector<std::uint8_t> out;
  try {
    std::vector<Plane8> planes;
    for (int c = 0; c < 4; ++c) {
      planes.push_back(Plane8::allocate(height, width, 0));
      if (!planes.back().has_data()) return set_error(error, "the icon could not be allocated"), out;
      for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rgba + (static_cast<std::size_t>(y) * width) * 4 + c;
        std::uint8_t* row = planes.back().row(y);
        for (std::int32_t x = 0; x < width; ++x) row[x] = in[static_cast<std::size_t>(x) * 4];
      }
    }
    // A picture already at the fitted size skips resampling and keeps its exact values.
    if (w != width || h != height) {
      for (Plane8& plane : planes) {
        if (!geometry_ops::resample_plane8_by_mode(plane, h, w, Mode::RGB, geometry_ops::Interp::Bicubic, error)) return out;
      }
    }
    // Zero bytes make the margin transparent. Sizing `out` only now means the earlier failure
    // returns hand back an empty vector.
    out.assign(static_cast<std::size_t>(side) * side * 4, 0);
    const std::int32_t left = (side - w) / 2, top = (side - h) / 2;
    for (std::int32_t y = 0; y < h; ++y) {
      std::uint8_t* row = out.data() + (static_cast<std::size_t>(y + top) * side + left) * 4;
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t* in = planes[static_cast<std::size_t>(c)].row(y);
        for (std::int32_t x = 0; x < w; ++x) row[static_cast<std::size_t>(x) * 4 + c] = in[x];
      }
    }
  } catch (const std::bad_alloc&) {
    set_error(error, "the icon could not be allocated");
    out.clear();
  }
  return out;
}

// The header stores the count in 16 bits, hence the limit of 65535.
bool build_ico(const std::vector<IconImage>& images, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out || images.empty() || images.size() > 65535) return refuse(error, "no icon images");
  std::vector<std::uint8_t> file;
  put_le(file, 0, 2);
  put_le(file, 1, 2);
  put_le(file, static_cast<std::uint32_t>(images.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per image: 102 for six images.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    const std::int32_t side = image.size.pixels;
    if (side < 1 || side > 256) return refuse(error, "an ico image is at most 256 pixels square");
    // Width and height have one byte each, and the format writes 256 as 0.
    file.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
    file.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
    file.push_back(0);  // no palette
    file.push_back(0);
    put_le(file, 1, 2);   // planes
    put_le(file, 32, 2);  // bits per pixel
    put_le(file, static_cast<std::uint32_t>(image.png.size()), 4);
    put_le(file, offset, 4);
    offset += static_cast<std::uint32_t>(image.png.size());
  }
  // Same order as the entries above, since their offsets were summed in that order.
  for (const IconImage& image : images) file.insert(file.end(), image.png.begin(), image.png.end());
  *out = std::move(file);
  return true;
}

bool build_icns(const std::vector<IconImage>& images, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out || images.empty()) return refuse(error, "no icon images");
  // The four zeros hold the place of the total length, known only at the end.
  std::vector<std::uint8_t> file = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  for (const IconImage& image : images) {
    if (std::strlen(image.size.icns_type) != 4) return refuse(error, "the icon size has no icns element");
    file.insert(file.end(), image.size.icns_type, image.size.icns_type + 4);
    // An element's length includes its own 8-byte header: a 100-byte PNG records 108.
    platform::append_be32(&file, static_cast<std::uint32_t>(image.png.size() + 8));
    file.insert(file.end(), image.png.begin(), image.png.end());
  }
  platform::store_be32(file.data() + 4, static_cast<std::uint32_t>(file.size()));
  *out = std::move(file);
  return true;
}

}  // namespace photodoc
