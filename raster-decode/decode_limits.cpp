/*
 * Keeps a nesting depth and a remaining pixel allowance per thread, so imports on different
 * threads do not draw on each other. An ImportScope must be open before a reservation lowers the
 * allowance; outside one, the same checks run against the full amount. Pixel and byte requests
 * share the one counter, with bytes converted at 8 to a pixel.
 */
#include "raster-decode/decode_limits.h"

#include <algorithm>
#include <limits>

#include "platform/numbers.h"
#include "platform/set_error.h"

namespace photodoc {

namespace {

thread_local int t_depth = 0;
thread_local std::int64_t t_left = kImportPixelAllowance;

std::string number_text(std::int64_t value) { return platform::format_shortest(static_cast<double>(value)); }
std::string number_text(std::uint64_t value) { return platform::format_shortest(static_cast<double>(value)); }


// The pixels asked for, or -1 when the product overflows or a size is not positive.
std::int64_t asked_pixels(std::int64_t width, std::int64_t height, std::int64_t frames) {
  if (width < 1 || height < 1 || frames < 1) return -1;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Dividing first avoids signed overflow: for 2^32 x 2^32 the quotient is 2^31 - 1, which is less
  // than the width, so the size is refused without multiplying.
  if (width > kMax / height) return -1;
  const std::int64_t one = width * height;
  if (one > kMax / frames) return -1;
  return one * frames;
}

bool check(std::int64_t width, std::int64_t height, std::int64_t frames, std::uint64_t data_bytes, std::string* err,
           std::int64_t* pixels) {
  const std::int64_t asked = asked_pixels(width, height, frames);
  const std::string size = number_text(width) + " x " + number_text(height) + " pixels";
  if (asked < 0) {
    platform::set_error(err, "The image declares an impossible size of " + size + ".");
    return false;
  }
  // Capped at 2^30 so that the cast to signed and the product with 1032 below both fit in 64 bits.
  const std::uint64_t carried =
      data_bytes > std::uint64_t(kImportPixelAllowance) ? std::uint64_t(kImportPixelAllowance) : data_bytes;
  // With 100,000 bytes the bound is 103,200,000 pixels, so 10,000 x 10,000 passes and 11,000 x
  // 10,000 does not. With 1,000 bytes the floor of 2^26 applies.
  const std::int64_t plausible = std::max(kPixelsWithoutData, static_cast<std::int64_t>(carried) * kPixelsPerDataByte);
  if (asked > plausible) {
    platform::set_error(err, "The image declares " + size + (frames > 1 ? " in " + number_text(frames) + " frames" : "") +
                       ", more than its " + number_text(data_bytes) + " bytes of data can hold.");
    return false;
  }
  if (asked > t_left) {
    platform::set_error(err, "The image declares " + size + (frames > 1 ? " in " + number_text(frames) + " frames" : "") +
                       ", more than can be opened.");
    return false;
  }
  *pixels = asked;
  return true;
}

}  // namespace

ImportScope::ImportScope() {
  if (t_depth == 0) t_left = kImportPixelAllowance;
  ++t_depth;
  // The outermost scope has depth 1, so depths 1 to 5 are admitted and the sixth is not. A refused
  // scope still counts, because its destructor lowers the depth too.
  admitted_ = t_depth <= kMaxImportNesting + 1;
}

ImportScope::~ImportScope() {
  --t_depth;
  if (t_depth == 0) t_left = kImportPixelAllowance;
}

const char* ImportScope::too_deep_sentence() {
  return "The file holds images nested too deeply to open.";
}

bool reserve_import_pixels(std::int64_t width, std::int64_t height, std::int64_t frames, std::uint64_t data_bytes,
                           std::string* err) {
  std::int64_t pixels = 0;
  // A passed check means pixels is at most t_left, so the subtraction cannot go below zero; a
  // refusal takes nothing.
  if (!check(width, height, frames, data_bytes, err, &pixels)) return false;
  // Outside any import the allowance is not drawn on: nothing would give it back.
  if (t_depth > 0) t_left -= pixels;
  return true;
}

bool check_import_pixels(std::int64_t width, std::int64_t height, std::int64_t frames, std::uint64_t data_bytes,
                         std::string* err) {
  std::int64_t pixels = 0;
  return check(width, height, frames, data_bytes, err, &pixels);
}

bool check_import_bytes(std::uint64_t bytes, std::string* err) {
  // Rounds up, so 17 bytes cost 3 units. Adding 7 before dividing could wrap for sizes near the
  // 64-bit limit.
  const std::uint64_t units = bytes / 8 + (bytes % 8 != 0 ? 1 : 0);
  if (units > static_cast<std::uint64_t>(std::max<std::int64_t>(t_left, 0))) {
    platform::set_error(err, "The image needs " + platform::format_fixed(static_cast<double>(bytes) / 1048576.0, 0) +
                                 " MB to open, more than can be opened.");
    return false;
  }
  return true;
}

bool reserve_import_bytes(std::uint64_t bytes, std::string* err) {
  if (!check_import_bytes(bytes, err)) return false;
  if (t_depth > 0) t_left -= static_cast<std::int64_t>(bytes / 8 + (bytes % 8 != 0 ? 1 : 0));
  return true;
}

std::uint64_t import_bytes_left() { return static_cast<std::uint64_t>(std::max<std::int64_t>(t_left, 0)) * 8; }

}  // namespace photodoc
