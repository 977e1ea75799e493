// QOI reading: the 14-byte header, then the chunks of the format's one
// coding (index, difference, luma, run and literal) up to the 8-byte end
// marker; 3-channel files come out as RGB, 4-channel ones with alpha.

#include <array>
#include <cstring>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/codecs/codec.h"

namespace quickaction {

namespace {

// Checks a QOI header and expands the chunks after it into an 8-bit bitmap. Counting and decoding
// both go through read_header, so they refuse the same headers. The decoder carries the last
// pixel, a table of 64 seen pixels and a pending run from one output pixel to the next.
constexpr std::size_t kHeader = 14;
constexpr std::uint8_t kEnd[8] = {0, 0, 0, 0, 0, 0, 0, 1};

bool refuse(std::string* err, const char* why) {
  if (err) *err = std::string("the QOI file ") + why + ".";
  return false;
}

bool read_header(std::span<const std::uint8_t> b, std::uint32_t* width, std::uint32_t* height, int* channels,
                 std::string* err) {
  // The size test comes first: it covers every header byte read below and keeps `end` in
  // decode_qoi from falling below the header.
  if (b.size() < kHeader + sizeof kEnd || std::memcmp(b.data(), "qoif", 4) != 0) return refuse(err, "is cut short");
  *width = read_be32(b.data() + 4);
  *height = read_be32(b.data() + 8);
  *channels = b[12];
  if (*channels != 3 && *channels != 4) return refuse(err, "names neither 3 nor 4 channels");
  if (b[13] > 1) return refuse(err, "names no known colour space");
  if (*width == 0 || *height == 0) return refuse(err, "has no valid size");
  return plausible_size(*width, *height, b.size(), err);
}

}  // namespace

bool count_qoi(const SourceFile& file, int* count, std::string* err) {
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  if (!read_header(file.bytes, &width, &height, &channels, err)) return false;
  *count = 1;
  return true;
}

bool decode_qoi(const SourceFile& file, DecodedFrame* out, std::string* err) {
  const std::span<const std::uint8_t> b = file.bytes;
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  if (!read_header(b, &width, &height, &channels, err)) return false;
  const bool alpha = channels == 4;
  if (!out->image.allocate(static_cast<int>(width), static_cast<int>(height), ColorSpace::assumed_srgb(), alpha, 8)) {
    if (err) *err = "out of memory.";
    return false;
  }
  std::array<std::array<std::uint8_t, 4>, 64> seen{};
  std::array<std::uint8_t, 4> px = {0, 0, 0, 255};
  // Chunks may not reach into the last 8 bytes, which belong to the end marker.
  const std::size_t end = b.size() - sizeof kEnd;
  std::size_t at = kHeader;
  int run = 0;
  const std::uint64_t pixels = std::uint64_t(width) * height;
  std::uint8_t* o = out->image.pixels.get();
  // Counts output pixels, not chunks, so a run longer than the image is simply cut off.
  for (std::uint64_t i = 0; i < pixels; ++i) {
    if (run > 0) {
      --run;
    } else {
      if (at >= end) return refuse(err, "is cut short");
      const std::uint8_t tag = b[at++];
      // These two full-byte tags must be tested before the 2-bit ones, or they would be taken for
      // runs. 0xFE leaves alpha as it was.
      if (tag == 0xFE || tag == 0xFF) {
        const std::size_t n = tag == 0xFE ? 3 : 4;
        if (at + n > end) return refuse(err, "is cut short");
        std::memcpy(px.data(), b.data() + at, n);
        at += n;
      } else if ((tag >> 6) == 0) {
        px = seen[tag & 63];
      } else if ((tag >> 6) == 1) {
        // Each 2-bit field means -2 to 1, and the cast wraps modulo 256: 0 with a field of 0
        // becomes 254.
        px[0] = static_cast<std::uint8_t>(px[0] + ((tag >> 4) & 3) - 2);
        px[1] = static_cast<std::uint8_t>(px[1] + ((tag >> 2) & 3) - 2);
        px[2] = static_cast<std::uint8_t>(px[2] + (tag & 3) - 2);
      } else if ((tag >> 6) == 2) {
        if (at >= end) return refuse(err, "is cut short");
        // Red and blue are coded relative to green: tag 0xA5 gives green +5, and a next byte of
        // 0x97 gives red 5 - 8 + 9 = +6 and blue 5 - 8 + 7 = +4.
        const int green = (tag & 63) - 32;
        const std::uint8_t next = b[at++];
        px[0] = static_cast<std::uint8_t>(px[0] + green - 8 + ((next >> 4) & 15));
        px[1] = static_cast<std::uint8_t>(px[1] + green);
        px[2] = static_cast<std::uint8_t>(px[2] + green - 8 + (next & 15));
      } else {
        // The current pixel is the first of the run, so 0xC4 stores 4 and yields five pixels.
        run = tag & 63;
      }
      // The slot follows from the colour, as in the encoder: opaque black goes to 255 * 11 % 64 =
      // 53.
      seen[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64] = px;
    }
    std::memcpy(o, px.data(), static_cast<std::size_t>(channels));
    o += channels;
  }
  return true;
}

}  // namespace quickaction
