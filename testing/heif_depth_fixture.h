#pragma once

// HEIC photographs that carry a depth image, as a phone writes them: no
// peer program writes one, so heif-enc stores the photo and the depth
// picture as two images of one file (the photo from a JPEG whose EXIF
// orientation exiftool set) and the splicer below makes the second an
// auxiliary depth image of the first ("auxl" reference, "auxC" property)
// and, when asked, gives the photo the rotation its EXIF orientation names
// ("irot"), moving the file's item offsets by what the meta box grew.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvi::testing {

struct DepthHeicOptions {
  int photo_width = 64, photo_height = 48;
  int depth_width = 32, depth_height = 24;
  int exif_orientation = 1;  // 1, 3, 6 or 8: also stored as the photo's rotation
  // The auxiliary type of the depth image.
  std::string aux_type = "urn:mpeg:hevc:2015:auxid:2";
  // Grey levels of the depth picture: row-major depth_width x depth_height;
  // empty: a left-to-right ramp from white to black.
  std::vector<std::uint8_t> depth_levels;
};

// Writes `path`; false with the reason in `why` when a peer program
// (ImageMagick's convert, exiftool, heif-enc) is missing or failed.
bool make_depth_heic(const std::filesystem::path& path, const DepthHeicOptions& options, std::string* why);

// The splice alone on a file of two top-level images: the second becomes the
// auxiliary image of type `aux_type` of the first; `irot_angle` (0..3,
// quarter turns anticlockwise) is given to the first when not 0.
bool splice_auxiliary_image(std::vector<std::uint8_t>& file, const std::string& aux_type, int irot_angle,
                            std::string* why);

}  // namespace korvi::testing
