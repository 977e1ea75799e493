/*
 * Recognises, reads and writes PCX images. decode_pcx checks the header, has pcx_read_body expand
 * the data into one buffer, then splits that buffer into RGB planes or builds one index plane and
 * chooses grey, bitmap or indexed from the palette it finds. write_pcx goes the other way: it
 * picks the smallest layout that suits the image kind, packs one line per plane and compresses it
 * with encode_scan_line. is_pcx is a separate quick test that reports no reason and is not called
 * by the decoder.
 */
#include "raster-formats/historical/pcx_format.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

constexpr const char* kPcxName = "PCX";
// Fallback palette for images below 8 bits whose header palette is all zero. It is read from the
// start, so a 2-bit single-plane image takes the first four entries.
constexpr std::uint8_t kStandard16[16][3] = {
    {0, 0, 0},     {0, 0, 170},   {0, 170, 0},   {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

std::uint16_t le16(const std::uint8_t* p) { return platform::load_u16(p, true); }

// Below 8 bits the planes are joined into one index, which must fit a byte: 4 bits × 2 planes is
// accepted, 4 × 3 is not. At 8 bits the planes are separate channels, and two of them have no
// meaning here.
bool shape_supported(unsigned bits, unsigned planes) {
  if (planes < 1 || planes > 4) return false;
  if (bits == 1 || bits == 2 || bits == 4) return bits * planes <= 8;
  return bits == 8 && (planes == 1 || planes == 3 || planes == 4);
}

// Writes in place, low byte first, so `out` must already reach at + 1. 300 is stored as 44, 1.
void put_le16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Compresses one line of one plane; no run crosses into the next call. The bytes 5, 5, 5, 200, 7
// become 195, 5, 193, 200, 7.
void encode_scan_line(const std::uint8_t* line, std::size_t size, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t v = line[i];
    // A run stops at 63 because its length shares a byte with the two marker bits: 192 + 63 = 255.
    std::size_t run = 1;
    while (run < 63 && i + run < size && line[i + run] == v) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(192 + run));
      out.push_back(v);
    } else if (v >= 192) {
      // A single byte of 192 or more would be read as a run header, so it is written as a run of
      // one.
      out.push_back(193);
      out.push_back(v);
    } else {
      out.push_back(v);
    }
    i += run;
  }
}

}  // namespace

// Stricter than the decoder in one point, as byte 64 must be zero here, and looser in another, as
// the document size limits are not tested. A true answer therefore does not promise that
// decode_pcx will accept the file.
bool is_pcx(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 128 || bytes[0] != 10) return false;
  const unsigned version = bytes[1], encoding = bytes[2], bits = bytes[3], planes = bytes[65];
  if (version > 5 || version == 1 || encoding > 1 || planes < 1 || planes > 4) return false;
  if (!shape_supported(bits, planes)) return false;
  const unsigned xmin = le16(bytes + 4), ymin = le16(bytes + 6), xmax = le16(bytes + 8), ymax = le16(bytes + 10);
  const unsigned bpl = le16(bytes + 66);
  if (xmax < xmin || ymax < ymin || bpl == 0) return false;
  if (bytes[64] != 0) return false;
  return bpl >= ((xmax - xmin + 1) * bits + 7) / 8;
}

bool pcx_read_body(const std::uint8_t* bytes, std::uint64_t length, int encoding, std::uint64_t needed,
                   std::vector<std::uint8_t>& body, std::string* error) {
  // Data shorter than the header counts as zero bytes present instead of wrapping to a huge
  // number.
  const std::uint64_t present = length > 128 ? length - 128 : 0;
  if (encoding == 0) {
    if (present < needed) {
      fail_decode(error, kPcxName,
                  "truncated uncompressed body (" + std::to_string(present) + " bytes, need " +
                      std::to_string(needed) + ")");
      return false;
    }
    body.assign(bytes + 128, bytes + 128 + needed);
    return true;
  }
  // The body grows with what the runs really produce, so a short file that
  // claims a huge image costs no more than its own runs can expand to.
  body.clear();
  // Two bytes give at most 63, so 32 per byte is a safe upper bound: 100 bytes of data reserve no
  // more than 3200.
  body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(needed, present * 32)));
  std::uint64_t at = 128;
  while (body.size() < needed) {
    if (at >= length) {
      fail_decode(error, kPcxName,
                  "truncated RLE stream at byte " + std::to_string(body.size()) + " of " + std::to_string(needed));
      return false;
    }
    // The stream is decoded as one sequence, without regard to line ends, so runs that cross from
    // one line or plane into the next are accepted.
    const std::uint8_t b = bytes[at++];
    if (b < 192) {
      body.push_back(b);
      continue;
    }
    if (at >= length) {
      fail_decode(error, kPcxName, "RLE run header at end of file");
      return false;
    }
    const std::uint8_t v = bytes[at++];
    // The last run is cut to what is still missing: at 998 of 1000 bytes a run of 63 adds 2. A run
    // of length 0 adds nothing but still consumes its two bytes, so the loop moves on.
    const std::uint64_t count = std::min<std::uint64_t>(b & 63u, needed - body.size());
    body.insert(body.end(), static_cast<std::size_t>(count), v);
  }
  return true;
}

std::unique_ptr<DivuzDocument> decode_pcx(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 128 || bytes[0] != 10) return fail_decode(error, kPcxName, "file too short for the 128-byte header");
  const unsigned version = bytes[1], encoding = bytes[2], bits = bytes[3], planes = bytes[65];
  if (version > 5 || version == 1) return fail_decode(error, kPcxName, "unsupported version " + std::to_string(version));
  if (encoding >= 2) {
    return fail_decode(error, kPcxName, "unsupported encoding " + std::to_string(encoding) + " (0 = none, 1 = RLE)");
  }
  if (!shape_supported(bits, planes)) {
    return fail_decode(error, kPcxName,
                       "unsupported pixel shape: " + std::to_string(bits) + " bits × " + std::to_string(planes) +
                           " planes");
  }
  const std::int64_t xmin = le16(bytes + 4), ymin = le16(bytes + 6), xmax = le16(bytes + 8), ymax = le16(bytes + 10);
  if (xmax < xmin || ymax < ymin) return fail_decode(error, kPcxName, "empty image rectangle");
  // The corners are inclusive, so 0 to 319 is 320 pixels wide. 64-bit values keep the product in
  // the size test from overflowing.
  const std::int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (width > kMaxDocumentWidth || height > kMaxDocumentHeight || width * height > 268435456) {
    return fail_decode(error, kPcxName,
                       "image size out of range (" + std::to_string(width) + "×" + std::to_string(height) + ")");
  }
  const std::uint64_t bpl = le16(bytes + 66);
  // Bytes that one row of one plane needs, rounded up: 10 pixels of 1 bit take 2. A larger stride
  // is fine, as the padding is never copied.
  const std::uint64_t packed = (static_cast<std::uint64_t>(width) * bits + 7) / 8;
  if (bpl < packed) {
    return fail_decode(error, kPcxName,
                       "BytesPerLine " + std::to_string(bpl) + " is smaller than the packed row (" +
                           std::to_string(packed) + " bytes)");
  }
  // The 256-colour palette is found from the end of the file: a marker byte of 12 and then 768
  // bytes. The length test comes first so that the index cannot wrap.
  const bool vga = bits == 8 && planes == 1 && length >= 769 && bytes[length - 769] == 12;
  const unsigned header_dpi = le16(bytes + 12);
  const double resolution = header_dpi >= 1 && header_dpi <= 30000 ? header_dpi : 72;

  const std::uint64_t needed = static_cast<std::uint64_t>(height) * planes * bpl;
  std::vector<std::uint8_t> body;
  try {
    if (!pcx_read_body(bytes, length, static_cast<int>(encoding), needed, body, error)) return nullptr;
  } catch (const std::bad_alloc&) {
    return fail_decode(error, kPcxName, "plane allocation failed");
  }
  const auto h = static_cast<std::int32_t>(height), w = static_cast<std::int32_t>(width);
  // Lines of the planes follow each other within a row. With 3 planes and a stride of 100, plane 1
  // of row 2 starts at (2 × 3 + 1) × 100 = 700.
  const auto scan = [&](std::int32_t y, unsigned plane) {
    return body.data() + (static_cast<std::size_t>(y) * planes + plane) * bpl;
  };

  std::vector<Plane8> out;
  if (bits == 8 && planes >= 3) {
    for (int c = 0; c < 3; ++c) {
      out.push_back(Plane8::allocate(h, w, 0));
      if (!out.back().has_data()) return fail_decode(error, kPcxName, "plane allocation failed");
    }
    Plane8 alpha;
    if (planes == 4) {
      alpha = Plane8::allocate(h, w, 255);
      if (!alpha.has_data()) return fail_decode(error, kPcxName, "plane allocation failed");
    }
    for (std::int32_t y = 0; y < h; ++y) {
      for (int c = 0; c < 3; ++c) std::memcpy(out[c].row(y), scan(y, c), static_cast<std::size_t>(w));
      if (planes == 4) std::memcpy(alpha.row(y), scan(y, 3), static_cast<std::size_t>(w));
    }
    return make_decoded_document(Mode::RGB, out, planes == 4 ? &alpha : nullptr, nullptr, kPcxName, error, resolution);
  }

  out.push_back(Plane8::allocate(h, w, 0));
  Plane8& index = out.back();
  if (!index.has_data()) return fail_decode(error, kPcxName, "plane allocation failed");
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* row = index.row(y);
    if (bits == 8) {
      std::memcpy(row, scan(y, 0), static_cast<std::size_t>(w));
      continue;
    }
    for (std::int32_t x = 0; x < w; ++x) {
      unsigned value = 0;
      const unsigned bit = static_cast<unsigned>(x) * bits;
      // Pixels are packed from the high bit down. With 1 bit, x = 10 is in byte 1 at shift 8 - 1 -
      // 2 = 5. Plane k then supplies the index bits from k × bits up, so four 1-bit planes reading
      // 1, 0, 1, 0 give 1 + 4 = 5.
      const unsigned shift = 8 - bits - (bit % 8);
      for (unsigned k = 0; k < planes; ++k) {
        const unsigned v = (scan(y, k)[bit / 8] >> shift) & ((1u << bits) - 1);
        value += v << (k * bits);
      }
      row[x] = static_cast<std::uint8_t>(value);
    }
  }

  DecodedPalette palette;
  const std::uint8_t* header_palette = bytes + 16;
  bool header_zero = true;
  for (int i = 0; i < 48; ++i) header_zero = header_zero && header_palette[i] == 0;
  const auto grey_ramp = [&] {
    for (int i = 0; i < 256; ++i) palette.red[i] = palette.green[i] = palette.blue[i] = static_cast<std::uint8_t>(i);
    palette.count = 256;
  };
  // The header has room for 16 colours in its 48 bytes, so the count is capped there: three 1-bit
  // planes use 8 entries, while two 4-bit planes would ask for 256 and get 16.
  const int small_count = std::min(1 << (bits * planes), 16);
  if (vga) {
    const std::uint8_t* p = bytes + length - 768;
    for (int i = 0; i < 256; ++i) {
      palette.red[i] = p[i * 3];
      palette.green[i] = p[i * 3 + 1];
      palette.blue[i] = p[i * 3 + 2];
    }
    palette.count = 256;
  } else if (bits == 8) {
    grey_ramp();
  } else if (header_zero) {
    if (bits == 1 && planes == 1) {
      palette.red[1] = palette.green[1] = palette.blue[1] = 255;
      palette.count = 2;
    } else {
      for (int i = 0; i < small_count; ++i) {
        palette.red[i] = kStandard16[i][0];
        palette.green[i] = kStandard16[i][1];
        palette.blue[i] = kStandard16[i][2];
      }
      palette.count = small_count;
    }
  } else {
    for (int i = 0; i < small_count; ++i) {
      palette.red[i] = header_palette[i * 3];
      palette.green[i] = header_palette[i * 3 + 1];
      palette.blue[i] = header_palette[i * 3 + 2];
    }
    palette.count = small_count;
    // Two equal colours would make a 1-bit image one flat area, so they are replaced with black
    // and white.
    if (bits == 1 && planes == 1 && palette.red[0] == palette.red[1] && palette.green[0] == palette.green[1] &&
        palette.blue[0] == palette.blue[1]) {
      palette.red[0] = palette.green[0] = palette.blue[0] = 0;
      palette.red[1] = palette.green[1] = palette.blue[1] = 255;
    }
  }

  // Without a palette at the end, 8-bit samples are taken as grey levels directly.
  if (bits == 8 && !vga) return make_decoded_document(Mode::Grayscale, out, nullptr, nullptr, kPcxName, error, resolution);
  // The header's grey mark is not enough by itself: the palette must also map each index to its
  // own grey level. Otherwise the image stays indexed, so that its colours are kept.
  if (bits == 8 && le16(bytes + 68) == 2) {
    bool ramp = true;
    for (int i = 0; i < 256 && ramp; ++i) {
      ramp = palette.red[i] == i && palette.green[i] == i && palette.blue[i] == i;
    }
    if (ramp) return make_decoded_document(Mode::Grayscale, out, nullptr, nullptr, kPcxName, error, resolution);
  }
  std::uint8_t zero_is_black = 0;
  if (bits == 1 && planes == 1 && is_black_white_palette(palette, &zero_is_black)) {
    for (std::int32_t y = 0; y < h; ++y) {
      std::uint8_t* row = index.row(y);
      // Maps indexes to black and white by the palette's order. If index 0 is black, 1 becomes
      // 255; if index 0 is white, 0 becomes 255 and 1 becomes 0.
      for (std::int32_t x = 0; x < w; ++x) row[x] = ((row[x] != 0) == (zero_is_black != 0)) ? 255 : 0;
    }
    return make_decoded_document(Mode::Bitmap, out, nullptr, nullptr, kPcxName, error, resolution);
  }
  // What is left are images with real colours, including 1-bit ones whose two colours are not
  // black and white.
  return make_decoded_document(Mode::Indexed, out, nullptr, palette.red, kPcxName, error, resolution);
}

// `out` is cleared first and filled only after the last check, so a refusal leaves it empty.
bool write_pcx(const RetroImage& image, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  if (!check_retro_image(image, kPcxName, error)) return false;
  unsigned bits = 8, planes = 1, palette_info = 1;
  std::uint64_t bpl = static_cast<std::uint64_t>(image.width);
  bool vga = false, grey = false, bitmap = false;
  std::vector<std::uint32_t> colours;
  if (image.kind == 3) {
    bits = 1;
    bitmap = true;
    bpl = (static_cast<std::uint64_t>(image.width) + 7) / 8;
  } else if (image.kind == 1) {
    grey = vga = true;
    palette_info = 2;
  } else if (image.kind == 2) {
    // Up to 256 colours fit one plane with a palette at the end. Any other count falls back to
    // three planes, which lose no colour.
    const std::int32_t count = collect_palette(image, 256, &colours, false);
    if (count >= 1 && count <= 256) {
      vga = true;
    } else {
      planes = 3;
    }
  } else {
    planes = 3;
  }
  // Rounds the stride up to an even number: a bitmap 20 pixels wide needs 3 bytes and gets 4. This
  // must precede the 16-bit test, since 65535 would become 65536.
  bpl += bpl & 1;
  if (bpl > 65535) return error = "PCX: the row is too wide for the format's 16-bit stride.", false;

  const double r = image.resolution;
  // Rounds to the nearest whole number, so 299.6 is stored as 300. Values out of range, and NaN,
  // which fails both comparisons, become 72.
  const unsigned dpi = r >= 1 && r <= 30000 ? static_cast<unsigned>(r + 0.5) : 72;
  // Header fields not set below stay zero, among them the top left corner, so the bottom right one
  // is simply width - 1 and height - 1.
  out.assign(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = static_cast<std::uint8_t>(bits);
  put_le16(out, 8, static_cast<unsigned>(image.width - 1));
  put_le16(out, 10, static_cast<unsigned>(image.height - 1));
  put_le16(out, 12, dpi);
  put_le16(out, 14, dpi);
  // Makes colour 1 white while colour 0 stays black, matching the pixel loop, which sets a bit for
  // light pixels.
  if (bitmap) out[16 + 3] = out[16 + 4] = out[16 + 5] = 255;
  out[65] = static_cast<std::uint8_t>(planes);
  put_le16(out, 66, static_cast<unsigned>(bpl));
  put_le16(out, 68, palette_info);

  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t e = colours[i];
    // Collected colours hold red in the low byte, while the lookup key has it in the high one, so
    // the ends are swapped: 0x332211 becomes 0x112233.
    index_of[(e & 0xFF) << 16 | (e & 0xFF00) | (e >> 16 & 0xFF)] = static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * 3);
  for (std::int32_t y = 0; y < image.height; ++y) {
    // The row is blended over white once and then used for all its planes.
    for (std::int32_t x = 0; x < image.width; ++x) retro_over_white(image, y, x, &rgb[static_cast<std::size_t>(x) * 3]);
    for (unsigned k = 0; k < planes; ++k) {
      // Clearing is needed for each plane line: bitmap pixels are only OR-ed in, so old bits would
      // survive, and the padding must be zero.
      std::fill(line.begin(), line.end(), 0);
      for (std::int32_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = &rgb[static_cast<std::size_t>(x) * 3];
        if (bitmap) {
          // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1.
          if (retro_grey(p) >= 128) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else if (grey) {
          line[x] = retro_grey(p);
        } else if (planes == 1) {
          const auto found = index_of.find(retro_colour_key(p));
          line[x] = found == index_of.end() ? 0 : found->second;
        } else {
          line[x] = p[k];
        }
      }
      encode_scan_line(line.data(), line.size(), out);
    }
  }
  // This block must come last and be exactly 769 bytes, because decode_pcx looks for the marker at
  // that distance from the end. That is why unused entries are filled with zeros below.
  if (vga) {
    out.push_back(12);
    for (int i = 0; i < 256; ++i) {
      if (grey) {
        out.insert(out.end(), 3, static_cast<std::uint8_t>(i));
      } else if (static_cast<std::size_t>(i) < colours.size()) {
        const std::uint32_t e = colours[i];
        out.push_back(static_cast<std::uint8_t>(e));
        out.push_back(static_cast<std::uint8_t>(e >> 8));
        out.push_back(static_cast<std::uint8_t>(e >> 16));
      } else {
        out.insert(out.end(), 3, 0);
      }
    }
  }
  return true;
}

}  // namespace photodoc
