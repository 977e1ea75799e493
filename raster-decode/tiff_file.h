#pragma once

// A TIFF file in memory read through libtiff (classic and BigTIFF, strips
// and tiles, chunky and planar, every codec libtiff decodes): its first
// directory as a record, the bytes of the tags libtiff hands over as bytes,
// and the decoded strips or tiles handed over block by block. The system
// decoder's TIFF back-end and the layered TIFF reader both read through it,
// so a file meets the same checks on either road: at most 64 samples per
// pixel, and no block that decodes to more than its stored bytes can hold.
// The data outlives the file object. Failures are a null or false result
// with one sentence.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct tiff;

namespace photodoc {

// Samples per pixel beyond this are refused.
inline constexpr std::uint32_t kMaxTiffSamplesPerPixel = 64;

// The first directory's facts about its samples.
struct TiffDirectory {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples_per_pixel = 1;
  std::uint16_t bits_per_sample = 1;
  std::uint16_t sample_format = 1;  // 1 unsigned, 2 signed, 3 floating point
  // As the samples arrive: JPEG-compressed YCbCr comes decoded to RGB (2).
  std::uint16_t photometric = 1;
  std::uint16_t planar = 1;  // 1 chunky, 2 one plane per sample
  std::uint16_t compression = 1;
  std::uint16_t inkset = 1;       // 1 CMYK
  std::uint16_t orientation = 1;  // 1 to 8
  std::vector<std::uint16_t> extra_samples;
  // Dots per inch; 0 when not recorded or without a unit.
  double x_dpi = 0;
  double y_dpi = 0;
  bool tiled = false;
  bool big_endian = false;
  bool big_tiff = false;
  bool more_directories = false;
};

// One decoded strip or tile of one stored plane (0 unless planar): `rows`
// rows of `cols` pixels with its top left at (`top`, `left`), rows
// `row_bytes` apart. Samples are interleaved as stored, 16-bit ones in
// machine order, samples under 8 bits packed from the most significant bit.
struct TiffBlock {
  std::uint32_t plane = 0;
  std::uint32_t top = 0;
  std::uint32_t left = 0;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  const std::uint8_t* data = nullptr;
  std::size_t row_bytes = 0;
};

class TiffFile {
 public:
  // Null with a sentence when the data is not a TIFF libtiff opens, the
  // first directory has no image size, or it declares too many samples.
  static std::unique_ptr<TiffFile> open(std::span<const std::uint8_t> data, std::string* error = nullptr);
  ~TiffFile();
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  const TiffDirectory& directory() const;
  // libtiff's handle, for what libtiff converts itself (its RGBA images).
  tiff* handle() const;

  // The value bytes of a tag libtiff hands over as bytes (ICC profile 34675,
  // Photoshop resources 34377, layer data 37724, private blocks), as stored;
  // false when the directory does not hold the tag.
  bool tag_bytes(std::uint32_t tag, std::vector<std::uint8_t>* out) const;
  // An ASCII tag's text; empty when absent.
  std::string text_tag(std::uint32_t tag) const;
  // The palette's red, green and blue tables of 2^bits entries each; false
  // without one.
  bool color_map(std::vector<std::uint16_t>* red, std::vector<std::uint16_t>* green,
                 std::vector<std::uint16_t>* blue) const;

  // False with a sentence when a strip or tile lies past the end of the data
  // (cut short) or declares more samples than its stored bytes can hold for
  // its codec. Nothing is decoded.
  bool check_blocks(std::string* error = nullptr);

  // Decodes every strip or tile (after `check_blocks`) and hands each block
  // over; blocks may arrive on pool threads at once, never overlapping. False
  // with the sentence of the first failing block. `stored_done`, when set, is
  // told of stored bytes once the blocks they hold are decoded and handed
  // over (offset and length in the data, runs of blocks that lie one after
  // another named at once), which are not read again: a mapped file can give
  // their pages back.
  bool read_blocks(const std::function<void(const TiffBlock&)>& block, std::string* error = nullptr,
                   const std::function<void(std::uint64_t offset, std::uint64_t length)>& stored_done = {});

  // The sentence for a failure libtiff reported: cut short, or damaged with
  // libtiff's words.
  std::string failure_sentence() const;

 private:
  struct State;
  explicit TiffFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace photodoc
