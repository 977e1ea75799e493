// BMP writing: 24-bit BGR, 32-bit BGRA with a V4 header for alpha, and
// 8-bit gray through a palette; rows bottom-up, as every reader expects.

#include <cstring>
#include <vector>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/codecs/codec.h"

namespace quickaction {

// Computes the whole layout first, then fills one zeroed buffer at those offsets: file header,
// info header, optional palette, pixels. Whether there is alpha or a palette decides the header
// length and so where the pixel data begins. Fields that are not written stay zero, and so does
// row padding. scratch is handed to as_8bit and declared before image, so that it outlives the
// reference.
bool encode_bmp(const Bitmap& source, const EncodeOptions& options, std::vector<std::uint8_t>* out,
                std::string* err) {
  Bitmap scratch;
  const Bitmap& image = as_8bit(source, &scratch);
  if (!image.pixels || (image.model() != ColorModel::gray && image.model() != ColorModel::rgb)) {
    if (err) *err = "BMP holds gray and RGB images only.";
    return false;
  }
  // Gray with alpha takes the 32-bit path instead, its one value repeated into B, G and R.
  const bool palette = image.model() == ColorModel::gray && !image.alpha;
  const int bytes_per_pixel = palette ? 1 : image.alpha ? 4 : 3;
  const std::size_t header = image.alpha ? 108 : 40;
  const std::size_t colours = palette ? 256 * 4 : 0;
  // Rows are padded to a multiple of four bytes: 5 RGB pixels take 15 bytes, and (15 + 3) & ~3
  // gives 16.
  const std::size_t stride = (static_cast<std::size_t>(image.width) * bytes_per_pixel + 3) & ~std::size_t(3);
  const std::size_t data_offset = 14 + header + colours;
  const std::size_t total = data_offset + stride * static_cast<std::size_t>(image.height);
  // The file-size field has 32 bits, so this has to come before the casts below.
  if (total > 0xFFFFFFFFu) {
    if (err) *err = "the image is too large for BMP.";
    return false;
  }
  out->assign(total, 0);
  std::uint8_t* p = out->data();
  p[0] = 'B';
  p[1] = 'M';
  put_le32(p + 2, static_cast<std::uint32_t>(total));
  put_le32(p + 10, static_cast<std::uint32_t>(data_offset));
  std::uint8_t* h = p + 14;
  put_le32(h, static_cast<std::uint32_t>(header));
  put_le32(h + 4, static_cast<std::uint32_t>(image.width));
  put_le32(h + 8, static_cast<std::uint32_t>(image.height));
  put_le16(h + 12, 1);
  put_le16(h + 14, static_cast<std::uint32_t>(bytes_per_pixel * 8));
  put_le32(h + 16, image.alpha ? 3 : 0);  // BI_BITFIELDS with alpha, else BI_RGB
  put_le32(h + 20, static_cast<std::uint32_t>(stride * image.height));
  const Resolution dpi = options.dpi.value_or(Resolution{});
  // BMP stores pixels per metre: 72 per inch gives 72 / 0.0254 + 0.5, cut to 2835.
  put_le32(h + 24, static_cast<std::uint32_t>(dpi.x / 0.0254 + 0.5));
  put_le32(h + 28, static_cast<std::uint32_t>(dpi.y / 0.0254 + 0.5));
  if (palette) put_le32(h + 32, 256);
  if (image.alpha) {
    // Red, green, blue and alpha masks of a little-endian pixel; they must agree with the byte
    // order the pixel loop writes.
    put_le32(h + 40, 0x00FF0000u);
    put_le32(h + 44, 0x0000FF00u);
    put_le32(h + 48, 0x000000FFu);
    put_le32(h + 52, 0xFF000000u);
    std::memcpy(h + 56, "BGRs", 4);  // LCS_sRGB, stored little-endian
  }
  for (int i = 0; palette && i < 256; ++i) {
    std::uint8_t* c = p + 14 + header + i * 4;
    c[0] = c[1] = c[2] = static_cast<std::uint8_t>(i);
  }
  const int channels = image.channels();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.row(y);
    // The positive height in the header declares bottom-up rows, so source row 0 goes into the
    // last stride.
    std::uint8_t* row = p + data_offset + stride * static_cast<std::size_t>(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x, in += channels) {
      std::uint8_t* o = row + static_cast<std::size_t>(x) * bytes_per_pixel;
      if (palette) {
        o[0] = in[0];
        continue;
      }
      const bool gray = image.model() == ColorModel::gray;
      o[0] = in[gray ? 0 : 2];
      o[1] = in[gray ? 0 : 1];
      o[2] = in[0];
      if (image.alpha) o[3] = in[channels - 1];
    }
  }
  return true;
}

}  // namespace quickaction
