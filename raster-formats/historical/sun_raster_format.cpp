/*
 * Converts between Sun Raster files and 8-bit planes or flattened RGBA. The file is a header of
 * eight big-endian 32-bit words, an optional colour map and rows padded to an even length. The
 * decoder checks the header, loads the map and brings either encoding into one buffer of rows
 * before unpacking it by depth for make_decoded_document. The writer goes the other way: it picks
 * a depth from the image's kind, fills padded rows, optionally run-length encodes them, and then
 * emits header, map and body.
 */
#include "raster-formats/historical/sun_raster_format.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

constexpr const char* kSunName = "Sun Raster";
constexpr std::uint32_t kMagic = 0x59A66A95u;

// The caller must already know that the 32 header bytes are there; index 3 reads bytes 12 to 15.
std::uint32_t word(const std::uint8_t* bytes, int index) { return platform::load_be32(bytes + index * 4); }

// 0x80 is the escape byte. A run becomes 0x80, length - 1, value, so 05 05 05 05 is written as 80
// 03 05, and a lone 0x80 becomes 80 00. The count byte limits a run to 256. The buffer is one
// stream, so a run may cross from one row into the next.
void encode_stream(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < data.size()) {
    const std::uint8_t v = data[i];
    std::size_t run = 1;
    while (run < 256 && i + run < data.size() && data[i + run] == v) ++run;
    if (run >= 3) {
      out.insert(out.end(), {0x80, static_cast<std::uint8_t>(run - 1), v});
      // A pair of 0x80 takes three bytes as a run but four as two escaped literals. Pairs of other
      // values are shorter as literals and go through the last branch one byte at a time.
      i += run;
    } else if (run == 2 && v == 0x80) {
      out.insert(out.end(), {0x80, 1, 0x80});
      i += 2;
    } else {
      if (v == 0x80) {
        out.insert(out.end(), {0x80, 0});
      } else {
        out.push_back(v);
      }
      ++i;
    }
  }
}

}  // namespace

// A quick test of the header alone. It accepts types 4, 5 and 65535, which the decoder then
// refuses with a message of their own.
bool is_sun_raster(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 32 || word(bytes, 0) != kMagic) return false;
  const std::uint32_t depth = word(bytes, 3), type = word(bytes, 5), map_type = word(bytes, 6);
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return false;
  if (type >= 6 && type != 65535) return false;
  return map_type <= 2 && word(bytes, 1) != 0 && word(bytes, 2) != 0;
}

std::unique_ptr<DivuzDocument> decode_sun_raster(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 32 || word(bytes, 0) != kMagic) {
    return fail_decode(error, kSunName, "bad magic or file shorter than the 32-byte header");
  }
  const std::uint64_t width = word(bytes, 1), height = word(bytes, 2);
  const std::uint32_t depth = word(bytes, 3), type = word(bytes, 5), map_type = word(bytes, 6);
  // Word 4, the data length, is not consulted: the decoder works out the size it needs from the
  // geometry.
  const std::uint64_t map_length = word(bytes, 7);
  if (type == 4 || type == 5) {
    return fail_decode(error, kSunName,
                       "type " + std::to_string(type) + " wraps a foreign TIFF/IFF file, not Sun raster data");
  }
  if (type == 65535) return fail_decode(error, kSunName, "experimental type is not readable");
  if (type >= 6) return fail_decode(error, kSunName, "unsupported type " + std::to_string(type));
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
    return fail_decode(error, kSunName, "unsupported depth " + std::to_string(depth) + " (1, 8, 24 or 32)");
  }
  if (map_type >= 3) return fail_decode(error, kSunName, "unsupported colour map type " + std::to_string(map_type));
  // Both sizes come from 32-bit words, so their 64-bit product cannot overflow.
  if (width == 0 || height == 0 || width > static_cast<std::uint64_t>(kMaxDocumentWidth) ||
      height > static_cast<std::uint64_t>(kMaxDocumentHeight) || width * height > 268435456u) {
    return fail_decode(error, kSunName,
                       "image size out of range (" + std::to_string(width) + "×" + std::to_string(height) + ")");
  }
  DecodedPalette palette;
  bool has_map = false;
  if (map_length != 0) {
    // The length is known to be at least 32, so the subtraction cannot wrap. This test also keeps
    // `start` within the file, which the computation of `available` relies on.
    if (map_length > length - 32) return fail_decode(error, kSunName, "colour map runs past the end of the file");
    if (map_type == 2) return fail_decode(error, kSunName, "raw (uninterpreted) colour maps are not supported");
    if (map_type == 1) {
      // The map stores all reds, then all greens, then all blues: a 6-byte map has two entries,
      // with greens at offset 34 and blues at 36. Up to 770 bytes are accepted, since 770 / 3 is
      // still 256 entries; the spare bytes are passed over with the map.
      const std::uint64_t entries = map_length / 3;
      if (map_length < 3 || map_length > 770) {
        return fail_decode(error, kSunName, "colour map holds " + std::to_string(entries) + " entries");
      }
      for (std::uint64_t i = 0; i < entries; ++i) {
        palette.red[i] = bytes[32 + i];
        palette.green[i] = bytes[32 + entries + i];
        palette.blue[i] = bytes[32 + 2 * entries + i];
      }
      palette.count = static_cast<std::int32_t>(entries);
      has_map = true;
    }
  }
  // Map bytes are skipped even when the map type is 0 and no palette was loaded.
  const std::uint64_t start = 32 + map_length;
  const std::uint64_t row_size = (width * depth + 7) / 8;
  // Rows take an even number of bytes: three 24-bit pixels fill 9 bytes and occupy 10.
  std::uint64_t padded = row_size + (row_size & 1);
  const std::uint64_t needed = height * padded;
  const std::uint64_t available = length - start;
  std::vector<std::uint8_t> data;
  try {
    if (type == 2) {
      // Grows with what the escapes produce: a short file claiming a large
      // image costs no more than its runs can expand to.
      data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(needed, available * 86)));
      std::uint64_t at = start;
      while (data.size() < needed && at < length) {
        const std::uint8_t b = bytes[at++];
        if (b != 0x80) {
          data.push_back(b);
          continue;
        }
        // A stream that ends inside an escape stops here, and the size test after the loop decides
        // whether enough was produced.
        if (at >= length) break;
        const std::uint8_t n = bytes[at++];
        if (n == 0) {
          data.push_back(0x80);
          continue;
        }
        if (at >= length) break;
        const std::uint8_t v = bytes[at++];
        // The count byte is one less than the run, so 80 04 FF gives five bytes. A run reaching
        // past the last row is cut to what is still needed.
        data.insert(data.end(), static_cast<std::size_t>(std::min<std::uint64_t>(n + 1u, needed - data.size())), v);
      }
      if (data.size() < needed) {
        // Accepts streams encoded without row padding. At depth 8 with 3 × 2 pixels, 8 bytes are
        // expected, but exactly 6 are taken as two rows of 3, and row_of then steps by the shorter
        // length.
        if ((row_size & 1) != 0 && data.size() == height * row_size) {
          padded = row_size;
        } else {
          return fail_decode(error, kSunName,
                             "truncated RLE stream (" + std::to_string(data.size()) + " bytes, need " +
                                 std::to_string(needed) + ")");
        }
      }
    } else {
      if (available < needed) {
        return fail_decode(error, kSunName,
                           "truncated image data (" + std::to_string(available) + " bytes, need " +
                               std::to_string(needed) + ")");
      }
      data.assign(bytes + start, bytes + start + needed);
    }
  } catch (const std::bad_alloc&) {
    return fail_decode(error, kSunName, "plane allocation failed");
  }

  const auto h = static_cast<std::int32_t>(height), w = static_cast<std::int32_t>(width);
  const auto row_of = [&](std::int32_t y) { return data.data() + static_cast<std::size_t>(y) * padded; };
  std::vector<Plane8> planes;
  if (depth == 1 || depth == 8) {
    planes.push_back(Plane8::allocate(h, w, 0));
    Plane8& plane = planes.back();
    if (!plane.has_data()) return fail_decode(error, kSunName, "plane allocation failed");
    for (std::int32_t y = 0; y < h; ++y) {
      const std::uint8_t* in = row_of(y);
      std::uint8_t* row = plane.row(y);
      if (depth == 8) {
        std::memcpy(row, in, static_cast<std::size_t>(w));
      } else {
        // The leftmost pixel is the highest bit: x = 9 reads byte 1 shifted right by 6.
        for (std::int32_t x = 0; x < w; ++x) row[x] = (in[x / 8] >> (7 - x % 8)) & 1;
      }
    }
    if (depth == 8) {
      return has_map ? make_decoded_document(Mode::Indexed, planes, nullptr, palette.red, kSunName, error, 72)
                     : make_decoded_document(Mode::Grayscale, planes, nullptr, nullptr, kSunName, error, 72);
    }
    std::uint8_t zero_is_black = 0;
    if (!has_map || is_black_white_palette(palette, &zero_is_black)) {
      for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* row = plane.row(y);
        // Bitmap planes hold 255 for white and 0 for black. Without a map `zero_is_black` stays 0,
        // so a set bit is black; a map whose entry 0 is black reverses that. Other two-colour maps
        // skip this step and keep 0 and 1 as indices.
        for (std::int32_t x = 0; x < w; ++x) row[x] = ((row[x] != 0) == (zero_is_black != 0)) ? 255 : 0;
      }
      return make_decoded_document(Mode::Bitmap, planes, nullptr, nullptr, kSunName, error, 72);
    }
    return make_decoded_document(Mode::Indexed, planes, nullptr, palette.red, kSunName, error, 72);
  }

  for (int c = 0; c < 3; ++c) {
    planes.push_back(Plane8::allocate(h, w, 0));
    if (!planes.back().has_data()) return fail_decode(error, kSunName, "plane allocation failed");
  }
  // A 32-bit pixel starts with its extra byte, so the colour begins one byte in. Type 3 stores red
  // first, the other types blue first.
  const int step = depth == 32 ? 4 : 3, skip = depth == 32 ? 1 : 0;
  const bool rgb_order = type == 3;
  bool alpha_varies = false;
  const std::uint8_t first_extra = data.empty() ? 0 : data[0];
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = row_of(y);
    std::uint8_t* r = planes[0].row(y);
    std::uint8_t* g = planes[1].row(y);
    std::uint8_t* b = planes[2].row(y);
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = in + static_cast<std::size_t>(x) * step;
      if (skip && p[0] != first_extra) alpha_varies = true;
      r[x] = rgb_order ? p[skip] : p[skip + 2];
      g[x] = p[skip + 1];
      b[x] = rgb_order ? p[skip + 2] : p[skip];
    }
  }
  // The extra byte counts as alpha only if it differs somewhere from the first pixel's. A constant
  // value, even 0, is taken as padding, so such an image does not turn out transparent.
  if (!alpha_varies) return make_decoded_document(Mode::RGB, planes, nullptr, nullptr, kSunName, error, 72);
  Plane8 alpha = Plane8::allocate(h, w, 255);
  if (!alpha.has_data()) return fail_decode(error, kSunName, "plane allocation failed");
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = row_of(y);
    std::uint8_t* a = alpha.row(y);
    for (std::int32_t x = 0; x < w; ++x) a[x] = in[static_cast<std::size_t>(x) * 4];
  }
  return make_decoded_document(Mode::RGB, planes, &alpha, nullptr, kSunName, error, 72);
}

bool write_sun_raster(const RetroImage& image, int encode, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  if (!check_retro_image(image, kSunName, error)) return false;
  std::uint32_t depth = 24;
  std::vector<std::uint32_t> colours;
  bool mapped = false;
  if (image.kind == 3) {
    depth = 1;
  } else if (image.kind == 1) {
    depth = 8;
  } else if (image.kind == 2) {
    // More than 256 colours after flattening leave `colours` empty and the depth at 24, so an
    // Indexed image can end up as true colour.
    const std::int32_t count = collect_palette(image, 256, &colours, false);
    if (count >= 1 && count <= 256) {
      depth = 8;
      mapped = true;
    }
  }
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t e = colours[i];
    // Swaps red and blue to turn a palette entry into the key order of retro_colour_key: 0x030201
    // becomes 0x010203.
    index_of[(e & 0xFF) << 16 | (e & 0xFF00) | (e >> 16 & 0xFF)] = static_cast<std::uint8_t>(i);
  }
  const std::size_t row_size = (static_cast<std::size_t>(image.width) * depth + 7) / 8;
  const std::size_t padded = row_size + (row_size & 1);
  // The zero fill supplies the padding bytes and lets the depth 1 branch set only the dark bits.
  std::vector<std::uint8_t> data(padded * static_cast<std::size_t>(image.height), 0);
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = data.data() + static_cast<std::size_t>(y) * padded;
    for (std::int32_t x = 0; x < image.width; ++x) {
      std::uint8_t rgb[3];
      retro_over_white(image, y, x, rgb);
      if (depth == 1) {
        // A set bit is black, as the decoder assumes for a file without a map.
        if (retro_grey(rgb) < 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      } else if (depth == 8 && !mapped) {
        row[x] = retro_grey(rgb);
      } else if (depth == 8) {
        const auto found = index_of.find(retro_colour_key(rgb));
        row[x] = found == index_of.end() ? 0 : found->second;
      } else {
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
      }
    }
  }
  std::vector<std::uint8_t> encoded;
  if (encode != 0) encode_stream(data, encoded);
  const std::vector<std::uint8_t>& body = encode != 0 ? encoded : data;
  const std::uint32_t map_bytes = mapped ? static_cast<std::uint32_t>(colours.size() * 3) : 0;
  out.reserve(32 + map_bytes + body.size());
  for (std::uint32_t v : {kMagic, static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                          depth, static_cast<std::uint32_t>(body.size()), encode != 0 ? 2u : 1u, mapped ? 1u : 0u,
                          map_bytes}) {
    platform::append_be32(&out, v);
  }
  if (mapped) {
    // Red is the entry's low byte, so the shifts 0, 8 and 16 write the three tables in the order
    // the decoder expects.
    for (int shift : {0, 8, 16}) {
      for (std::uint32_t e : colours) out.push_back(static_cast<std::uint8_t>(e >> shift));
    }
  }
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

}  // namespace photodoc
