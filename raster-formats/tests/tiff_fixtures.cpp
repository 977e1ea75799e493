/*
 * Builds TIFF files in memory for the tests, either byte by byte through TiffMaker or by having
 * libtiff write a temporary file that is read back. TiffMaker appends data blocks behind the
 * header and keeps the entries aside until finish(), which places the long values, writes the
 * directory and patches its offset into the header. Pixel data go in first, as in simple_tiff,
 * because the strip entry needs their offset. libtiff_rgb returns an empty vector when opening the
 * file or writing pixels fails.
 */
#include "raster-formats/tests/tiff_fixtures.h"

#include <tiffio.h>

#include <algorithm>

#include "raster-formats/tests/fixtures.h"
#include "testing/temp_dir.h"

namespace fixtures {

namespace {

// Bytes per value, indexed by TIFF type code; 0 for code 0 and for codes above 12. entry() spends
// four bytes on a value whose size is not 1 or 2, so a RATIONAL goes through rational() instead.
std::uint32_t type_size(std::uint16_t type) {
  static const std::uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < 13 ? sizes[type] : 0;
}

}  // namespace

// Bits above the low 16 are dropped. 0x1234 becomes 12 34 in a big-endian file and 34 12 in a
// little-endian one.
void TiffMaker::put16(std::vector<std::uint8_t>& out, std::uint32_t v) const {
  if (big_) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  } else {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
}

void TiffMaker::put32(std::vector<std::uint8_t>& out, std::uint32_t v) const {
  if (big_) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
  } else {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  }
}

std::uint32_t TiffMaker::data(const std::vector<std::uint8_t>& block) {
  // TIFF wants offsets on even bytes. A 5-byte block at 8 ends at 13, so a zero byte is added and
  // the next block starts at 14.
  if (bytes_.size() & 1) bytes_.push_back(0);
  const auto at = static_cast<std::uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), block.begin(), block.end());
  return at;
}

void TiffMaker::add(Entry e) {
  // Replacing in place keeps tags unique, so a test can override an entry set earlier and the sort
  // in finish() meets no ties.
  for (Entry& have : entries_) {
    if (have.tag == e.tag) {
      have = std::move(e);
      return;
    }
  }
  entries_.push_back(std::move(e));
}

void TiffMaker::entry(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& values) {
  Entry e{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint32_t v : values) {
    if (type_size(type) == 1) {
      e.bytes.push_back(static_cast<std::uint8_t>(v));
    } else if (type_size(type) == 2) {
      put16(e.bytes, v);
    } else {
      put32(e.bytes, v);
    }
  }
  add(std::move(e));
}

void TiffMaker::raw_entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                          const std::vector<std::uint8_t>& bytes) {
  add({tag, type, count, bytes});
}

void TiffMaker::rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  Entry e{tag, 5, 1, {}};
  put32(e.bytes, numerator);
  put32(e.bytes, denominator);
  add(std::move(e));
}

void TiffMaker::ascii(std::uint16_t tag, const std::string& text) {
  // The count includes the closing NUL: "abc" takes 4 bytes and fits the value field, "abcd" takes
  // 5 and gets a data block.
  Entry e{tag, 2, static_cast<std::uint32_t>(text.size() + 1), std::vector<std::uint8_t>(text.begin(), text.end())};
  e.bytes.push_back(0);
  add(std::move(e));
}

std::vector<std::uint8_t> TiffMaker::finish(std::uint32_t next_ifd) {
  // TIFF requires ascending tags. Sorting has to precede the offsets, which are matched to entries
  // by index, and data() must place the long values before the directory begins, since the
  // directory is one unbroken run.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  std::vector<std::uint32_t> offsets;
  for (const Entry& e : entries_) offsets.push_back(e.bytes.size() > 4 ? data(e.bytes) : 0);
  if (bytes_.size() & 1) bytes_.push_back(0);
  const auto ifd = static_cast<std::uint32_t>(bytes_.size());
  put16(bytes_, static_cast<std::uint32_t>(entries_.size()));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    put16(bytes_, e.tag);
    put16(bytes_, e.type);
    put32(bytes_, e.count);
    if (e.bytes.size() > 4) {
      put32(bytes_, offsets[i]);
    } else {
      std::vector<std::uint8_t> field = e.bytes;
      // Short values sit at the start of the field in either byte order: a big-endian SHORT 8
      // becomes 00 08 00 00.
      field.resize(4, 0);
      bytes_.insert(bytes_.end(), field.begin(), field.end());
    }
  }
  put32(bytes_, next_ifd);
  std::vector<std::uint8_t> head;
  put32(head, ifd);
  std::copy(head.begin(), head.end(), bytes_.begin() + 4);
  return bytes_;
}

std::vector<std::uint8_t> simple_tiff(bool big_endian, int w, int h, int samples, int bits, int photometric,
                                      const std::vector<std::uint8_t>& pixels,
                                      const std::vector<std::uint32_t>& extra_samples) {
  TiffMaker t(big_endian);
  const std::uint32_t strip = t.data(pixels);
  t.entry(256, 4, {static_cast<std::uint32_t>(w)});
  t.entry(257, 4, {static_cast<std::uint32_t>(h)});
  t.entry(258, 3, std::vector<std::uint32_t>(static_cast<std::size_t>(samples), static_cast<std::uint32_t>(bits)));
  t.entry(259, 3, {1});
  t.entry(262, 3, {static_cast<std::uint32_t>(photometric)});
  t.entry(273, 4, {strip});
  t.entry(277, 3, {static_cast<std::uint32_t>(samples)});
  t.entry(278, 4, {static_cast<std::uint32_t>(h)});
  t.entry(279, 4, {static_cast<std::uint32_t>(pixels.size())});
  if (!extra_samples.empty()) t.entry(338, 3, extra_samples);
  return t.finish();
}

std::vector<std::uint8_t> libtiff_rgb(const LibtiffFile& f) {
  korvi::testing::TempDir dir;
  const std::string path = (dir / "libtiff.tif").string();
  const std::string mode = std::string("w") + (f.big_tiff ? "8" : "") + (f.big_endian ? "b" : "l");
  TIFF* tif = TIFFOpen(path.c_str(), mode.c_str());
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(f.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(f.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
  // The JPEG tags belong to the codec, so they can be set only after the compression. With
  // JPEGCOLORMODE_RGB libtiff takes RGB rows and converts them to YCbCr itself.
  if (f.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
  } else {
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  }
  if (!f.layers.empty()) {
    TIFFSetField(tif, TIFFTAG_IMAGESOURCEDATA, static_cast<std::uint32_t>(f.layers.size()), f.layers.data());
  }
  // The cast wraps at 256: at the default size the last pixel's blue is 87 + 95 + 80 = 262, stored
  // as 6.
  const auto sample = [](int x, int y, int c) { return static_cast<std::uint8_t>(3 * x + 5 * y + c * 40); };
  bool ok = true;
  if (f.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<std::uint8_t> tile(16 * 16 * 3);
    for (int ty = 0; ty < f.height && ok; ty += 16) {
      for (int tx = 0; tx < f.width && ok; tx += 16) {
        // Edge tiles are filled whole, the formula running on past the image: at width 30 the
        // second tile covers columns 16 to 31.
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 16; ++x) {
            for (int c = 0; c < 3; ++c) tile[(y * 16 + x) * 3 + c] = sample(tx + x, ty + y, c);
          }
        }
        ok = TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), 0, 0) >= 0;
      }
    }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(f.width) * 3);
    for (int y = 0; y < f.height && ok; ++y) {
      for (int x = 0; x < f.width; ++x) {
        for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + c] = sample(x, y, c);
      }
      ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
  }
  // Closing writes out the directory, so it must come before the file is read; it also frees the
  // handle after a failed write.
  TIFFClose(tif);
  return ok ? read(path) : std::vector<std::uint8_t>{};
}

}  // namespace fixtures
