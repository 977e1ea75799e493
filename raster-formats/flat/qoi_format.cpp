/*
 * Decodes a chunk stream into 8-bit planes and encodes RGBA rows back into one. Both directions
 * walk the pixels in row order and keep the same state: the previous pixel, a table of 64 recent
 * colours and a run count. A chunk means something only relative to that state, so the starting
 * pixel, the slot formula and the biases must stay matched between reader and writer. The state
 * carries over from one row to the next.
 */
#include "raster-formats/flat/qoi_format.h"

#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

constexpr std::uint32_t kMaxWidth = 30720;
constexpr std::uint32_t kMaxHeight = 32767;

// The default value is transparent black, which fills the colour table at the start on both sides.
// Equality compares all four channels.
struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Pixel&) const = default;
};

// Opaque black gives 255 * 11 = 2805, and 2805 % 64 = 53. The sum is done in int, so it does not
// wrap at 256.
int slot(const Pixel& p) { return (p.r * 3 + p.g * 5 + p.b * 7 + p.a * 11) % 64; }

}  // namespace

// Tests the whole header, not just the magic. Or-ing the four bytes of a side finds a zero size
// without regard to byte order.
bool is_qoi(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 14 || std::memcmp(bytes, "qoif", 4) != 0) return false;
  const bool width = bytes[4] | bytes[5] | bytes[6] | bytes[7];
  const bool height = bytes[8] | bytes[9] | bytes[10] | bytes[11];
  return width && height && (bytes[12] == 3 || bytes[12] == 4) && bytes[13] <= 1;
}

std::unique_ptr<DivuzDocument> decode_qoi(const std::uint8_t* bytes, std::uint64_t length, std::string* error) {
  if (!bytes || length < 14 || std::memcmp(bytes, "qoif", 4) != 0) return set_error(error, "not a QOI file"), nullptr;
  const std::uint32_t width = platform::load_be32(bytes + 4), height = platform::load_be32(bytes + 8);
  if (width == 0 || height == 0 || (bytes[12] != 3 && bytes[12] != 4) || bytes[13] > 1) {
    return set_error(error, "QOI: malformed header"), nullptr;
  }
  if (width > kMaxWidth || height > kMaxHeight) return set_error(error, "QOI: image size out of range"), nullptr;
  // Every pixel costs at least a chunk byte or a share of a run of 62: a
  // short file cannot claim a large image.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  // Runs before any allocation. A 100x100 image needs at least 162 bytes after the header, since
  // 161 * 62 is only 9982.
  if ((length - 14) * 62 < pixels) return set_error(error, "QOI: stream truncated"), nullptr;
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  try {
    for (int c = 0; c < 3; ++c) planes.push_back(Plane8::allocate(h, w));
    alpha = Plane8::allocate(h, w);
  } catch (const std::bad_alloc&) {
    return set_error(error, "allocation failed"), nullptr;
  }
  for (const Plane8& p : planes) {
    if (!p.has_data()) return set_error(error, "allocation failed"), nullptr;
  }
  if (!alpha->has_data()) return set_error(error, "allocation failed"), nullptr;
  Pixel index[64] = {};
  Pixel px{0, 0, 0, 255};
  std::uint64_t at = 14;
  int run = 0;
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* r = planes[0].row(y);
    std::uint8_t* g = planes[1].row(y);
    std::uint8_t* b = planes[2].row(y);
    std::uint8_t* a = alpha->row(y);
    for (std::int32_t x = 0; x < w; ++x) {
      // A run chunk covers the current pixel and the next `run` ones, so 0xC5 stands for six
      // pixels. The count lives outside both loops because a run may cross row ends.
      if (run > 0) {
        --run;
      } else {
        if (at >= length) return set_error(error, "QOI: stream truncated"), nullptr;
        const std::uint8_t op = bytes[at++];
        // 0xFE and 0xFF share their top two bits with the run chunks, so they must be tested
        // before the two-bit tags.
        if (op == 0xFE) {
          if (length - at < 3) return set_error(error, "QOI: stream truncated"), nullptr;
          px.r = bytes[at];
          px.g = bytes[at + 1];
          px.b = bytes[at + 2];
          at += 3;
        } else if (op == 0xFF) {
          if (length - at < 4) return set_error(error, "QOI: stream truncated"), nullptr;
          px = {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
          at += 4;
        } else if ((op & 0xC0) == 0x00) {
          px = index[op];
        } else if ((op & 0xC0) == 0x40) {
          // Each two-bit field holds a difference plus 2, and the cast wraps it: red 0 with field
          // 1 becomes 255.
          px.r = static_cast<std::uint8_t>(px.r + ((op >> 4) & 3) - 2);
          px.g = static_cast<std::uint8_t>(px.g + ((op >> 2) & 3) - 2);
          px.b = static_cast<std::uint8_t>(px.b + (op & 3) - 2);
        } else if ((op & 0xC0) == 0x80) {
          if (at >= length) return set_error(error, "QOI: stream truncated"), nullptr;
          const std::uint8_t second = bytes[at++];
          // Red and blue are coded relative to the green difference. Bytes 0xA5 0x97 give green 37
          // - 32 = 5, red 5 - 8 + 9 = 6 and blue 5 - 8 + 7 = 4.
          const int dg = (op & 0x3F) - 32;
          px.r = static_cast<std::uint8_t>(px.r + dg - 8 + ((second >> 4) & 15));
          px.g = static_cast<std::uint8_t>(px.g + dg);
          px.b = static_cast<std::uint8_t>(px.b + dg - 8 + (second & 15));
        } else {
          run = op & 0x3F;
        }
        // Must follow each chunk that brings a new colour, or later index chunks would fetch a
        // colour other than the one the writer meant.
        index[slot(px)] = px;
      }
      r[x] = px.r;
      g[x] = px.g;
      b[x] = px.b;
      a[x] = px.a;
    }
  }
  std::unique_ptr<DivuzDocument> doc;
  try {
    doc = make_single_layer_document(Mode::RGB, h, w, std::move(planes), std::move(alpha), nullptr, 72);
  } catch (const std::bad_alloc&) {
    doc = nullptr;
  }
  if (!doc) return set_error(error, "QOI: layer install failed"), nullptr;
  std::string why;
  if (!doc->validate(&why)) return set_error(error, "QOI document failed validation: " + why), nullptr;
  return doc;
}

bool write_qoi(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::uint64_t stride,
               const QoiWriteOptions& options, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  error.clear();
  if (!rgba) return error = "QOI: no pixels to encode.", false;
  const std::string size = std::to_string(width) + "\xC3\x97" + std::to_string(height);
  if (width < 1 || height < 1) return error = "QOI: the image is empty (" + size + ").", false;
  if (static_cast<std::uint32_t>(width) > kMaxWidth || static_cast<std::uint32_t>(height) > kMaxHeight) {
    error = "QOI: the image is too large (" + size + "; this writer's limit is 30720\xC3\x97" "32767, which is what the reader accepts).";
    return false;
  }
  if (stride < 4ull * static_cast<std::uint64_t>(width)) {
    error = "QOI: the row stride (" + std::to_string(stride) + ") is shorter than a row of " + std::to_string(width) +
            " RGBA pixels.";
    return false;
  }
  try {
    // The worst case is 5 bytes a pixel, plus the 14-byte header and 8-byte end marker. Reserving
    // it here keeps the appends below from reallocating outside this try block.
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 5 + 22);
  } catch (const std::bad_alloc&) {
    return error = "QOI: out of memory reserving the output buffer.", false;
  }
  const std::uint8_t header[4] = {'q', 'o', 'i', 'f'};
  out.insert(out.end(), header, header + 4);
  platform::append_be32(&out, static_cast<std::uint32_t>(width));
  platform::append_be32(&out, static_cast<std::uint32_t>(height));
  out.push_back(static_cast<std::uint8_t>(3 + (options.alpha ? 1 : 0)));
  out.push_back(options.colorspace);
  Pixel index[64] = {};
  Pixel prev{0, 0, 0, 255};
  int run = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::uint64_t>(y) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      // With alpha off the input's fourth byte is ignored, and as `prev` starts at 255 too, the
      // five-byte chunk is never used.
      const Pixel px{p[0], p[1], p[2], options.alpha ? p[3] : std::uint8_t(255)};
      if (px == prev) {
        // Runs are stored as length minus 1, so 62 gives 0xFD. Lengths 63 and 64 would collide
        // with 0xFE and 0xFF.
        if (++run == 62) {
          out.push_back(0xFD);
          run = 0;
        }
        continue;
      }
      // The pending run must go out before this pixel's own chunk to keep the stream in pixel
      // order.
      if (run > 0) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
        run = 0;
      }
      const int s = slot(px);
      if (index[s] == px) {
        out.push_back(static_cast<std::uint8_t>(s));
      } else {
        index[s] = px;
        if (px.a == prev.a) {
          // The cast takes the difference modulo 256: from 250 to 3 is -247, which becomes 9 and
          // matches the reader's wrapping addition.
          const int dr = static_cast<std::int8_t>(px.r - prev.r);
          const int dg = static_cast<std::int8_t>(px.g - prev.g);
          const int db = static_cast<std::int8_t>(px.b - prev.b);
          const int dr_dg = dr - dg, db_dg = db - dg;
          // Shortest form first: differences 1, 0, -1 fit one byte, 0x79, while 6, 5, 4 need two,
          // 0xA5 0x97.
          if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
            out.push_back(static_cast<std::uint8_t>(0x40 | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
          } else if (dg >= -32 && dg <= 31 && dr_dg >= -8 && dr_dg <= 7 && db_dg >= -8 && db_dg <= 7) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (dg + 32)));
            out.push_back(static_cast<std::uint8_t>((dr_dg + 8) << 4 | (db_dg + 8)));
          } else {
            out.insert(out.end(), {std::uint8_t(0xFE), px.r, px.g, px.b});
          }
        } else {
          out.insert(out.end(), {std::uint8_t(0xFF), px.r, px.g, px.b, px.a});
        }
      }
      prev = px;
    }
  }
  // A run that reaches the last pixel has no later pixel to flush it.
  if (run > 0) out.push_back(static_cast<std::uint8_t>(0xC0 | (run - 1)));
  const std::uint8_t end[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  out.insert(out.end(), end, end + 8);
  return true;
}

}  // namespace photodoc
