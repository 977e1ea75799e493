/*
 * Turns a flat gray or colour image into a binary PNM file in memory: P5 for gray, P6 for three
 * colours, a short text header and then the bare samples. The bytes gather in a local vector that
 * replaces the caller's only at the end, so a refusal leaves the output as it was.
 */
#include <charconv>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

void append_number(std::vector<std::uint8_t>& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
  // no check.
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.insert(out.end(), text, end);
}

}  // namespace

bool encode_pnm(const FlatImage& image, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!flat_image_valid(image) || !image.samples) return refuse(error, "The image has no pixels to encode.");
  const std::uint32_t colours = image.gray() ? 1 : 3;
  const std::uint32_t bytes_per_sample = image.bits / 8;
  const std::uint64_t count = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
  std::vector<std::uint8_t> file;
  try {
    file.reserve(32 + count * colours * bytes_per_sample);
    file.push_back('P');
    file.push_back(colours == 1 ? '5' : '6');
    file.push_back('\n');
    append_number(file, static_cast<std::uint64_t>(image.width));
    file.push_back(' ');
    append_number(file, static_cast<std::uint64_t>(image.height));
    file.push_back('\n');
    // This maximum also tells a reader the sample size: above 255 means two bytes for each sample.
    append_number(file, image.bits == 16 ? 65535 : 255);
    file.push_back('\n');
    const std::size_t header = file.size();
    file.resize(header + count * colours * bytes_per_sample);
    std::uint8_t* o = file.data() + header;
    // Alpha has no place in the file: only the colour samples are written,
    // 16-bit ones most significant byte first.
    for (std::uint64_t i = 0; i < count; ++i) {
      for (std::uint32_t c = 0; c < colours; ++c) {
        // Steps by the stored channels, not the written ones, which is how alpha is passed over:
        // green of RGBA pixel 2 is sample 2 × 4 + 1 = 9.
        const std::uint64_t at = i * image.channels + c;
        if (image.bits == 16) {
          const std::uint16_t v = static_cast<const std::uint16_t*>(image.samples)[at];
          *o++ = static_cast<std::uint8_t>(v >> 8);
          *o++ = static_cast<std::uint8_t>(v & 0xFF);
        } else {
          *o++ = static_cast<const std::uint8_t*>(image.samples)[at];
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  *out = std::move(file);
  return true;
}

}  // namespace photodoc
