#pragma once

// What the first directory says about the pixels: one layout record, with
// the verdict whether the native reader can decode the file, and a probe that
// describes a file without decoding it.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/mode.h"
#include "raster-formats/tiff/tiff_container.h"

namespace phototiff {

struct TiffLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples_per_pixel = 1;
  std::uint16_t compression = 1;
  std::uint16_t photometric = 65535;  // absent
  std::uint16_t planar = 1;
  std::uint16_t predictor = 1;
  std::uint16_t fill_order = 1;
  std::uint16_t orientation = 1;             // 1 to 8
  std::uint32_t rows_per_strip = 4294967295u;  // a stored 0 reads as "all rows"
  std::vector<std::uint32_t> strip_offsets;
  std::vector<std::uint32_t> strip_byte_counts;
  std::vector<std::uint32_t> extra_samples;
  std::vector<std::uint32_t> color_map;
  bool bilevel = false;
  std::int32_t bits = 8;  // 1, 8 or 16
  bool tiled = false;
  double x_resolution = 72;  // dots per inch
  double y_resolution = 72;
  photodoc::Mode mode = photodoc::Mode::RGB;
  std::int32_t colour_samples = 1;  // samples the photometric interpretation needs
  // The first reason the native reader cannot decode the file; empty: it can.
  std::string refusal;
};

// Fills every field from the directory; never fails, the refusal carries the
// verdict.
void read_tiff_layout(const TiffIfd& ifd, TiffLayout& layout);

struct TiffProbe {
  bool ok = false;  // header and first directory parsed
  bool big_endian = false;
  bool has_layers = false;           // tag 37724
  bool has_private_block = false;    // tag 65001
  bool has_image_resources = false;  // tag 34377
  bool more_directories = false;
  bool tiled = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bits_per_sample = 1;
  std::uint16_t samples_per_pixel = 1;
  std::uint16_t compression = 1;
  std::uint16_t photometric = 65535;
  std::uint16_t planar = 1;
  double dpi = 72;
  bool natively_readable = false;
  std::string refusal;
  std::string error;
};

TiffProbe probe_tiff_bytes(const std::uint8_t* data, std::uint64_t size);
TiffProbe probe_tiff_file(const std::string& path);

}  // namespace phototiff
