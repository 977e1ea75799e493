#pragma once

// Small image files made at test time, with the Debian tools (ImageMagick's
// convert, cwebp, img2webp, cjxl, heif-enc) or by hand where no tool writes
// the variant (EXIF orientation, APNG).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kWidth = 16;
inline constexpr int kHeight = 12;

// The test pattern: every pixel different, so turns and mirrors show.
std::uint8_t pattern(int x, int y, int channel);
std::uint16_t pattern16(int x, int y, int channel);
std::uint8_t pattern_alpha(int x, int y);  // 255 except a few pixels

// Netpbm sources of the pattern: RGB, RGB + alpha (PAM), 16-bit RGB, gray.
std::filesystem::path write_ppm(const korvi::testing::TempDir& dir, const std::string& name, int w = kWidth,
                                int h = kHeight, int shift = 0);
std::filesystem::path write_pam_rgba(const korvi::testing::TempDir& dir, const std::string& name);
std::filesystem::path write_ppm16(const korvi::testing::TempDir& dir, const std::string& name);
std::filesystem::path write_pgm(const korvi::testing::TempDir& dir, const std::string& name);

Bytes read(const std::filesystem::path& path);

// The bytes deflated by zlib at level 6; `window_bits` as deflateInit2 takes
// it: 15 a zlib stream, -15 raw deflate, 31 a gzip member.
Bytes deflate_bytes(const std::uint8_t* data, std::size_t size, int window_bits);
void write(const std::filesystem::path& path, const Bytes& bytes);

// A JPEG with an EXIF block recording `orientation` inserted after SOI.
Bytes with_exif_orientation(const Bytes& jpeg, int orientation);

// An animated PNG of `frames` 8-bit RGBA frames of w x h, frame i filled with
// colour (40 * i, 255 - 40 * i, 7, 255), each shown `delay_cs` hundredths.
Bytes make_apng(int w, int h, int frames, int delay_cs);

// An uncompressed 24-bit TGA of the pattern (kWidth x kHeight) stored from
// the corner its descriptor byte names (0x00 bottom left, 0x10 bottom right,
// 0x20 top left, 0x30 top right), as PIL and GIMP write them.
Bytes make_tga(std::uint8_t descriptor);

// Crafted headers for the fallback's guard. A BMP of 8-bit run-length
// encoded rows declaring width x height, `size` bytes long, whose rows are
// all left empty.
Bytes make_rle_bmp(std::int32_t width, std::int32_t height, std::size_t size);
// A 4 x 4 RGB PSD of the pattern with one layer `layer_height` rows tall
// whose run-length encoded channels hold almost nothing.
Bytes make_psd_with_tall_layer(std::uint32_t layer_height);

// A PNG whose header declares w x h but whose data is a few bytes.
Bytes make_png_header_only(std::uint32_t w, std::uint32_t h);

}  // namespace fixtures
