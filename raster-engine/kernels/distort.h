#pragma once

// The distort family: fourteen backward warps over one argument record and
// one displacement function, resampled by remap_u8. Every warp is centred on
// the whole plane, not on the filter rect.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/displacement_map.h"
#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/remap.h"

namespace photodoc::fast {

enum class DistortKind : std::int32_t {
  displace = 0,
  pinch = 1,
  polar_coordinates = 2,
  ripple = 3,
  spherize = 4,
  twirl = 5,
  wave = 6,
  zigzag = 7,
  shear = 8,
  glass = 9,
  ocean_ripple = 10,
  mirror = 11,
  kaleidoscope = 12,
  perspective_warp = 13,
};

// Defaults are the identity twirl; lengths are pixels, angles radians.
struct DistortArgs {
  std::int32_t kind = 5;
  std::int32_t edge = 0;      // RemapEdge
  std::int32_t sampling = 1;  // RemapSampling
  std::uint8_t background = 0;
  double amount = 0;  // pinch, spherize, zigzag: -1..1
  double twirl_angle = 0;
  // displace 1 tile; polar 1 polar to rectangular; spherize 0 normal,
  // 1 horizontal only, 2 vertical only; wave 0 sine, 1 triangle, 2 square;
  // zigzag 0 pond ripples, 1 out from centre, 2 around centre
  std::int32_t mode = 0;
  double ripple_amplitude = 0;
  double ripple_wavelength = 25;
  std::int32_t ridges = 5;
  std::int32_t generators = 5;
  double min_wavelength = 10, max_wavelength = 120;
  double min_amplitude = 5, max_amplitude = 35;
  double horizontal_scale = 1, vertical_scale = 1;
  double seed = 1;
  double shear_top = 0, shear_bottom = 0, shear_bow = 0;
  std::vector<float> shear_t;   // curve positions, 0..1 of the height, ascending
  std::vector<float> shear_dx;  // offsets, parallel to shear_t
  double glass_distortion = 0;
  double glass_smoothness = 1;
  double glass_scaling = 1;
  std::int32_t glass_texture = 0;  // 0 Blocks, 1 Canvas, 2 Frosted, 3 Tiny Lens
  double glass_sign = 1;
  double ocean_size = 6;
  double ocean_magnitude = 0;
  std::int32_t mirror_axis = 0;  // 0 vertical, 1 horizontal, 2 both
  std::int32_t mirror_mode = 0;  // 0 fold first half, 1 fold second half, 2 reflect all
  double mirror_x = 0.5, mirror_y = 0.5;
  double segments = 6;
  double kaleido_angle = 0;
  double center_x = 0.5, center_y = 0.5;
  std::int32_t kaleido_mirror = 1;
  std::array<double, 8> homography{1, 0, 0, 0, 1, 0, 0, 0};  // A..H
};

// Height of a glass texture at (a, b) in cell units, 0..1.
float glass_height(std::int32_t texture, float a, float b);

// The coefficients A..H that map the unit square's (0,0), (1,0), (1,1),
// (0,1) to the corners top left, top right, bottom right, bottom left; the
// identity, with *degenerate set, when the corners allow no such map.
std::array<double, 8> square_to_quad(const std::array<double, 8>& corners, bool* degenerate = nullptr);

// The displacement (dx, dy) of the destination pixel centre (x, y), absolute,
// on a plane of cols x rows; the map is read by Displace only and may be
// null there (no displacement).
void distort_displacement(const DistortArgs& args, std::int32_t cols, std::int32_t rows,
                          const filters::DisplacementMap* map, float x, float y, float* dx, float* dy);

// The displacements of the pixel centres (first + j + 0.5, row + 0.5),
// j < count, of one row: distort_displacement's values, Twirl and Wave
// computed a row at a time (their sines to within a few units in the last
// place).
void distort_row_displacements(const DistortArgs& args, std::int32_t cols, std::int32_t rows,
                               const filters::DisplacementMap* map, std::int32_t row, std::int32_t first,
                               std::int32_t count, float* dx, float* dy);

// Warps the rect of up to four planes of one layer (the warp centred on the
// first source) through one pass of source positions per row. Displace
// without a usable map fails.
bool distort_planes_u8(const RemapPlanes& planes, const IRect& rect, const DistortArgs& args, std::string* error);

// Warps the rect of one plane into the destination: distort_planes_u8 of
// one plane.
bool distort_u8(const View8& source, const View8& destination, const IRect& rect, const DistortArgs& args,
                std::string* error);

}  // namespace photodoc::fast
