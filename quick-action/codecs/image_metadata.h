#pragma once

// The Exif, IPTC and XMP a converted file carries over from its source,
// read and written with exiv2.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quickaction {

struct CarriedMetadata {
  std::vector<std::uint8_t> exif;  // TIFF-structured Exif block, without the "Exif\0\0" prefix
  std::vector<std::uint8_t> iptc;  // IPTC IIM records
  std::string xmp;                 // XMP packet

  bool empty() const { return exif.empty() && iptc.empty() && xmp.empty(); }
};

// The source's metadata as the converted file should have it: everything but
// what describes the old pixels or colours (the Exif colour space tag, the
// Exif thumbnail, an embedded profile, XMP colour claims). With `upright`
// the reader already turned the pixels, so the orientation becomes normal.
// Files exiv2 cannot read give nothing. Read from the file itself, so that
// exiv2 maps it rather than copying it whole.
// `found_exif` and `found_xmp` are what the image's reader found itself;
// they stand in when exiv2 finds none.
CarriedMetadata destination_metadata(const std::filesystem::path& file, bool upright,
                                     std::span<const std::uint8_t> found_exif = {},
                                     const std::string& found_xmp = {});

// Writes the metadata into an encoded JPEG, PNG, TIFF or WebP held in
// memory. False with a sentence when exiv2 refuses; `encoded` is then as it
// was, or empty when exiv2 failed after taking it over.
bool embed_metadata(std::vector<std::uint8_t>* encoded, const CarriedMetadata& metadata, std::string* err);

}  // namespace quickaction
