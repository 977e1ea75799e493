#pragma once

// The Curves preset file (.acv): a version word, a curve count and one
// record per curve of big-endian 16-bit words, each point output level
// first. Curve i belongs to band i of the Curves dialog. The reader refuses
// every malformation with one sentence and never returns part of a file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"

namespace brenlow {

struct WexoCurvesFile {
  enum class ReadError { malformed };
  static std::string_view description(ReadError error);

  // The largest file the reader accepts: 64 curves of 19 points.
  static constexpr std::size_t kMaxFileBytes = 4 + 64 * (2 + 19 * 4);

  // The open and save panels' name filters: Curves files first, then any
  // file (the reader decides).
  static const std::vector<std::string>& contentTypes();

  static std::optional<std::vector<std::vector<WexoCurvePoint>>> decode(const std::vector<std::uint8_t>& data,
                                                                        ReadError* error = nullptr);
  // A version-4 file of the normalised curves; cannot fail.
  static std::vector<std::uint8_t> encode(const std::vector<std::vector<WexoCurvePoint>>& curves);
  // Two bytes, high first, of `value` clamped to 0…65535.
  static void appendUInt16(std::int64_t value, std::vector<std::uint8_t>& to);

  // The file at `path`: regular files of at most kMaxFileBytes only. False
  // with a sentence when it cannot be read or is no Curves file.
  static std::optional<std::vector<std::vector<WexoCurvePoint>>> read(const std::filesystem::path& path,
                                                                      std::string* error);
  // Replaces the file atomically; false with a sentence.
  static bool write(const std::filesystem::path& path, const std::vector<std::vector<WexoCurvePoint>>& curves,
                    std::string* error);
};

}  // namespace brenlow
