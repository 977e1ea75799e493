#pragma once

// What a flat file holds about its picture besides the pixels and the
// profile: the EXIF block, the XMP packet and the IPTC record, kept as the
// opened file held them so that the file written in its place holds them too.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace photodoc {

struct FlatMetadata {
  std::vector<std::uint8_t> exif;  // TIFF-structured, without JPEG's "Exif\0\0"
  std::string xmp;                 // the packet
  // JPEG's extended XMP segments, whole payloads with their signature.
  std::vector<std::vector<std::uint8_t>> xmp_extension;
  std::vector<std::uint8_t> iptc;  // the "Photoshop 3.0" payload of JPEG's APP13

  bool empty() const { return exif.empty() && xmp.empty() && xmp_extension.empty() && iptc.empty(); }
};

// From the bytes of a JPEG (APP1 and APP13 segments) or a PNG (eXIf, and the
// uncompressed "XML:com.adobe.xmp" iTXt); empty for any other file. Damaged
// structure ends the reading, never reads past the bytes.
FlatMetadata read_flat_metadata(std::span<const std::uint8_t> bytes);

// The EXIF block made true of the picture written with it: Orientation 1 (the
// open turned the pixels upright), the EXIF pixel dimensions where the block
// records them, and no thumbnail of the old picture. Anything malformed is
// left as it is.
void refresh_exif(std::vector<std::uint8_t>& exif, std::int32_t width, std::int32_t height);

}  // namespace photodoc
