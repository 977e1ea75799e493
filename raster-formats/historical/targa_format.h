#pragma once

// Targa (TGA): colour-mapped, true-colour and grey images, uncompressed or
// run-length encoded, with the version 2.0 footer and extension area, read
// into 8-bit grey, grey + alpha, RGB, RGBA or 256-entry indexed pixels;
// written as grey, BGR or BGRA rows, optionally run-length encoded.

#include <cstdint>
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

bool parse_targa_header(const std::uint8_t* bytes, std::uint64_t size, TargaHeader* header, std::string* error);
bool read_targa(const std::uint8_t* bytes, std::uint64_t size, TargaImage* image, std::string* error,
                const TargaReadOptions& options = {});
bool write_targa(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::uint64_t stride,
                 std::int32_t samples, const TargaWriteOptions& options, std::vector<std::uint8_t>* out,
                 std::string* error);

}  // namespace phototiff
