/*
 * Picks the orientation and resolution out of the first directory of a TIFF-structured block. The
 * first two bytes settle the byte order, and later numbers go through TiffReader, whose reads fail
 * instead of leaving the block, so offsets taken from the file can be passed to it directly. Facts
 * that are not found stay empty.
 */
#include "raster-decode/exif_block.h"

#include <cstring>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> b, bool little) : b_(b), little_(little) {}
  bool u16(std::size_t at, std::uint32_t* v) const {
    // The first test keeps the unsigned subtraction from wrapping when the offset lies past the
    // end.
    if (at > b_.size() || b_.size() - at < 2) return false;
    *v = platform::load_u16(b_.data() + at, little_);
    return true;
  }
  bool u32(std::size_t at, std::uint32_t* v) const {
    if (at > b_.size() || b_.size() - at < 4) return false;
    *v = platform::load_u32(b_.data() + at, little_);
    return true;
  }
  std::optional<double> rational(std::size_t at) const {
    std::uint32_t num = 0, den = 0;
    if (!u32(at, &num) || !u32(at + 4, &den) || den == 0) return std::nullopt;
    return static_cast<double>(num) / static_cast<double>(den);
  }

 private:
  std::span<const std::uint8_t> b_;
  bool little_;
};

}  // namespace

ExifFacts read_exif_block(std::span<const std::uint8_t> block) {
  ExifFacts facts;
  if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) block = block.subspan(6);
  if (block.size() < 8) return facts;
  bool little;
  if (block[0] == 'I' && block[1] == 'I') {
    little = true;
  } else if (block[0] == 'M' && block[1] == 'M') {
    little = false;
  } else {
    return facts;
  }
  const TiffReader r(block, little);
  std::uint32_t ifd = 0, count = 0;
  if (!r.u32(4, &ifd) || !r.u16(ifd, &count)) return facts;
  std::optional<double> xres, yres;
  // Inches are TIFF's default when the unit tag is absent.
  std::uint32_t unit = 2;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 1 starts at
    // 22.
    const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    std::uint32_t tag = 0, type = 0, n = 0, value = 0;
    // A directory cut short ends the loop but keeps the facts already found.
    if (!r.u16(entry, &tag) || !r.u16(entry + 2, &type) || !r.u32(entry + 4, &n)) break;
    if (tag == 0x0112 && type == 3 && r.u16(entry + 8, &value)) {
      // Stored without a range check, so callers must test for 1 to 8.
      facts.orientation = static_cast<int>(value);
    } else if ((tag == 0x011A || tag == 0x011B) && type == 5 && r.u32(entry + 8, &value)) {
      (tag == 0x011A ? xres : yres) = r.rational(value);
    } else if (tag == 0x0128 && type == 3 && r.u16(entry + 8, &value)) {
      unit = value;
    }
  }
  // Unit 2 is inches, 3 centimetres; "no unit" gives no resolution.
  const double scale = unit == 2 ? 1.0 : unit == 3 ? 2.54 : 0.0;
  // Scaled after the loop, so the unit applies wherever its entry stands: 100 per centimetre
  // becomes 254 dpi.
  if (scale > 0) {
    if (xres && *xres > 0) facts.dpi_width = *xres * scale;
    if (yres && *yres > 0) facts.dpi_height = *yres * scale;
  }
  return facts;
}

}  // namespace photodoc
