#pragma once

// The depth or disparity picture a camera stores beside the photo in a HEIF
// file: libheif's depth images of the primary image (MPEG auxiliary type
// "depth"), and its auxiliary images whose type names disparity. The map is
// read in the file's stored orientation (the item's own rotation ignored)
// with the photo's EXIF orientation, which turns it upright, since the photo
// is shown with that turn applied.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace photodoc {

struct EmbeddedDepth {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::vector<float> samples;  // rows x cols, row after row
  bool isDisparity = false;    // larger is nearer
  int exifOrientation = 1;     // 1..8
};

// What a file's bytes hold, for the depth sources' sentences.
enum class DepthProbe {
  NotAnImage,  // no reader of the program recognises the bytes
  NoDepth,     // an image without depth data
  HasDepth,
};
DepthProbe probe_embedded_depth(std::span<const std::uint8_t> file);

// Disparity first: a depth image of a disparity-like representation or a
// disparity auxiliary image; only when there is none, one of metric depth.
// False with a sentence on failure; false with an empty sentence when the
// file carries no depth at all.
bool read_embedded_depth(std::span<const std::uint8_t> file, EmbeddedDepth& out, std::string* error);

}  // namespace photodoc
