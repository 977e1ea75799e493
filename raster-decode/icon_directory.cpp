/*
 * Walks the directory of an icon file, checks each entry against the file's length, and keeps the
 * one with the most pixels; a bitmap entry can then be rebuilt as a standalone BMP. The entry
 * carries the offset, size and dimensions from the first step to the second, which relies on them
 * having been checked, so largest_icon_image has to run first. PNG fields are read big-endian,
 * everything else little-endian.
 */
#include "raster-decode/icon_directory.h"

#include <cstring>

#include "platform/byte_order.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decode_sentences.h"

namespace photodoc {

namespace {

// Subtracts instead of adding so that a huge offset cannot wrap: with length 100, at 90 and size
// 20, 20 exceeds the 10 bytes left and the answer is false.
bool holds(std::uint64_t length, std::uint64_t at, std::uint64_t size) { return at <= length && size <= length - at; }

// The 24 bytes reach past the signature to the end of the width and height at 16 and 20, which the
// caller reads without another check.
bool is_png(const std::uint8_t* p, std::uint64_t n) { return n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0; }

std::optional<IconEntry> refused(std::string* error, std::string sentence) {
  if (error) *error = std::move(sentence);
  return std::nullopt;
}

}  // namespace

// Null or very short input counts as "ICO", so a sentence can name the file before its header has
// been checked.
const char* icon_file_kind(const std::uint8_t* bytes, std::uint64_t length) {
  return bytes && length >= 4 && bytes[2] == 2 ? "CUR" : "ICO";
}

std::optional<IconEntry> largest_icon_image(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  const char* name = icon_file_kind(bytes, length);
  if (!bytes || length < 6) return refused(error, cut_short_sentence(name));
  const std::uint16_t count = platform::load_u16(bytes + 4, true);
  if (count == 0) return refused(error, damaged_sentence(name, "it holds no image"));
  // The whole table must be present before the loop reads from it: two entries need 6 + 32 = 38
  // bytes.
  if (!holds(length, 6, 16 * std::uint64_t(count))) return refused(error, cut_short_sentence(name));
  std::optional<IconEntry> best;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* d = bytes + 6 + 16 * std::uint64_t(i);
    IconEntry e;
    e.size = platform::load_u32(d + 8, true);
    e.at = platform::load_u32(d + 12, true);
    // One entry that points outside the file refuses the whole icon, even if another entry would
    // have won.
    if (!holds(length, e.at, e.size)) return refused(error, cut_short_sentence(name));
    const std::uint8_t* image = bytes + e.at;
    e.png = is_png(image, e.size);
    if (e.png) {
      e.width = platform::load_u32(image + 16, false);
      e.height = platform::load_u32(image + 20, false);
    } else if (e.size >= 40) {
      e.width = static_cast<std::int32_t>(platform::load_u32(image + 4, true));
      // The stored height counts the colour rows and the mask rows together, so 64 means a 32-row
      // image. A negative value is widened to 64 bits before it is negated, so even the lowest
      // 32-bit value has a positive counterpart.
      const std::int64_t stored = static_cast<std::int32_t>(platform::load_u32(image + 8, true));
      e.height = (stored < 0 ? -stored : stored) / 2;
    }
    // Also catches an entry that is neither a PNG nor 40 bytes long, whose width and height are
    // still 0.
    if (e.width < 1 || e.height < 1) return refused(error, damaged_sentence(name, "an image has no size"));
    if (!check_import_pixels(e.width, e.height, 1, length, error)) return std::nullopt;
    if (!best || e.width * e.height > best->width * best->height) best = e;
  }
  return best;
}

bool icon_bitmap_file(const std::uint8_t* image, const IconEntry& e, IconBitmap* out) {
  if (e.size < 40) return false;
  const std::uint32_t header = platform::load_u32(image, true);
  if (header < 40 || header > e.size) return false;
  const int bits = platform::load_u16(image + 14, true);
  const std::uint32_t compression = platform::load_u32(image + 16, true);
  // Only plain (0) and bit-field (3) pixels go on, because the sizes below follow from width and
  // bit count alone.
  if (compression != 0 && compression != 3) return false;
  std::uint64_t colours = 0;
  if (bits <= 8) {
    colours = platform::load_u32(image + 32, true);
    // A count of 0 means a full palette, 256 colours at 8 bits; a count too large for the depth is
    // treated the same way.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  }
  // With a 40-byte header the three bit-field masks follow it as 12 extra bytes; longer headers
  // hold them inside.
  const std::uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
  const std::uint64_t pixels_at = header + masks + 4 * colours;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, giving 271 / 32 * 4 = 32 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(e.width) * bits + 31) / 32 * 4;
  const std::uint64_t mask_stride = (static_cast<std::uint64_t>(e.width) + 31) / 32 * 4;
  const std::uint64_t xor_size = stride * static_cast<std::uint64_t>(e.height);
  // Bounds the copy below. The mask is not required here; has_mask checks it separately.
  if (!holds(e.size, pixels_at, xor_size)) return false;
  out->bits = bits;
  out->mask_at = pixels_at + xor_size;
  out->mask_stride = mask_stride;
  std::vector<std::uint8_t>& bmp = out->bmp;
  bmp.assign(14, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  platform::store_uint(bmp.data() + 2, static_cast<std::uint32_t>(14 + pixels_at + xor_size), 4, true);
  platform::store_uint(bmp.data() + 10, static_cast<std::uint32_t>(14 + pixels_at), 4, true);
  bmp.insert(bmp.end(), image, image + pixels_at + xor_size);
  // The copied header still counts the mask rows, which were left out of the copy, so its height
  // must be replaced or a reader would expect twice the rows.
  platform::store_uint(bmp.data() + 14 + 8, static_cast<std::uint32_t>(e.height), 4, true);
  platform::store_uint(bmp.data() + 14 + 20, static_cast<std::uint32_t>(xor_size), 4, true);
  return true;
}

}  // namespace photodoc
