#pragma once

// A smooth photograph-like picture with grain, the source benchmarks turn
// into their test files with outside programs.

#include <filesystem>

namespace korvi::testing {

// Writes the picture as a 16-bit binary PPM; false when the file cannot be written.
bool write_photo_ppm(const std::filesystem::path& file, int width, int height);

}  // namespace korvi::testing
