#pragma once

// The pixels of an image reference as straight 8-bit RGBA in sRGB, for the
// tracer: Base64 data URIs, "file:" URLs and local paths inside the
// document's folder, decoded by the system decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

struct DecodedImage {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, straight alpha
  std::string error;
};

// Largest file read, and largest picture decoded.
inline constexpr std::uint64_t kMaxDecodedFileBytes = std::uint64_t(256) << 20;
inline constexpr std::uint64_t kMaxDecodedWidth = 30720;
inline constexpr std::uint64_t kMaxDecodedHeight = 32767;

// A reference beginning "data:" is a data URI; anything else names a file.
// Relative paths resolve in `folder`, and plain paths are read only inside
// it; "file:" URLs are followed as written.
DecodedImage decode_data_uri(std::string_view ref, const std::string& folder = {});
DecodedImage decode_image_file(std::string_view path, const std::string& folder = {});
// Any format the system decoder reads; frame 0 only.
DecodedImage decode_image_bytes(const void* bytes, std::size_t length);
// A regular file of at most kMaxDecodedFileBytes, whole; empty otherwise.
std::string load_file_bytes(const std::string& path);

}  // namespace svgscene
