#pragma once

// RGB-to-CMYK separation for one press setup: the press model, its exact
// inverse, and a lazily built 65³ lookup table over sRGB-encoded RGB whose
// nodes hint the solve of nearby colours. Shared read-only between threads.
//
// Ink values are nominal plate coverages 0..1 (0 no ink). CMYK planes store
// ink inverted: 255 (or 65535) is no ink.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "raster-colour/press_model.h"
#include "raster-colour/separation_setup.h"

namespace photodoc::color {

class RgbLinearizer;

// How `Separation::to_cmyk` and its siblings find the inks.
enum SeparationMode : std::int32_t {
  kSeparateExact = 0,         // the full solve; the table is not built
  kSeparateHinted = 1,        // the solve, started from the table's nodes
  kSeparateInterpolated = 2,  // tetrahedral interpolation of the table's inks
};

class Separation {
 public:
  struct Impl;

  explicit Separation(const mode_ops::SeparationSetup& setup);
  ~Separation();
  Separation(const Separation&) = delete;
  Separation& operator=(const Separation&) = delete;

  const PressModel& press_model() const;
  const mode_ops::SeparationSetup& setup() const;
  // Unique to this separation within the process.
  std::int64_t serial() const;
  Impl& impl() const { return *impl_; }

  // One colour. `flag_out` (may be null) receives 1 when the colour was out of
  // gamut or ink-limited (always 0 when interpolated); `how_out` (may be null)
  // how the hinted solve went: 0 hints sufficed, 1 path replayed, 2 a hint was
  // rejected, 3 full search or exact mode.
  // Linear-light RGB, each clamped to 0..1.
  void to_cmyk(double cmyk_out[4], std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out,
               double r, double g, double b) const;
  // 8-bit and 16-bit sRGB-encoded samples.
  void to_cmyk_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b, double cmyk_out[4],
                  std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out) const;
  void to_cmyk_u16(std::uint32_t r, std::uint32_t g, std::uint32_t b, double cmyk_out[4],
                   std::uint8_t* flag_out, std::int32_t mode, std::uint8_t* how_out) const;

  // Build the table if needed and report on it.
  int lut_size() const;
  double lut_build_ms() const;

  // Rows of `count` pixels into inverted ink planes. A null plane writes nothing.
  // Rows and planes take the fast path: interpolated where the table is
  // smooth (within a plate level of the exact solve), else the exact solve;
  // 8-bit colours solved there are kept for the life of the separation.
  // Rows build the table on first use; a caller that fans rows out over the
  // worker pool calls `lut_size` first, so the table is built in parallel
  // rather than inside one band.
  void convert_row_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::uint8_t* c,
                      std::uint8_t* m, std::uint8_t* y, std::uint8_t* k, int count) const;
  void convert_row_u16(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                       std::uint16_t* c, std::uint16_t* m, std::uint16_t* y, std::uint16_t* k,
                       int count) const;
  // Interleaved linear-light R, G, B floats, three per pixel.
  void convert_linear_row_u8(const float* rgb, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                             std::uint8_t* k, int count) const;
  void convert_linear_row_u16(const float* rgb, std::uint16_t* c, std::uint16_t* m, std::uint16_t* y,
                              std::uint16_t* k, int count) const;

  // Whole 8-bit planes, each distinct colour solved once. r, g, b share
  // `src_stride`, c, m, y, k share `dst_stride` (bytes per row). With an
  // active `linearizer` the source is in that profile's RGB. Nothing is
  // written when rows or cols is below 1.
  void separate_planes_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b,
                          std::ptrdiff_t src_stride, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y,
                          std::uint8_t* k, std::ptrdiff_t dst_stride, std::int32_t rows, std::int32_t cols,
                          const RgbLinearizer* linearizer) const;

 private:
  std::unique_ptr<Impl> impl_;
};

// The separation for a setup: the built-in default for the default press
// (whatever its gamma), else one of the four most recently used, else a new
// one. Never null.
std::shared_ptr<const Separation> make_separation(const mode_ops::SeparationSetup& setup);

// The per-thread row caches are read and filled only while this is 1.
std::atomic<std::uint8_t>* separation_row_cache_flag();
std::uint8_t separation_row_cache_get();
void separation_row_cache_set(std::uint8_t value);

}  // namespace photodoc::color
