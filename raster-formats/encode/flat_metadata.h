#pragma once

// What a flat file holds about its picture besides the pixels and the
// profile: the EXIF block, the XMP packet and the IPTC record, kept as the
// opened file held them so that the file written in its place holds them too.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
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

// From the bytes of a JPEG (APP1 and APP13 segments), a PNG (eXIf, the
// uncompressed "XML:com.adobe.xmp" iTXt and the "Raw profile type iptc"
// tEXt), a WebP (EXIF and XMP chunks) or a TIFF (its EXIF directory as a
// block of its own, the XMP tag and the IPTC tag); empty for any other file. Damaged
// structure ends the reading, never reads past the bytes.
FlatMetadata read_flat_metadata(std::span<const std::uint8_t> bytes);

// The EXIF block made true of the picture written with it: Orientation 1 (the
// open turned the pixels upright), the EXIF pixel dimensions where the block
// records them, and no thumbnail of the old picture. Anything malformed is
// left as it is.
// The tEXt chunk data that carries a "Photoshop 3.0" IPTC payload in PNG:
// keyword "Raw profile type iptc", then "\niptc\n", the length of the
// resource block and the block in hex, 36 bytes a line. Empty when the
// payload has no signature.
std::vector<std::uint8_t> iptc_profile_text(std::span<const std::uint8_t> iptc);

// The IPTC-IIM records of a "Photoshop 3.0" payload (its resource 0x0404),
// as TIFF's IPTC tag holds them; empty when it has none.
std::vector<std::uint8_t> iptc_records(std::span<const std::uint8_t> iptc);

// The XMP packet with the IPTC payload's descriptive records (title,
// caption, creators, keywords, copyright, credit, place...) added as their
// Dublin Core, Photoshop and IPTC Core properties, for formats with no IPTC
// container of their own (WebP). Properties the packet already has are
// kept as they are; a packet that is not RDF comes back unchanged.
std::string xmp_with_iptc(const std::string& xmp, std::span<const std::uint8_t> iptc);

// The EXIF directory of an EXIF block rebuilt for a TIFF file of the given
// byte order, to be written at file offset `base` (even): the value of the
// file's ExifIFD entry. Empty when the block has none.
std::vector<std::uint8_t> exif_directory_for_tiff(std::span<const std::uint8_t> exif, bool little_out,
                                                  std::uint64_t base);

// The texts of an EXIF block's first directory that a TIFF file keeps in its
// own (ImageDescription, Make, Model, Artist, Copyright), by tag.
std::vector<std::pair<std::uint16_t, std::string>> exif_picture_texts(std::span<const std::uint8_t> exif);

void refresh_exif(std::vector<std::uint8_t>& exif, std::int32_t width, std::int32_t height);

}  // namespace photodoc
