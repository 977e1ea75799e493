/*
 * Reads and writes one-bit images stored as a short header of 7-bit groups followed by rows packed
 * eight pixels to a byte. The shape test and the decoder share one header parser, which bounds the
 * size and works out where the raster starts and how long it is; the decoder then expands each bit
 * to a sample of 0 or 255. The writer produces the same layout from a one-bit image, setting a bit
 * for each light pixel.
 */
#include "raster-formats/historical/wbmp_format.h"

namespace photodoc {

namespace {

constexpr const char* kWbmpName = "WBMP";

// A multi-byte integer: 7 bits a byte, most significant group first, at most
// five bytes, no leading zero group.
bool read_multibyte(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t& at, std::uint64_t& value) {
  // `at` moves past each byte read, even when the call then fails. Five groups hold at most 35
  // bits, so the shifts lose nothing; 0x81 0x00 gives 1 << 7 | 0 = 128.
  value = 0;
  for (int i = 0; i < 5; ++i) {
    if (at >= length) return false;
    const std::uint8_t b = bytes[at++];
    if (i == 0 && b == 0x80) return false;
    value = value << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// The groups come out least significant first, so they are held and then written in reverse, with
// the top bit set on all but the last. 300 splits into 44 and 2 and is written 0x82 0x2C; 0 still
// gives one byte.
void put_multibyte(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

}  // namespace

bool parse_wbmp_header(const std::uint8_t* bytes, std::uint64_t length, WbmpHeader& header) {
  if (!bytes || length < 4) return false;
  std::uint64_t at = 0, type = 0, width = 0, height = 0;
  if (!read_multibyte(bytes, length, at, type) || type != 0 || at >= length) return false;
  if (bytes[at++] != 0 || at >= length) return false;
  if (!read_multibyte(bytes, length, at, width) || !read_multibyte(bytes, length, at, height)) return false;
  // Each side is bounded before the product is taken, since two unchecked 35-bit values could
  // overflow 64 bits. `header` is filled only once every check has passed.
  if (width < 1 || width > static_cast<std::uint64_t>(kMaxDocumentWidth) || height < 1 ||
      height > static_cast<std::uint64_t>(kMaxDocumentHeight) || width * height > 268435456u) {
    return false;
  }
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.header_size = at;
  // Rows start on a byte boundary: a width of 10 takes (10 + 7) / 8 = 2 bytes.
  header.row_bytes = (width + 7) / 8;
  header.raster_size = height * header.row_bytes;
  return true;
}

bool is_wbmp(const std::uint8_t* bytes, std::uint64_t length) {
  WbmpHeader header;
  if (!parse_wbmp_header(bytes, length, header)) return false;
  const std::uint64_t whole = header.header_size + header.raster_size;
  // Up to three bytes may follow the raster here, whereas the decoder ignores a surplus of any
  // length.
  return length >= whole && length - whole <= 3;
}

std::unique_ptr<DivuzDocument> decode_wbmp(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  WbmpHeader header;
  if (!parse_wbmp_header(bytes, length, header)) {
    return fail_decode(error, kWbmpName, "not a type-0 wireless bitmap (type / fix header / size fields do not parse)");
  }
  if (length < header.header_size + header.raster_size) {
    return fail_decode(error, kWbmpName,
                       "truncated raster (" + std::to_string(length - header.header_size) + " bytes, need " +
                           std::to_string(header.raster_size) + ")");
  }
  const auto h = static_cast<std::int32_t>(header.height), w = static_cast<std::int32_t>(header.width);
  std::vector<Plane8> planes;
  planes.push_back(Plane8::allocate(h, w, 0));
  if (!planes[0].has_data()) return fail_decode(error, kWbmpName, "plane allocation failed");
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = bytes + header.header_size + static_cast<std::uint64_t>(y) * header.row_bytes;
    std::uint8_t* row = planes[0].row(y);
    // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by 5. A set
    // bit is white.
    for (std::int32_t x = 0; x < w; ++x) row[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return make_decoded_document(Mode::Bitmap, planes, nullptr, nullptr, kWbmpName, error, 72);
}

bool write_wbmp(const RetroImage& image, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  if (!check_retro_image(image, kWbmpName, error)) return false;
  if (image.kind != 3) {
    error = std::string("WBMP: the Wireless Bitmap holds one bit per pixel, and this document is ") +
            retro_kind_name(image.kind) + ". Convert it with Mode ▸ Bitmap first.";
    return false;
  }
  out = {0, 0};
  put_multibyte(out, static_cast<std::uint32_t>(image.width));
  put_multibyte(out, static_cast<std::uint32_t>(image.height));
  const std::size_t start = out.size(), row_bytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  // The raster starts as zeros, so the loop only has to set the bits of light pixels, and the
  // padding bits at the end of a row stay 0.
  out.resize(start + row_bytes * static_cast<std::size_t>(image.height), 0);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = out.data() + start + static_cast<std::size_t>(y) * row_bytes;
    for (std::int32_t x = 0; x < image.width; ++x) {
      std::uint8_t rgb[3];
      retro_over_white(image, y, x, rgb);
      if (retro_grey(rgb) >= 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return true;
}

}  // namespace photodoc
