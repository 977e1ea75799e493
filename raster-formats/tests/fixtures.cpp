/*
 * Builds small image files for tests byte by byte, either as a buffer or saved to a path. Pixel
 * values mostly come from pattern and its variants, which compute them from the coordinates, so a
 * test can work out the expected pixel without a stored reference. put_chunk and deflate_rows
 * carry the PNG builders, put_be and put_le the PSD and BMP ones. Some builders declare dimensions
 * far beyond the data they hold.
 */
#include "raster-formats/tests/fixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/byte_order.h"
#include "platform/numbers.h"

namespace fixtures {

namespace {

void put_be(Bytes& v, std::uint64_t x, int bytes) { platform::append_uint(&v, x, bytes, false); }
void put_le(Bytes& v, std::uint64_t x, int bytes) { platform::append_uint(&v, x, bytes, true); }

// `type` must have four characters. The length field counts the data alone, while the checksum
// covers type and data, which is why `at` marks the place behind the length.
void put_chunk(Bytes& png, const char* type, const Bytes& data) {
  platform::append_be32(&png, static_cast<std::uint32_t>(data.size()));
  const std::size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  platform::append_be32(&png, static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(data.size() + 4))));
}

// A PNG row starts with a filter byte, 0 for none, so a 2 by 1 image is 9 bytes before
// compression.
Bytes deflate_rows(int w, int h, const std::uint8_t rgba[4]) {
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.insert(raw.end(), rgba, rgba + 4);
  }
  // compressBound gives the worst case; compress then overwrites `size` with the real length, to
  // which the buffer is cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

std::string num(int v) { return platform::format_shortest(v); }

std::string netpbm_header(const char* magic, int w, int h, int max) {
  return std::string(magic) + "\n" + num(w) + " " + num(h) + "\n" + num(max) + "\n";
}

std::filesystem::path write_text_and_bytes(const std::filesystem::path& path, const std::string& head, const Bytes& body) {
  Bytes all(head.begin(), head.end());
  all.insert(all.end(), body.begin(), body.end());
  write(path, all);
  return path;
}

}  // namespace

// The cast wraps modulo 256, so channel 0 at x = 18 is 270 - 256 = 14.
std::uint8_t pattern(int x, int y, int channel) {
  switch (channel) {
    case 0: return static_cast<std::uint8_t>(x * 15);
    case 1: return static_cast<std::uint8_t>(y * 20);
    default: return static_cast<std::uint8_t>(255 - x * 7 - y * 9);
  }
}

std::uint16_t pattern16(int x, int y, int channel) {
  // Multiplying by 257 repeats the byte in both halves, and the small addend makes the halves
  // differ: at (1, 0), channel 0, 15 gives 3855 + 1 = 3856, or 0x0F10. A reader that drops or
  // swaps a byte then shows up.
  return static_cast<std::uint16_t>(pattern(x, y, channel) * 257 + (x + y + channel) % 200);
}

std::uint8_t pattern_alpha(int x, int y) { return (x == 3 && y == 2) ? 0 : (x == 5 && y == 7) ? 128 : 255; }

std::filesystem::path write_ppm(const korvi::testing::TempDir& dir, const std::string& name, int w, int h, int shift) {
  Bytes body;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // `shift` makes a second picture that differs from the pattern in each sample; sums above
      // 255 wrap.
      for (int c = 0; c < 3; ++c) body.push_back(static_cast<std::uint8_t>(pattern(x, y, c) + shift));
    }
  }
  return write_text_and_bytes(dir / name, netpbm_header("P6", w, h, 255), body);
}

std::filesystem::path write_pam_rgba(const korvi::testing::TempDir& dir, const std::string& name) {
  Bytes body;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) body.push_back(pattern(x, y, c));
      // The colour is not premultiplied: the pixel at (3, 2) keeps its RGB values under alpha 0.
      body.push_back(pattern_alpha(x, y));
    }
  }
  const std::string head = "P7\nWIDTH " + num(kWidth) + "\nHEIGHT " + num(kHeight) +
                           "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  return write_text_and_bytes(dir / name, head, body);
}

std::filesystem::path write_ppm16(const korvi::testing::TempDir& dir, const std::string& name) {
  Bytes body;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t v = pattern16(x, y, c);
        // Netpbm stores samples with the high byte first once the maximum exceeds 255.
        body.push_back(static_cast<std::uint8_t>(v >> 8));
        body.push_back(static_cast<std::uint8_t>(v));
      }
    }
  }
  return write_text_and_bytes(dir / name, netpbm_header("P6", kWidth, kHeight, 65535), body);
}

std::filesystem::path write_pgm(const korvi::testing::TempDir& dir, const std::string& name) {
  Bytes body;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) body.push_back(pattern(x, y, 0));
  }
  return write_text_and_bytes(dir / name, netpbm_header("P5", kWidth, kHeight, 255), body);
}

// A file that cannot be opened gives an empty result, not an error.
Bytes read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts an APP1 segment straight after the two-byte start marker, so `jpeg` must hold at least
// those two bytes.
Bytes with_exif_orientation(const Bytes& jpeg, int orientation) {
  // "Exif\0\0", a little-endian TIFF header and one IFD entry.
  const Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                      1, 0,                                           // one entry
                      0x12, 0x01, 3, 0, 1, 0, 0, 0,                   // Orientation, SHORT, 1
                      static_cast<std::uint8_t>(orientation), 0, 0, 0,  // value
                      0, 0, 0, 0};                                    // no next IFD
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  // The segment length counts its own two bytes: 32 bytes of Exif data give 34.
  const std::size_t length = exif.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Bytes make_apng(int w, int h, int frames, int delay_cs) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  platform::append_be32(&ihdr, static_cast<std::uint32_t>(w));
  platform::append_be32(&ihdr, static_cast<std::uint32_t>(h));
  // 8 bits per channel and colour type 6, RGBA, to match the rows of deflate_rows.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put_chunk(png, "IHDR", ihdr);
  Bytes actl;
  platform::append_be32(&actl, static_cast<std::uint32_t>(frames));
  // Zero plays means that the animation loops without end.
  platform::append_be32(&actl, 0);
  put_chunk(png, "acTL", actl);
  // fcTL and fdAT chunks share one counter, while IDAT carries no number. Three frames give fcTL
  // 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
  std::uint32_t sequence = 0;
  for (int i = 0; i < frames; ++i) {
    Bytes fctl;
    platform::append_be32(&fctl, sequence++);
    platform::append_be32(&fctl, static_cast<std::uint32_t>(w));
    platform::append_be32(&fctl, static_cast<std::uint32_t>(h));
    platform::append_be32(&fctl, 0);
    platform::append_be32(&fctl, 0);
    // The delay is a fraction over 100, so it counts hundredths of a second. Just the low byte of
    // `delay_cs` is written, which limits it to 255.
    fctl.insert(fctl.end(), {0, static_cast<std::uint8_t>(delay_cs), 0, 100, 0, 0});
    put_chunk(png, "fcTL", fctl);
    // Each frame has one flat colour that tells it apart: frame 1 is (40, 215, 7).
    const std::uint8_t colour[4] = {static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(255 - 40 * i), 7,
                                    255};
    const Bytes data = deflate_rows(w, h, colour);
    if (i == 0) {
      put_chunk(png, "IDAT", data);
    } else {
      Bytes fdat;
      platform::append_be32(&fdat, sequence++);
      fdat.insert(fdat.end(), data.begin(), data.end());
      put_chunk(png, "fdAT", fdat);
    }
  }
  put_chunk(png, "IEND", {});
  return png;
}

// Bit 0x20 of the descriptor means rows run from the top and 0x10 that columns run from the right.
// The loops store the pixels in the matching order, so a correct reader gets the same picture for
// all four combinations.
Bytes make_tga(std::uint8_t descriptor) {
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               kWidth, 0, kHeight, 0, 24, descriptor};
  const bool top = descriptor & 0x20, right = descriptor & 0x10;
  for (int row = 0; row < kHeight; ++row) {
    const int y = top ? row : kHeight - 1 - row;
    for (int column = 0; column < kWidth; ++column) {
      const int x = right ? kWidth - 1 - column : column;
      // TGA stores blue first.
      tga.insert(tga.end(), {pattern(x, y, 2), pattern(x, y, 1), pattern(x, y, 0)});
    }
  }
  return tga;
}

// The width and height are only declared: the data ends row after row without a pixel, so the file
// length is independent of them.
Bytes make_rle_bmp(std::int32_t width, std::int32_t height, std::size_t size) {
  Bytes bmp = {'B', 'M'};
  put_le(bmp, size, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 14 + 40 + 1024, 4);  // pixels behind the headers and the palette
  put_le(bmp, 40, 4);
  put_le(bmp, static_cast<std::uint32_t>(width), 4);
  put_le(bmp, static_cast<std::uint32_t>(height), 4);
  put_le(bmp, 1, 2);
  put_le(bmp, 8, 2);
  put_le(bmp, 1, 4);  // 8-bit run-length encoding
  put_le(bmp, size - bmp.size() - 26 - 1024, 4);
  put_le(bmp, 2835, 4);
  put_le(bmp, 2835, 4);
  put_le(bmp, 256, 4);
  put_le(bmp, 0, 4);
  // Entry i is the grey with all three channels equal to i, and the fourth byte is 0.
  for (int i = 0; i < 256; ++i) put_le(bmp, static_cast<std::uint32_t>(i * 0x010101), 4);
  while (bmp.size() + 4 <= size) bmp.insert(bmp.end(), {0, 0});  // end of row
  // The loop leaves room for these two bytes, so an even `size` of at least 1080 is met exactly:
  // 1078 for headers and palette, 2 for this mark.
  bmp.insert(bmp.end(), {0, 1});                                 // end of image
  return bmp;
}

// The layer record claims `layer_height` rows, while each of its channels holds four bytes in
// total. The document itself is a valid 4 by 4 composite.
Bytes make_psd_with_tall_layer(std::uint32_t layer_height) {
  Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  put_be(psd, 3, 2);  // channels
  put_be(psd, 4, 4);  // height
  put_be(psd, 4, 4);  // width
  put_be(psd, 8, 2);
  put_be(psd, 3, 2);  // RGB
  put_be(psd, 0, 4);  // no colour mode data
  put_be(psd, 0, 4);  // no image resources
  Bytes layer;
  // The layer rectangle is stored as top, left, bottom, right.
  put_be(layer, 0, 4);
  put_be(layer, 0, 4);
  put_be(layer, layer_height, 4);  // bottom
  put_be(layer, 4, 4);             // right
  put_be(layer, 3, 2);
  for (int c = 0; c < 3; ++c) {
    put_be(layer, static_cast<std::uint32_t>(c), 2);
    put_be(layer, 4, 4);  // compression and two bytes
  }
  layer.insert(layer.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
  // Twelve zero bytes of extra data leave the mask, the blending ranges and the name empty.
  put_be(layer, 12, 4);
  layer.insert(layer.end(), 12, 0);
  for (int c = 0; c < 3; ++c) layer.insert(layer.end(), {0, 1, 0, 2});
  Bytes info;
  put_be(info, 1, 2);  // one layer
  info.insert(info.end(), layer.begin(), layer.end());
  if (info.size() % 2) info.push_back(0);
  // The outer length covers the inner length field, the layer info and the global mask length: 4 +
  // 78 + 4 = 86.
  put_be(psd, 4 + info.size() + 4, 4);
  put_be(psd, info.size(), 4);
  psd.insert(psd.end(), info.begin(), info.end());
  put_be(psd, 0, 4);  // no global mask
  put_be(psd, 0, 2);  // raw composite
  // The composite is planar, with the whole of one channel before the next.
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) psd.push_back(pattern(x, y, c));
    }
  }
  return psd;
}

// Declares w by h pixels, but the compressed data inflates to 5 bytes. The checksums are computed
// as usual, so the header itself reads as intact.
Bytes make_png_header_only(std::uint32_t w, std::uint32_t h) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  platform::append_be32(&ihdr, w);
  platform::append_be32(&ihdr, h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  put_chunk(png, "IHDR", ihdr);
  const std::uint8_t black[4] = {0, 0, 0, 0};
  put_chunk(png, "IDAT", deflate_rows(1, 1, black));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace fixtures

namespace fixtures {

// `window_bits` picks the wrapper as zlib defines it: 8 to 15 for a zlib stream, negative for raw
// deflate, 16 more for gzip.
Bytes deflate_bytes(const std::uint8_t* data, std::size_t size, int window_bits) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // The single Z_FINISH call below can only complete if the whole output fits, so the buffer
  // starts at the upper bound and is cut to total_out afterwards.
  Bytes out(deflateBound(&z, size) + 32);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace fixtures
