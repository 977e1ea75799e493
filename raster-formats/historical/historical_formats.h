#pragma once

// The historical formats of Open As and Save As by their numeric code: which
// codes can be written, and the two that are carried out here, Targa (11)
// and headerless raw pixel data (9, read as its description says). Every
// other code answers one sentence.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

inline constexpr int kHistoricalAutomatic = -1;
inline constexpr int kHistoricalRaw = 9;
inline constexpr int kHistoricalTarga = 11;
inline constexpr const char* kLegacyUnsupported = "This legacy format is no longer supported.";

// How raw pixel data is laid out: 8-bit samples after `header_bytes`,
// pixel by pixel (`interleaved`) or plane by plane.
struct HistoricalRawOptions {
  std::int32_t rows = 512;
  std::int32_t cols = 512;
  std::int32_t channels = 3;
  std::int32_t header_bytes = 0;
  bool interleaved = false;
  Mode mode = Mode::RGB;
};

struct HistoricalOpenRequest {
  int code = kHistoricalAutomatic;
  std::optional<HistoricalRawOptions> raw;
};

bool historical_writable(int code);
bool historical_writable_with_limits(int code);

// A new document, or null with the sentence. A null request counts as
// automatic (by extension).
std::unique_ptr<DivuzDocument> open_historical(const char* path, const HistoricalOpenRequest* request,
                                               std::string* error);
// A Targa file in memory as a one-layer document; its size is refused on the
// header alone beyond the document limits.
std::unique_ptr<DivuzDocument> decode_targa(const std::uint8_t* bytes, std::uint64_t length, std::string* error);
// The same read through the file at `path`, never held whole: only the
// document's planes are of the image's size.
std::unique_ptr<DivuzDocument> open_targa_file(const std::string& path, std::string* error);

// The raw reader on bytes in memory: the dimensions are checked in 64 bits
// against the document limits and the data's length before anything is
// allocated. Channels past the mode's planes: the next one is the
// transparency, the rest are skipped.
std::unique_ptr<DivuzDocument> decode_raw_pixels(const std::uint8_t* bytes, std::uint64_t length,
                                                 const HistoricalRawOptions& options, std::string* error);

// Encodes straight RGBA rows (top to bottom, cols x 4 bytes) in the format
// of `code`: Targa as 32-bit bottom-up with the footer, raw data as
// interleaved 8-bit RGB without a header. The file is built in memory and
// replaces the old one atomically.
bool write_historical(const std::uint8_t* pixels, std::int32_t rows, std::int32_t cols, int code, const char* path,
                      std::string* error, double resolution);
// The bytes write_historical would write.
bool encode_historical(const std::uint8_t* pixels, std::int32_t rows, std::int32_t cols, int code,
                       std::vector<std::uint8_t>* out, std::string* error);

// Always false with the legacy sentence: the reason a format writable within
// limits cannot hold the document.
bool historical_refusal(int code, Mode mode, std::int32_t rows, std::int32_t cols, std::string* error);

}  // namespace photodoc
