#pragma once

// Binary PGM/PPM files (maxval 255) for exchanging pictures with the outside
// programs of the checks. Header numbers are written and read locale-free.

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace photodoc::testing {

struct PnmImage {
  int width = 0, height = 0, channels = 0;  // 1 grey, 3 RGB
  std::vector<std::uint8_t> pixels;         // interleaved, rows without padding
};

inline bool write_pnm(const std::filesystem::path& path, const PnmImage& image) {
  std::string header = image.channels == 1 ? "P5\n" : "P6\n";
  char number[16];
  for (int v : {image.width, image.height}) {
    const auto end = std::to_chars(number, number + sizeof number, v).ptr;
    header.append(number, end);
    header += v == image.width ? " " : "\n";
  }
  header += "255\n";
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(out);
}

// An empty image when the file is missing, not 8-bit P5/P6, or cut short.
// Comment lines in the header are skipped.
inline PnmImage read_pnm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PnmImage image;
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return {};
  std::size_t pos = 2;
  int fields[3] = {};
  for (int& field : fields) {
    // Whitespace and "#" comment lines (libvips writes one) before each field.
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\n' || bytes[pos] == '\r' ||
                                  bytes[pos] == '\t' || bytes[pos] == '#')) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    const auto [end, ec] = std::from_chars(bytes.data() + pos, bytes.data() + bytes.size(), field);
    if (ec != std::errc()) return {};
    pos = static_cast<std::size_t>(end - bytes.data());
  }
  ++pos;  // the single whitespace after maxval
  image.width = fields[0];
  image.height = fields[1];
  image.channels = bytes[1] == '5' ? 1 : 3;
  const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                           static_cast<std::size_t>(image.channels);
  if (fields[2] != 255 || image.width <= 0 || image.height <= 0 || bytes.size() < pos + size) return {};
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

}  // namespace photodoc::testing
