#pragma once

// How the layered TIFF reader takes the samples of a first directory: the
// document mode and sample width it reads them into as they are stored, or
// why it leaves their conversion to the system decoder; and a probe that
// describes a file without decoding it.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/mode.h"
#include "raster-decode/tiff_file.h"

namespace phototiff {

struct TiffLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples_per_pixel = 1;
  std::uint16_t photometric = 1;
  std::uint16_t planar = 1;
  std::uint16_t orientation = 1;  // 1 to 8
  std::vector<std::uint16_t> extra_samples;
  // 1, 2, 4, 8 or 16 bits as stored; samples under 8 bits open at 8.
  std::int32_t bits = 8;
  bool bilevel = false;  // Bitmap: black 0, white 255
  double x_resolution = 72;  // dots per inch
  double y_resolution = 72;
  photodoc::Mode mode = photodoc::Mode::RGB;
  std::int32_t colour_samples = 1;  // samples the photometric interpretation needs
  // Empty when the samples are read as stored; otherwise the first reason
  // why the system decoder converts them instead.
  std::string conversion;
};

// Never fails; `conversion` carries the verdict.
TiffLayout tiff_layout(const photodoc::TiffDirectory& directory);

struct TiffProbe {
  bool ok = false;  // libtiff opened the file at its first directory
  bool big_endian = false;
  bool big_tiff = false;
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
  bool natively_readable = false;  // the samples are read as stored
  std::string refusal;             // why not: the layout's conversion reason
  std::string error;
};

TiffProbe probe_tiff_bytes(const std::uint8_t* data, std::uint64_t size);
TiffProbe probe_tiff_file(const std::string& path);

}  // namespace phototiff
