#pragma once

// Image files made once per test run by the programs users make them with
// (ImageMagick, heif-enc, cwebp, cjxl, exiftool). A fixture whose maker is
// missing is an empty path; tests skip with the reason.

#include <filesystem>
#include <string>

namespace quickaction::testing {

struct Fixture {
  std::filesystem::path file;
  std::string missing;  // why there is no file
  explicit operator bool() const { return !file.empty(); }
};

enum class FixtureKind {
  rgba16_png,        // 16-bit RGB with alpha, half transparent at the left
  gray_alpha16_png,  // 16-bit gray with alpha
  cmyk_jpeg,         // CMYK JPEG as ImageMagick writes it
  animated_gif,      // three frames
  two_page_tiff,
  tiff16,            // 16-bit RGB, LZW
  photo_jpeg,        // 4:2:0 quality 92, Exif orientation 6, GPS, a thumbnail, sRGB colour space tag
  mpo_jpeg,          // a JPEG whose MPF index names two pictures
  heic,
  webp_lossless,
  jxl,
  bmp,               // 24-bit, read through OpenImageIO
  psd,               // RLE layers, read through OpenImageIO, written as PNG beside it
};

// A fresh copy of the fixture in `folder`, named `name` when given.
Fixture fixture_copy(FixtureKind kind, const std::filesystem::path& folder, const std::string& name = {});

}  // namespace quickaction::testing
