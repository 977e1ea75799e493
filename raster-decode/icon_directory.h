#pragma once

// The directory of a Windows icon or cursor file (types 1 and 2, the same
// layout; a cursor's planes and bit count are its hot spot), the one image
// every reader opens from it, and that image as the file it stands for.
// Pure functions of the bytes: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace photodoc {

// One image of the directory, its size as its own header gives it (the
// directory's byte says 0 for 256).
struct IconEntry {
  std::uint64_t at = 0, size = 0;
  std::int64_t width = 0, height = 0;
  bool png = false;
};

// "CUR" or "ICO", for sentences.
const char* icon_file_kind(const std::uint8_t* bytes, std::uint64_t length);

// The largest image (the first of equals); none with a sentence when the
// directory is cut short or damaged, or an image declares more pixels than
// an import may hold.
std::optional<IconEntry> largest_icon_image(const std::uint8_t* bytes, std::uint64_t length, std::string* error);

// A bitmap image as a BMP file of its own (a file header, the stored height
// of image and mask halved), and where its one-bit transparency mask lies
// in the image (rows bottom first, 1 = transparent). False when the image
// is no bitmap this can carry.
struct IconBitmap {
  std::vector<std::uint8_t> bmp;
  std::uint64_t mask_at = 0;
  std::uint64_t mask_stride = 0;
  int bits = 0;

  // The mask lies whole inside the image.
  bool has_mask(const IconEntry& image) const {
    return mask_at <= image.size &&
           mask_stride * static_cast<std::uint64_t>(image.height) <= image.size - mask_at;
  }
  // Whether the mask leaves pixel (x, y), top row first, transparent.
  bool transparent(const std::uint8_t* image_bytes, const IconEntry& image, std::int64_t x, std::int64_t y) const {
    const std::uint8_t* row =
        image_bytes + mask_at + mask_stride * static_cast<std::uint64_t>(image.height - 1 - y);
    return (row[x / 8] & (0x80 >> (x % 8))) != 0;
  }
};
bool icon_bitmap_file(const std::uint8_t* image_bytes, const IconEntry& image, IconBitmap* out);

}  // namespace photodoc
