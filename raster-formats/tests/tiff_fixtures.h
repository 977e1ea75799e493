#pragma once

// Hand-made TIFF files for the container and strip tests, written without
// the production writer: either byte order, any entries, data blocks placed
// where the test says.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

class TiffMaker {
 public:
  explicit TiffMaker(bool big_endian) : big_(big_endian) {
    bytes_ = big_ ? std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 0}
                  : std::vector<std::uint8_t>{'I', 'I', 42, 0, 0, 0, 0, 0};
  }

  // Appends a data block; returns its offset.
  std::uint32_t data(const std::vector<std::uint8_t>& block);
  // An entry of integer values of `type` (3 SHORT, 4 LONG, 1 BYTE, ...). An
  // entry of a tag already given replaces it.
  void entry(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& values);
  // An entry with raw value bytes (stored in the file's byte order by the caller).
  void raw_entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const std::vector<std::uint8_t>& bytes);
  void rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
  void ascii(std::uint16_t tag, const std::string& text);

  // The file with the directory last.
  std::vector<std::uint8_t> finish(std::uint32_t next_ifd = 0);

  void put16(std::vector<std::uint8_t>& out, std::uint32_t v) const;
  void put32(std::vector<std::uint8_t>& out, std::uint32_t v) const;

 private:
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
  };
  void add(Entry e);
  bool big_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Entry> entries_;
};

// An 8-bit RGB TIFF of w x h pixels (value 3 * x + 5 * y + channel * 40)
// written by libtiff itself: classic or BigTIFF, strips or tiles of 16 rows,
// `compression` as libtiff's code (JPEG stored as YCbCr, as libtiff writes
// it), and tag 37724 holding `layers` when not empty.
struct LibtiffFile {
  int width = 30;
  int height = 20;
  std::uint16_t compression = 1;
  bool tiled = false;
  bool big_tiff = false;
  bool big_endian = false;
  std::vector<std::uint8_t> layers;  // in the file's byte order
};
std::vector<std::uint8_t> libtiff_rgb(const LibtiffFile& file);

// A strip TIFF of w x h pixels: `samples` interleaved samples per pixel at
// `bits` (8 or 16), uncompressed, one strip, with the given photometric
// interpretation and extra tags added by `more`.
std::vector<std::uint8_t> simple_tiff(bool big_endian, int w, int h, int samples, int bits, int photometric,
                                      const std::vector<std::uint8_t>& pixels,
                                      const std::vector<std::uint32_t>& extra_samples = {});

}  // namespace fixtures
