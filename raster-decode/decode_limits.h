#pragma once

// The guard every import runs under: a bound on how deeply files may nest
// (an image inside a container inside a file), and a pixel allowance that
// declared image sizes are checked against before anything is allocated.
// The allowance is shared by all images one import decodes, nested ones and
// animation frames included, so a small crafted file cannot make the
// program allocate without bound.

#include <cstdint>
#include <string>

namespace photodoc {

// Files may nest this many levels below the outermost one.
inline constexpr int kMaxImportNesting = 4;
// Pixels one import may decode in all: a little more than the largest canvas.
inline constexpr std::int64_t kImportPixelAllowance = std::int64_t(1) << 30;
// Images up to this many pixels need no particular amount of data...
inline constexpr std::int64_t kPixelsWithoutData = std::int64_t(1) << 26;
// ...larger ones at least one byte per this many pixels (deflate's best ratio).
inline constexpr std::int64_t kPixelsPerDataByte = 1032;

// Entered by every road into the import; nests on one thread. The outermost
// scope opens a fresh allowance, inner ones draw from it.
class ImportScope {
 public:
  ImportScope();
  ~ImportScope();
  ImportScope(const ImportScope&) = delete;
  ImportScope& operator=(const ImportScope&) = delete;

  // False when this scope lies too deep; the caller must then refuse.
  bool admitted() const { return admitted_; }
  static const char* too_deep_sentence();

 private:
  bool admitted_ = true;
};

// Checks that `frames` images of width x height pixels are plausible for
// `data_bytes` of encoded input and fit what is left of the allowance, and
// takes them from it (inside an import scope). On refusal writes one
// sentence into `err`.
bool reserve_import_pixels(std::int64_t width, std::int64_t height, std::int64_t frames, std::uint64_t data_bytes,
                           std::string* err = nullptr);

// The same checks without taking anything.
bool check_import_pixels(std::int64_t width, std::int64_t height, std::int64_t frames, std::uint64_t data_bytes,
                         std::string* err = nullptr);

// Takes `bytes` of decoded samples from what is left of the allowance (at
// 8 bytes a pixel, inside an import scope), for readers that count every
// channel and sample size of what they keep; false with a sentence when
// they do not fit.
bool reserve_import_bytes(std::uint64_t bytes, std::string* err = nullptr);
// The same check without taking anything, for what a reader holds only
// while it decodes.
bool check_import_bytes(std::uint64_t bytes, std::string* err = nullptr);

// The most bytes a container's entry may inflate to in memory now: what the
// pixels left in the allowance take as 16-bit RGBA (8 bytes each).
std::uint64_t import_bytes_left();

}  // namespace photodoc
