// BMP reading: rows of 1, 4 and 8-bit palette indices, 16, 24 and 32-bit
// colours with or without bit fields, and the run-length codings RLE8 and
// RLE4 (pixels they skip are transparent, when there are any); a 32-bit image keeps its fourth
// byte as alpha unless every pixel leaves it 0. BMP writing: 24-bit BGR,
// 32-bit BGRA with a V4 header for alpha, and 8-bit gray through a palette;
// rows bottom-up, as every reader expects.

#include <bit>
#include <cstring>
#include <vector>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour of a 16 or 32-bit pixel, scaled from its field to 8 bits.
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t top = 0;
  // For the mask 0x7C00, shift is 10 and top is 31. A field value of 16 then becomes (16 * 255 +
  // 15) / 31 = 132, where adding top / 2 rounds to nearest. A mask of 0 leaves top at 0, and the
  // field reads as 0 without a division.
  explicit Field(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    top = m >> shift;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    return top == 0 ? 0 : static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255u + top / 2) / top);
  }
};

// What read_layout learns from the headers and decode_layout works from. The sizes are 64-bit so
// that negating the lowest 32-bit height cannot overflow.
struct BmpLayout {
  std::int64_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::uint64_t data = 0;
  std::vector<std::uint8_t> palette;  // BGR0 entries
  // Red, green, blue, alpha; a zero alpha mask means the pixels are opaque.
  Field fields[4];
};

// Returns false so that a failed check can report and leave in one statement; err may be null.
bool refuse(std::string* err, const char* why) {
  if (err) *err = std::string("the BMP file ") + why + ".";
  return false;
}

bool read_layout(std::span<const std::uint8_t> b, BmpLayout* l, std::string* err) {
  // 26 bytes are the 14-byte file header and the smallest info header of 12, which covers every
  // read up to the end of the 12-byte branch.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return refuse(err, "is cut short");
  l->data = read_le32(b.data() + 10);
  const std::uint32_t info = read_le32(b.data() + 14);
  std::uint32_t colours = 0;
  std::uint64_t palette_entry = 4;
  if (info == 12) {
    // The 12-byte header has unsigned 16-bit sizes, so its rows are bottom-up, and its palette
    // entries are 3 bytes without a filler.
    l->width = read_le16(b.data() + 18);
    l->height = read_le16(b.data() + 20);
    l->bits = read_le16(b.data() + 24);
    palette_entry = 3;
  } else if (info >= 40 && info <= 124) {
    if (b.size() < 14 + std::uint64_t(info)) return refuse(err, "is cut short");
    l->width = static_cast<std::int32_t>(read_le32(b.data() + 18));
    const std::int64_t height = static_cast<std::int32_t>(read_le32(b.data() + 22));
    l->top_down = height < 0;
    l->height = height < 0 ? -height : height;
    l->bits = read_le16(b.data() + 28);
    l->compression = read_le32(b.data() + 30);
    colours = read_le32(b.data() + 46);
  } else {
    return refuse(err, "has a header of no known kind");
  }
  const std::uint32_t c = l->compression;
  const bool indexed = l->bits == 1 || l->bits == 4 || l->bits == 8;
  const bool fits = (c == kRgb && (indexed || l->bits == 16 || l->bits == 24 || l->bits == 32)) ||
                    (c == kRle8 && l->bits == 8) || (c == kRle4 && l->bits == 4) ||
                    ((c == kBitFields || c == kAlphaBitFields) && (l->bits == 16 || l->bits == 32));
  if (!fits) return refuse(err, "uses a coding this reader does not take");
  if (l->width < 1 || l->height < 1 || ((c == kRle8 || c == kRle4) && l->top_down)) {
    return refuse(err, "has no valid size");
  }
  if (c == kBitFields || c == kAlphaBitFields) {
    const std::uint64_t at = 54;  // after the 40-byte header, inside the longer ones
    // A header of 56 bytes or more has room for a fourth mask after the first 40 bytes; with a
    // shorter one only kAlphaBitFields promises it. Otherwise fields[3] keeps its zero mask.
    const int masks = c == kAlphaBitFields || info >= 56 ? 4 : 3;
    if (b.size() < at + 4 * std::uint64_t(masks)) return refuse(err, "is cut short");
    for (int k = 0; k < masks; ++k) l->fields[k] = Field(read_le32(b.data() + at + 4 * k));
  } else if (l->bits == 16) {
    // Without masks a 16-bit pixel is 5-5-5, and its top bit is ignored.
    l->fields[0] = Field(0x7C00);
    l->fields[1] = Field(0x03E0);
    l->fields[2] = Field(0x001F);
  } else if (l->bits == 32) {
    l->fields[0] = Field(0x00FF0000u);
    l->fields[1] = Field(0x0000FF00u);
    l->fields[2] = Field(0x000000FFu);
    l->fields[3] = Field(0xFF000000u);
  }
  if (indexed) {
    const std::uint32_t most = 1u << l->bits;
    // A count of 0 stands for the full palette, and a larger count than the pixel bits can address
    // is cut to it.
    if (colours == 0 || colours > most) colours = most;
    const std::uint64_t at = 14 + std::uint64_t(info) + (c == kBitFields && info == 40 ? 12 : 0);
    if (b.size() < at + palette_entry * colours) return refuse(err, "is cut short");
    // Sized for every index the pixel bits can express, not just for the stored colours. A 4-bit
    // image with 5 colours gets 16 entries, so indices 5 to 15 read as black instead of past the
    // end.
    l->palette.assign(std::size_t(most) * 4, 0);
    for (std::uint32_t i = 0; i < colours; ++i) {
      std::memcpy(&l->palette[i * 4], b.data() + at + palette_entry * i, 3);
    }
  }
  if (l->data > b.size()) return refuse(err, "is cut short");
  return true;
}

// Callers must pass the layout through plausible_size first: the size is narrowed to int here and
// decides how much memory is taken.
bool decode_layout(std::span<const std::uint8_t> b, const BmpLayout& l, DecodedFrame* out, std::string* err) {
  const int width = static_cast<int>(l.width), height = static_cast<int>(l.height);
  const bool rle = l.compression == kRle8 || l.compression == kRle4;
  const bool indexed = !l.palette.empty();
  // Colours and alpha as straight RGBA first; alpha is kept only when it says something.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  // Takes the row in file order and flips it unless the image is top-down: with height 10, file
  // row 0 lands in y 9. It checks no bounds, so callers must keep x below width and row below
  // height.
  const auto put = [&](int x, int row, const std::uint8_t* bgr, std::uint8_t a) {
    const int y = l.top_down ? row : height - 1 - row;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = bgr[2];
    p[1] = bgr[1];
    p[2] = bgr[0];
    p[3] = a;
  };
  bool alpha = false;
  if (rle) {
    const bool four = l.compression == kRle4;
    std::uint64_t at = l.data;
    int x = 0, row = 0;
    // RLE4 packs two indices in a byte, high half first: 0x5A gives 5 for even k and 10 for odd k.
    const auto index = [&](std::uint8_t v, int k) { return four ? (k % 2 == 0 ? v >> 4 : v & 15) : v; };
    // Each step reads two bytes. A first byte above 0 is a run of that length; after a 0, the
    // second byte means end of row (0), end of image (1), a jump (2) or that many literal pixels.
    // A jump past the last row ends the loop before anything is written there.
    while (row < height) {
      if (at + 2 > b.size()) return refuse(err, "is cut short");
      const std::uint8_t n = b[at], v = b[at + 1];
      at += 2;
      if (n > 0) {
        // A run that reaches the right edge is cut off there and does not continue in the next
        // row.
        for (int k = 0; k < n && x < width; ++k, ++x) put(x, row, &l.palette[index(v, k) * 4u], 255);
      } else if (v == 0) {
        x = 0;
        ++row;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (at + 2 > b.size()) return refuse(err, "is cut short");
        x += b[at];
        row += b[at + 1];
        at += 2;
      } else {
        const std::uint64_t bytes = four ? (v + 1u) / 2 : v;
        if (at + bytes > b.size()) return refuse(err, "is cut short");
        for (int k = 0; k < v && x < width; ++k, ++x) {
          const std::uint8_t packed = b[at + (four ? k / 2 : k)];
          put(x, row, &l.palette[index(packed, k) * 4u], 255);
        }
        // Literal data is padded to an even length: 5 RLE4 pixels take 3 bytes, and 4 are skipped.
        at += (bytes + 1) & ~std::uint64_t(1);
      }
    }
    alpha = false;
    // put wrote 255 for every pixel the coding reached, so a remaining 0 marks a skipped one, and
    // a single one is enough to keep the alpha channel.
    for (std::size_t i = 3; i < rgba.size() && !alpha; i += 4) alpha = rgba[i] == 0;
  } else {
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which gives (240 + 31) / 32 *
    // 4 = 32 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * l.bits + 31) / 32 * 4;
    if (l.data + stride * static_cast<std::uint64_t>(height) > b.size()) return refuse(err, "is cut short");
    bool any_alpha = false;
    for (int row = 0; row < height; ++row) {
      const std::uint8_t* in = b.data() + l.data + stride * static_cast<std::uint64_t>(row);
      for (int x = 0; x < width; ++x) {
        if (indexed) {
          const int per = 8 / l.bits;
          // The leftmost pixel sits in the highest bits. With 4 bits, x = 2 reads byte 1 shifted
          // by 4 and x = 3 reads the same byte shifted by 0.
          const int v = (in[x / per] >> (8 - l.bits * (x % per + 1))) & ((1 << l.bits) - 1);
          put(x, row, &l.palette[v * 4u], 255);
        } else if (l.bits == 24) {
          put(x, row, in + 3 * x, 255);
        } else {
          const std::uint32_t pixel = l.bits == 16 ? read_le16(in + 2 * x) : read_le32(in + 4 * x);
          const std::uint8_t bgr[3] = {l.fields[2](pixel), l.fields[1](pixel), l.fields[0](pixel)};
          const std::uint8_t a = l.fields[3].mask ? l.fields[3](pixel) : 255;
          // Tests the raw bits, because scaling can round a small value away: 1 in a 10-bit field
          // becomes 0.
          any_alpha = any_alpha || (l.fields[3].mask && (pixel & l.fields[3].mask) != 0);
          put(x, row, bgr, a);
        }
      }
    }
    alpha = any_alpha;
  }
  if (!out->image.allocate(width, height, ColorSpace::assumed_srgb(), alpha, 8)) {
    if (err) *err = "out of memory.";
    return false;
  }
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* o = out->image.row(y);
    const std::uint8_t* p = &rgba[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, o += channels, p += 4) std::memcpy(o, p, static_cast<std::size_t>(channels));
  }
  return true;
}

}  // namespace

// Reads only the headers, without decoding pixels; a BMP file that passes holds one image.
bool count_bmp(const SourceFile& file, int* count, std::string* err) {
  BmpLayout layout;
  if (!read_layout(file.bytes, &layout, err)) return false;
  if (!plausible_size(layout.width, layout.height, file.bytes.size(), err)) return false;
  *count = 1;
  return true;
}

bool decode_bmp(const SourceFile& file, DecodedFrame* out, std::string* err) {
  BmpLayout layout;
  // Repeats the checks of count_bmp, so decoding does not depend on that having been called.
  if (!read_layout(file.bytes, &layout, err)) return false;
  if (!plausible_size(layout.width, layout.height, file.bytes.size(), err)) return false;
  return decode_layout(file.bytes, layout, out, err);
}

bool encode_bmp(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                std::string* err) {
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels || (image.model() != ColorModel::gray && image.model() != ColorModel::rgb)) {
    if (err) *err = "BMP holds gray and RGB images only.";
    return false;
  }
  // The palette has no place for alpha, so gray with alpha is written as 32-bit colour instead.
  const bool palette = image.model() == ColorModel::gray && !image.alpha;
  const int bytes_per_pixel = palette ? 1 : image.alpha ? 4 : 3;
  const std::size_t header = image.alpha ? 108 : 40;
  const std::size_t colours = palette ? 256 * 4 : 0;
  const std::size_t stride = (static_cast<std::size_t>(image.width) * bytes_per_pixel + 3) & ~std::size_t(3);
  const std::size_t data_offset = 14 + header + colours;
  const std::size_t total = data_offset + stride * static_cast<std::size_t>(image.height);
  // The file size and the data offset are stored in 32-bit fields.
  if (total > 0xFFFFFFFFu) {
    if (err) *err = "the image is too large for BMP.";
    return false;
  }
  // The zero fill also supplies the row padding, the fourth byte of each palette entry and the
  // header fields not set below.
  out->assign(total, 0);
  std::uint8_t* p = out->data();
  p[0] = 'B';
  p[1] = 'M';
  put_le32(p + 2, static_cast<std::uint32_t>(total));
  put_le32(p + 10, static_cast<std::uint32_t>(data_offset));
  std::uint8_t* h = p + 14;
  put_le32(h, static_cast<std::uint32_t>(header));
  put_le32(h + 4, static_cast<std::uint32_t>(image.width));
  // A positive height declares bottom-up rows and must agree with the flip in the pixel loop.
  put_le32(h + 8, static_cast<std::uint32_t>(image.height));
  put_le16(h + 12, 1);
  put_le16(h + 14, static_cast<std::uint32_t>(bytes_per_pixel * 8));
  put_le32(h + 16, image.alpha ? 3 : 0);  // BI_BITFIELDS with alpha, else BI_RGB
  put_le32(h + 20, static_cast<std::uint32_t>(stride * image.height));
  const Resolution dpi = options.dpi.value_or(Resolution{});
  // Converts dots per inch to rounded pixels per metre: 72 / 0.0254 + 0.5 gives 2835.
  put_le32(h + 24, static_cast<std::uint32_t>(dpi.x / 0.0254 + 0.5));
  put_le32(h + 28, static_cast<std::uint32_t>(dpi.y / 0.0254 + 0.5));
  if (palette) put_le32(h + 32, 256);
  if (image.alpha) {
    // These masks describe the byte order blue, green, red, alpha that the pixel loop writes, so
    // the two must change together.
    put_le32(h + 40, 0x00FF0000u);
    put_le32(h + 44, 0x0000FF00u);
    put_le32(h + 48, 0x000000FFu);
    put_le32(h + 52, 0xFF000000u);
    std::memcpy(h + 56, "BGRs", 4);  // LCS_sRGB, stored little-endian
  }
  for (int i = 0; palette && i < 256; ++i) {
    std::uint8_t* c = p + 14 + header + i * 4;
    // Entry i is gray level i, which lets the pixel loop store gray values directly as indices.
    c[0] = c[1] = c[2] = static_cast<std::uint8_t>(i);
  }
  const int channels = image.channels();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.row(y);
    std::uint8_t* row = p + data_offset + stride * static_cast<std::size_t>(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x, in += channels) {
      std::uint8_t* o = row + static_cast<std::size_t>(x) * bytes_per_pixel;
      if (palette) {
        o[0] = in[0];
        continue;
      }
      const bool gray = image.model() == ColorModel::gray;
      // Gray repeats its single value in all three colours; RGB is reversed to BGR.
      o[0] = in[gray ? 0 : 2];
      o[1] = in[gray ? 0 : 1];
      o[2] = in[0];
      // Alpha is the last channel for gray and RGB alike.
      if (image.alpha) o[3] = in[channels - 1];
    }
  }
  return true;
}

}  // namespace quickaction
