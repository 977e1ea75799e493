#pragma once

// Targa (TGA): colour-mapped, true-colour and grey images, uncompressed or
// run-length encoded, with the version 2.0 footer and extension area, read
// into 8-bit grey, grey + alpha, RGB, RGBA or 256-entry indexed pixels;
// written as grey, BGR or BGRA rows, optionally run-length encoded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace phototiff {

struct TargaHeader {
  std::uint8_t id_length = 0;
  std::uint8_t colour_map_type = 0;
  std::uint8_t image_type = 0;
  std::uint16_t colour_map_first = 0;
  std::uint16_t colour_map_length = 0;
  std::uint8_t colour_map_entry_bits = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixel_depth = 0;
  std::uint8_t descriptor = 0;
  std::int32_t alpha_bits = 0;
  bool rle = false;
  bool right_to_left = false;
  bool top_to_bottom = false;
  bool has_footer = false;
  bool has_extension = false;
  std::int32_t attributes_type = -1;
};

struct TargaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t kind = 0;  // 0 grey, 1 grey + alpha, 2 RGB, 3 RGBA, 4 indexed
  std::vector<std::uint8_t> pixels;  // rows top to bottom, width x samples bytes each
  std::uint8_t palette[768] = {};    // kind 4: R, G, B of entries 0..255
  std::uint8_t palette_used[256] = {};
  bool alpha_was_empty = false;  // declared alpha was 0 everywhere and became opaque
  TargaHeader header;
};

struct TargaReadOptions {
  bool keep_palette = false;  // an 8-bit colour-mapped image without alpha may stay indexed
};

struct TargaWriteOptions {
  std::uint8_t depth = 0;  // 0: 32-bit BGRA, 1: 24-bit BGR, other: 8-bit grey
  bool rle = false;
  bool top_to_bottom = false;
  bool footer = false;
};

// The bytes of a Targa file, read by offset: held in memory or read from a
// file, so that a large file is decoded as it is read instead of held whole.
class TargaInput {
 public:
  virtual ~TargaInput() = default;
  virtual std::uint64_t size() const = 0;
  // Exactly `n` bytes at `offset`; false when they are not all there.
  virtual bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const = 0;
};

class TargaMemoryInput final : public TargaInput {
 public:
  TargaMemoryInput(const std::uint8_t* bytes, std::uint64_t size) : bytes_(bytes), size_(bytes ? size : 0) {}
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

 private:
  const std::uint8_t* bytes_;
  std::uint64_t size_;
};

// A regular file read by offset; size() is 0 when it cannot be opened.
class TargaFileInput final : public TargaInput {
 public:
  explicit TargaFileInput(const std::string& path);
  ~TargaFileInput() override;
  TargaFileInput(const TargaFileInput&) = delete;
  TargaFileInput& operator=(const TargaFileInput&) = delete;
  bool opened() const { return fd_ >= 0; }
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// What a file decodes to, known from its header and colour map before any
// pixel is read.
struct TargaLayout {
  TargaHeader header;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t kind = 0;      // as TargaImage::kind
  std::uint32_t samples = 0;  // bytes a decoded pixel takes
  // The declared alpha of true-colour and grey pixels: all 0 means opaque,
  // and premultiplied colours are divided out, once the whole image is seen.
  bool alpha_rule = false;
  bool premultiplied = false;
  bool map_alpha_was_empty = false;
  std::uint64_t data_start = 0;
  std::vector<std::uint8_t> map;      // colour-mapped: R, G, B, A per entry
  std::vector<std::uint8_t> defined;  // colour-mapped: 1 for entries the file gives
};

// Hears each decoded row: `row` counts from the top, `samples` holds width x
// TargaLayout::samples bytes and is valid only during the call.
using TargaRowSink = std::function<void(std::uint32_t row, const std::uint8_t* samples)>;

bool parse_targa_header(const TargaInput& input, TargaHeader* header, std::string* error);
bool parse_targa_header(const std::uint8_t* bytes, std::uint64_t size, TargaHeader* header, std::string* error);
// The layout of a parsed file: the colour map read, and a file too short
// for the pixels it declares refused before anything of their size is made.
bool targa_layout(const TargaInput& input, const TargaHeader& header, const TargaReadOptions& options,
                  TargaLayout* layout, std::string* error);
// Reads the pixel data through a small buffer, run-length packets as they
// come (a packet may run on into the next row; one past the last pixel is
// cut there), and hands every row to `sink` in file order. The alpha rule
// is the caller's to apply afterwards.
bool decode_targa_rows(const TargaInput& input, const TargaLayout& layout, const TargaRowSink& sink,
                       std::string* error);

bool read_targa(const TargaInput& input, TargaImage* image, std::string* error, const TargaReadOptions& options = {});
bool read_targa(const std::uint8_t* bytes, std::uint64_t size, TargaImage* image, std::string* error,
                const TargaReadOptions& options = {});
// A premultiplied sample divided out by its alpha, rounded.
std::uint8_t targa_unpremultiply(unsigned c, unsigned a);

bool write_targa(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::uint64_t stride,
                 std::int32_t samples, const TargaWriteOptions& options, std::vector<std::uint8_t>* out,
                 std::string* error);

}  // namespace phototiff
