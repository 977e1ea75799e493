// BMP, Windows' and OS/2's bitmaps: rows of 1, 2, 4 and 8-bit palette
// indices, of 16, 24 and 32-bit colours with or without bit fields, and the
// run-length encodings RLE8 and RLE4. Palette images come out as RGB, or as
// gray when every entry of the palette is gray. A 32-bit image keeps its
// fourth byte as alpha unless every pixel leaves it 0; pixels that a
// run-length image skips are transparent.

#include <bit>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decode_sentences.h"
#include "raster-decode/system_formats.h"

namespace photodoc {

namespace {

constexpr const char* kName = "BMP";
constexpr std::uint64_t kFileHeader = 14;

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour of a pixel of 16 or 32 bits, scaled from its field to 8 bits.
struct BitField {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t top = 0;  // the field's largest value

  explicit BitField(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    top = m >> shift;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (top == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + top / 2) / top);
  }
};

struct BmpLayout {
  std::int64_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::uint64_t data = 0;  // offset of the pixels
  BitField fields[4];      // red, green, blue, alpha
  std::vector<std::uint8_t> palette;  // RGB triples
  bool gray = false;                  // a palette of grays only
};

std::uint32_t u32(std::span<const std::uint8_t> b, std::uint64_t at) { return platform::load_u32(b.data() + at, true); }
std::uint16_t u16(std::span<const std::uint8_t> b, std::uint64_t at) { return platform::load_u16(b.data() + at, true); }

bool cut_short(std::string* err) { return platform::refuse(err, cut_short_sentence(kName)); }
bool damaged(std::string* err, const std::string& why) { return platform::refuse(err, damaged_sentence(kName, why)); }

// Bytes of one stored row: whole 32-bit words.
std::uint64_t stored_row(std::int64_t width, int bits) {
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
}

bool read_layout(std::span<const std::uint8_t> b, BmpLayout* l, std::string* err) {
  if (b.size() < kFileHeader + 4) return cut_short(err);
  l->data = u32(b, 10);
  const std::uint32_t info = u32(b, 14);
  const std::uint64_t end_of_info = kFileHeader + info;
  if (info < 12 || b.size() < end_of_info) return cut_short(err);
  std::uint64_t palette_at = end_of_info;
  int entry = 4;
  std::uint32_t colours = 0;
  if (info == 12) {
    l->width = u16(b, 18);
    l->height = u16(b, 20);
    l->bits = u16(b, 24);
    entry = 3;
  } else {
    if (info < 16) return damaged(err, "its header is too short");
    l->width = static_cast<std::int32_t>(u32(b, 18));
    const std::int64_t height = static_cast<std::int32_t>(u32(b, 22));
    l->top_down = height < 0;
    l->height = height < 0 ? -height : height;
    l->bits = u16(b, 28);
    if (info >= 40) {
      l->compression = u32(b, 30);
      colours = u32(b, 46);
    }
    // OS/2's long header numbers its own encodings 3 and 4.
    if (info == 64 && (l->compression == 3 || l->compression == 4)) {
      return damaged(err, "it uses an OS/2 encoding Korvi does not read");
    }
    if (l->compression == kBitFields || l->compression == kAlphaBitFields) {
      const std::uint64_t masks = l->compression == kAlphaBitFields ? 4 : 3;
      std::uint64_t at = kFileHeader + 40;
      if (info == 40) {
        if (b.size() < end_of_info + 4 * masks) return cut_short(err);
        palette_at += 4 * masks;
      } else if (info < 40 + 4 * masks) {
        return damaged(err, "its header is too short for its bit fields");
      }
      for (std::uint64_t k = 0; k < masks; ++k, at += 4) l->fields[k] = BitField(u32(b, at));
      if (masks == 3 && info >= 56) l->fields[3] = BitField(u32(b, kFileHeader + 52));
    }
  }
  if (l->width < 1 || l->height < 1) return damaged(err, "it declares no pixels");
  const std::uint32_t c = l->compression;
  const int bits = l->bits;
  const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  const bool fits = (c == kRgb && (indexed || bits == 16 || bits == 24 || bits == 32)) ||
                    (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
                    ((c == kBitFields || c == kAlphaBitFields) && (bits == 16 || bits == 32));
  if (!fits) {
    if (c == 4 || c == 5) return damaged(err, std::string("it holds a ") + (c == 4 ? "JPEG" : "PNG") + " picture");
    return damaged(err, "it declares " + std::to_string(bits) + "-bit pixels in encoding " + std::to_string(c));
  }
  if ((c == kRle8 || c == kRle4) && l->top_down) return damaged(err, "a run-length image is stored top row first");
  if (!check_import_pixels(l->width, l->height, 1, b.size(), err)) return false;
  if (l->data > b.size()) return cut_short(err);
  if (c == kRgb && bits == 16) {
    l->fields[0] = BitField(0x7C00), l->fields[1] = BitField(0x03E0), l->fields[2] = BitField(0x001F);
  } else if (c == kRgb && bits == 32) {
    l->fields[0] = BitField(0xFF0000), l->fields[1] = BitField(0xFF00), l->fields[2] = BitField(0xFF);
    l->fields[3] = BitField(0xFF000000u);
  }
  if (c == kRgb || c == kBitFields || c == kAlphaBitFields) {
    const std::uint64_t rows = stored_row(l->width, bits);
    if (rows > (b.size() - l->data) / static_cast<std::uint64_t>(l->height)) return cut_short(err);
  }
  if (indexed) {
    const std::uint64_t most = std::uint64_t(1) << bits;
    std::uint64_t count = colours == 0 || colours > most ? most : colours;
    // Some writers leave the palette shorter than the space before the pixels.
    if (l->data > palette_at) count = std::min(count, (l->data - palette_at) / static_cast<std::uint64_t>(entry));
    if (palette_at > b.size() || count > (b.size() - palette_at) / static_cast<std::uint64_t>(entry)) {
      return cut_short(err);
    }
    l->palette.assign(static_cast<std::size_t>(most) * 3, 0);
    l->gray = true;
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::uint8_t* e = b.data() + palette_at + k * static_cast<std::uint64_t>(entry);
      std::uint8_t* rgb = &l->palette[static_cast<std::size_t>(k) * 3];
      rgb[0] = e[2], rgb[1] = e[1], rgb[2] = e[0];
      l->gray = l->gray && e[0] == e[1] && e[1] == e[2];
    }
  }
  return true;
}

class BmpCodec final : public ImageCodec {
 public:
  BmpCodec(std::span<const std::uint8_t> bytes, BmpLayout layout) : bytes_(bytes), l_(std::move(layout)) {}

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    out->pixel_width = l_.width;
    out->pixel_height = l_.height;
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    const bool ok = l_.compression == kRle8 || l_.compression == kRle4 ? decode_runs(out, err) : decode_rows(out, err);
    if (!ok) out->pixels.reset();
    return ok;
  }

 private:
  // The colour components of one palette index into `px`: gray or RGB.
  void put_index(std::uint8_t* px, unsigned index) const {
    const std::uint8_t* rgb = &l_.palette[std::size_t(index) * 3];
    if (l_.gray) {
      px[0] = rgb[0];
    } else {
      std::memcpy(px, rgb, 3);
    }
  }

  bool allocate(DecodedImage* out, int colours, bool alpha, std::string* err) const {
    if (out->allocate(static_cast<int>(l_.width), static_cast<int>(l_.height), colours,
                      alpha ? AlphaInfo::Straight : AlphaInfo::None, 8)) {
      out->color_space = colours == 1 ? gray_gamma22_color_space() : srgb_color_space();
      return true;
    }
    return platform::refuse(err, std::string("There is not enough memory to open the ") + kName + " file.");
  }

  bool decode_rows(DecodedImage* out, std::string* err) const {
    const int bits = l_.bits;
    const bool indexed = bits <= 8;
    const bool alpha = !indexed && l_.fields[3].mask != 0 && any_alpha();
    const int colours = indexed && l_.gray ? 1 : 3;
    if (!allocate(out, colours, alpha, err)) return false;
    const int components = out->components();
    const std::uint64_t stride = stored_row(l_.width, bits);
    for (std::int64_t y = 0; y < l_.height; ++y) {
      const std::int64_t stored = l_.top_down ? y : l_.height - 1 - y;
      const std::uint8_t* in = bytes_.data() + l_.data + static_cast<std::uint64_t>(stored) * stride;
      std::uint8_t* px = out->row(static_cast<int>(y));
      for (std::int64_t x = 0; x < l_.width; ++x, px += components) {
        if (indexed) {
          const std::uint64_t bit = static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(bits);
          const unsigned index = (in[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1u << bits) - 1);
          put_index(px, index);
          continue;
        }
        if (bits == 24) {
          const std::uint8_t* p = in + 3 * x;
          px[0] = p[2], px[1] = p[1], px[2] = p[0];
          continue;
        }
        const std::uint32_t pixel = pixel_at(in, x);
        for (int c = 0; c < 3; ++c) px[c] = l_.fields[c](pixel);
        if (alpha) px[3] = l_.fields[3](pixel);
      }
    }
    return true;
  }

  // Pixel x of a stored row of 16 or 32-bit pixels.
  std::uint32_t pixel_at(const std::uint8_t* row, std::int64_t x) const {
    return l_.bits == 16 ? platform::load_u16(row + 2 * x, true) : platform::load_u32(row + 4 * x, true);
  }

  // Whether some pixel's alpha field is not 0: writers that leave the
  // fourth byte unused write 0 there.
  bool any_alpha() const {
    const std::uint64_t stride = stored_row(l_.width, l_.bits);
    for (std::int64_t y = 0; y < l_.height; ++y) {
      const std::uint8_t* in = bytes_.data() + l_.data + static_cast<std::uint64_t>(y) * stride;
      for (std::int64_t x = 0; x < l_.width; ++x) {
        if (pixel_at(in, x) & l_.fields[3].mask) return true;
      }
    }
    return false;
  }

  // RLE8 and RLE4: pairs of a count and an index (two alternating ones for
  // RLE4), or an escape: end of row, end of image, a move right and up, or
  // a run of indices stored as they are, padded to an even length. Rows run
  // bottom up; nothing lands outside the image, and what runs past a row's
  // end is dropped. The image is decoded with alpha, which is dropped again
  // when every pixel came.
  bool decode_runs(DecodedImage* out, std::string* err) const {
    const int colours = l_.gray ? 1 : 3;
    if (!allocate(out, colours, true, err)) return false;
    std::memset(out->pixels.get(), 0, out->bytes_per_row * static_cast<std::size_t>(l_.height));
    const bool four = l_.compression == kRle4;
    const std::uint64_t all = static_cast<std::uint64_t>(l_.width) * static_cast<std::uint64_t>(l_.height);
    std::uint64_t at = l_.data, written = 0;
    const std::uint64_t end = bytes_.size();
    std::int64_t x = 0, y = 0;  // y counts stored rows, the bottom one first
    const auto put = [&](unsigned index) {
      if (x < l_.width && y < l_.height) {
        std::uint8_t* px = out->row(static_cast<int>(l_.height - 1 - y)) + (colours + 1) * x;
        put_index(px, index);
        px[colours] = 255;
        ++written;
      }
      ++x;
    };
    bool ended = false;
    while (!ended && y < l_.height && end - at >= 2) {
      const unsigned count = bytes_[at], value = bytes_[at + 1];
      at += 2;
      if (count > 0) {
        for (unsigned i = 0; i < count && x < l_.width; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        continue;
      }
      switch (value) {
        case 0:  // end of the row
          x = 0;
          ++y;
          break;
        case 1:  // end of the image
          ended = true;
          break;
        case 2:  // move
          if (end - at < 2) return cut_short(err);
          x += bytes_[at];
          y += bytes_[at + 1];
          at += 2;
          break;
        default: {  // `value` indices stored as they are
          const std::uint64_t stored = four ? (value + 1) / 2 : value;
          const std::uint64_t padded = (stored + 1) / 2 * 2;
          if (end - at < padded) return cut_short(err);
          for (unsigned i = 0; i < value && x < l_.width; ++i) {
            const std::uint8_t byte = bytes_[at + (four ? i / 2 : i)];
            put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
          }
          at += padded;
        }
      }
    }
    // The data ran out before the image ended and before every pixel came.
    if (!ended && y < l_.height && written < all) return cut_short(err);
    if (written == all) {
      // Packed in place: each pixel moves towards the start.
      const std::uint8_t* from = out->pixels.get();
      std::uint8_t* to = out->pixels.get();
      for (std::uint64_t p = 0; p < all; ++p, from += colours + 1, to += colours) std::memmove(to, from, colours);
      out->alpha = AlphaInfo::None;
      out->bytes_per_row = static_cast<std::size_t>(l_.width) * static_cast<std::size_t>(colours);
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  BmpLayout l_;
};

}  // namespace

std::unique_ptr<ImageCodec> open_bmp_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  BmpLayout layout;
  if (!read_layout(input.bytes, &layout, err)) return nullptr;
  return std::make_unique<BmpCodec>(input.bytes, std::move(layout));
}

}  // namespace photodoc
