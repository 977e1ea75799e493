#pragma once

// The body of korvi_raw_decode: from a path to upright linear sRGB floats
// and the shot's metadata, and the small steps it is made of.

#include <cstdint>
#include <string>
#include <string_view>

#include "raw/decode/float_buffer.h"

namespace korvi::raw {

struct DecodedRaw {
  FloatBuffer pixels;  // width x height x 3
  int width = 0, height = 0;
  int orientation = 1;
  float iso = 0, exposure_time = 0, f_number = 0, focal_length = 0;
  float wb[3] = {1, 1, 1};
  char make[64] = {};
  char model[64] = {};
};

// Decodes `path`: quick gives about half the sensor's width and height.
// False when the file cannot be mapped, recognised, decoded or converted, or
// memory runs out.
// `denoised`: the decoder's own processing with its noise reduction (quick
// at half size) in place of Korvi's demosaic.
bool korvi_raw_decode_file(const std::string& path, bool quick, DecodedRaw* out, bool denoised = false);

// Means of the whole 2x2 blocks: (width / 2) x (height / 2) pixels. Below 2
// pixels in either direction the input comes back unchanged. False when
// memory runs out.
bool korvi_raw_half_size(FloatBuffer* pixels, int* width, int* height);

// Copies at most 63 bytes of UTF-8 text, never cutting a character, and a NUL.
void korvi_raw_copy_text64(std::string_view text, char field[64]);

// The source pixel of output pixel (x, y) for an Exif orientation 2 to 8 of
// a W x H picture; other codes give (x, y).
struct SourcePixel {
  int x, y;
};
SourcePixel korvi_raw_orient_source(int orientation, int x, int y, int width, int height);

}  // namespace korvi::raw
