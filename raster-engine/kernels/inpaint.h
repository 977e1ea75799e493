#pragma once

// Inpainting: fills a hole in one or more 8-bit planes at once from the
// pixels around it. Method 1 propagates weighted first-order extrapolations
// inward from the hole's edge in fast-marching order (Telea); method 2 runs
// method 1, then transports the Laplacian along isophotes and solves the
// Poisson equation in the hole; method 3 copies whole patches in priority
// order (Criminisi, Perez and Toyama); method 0 picks 3 for holes wider
// than the radius and 1 otherwise. All methods work on a private copy of
// the planes around the rect and write back only the rect.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// The working copy of one call; coordinates are area coordinates.
struct InpaintWork {
  IRect area;  // the rect grown by the margin and clipped to plane 0, source coordinates
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t count = 0;
  std::vector<std::vector<std::uint8_t>> planes;  // width x height each
  std::vector<std::uint8_t> mask;                 // 255 hole, 0 known
  std::uint64_t holes = 0;
  std::int32_t hole_top = 0, hole_left = 0, hole_bottom = 0, hole_right = 0;  // bottom and right exclusive
};

// The margin around the rect: max(m, 0), cut to three quarters while above 4
// and the grown area exceeds 67108864 samples.
std::int32_t inpaint_margin(const IRect& rect, std::int32_t m);

// Mask byte (i, j) = mask[i * mask_stride + j] over the rect; 128 or more is
// a hole. No mask copies the rects. destinations are rect-sized. used_method
// (optional) receives the method actually run.
bool inpaint(const View8* sources, const View8* destinations, int count, const IRect& rect,
             const std::uint8_t* mask, std::int64_t mask_stride, int method, int patch, double radius, int sample,
             int* used_method, std::string* error);

bool inpaint_fast_marching(const View8* sources, const View8* destinations, int count, const IRect& rect,
                           const std::uint8_t* mask, std::int64_t mask_stride, double radius, std::string* error);
bool inpaint_navier_stokes(const View8* sources, const View8* destinations, int count, const IRect& rect,
                           const std::uint8_t* mask, std::int64_t mask_stride, double radius, std::string* error);
bool inpaint_exemplar(const View8* sources, const View8* destinations, int count, const IRect& rect,
                      const std::uint8_t* mask, std::int64_t mask_stride, int patch, int sample, double radius,
                      std::string* error);

// The largest distance from a hole sample to the nearest known one, the
// mask taken as surrounded by known samples; -1 with a sentence for a bad
// mask.
double hole_radius(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int64_t mask_stride,
                   std::string* error);

// Method 3 on a prepared work.
bool criminisi_fill(InpaintWork& work, int patch, int sample, double radius, std::string* error);

}  // namespace photodoc::fast
