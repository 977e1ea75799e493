#pragma once

// Binary PGM/PPM files (maxval 255, and grey maxval 65535) for exchanging pictures with the outside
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

// Grey 16-bit samples (maxval 65535, big-endian in the file).
struct Pgm16Image {
  int width = 0, height = 0;
  std::vector<std::uint16_t> pixels;
};

namespace pnm_detail {

inline void append_number(std::string& text, int v) {
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, v).ptr;
  text.append(number, end);
}

// Reads the magic and the three header fields; `pos` ends on the first
// sample byte. False for anything but P5/P6.
inline bool read_header(const std::string& bytes, char* kind, int fields[3], std::size_t* pos_out) {
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return false;
  std::size_t pos = 2;
  for (int i = 0; i < 3; ++i) {
    // Whitespace and "#" comment lines (libvips writes one) before each field.
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\n' || bytes[pos] == '\r' ||
                                  bytes[pos] == '\t' || bytes[pos] == '#')) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    const auto [end, ec] = std::from_chars(bytes.data() + pos, bytes.data() + bytes.size(), fields[i]);
    if (ec != std::errc()) return false;
    pos = static_cast<std::size_t>(end - bytes.data());
  }
  *kind = bytes[1];
  *pos_out = pos + 1;  // the single whitespace after maxval
  return fields[0] > 0 && fields[1] > 0;
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace pnm_detail

// An empty image when the file is missing, not 8-bit P5/P6, or cut short.
// Comment lines in the header are skipped.
inline PnmImage read_pnm(const std::filesystem::path& path) {
  const std::string bytes = pnm_detail::read_all(path);
  char kind = 0;
  int fields[3] = {};
  std::size_t pos = 0;
  if (!pnm_detail::read_header(bytes, &kind, fields, &pos)) return {};
  PnmImage image;
  image.width = fields[0];
  image.height = fields[1];
  image.channels = kind == '5' ? 1 : 3;
  const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                           static_cast<std::size_t>(image.channels);
  if (fields[2] != 255 || bytes.size() < pos + size) return {};
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

inline bool write_pgm16(const std::filesystem::path& path, const Pgm16Image& image) {
  std::string text = "P5\n";
  pnm_detail::append_number(text, image.width);
  text += " ";
  pnm_detail::append_number(text, image.height);
  text += "\n65535\n";
  for (std::uint16_t v : image.pixels) {
    text += static_cast<char>(v >> 8);
    text += static_cast<char>(v & 0xff);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// An empty image unless the file is a grey P5 with maxval 65535.
inline Pgm16Image read_pgm16(const std::filesystem::path& path) {
  const std::string bytes = pnm_detail::read_all(path);
  char kind = 0;
  int fields[3] = {};
  std::size_t pos = 0;
  if (!pnm_detail::read_header(bytes, &kind, fields, &pos) || kind != '5' || fields[2] != 65535) return {};
  Pgm16Image image;
  image.width = fields[0];
  image.height = fields[1];
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (bytes.size() < pos + 2 * count) return {};
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    image.pixels[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[pos + 2 * i]) << 8 |
                                                 static_cast<unsigned char>(bytes[pos + 2 * i + 1]));
  }
  return image;
}

}  // namespace photodoc::testing
