#pragma once

// Pictures read and written by OpenImageIO, through its peer program.

#include <filesystem>
#include <string>
#include <vector>

namespace korvi::testing {

struct FloatImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved, rows top down
};

// False with `error` set when OpenImageIO cannot read the file.
bool oiio_read(const std::filesystem::path& file, FloatImage* image, std::string* error = nullptr);

// Writes `image` as `format` (an OpenImageIO format name) with half or
// float samples.
bool oiio_write(const std::filesystem::path& file, const std::string& format, const FloatImage& image, bool half,
                std::string* error = nullptr);

}  // namespace korvi::testing
