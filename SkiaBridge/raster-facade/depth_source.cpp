/*
 * Supplies depth maps from a photo's embedded data or from a separate depth picture, and answers
 * requests for an on-device estimate with a refusal. For embedded depth, one call probes whether a
 * file has any and another extracts it; each reads the file afresh, as nothing is kept between
 * calls. A depth picture is measured, decoded and flattened to one float per pixel. Failures
 * return false or an empty optional, with a message for the user in the string passed.
 */
#include "SkiaBridge/raster-facade/depth_source.h"

#include <bit>
#include <cstring>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/embedded_depth.h"
#include "raster-decode/image_source.h"

namespace skiabridge::depth_source {
namespace {

constexpr const char* kNoFile = "This document was not opened from a file on disk.";
constexpr const char* kFileGone = "The document's file is no longer where it was opened from.";
// Also reported when the file cannot be read, which includes one beyond the size limit of
// read_whole.
constexpr const char* kNotAnImage = "The document's file is not an image Korvi can open.";

// Caps the read at kMaxDepthFileBytes and discards the reader's own error, so the callers supply
// the message.
bool read_whole(const std::filesystem::path& url, std::vector<std::uint8_t>& bytes) {
  return platform::read_file(url, &bytes, nullptr, kMaxDepthFileBytes);
}

}  // namespace

// The checks run from cheap to costly, and the last one loads the whole file into memory, so this
// is no light query to repeat often.
bool embeddedDepthAvailableAtURL(const std::optional<std::filesystem::path>& url, std::string* reason) {
  if (!url || url->empty()) return platform::refuse(reason, kNoFile);
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as gone.
  if (!std::filesystem::is_regular_file(*url, ec)) return platform::refuse(reason, kFileGone);
  std::vector<std::uint8_t> bytes;
  if (!read_whole(*url, bytes)) return platform::refuse(reason, kNotAnImage);
  switch (photodoc::probe_embedded_depth(bytes)) {
    case photodoc::DepthProbe::HasDepth: return true;
    case photodoc::DepthProbe::NotAnImage: return platform::refuse(reason, kNotAnImage);
    case photodoc::DepthProbe::NoDepth: break;
  }
  return platform::refuse(reason,
                          "This file carries no depth data. iPhone writes it into the original HEIC (Portrait "
                          "mode); a JPEG or an edited export loses it.");
}

// Does not depend on embeddedDepthAvailableAtURL having been called. There is no separate test for
// a missing file here: it fails in read_whole and gets the not-an-image message.
std::optional<WexoDepthMap> embeddedDepthAtURL(const std::optional<std::filesystem::path>& url, std::string* error) {
  if (!url || url->empty()) {
    platform::set_error(error, "There is no file to read the depth from.");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  if (!read_whole(*url, bytes) || photodoc::probe_embedded_depth(bytes) == photodoc::DepthProbe::NotAnImage) {
    platform::set_error(error, kNotAnImage);
    return std::nullopt;
  }
  photodoc::EmbeddedDepth depth;
  std::string why;
  if (!photodoc::read_embedded_depth(bytes, depth, &why)) {
    // The decoder's own explanation wins; the general sentence is used only when it gives none.
    platform::set_error(error, why.empty() ? "This file carries no depth data." : why);
    return std::nullopt;
  }
  WexoDepthMap map;
  map.rows = depth.rows;
  map.cols = depth.cols;
  map.samples = std::move(depth.samples);
  map.isDisparity = depth.isDisparity;
  map.exifOrientation = depth.exifOrientation;
  map.origin = "embedded";
  return map;
}

// No model is looked for: the answer is the same refusal each time, and estimateDepthOnDeviceRGBA
// takes its message from here.
bool onDeviceModelAvailable(std::string* reason) {
  return platform::refuse(reason, "The on-device depth model is not installed.");
}

const char* onDeviceModelName() { return "Depth Anything V2 Small"; }

std::optional<WexoDepthMap> estimateDepthOnDeviceRGBA(std::span<const std::uint8_t> rgba, std::int64_t width,
                                                      std::int64_t height, std::int64_t rowBytes, std::string* error) {
  // The last row need not be padded to rowBytes. With width 10, height 3 and rowBytes 64, 40 + 2 *
  // 64 = 168 bytes are enough, not 192.
  if (rgba.empty() || width < 1 || height < 1 || rowBytes < 4 * width ||
      static_cast<std::uint64_t>(rgba.size()) <
          static_cast<std::uint64_t>(4 * width) + static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(height - 1)) {
    platform::set_error(error, "There is no picture to estimate the depth of.");
    return std::nullopt;
  }
  std::string reason;
  onDeviceModelAvailable(&reason);
  platform::set_error(error, reason);
  return std::nullopt;
}

// The dimensions are read from the properties before decoding, so an oversized picture is refused
// without its pixels being unpacked.
std::optional<WexoDepthMap> depthMapFromImageData(std::span<const std::uint8_t> data, bool isDisparity,
                                                  const std::string& origin, std::string* error) {
  if (data.empty()) {
    platform::set_error(error, "The depth picture is empty.");
    return std::nullopt;
  }
  photodoc::ImportScope scope;
  auto source = photodoc::ImageSource::from_bytes(data, "");
  photodoc::ImageProperties props;
  // The order matters: `source` must exist before its image count is asked for, and there must be
  // an image before the properties of image 0 are read.
  if (!scope.admitted() || !source || source->image_count() < 1 || !source->properties(0, &props)) {
    platform::set_error(error, "The depth picture could not be decoded.");
    return std::nullopt;
  }
  // A depth map is a reduced picture: one larger than this is refused before
  // its floats (four bytes a pixel, and the copies of the pipeline) are made.
  if (static_cast<std::uint64_t>(props.pixel_width) * static_cast<std::uint64_t>(props.pixel_height) >
      kMaxDepthPicturePixels) {
    platform::set_error(error, "The depth picture could not be read.");
    return std::nullopt;
  }
  photodoc::DecodedImage image;
  if (!source->decode(0, &image, nullptr) || !image.has_pixels()) {
    platform::set_error(error, "The depth picture could not be decoded.");
    return std::nullopt;
  }
  const bool floats = image.float_components;
  const bool deep = !floats && image.bits_per_component > 8;
  // Accepts 8-bit and 16-bit integers and 32-bit floats, in grey or three colours. After this test
  // `deep` can only mean 16 bits, which the conversion below relies on.
  const bool readable = (image.bits_per_component == 8 || image.bits_per_component == 16 ||
                         (floats && image.bits_per_component == 32)) &&
                        (image.color_components == 1 || image.color_components == 3);
  if (image.width < 1 || image.height < 1 || !readable) {
    platform::set_error(error, "The depth picture could not be read.");
    return std::nullopt;
  }
  WexoDepthMap map;
  map.rows = image.height;
  map.cols = image.width;
  map.isDisparity = isDisparity;
  map.origin = origin;
  // Samples are packed row by row without padding, so row y starts at y * width.
  map.samples.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // Counts all components of a pixel, while the loop reads only the colour ones, so an extra
  // component such as alpha is stepped over.
  const int stride = image.components();
  const int bytes = image.bits_per_component / 8;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.row(y);
    float* to = map.samples.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      float c[3] = {0, 0, 0};
      for (int k = 0; k < image.color_components; ++k) {
        // With four 16-bit components, component 1 of pixel 2 lies at (2 * 4 + 1) * 2 = byte 18 of
        // the row.
        const std::uint8_t* p = row + (static_cast<std::size_t>(x) * stride + k) * bytes;
        if (floats) {
          // Copied with memcpy because the row is a byte buffer with no promise of float
          // alignment. Float samples keep their values and are not scaled to 0…1.
          std::memcpy(&c[k], p, 4);
        } else {
          // Integers are scaled to 0…1: an 8-bit 51 becomes 0.2 and a 16-bit 65535 becomes 1. The
          // 16-bit samples are read in the machine's own byte order.
          c[k] = deep ? platform::load_u16(p, std::endian::native == std::endian::little) / 65535.0f : *p / 255.0f;
        }
      }
      // A grey picture drawn as grey: colour pictures by their luma.
      to[x] = image.color_components == 1 ? c[0] : 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    }
  }
  return map;
}

}  // namespace skiabridge::depth_source
