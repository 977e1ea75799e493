#pragma once

// Where the Depth Map command gets its maps: the depth picture the photo's
// file carries, the on-device model (not part of this build: it answers
// with its sentence), and the grey picture the AI image server sends back.
// Every failure gives one user sentence. Main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skiabridge {

// A depth or disparity map as a source gave it, before it meets the document.
struct WexoDepthMap {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::vector<float> samples;  // rows x cols, row after row
  bool isDisparity = false;    // larger is nearer
  int exifOrientation = 1;     // of the map relative to the upright document, 1..8
  std::string origin;          // "embedded", "on-device" or the server's name
};

namespace depth_source {

// The largest file the embedded road reads whole.
inline constexpr std::size_t kMaxDepthFileBytes = std::size_t(1) << 30;
// The largest grey picture taken as a depth map (8192 x 8192).
inline constexpr std::uint64_t kMaxDepthPicturePixels = std::uint64_t(1) << 26;

// Whether the file (none: the document has no file) carries depth; the
// reason when it does not.
bool embeddedDepthAvailableAtURL(const std::optional<std::filesystem::path>& url, std::string* reason);
std::optional<WexoDepthMap> embeddedDepthAtURL(const std::optional<std::filesystem::path>& url, std::string* error);

// The on-device model is not installed in this build.
bool onDeviceModelAvailable(std::string* reason);
const char* onDeviceModelName();
std::optional<WexoDepthMap> estimateDepthOnDeviceRGBA(std::span<const std::uint8_t> rgba, std::int64_t width,
                                                      std::int64_t height, std::int64_t rowBytes, std::string* error);

// A grey picture (PNG, JPEG, ...) as a map: samples / 255, or / 65535 for
// pictures deeper than 8 bits.
std::optional<WexoDepthMap> depthMapFromImageData(std::span<const std::uint8_t> data, bool isDisparity,
                                                  const std::string& origin, std::string* error);

}  // namespace depth_source
}  // namespace skiabridge
