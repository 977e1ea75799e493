/*
 * Writes the picture row by row: slow sine and cosine waves, with a different horizontal frequency
 * for each channel, plus faint noise from a generator with a fixed seed, so a given size gets the
 * same grain on every run.
 */
#include "testing/photo_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace korvi::testing {

bool write_photo_ppm(const std::filesystem::path& file, int width, int height) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << std::to_string(width) << ' ' << std::to_string(height) << "\n65535\n";
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 6);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        // The top byte of the noise, 0 to 255, becomes an offset between -128/8192 and 127/8192,
        // about 1.6% of full range.
        const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
                         (static_cast<int>(noise >> 24) - 128) / 8192.0;
        const auto s = static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
        // PPM wants the high byte first: 0x1234 is stored as 0x12, 0x34.
        row[static_cast<std::size_t>(x) * 6 + c * 2] = static_cast<unsigned char>(s >> 8);
        row[static_cast<std::size_t>(x) * 6 + c * 2 + 1] = static_cast<unsigned char>(s);
      }
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

}  // namespace korvi::testing
