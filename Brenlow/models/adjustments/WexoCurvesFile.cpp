/*
 * Converts between lists of curve points and the bytes of a Curves file, and moves those bytes to
 * and from disk. Reading passes the size-limited bytes to decode, which checks that a record fits
 * before it touches its points; writing runs encode and then replaces the file in one step. Curves
 * go through normalizedCurveKnots in both directions. Each point has its output first in the bytes
 * but its input first in WexoCurvePoint, so the two orders must be swapped on both ways.
 */
#include "Brenlow/models/adjustments/WexoCurvesFile.h"

#include <algorithm>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"

namespace brenlow {

namespace {

constexpr const char* kMalformed = "The file is not a Curves (.acv) file.";

// Reads a big-endian word as a level from 0 to 255. A nonzero high byte means 256 or more, which
// is held at 255: bytes 01 00 give 255, and 00 80 give 128.
std::int64_t level_of_word(const std::uint8_t* p) { return p[0] != 0 ? 255 : p[1]; }

}  // namespace

std::string_view WexoCurvesFile::description(ReadError) { return kMalformed; }

const std::vector<std::string>& WexoCurvesFile::contentTypes() {
  static const std::vector<std::string> types = {"Curves (*.acv)", "All files (*)"};
  return types;
}

std::optional<std::vector<std::vector<WexoCurvePoint>>> WexoCurvesFile::decode(const std::vector<std::uint8_t>& data,
                                                                               ReadError* error) {
  auto malformed = [error]() -> std::optional<std::vector<std::vector<WexoCurvePoint>>> {
    if (error) *error = ReadError::malformed;
    return std::nullopt;
  };
  const std::size_t length = data.size();
  if (length < 4) return malformed();
  const std::uint16_t version = platform::load_be16(data.data());
  if (version != 1 && version != 4) return malformed();
  const std::uint16_t count = platform::load_be16(data.data() + 2);
  if (count == 0 || count > 64) return malformed();
  std::vector<std::vector<WexoCurvePoint>> curves;
  curves.reserve(count);
  std::size_t offset = 4;
  for (std::uint16_t c = 0; c < count; ++c) {
    // The point count takes two bytes, and offset + 1 is the index of the second, which must lie
    // inside the data.
    if (offset + 1 >= length) return malformed();
    const std::uint16_t points = platform::load_be16(data.data() + offset);
    if (points < 2 || points > 19) return malformed();
    // The whole record is checked here, so the loop below needs no tests of its own. Three points
    // at offset 4 need 4 + 2 + 12 = 18 bytes.
    if (offset + 2 + 4 * static_cast<std::size_t>(points) > length) return malformed();
    std::vector<WexoCurvePoint> curve;
    curve.reserve(points);
    for (std::size_t k = 0; k < points; ++k) {
      const std::uint8_t* p = data.data() + offset + 2 + 4 * k;
      curve.push_back({level_of_word(p + 2), level_of_word(p)});
    }
    curves.push_back(normalizedCurveKnots(curve));
    offset += 2 + 4 * static_cast<std::size_t>(points);
  }
  // Bytes after the last counted curve are not looked at and do not make the file malformed.
  return curves;
}

void WexoCurvesFile::appendUInt16(std::int64_t value, std::vector<std::uint8_t>& to) {
  // The clamp comes before the cast, which would otherwise wrap: 70000 is written as 65535, not as
  // 4464.
  platform::append_be16(&to, static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 65535)));
}

std::vector<std::uint8_t> WexoCurvesFile::encode(const std::vector<std::vector<WexoCurvePoint>>& curves) {
  // These two bytes are the version word, high byte first; decode accepts it as 4.
  std::vector<std::uint8_t> out = {0, 4};
  appendUInt16(static_cast<std::int64_t>(std::min<std::size_t>(curves.size(), 65535)), out);
  for (const auto& curve : curves) {
    // The count written next is taken from the normalised knots, not from curve, because it must
    // match the points that follow it.
    const std::vector<WexoCurvePoint> knots = normalizedCurveKnots(curve);
    appendUInt16(static_cast<std::int64_t>(std::min<std::size_t>(knots.size(), 65535)), out);
    for (const WexoCurvePoint& k : knots) {
      appendUInt16(k.output, out);
      appendUInt16(k.input, out);
    }
  }
  return out;
}

std::optional<std::vector<std::vector<WexoCurvePoint>>> WexoCurvesFile::read(const std::filesystem::path& path,
                                                                             std::string* error) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!platform::read_file(path, &bytes, &reason, kMaxFileBytes)) {
    // Anything larger than the largest Curves file is not one.
    std::error_code ec;
    // A failed read may have several causes, so the size is asked for separately to choose the
    // sentence. The error_code overloads keep a missing or unreadable path from throwing.
    const bool oversized = std::filesystem::is_regular_file(path, ec) &&
                           std::filesystem::file_size(path, ec) > kMaxFileBytes;
    if (error) *error = oversized ? kMalformed : reason;
    return std::nullopt;
  }
  auto curves = decode(bytes);
  if (!curves && error) *error = kMalformed;
  return curves;
}

bool WexoCurvesFile::write(const std::filesystem::path& path, const std::vector<std::vector<WexoCurvePoint>>& curves,
                           std::string* error) {
  const std::vector<std::uint8_t> bytes = encode(curves);
  return platform::write_file_atomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, platform::kUserFileMode);
}

}  // namespace brenlow
