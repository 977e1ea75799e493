#pragma once

// Plane-level geometry kernels: quarter turns, in-place flips and warps of one
// 8- or 16-bit plane through a destination-to-source point map. They know
// nothing of documents or layers and write nothing when they refuse. Every
// kernel runs its rows in bands on the worker pool and returns when all bands
// are done; results never depend on the number of workers.

#include <cstdint>
#include <functional>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// A non-owning plane view; usable when valid() (data set, rows and cols
// positive, stride >= cols). A kernel may write through a view of const-less
// samples only.
template <typename T>
using GeoPlane = PlaneView<T>;

// Sampling of the warps: 0 nearest, 1 bilinear, anything else bicubic
// (Catmull-Rom, a = -0.5).
enum GeoSampling : int { nearest = 0, bilinear = 1, bicubic = 2 };

enum GeoMapKind : std::uint8_t { kAffine = 0, kProjective = 1, kQuad = 2 };

// Maps a destination point (continuous pixel coordinates: pixel (x, y) covers
// [x, x+1) x [y, y+1)) to a source point.
struct GeoMap {
  // kind: 0 affine, 1 projective, 2 quad.
  std::uint8_t kind = kAffine;
  // Row-major 3 x 3, destination -> source (affine and projective).
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Destination corners P0..P3 (x, y) standing for the unit square's
  // (0,0), (1,0), (1,1), (0,1) (quad).
  double quad[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double origin[2] = {0, 0};  // source x, y of P0 (quad)
  double size[2] = {1, 1};    // source width, height the unit square spans (quad)
};

// The bilinear form P(u, v) = P0 + u*A + v*B + u*v*C of a quad.
struct QuadTerms {
  double ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
};
QuadTerms quad_terms(const GeoMap& map);

// (u, v) of the destination offset (dx, dy) from P0; false when no usable
// root exists.
bool solve_quad_uv(const QuadTerms& terms, double dx, double dy, double* u, double* v);

// The source point of destination point (x, y); false where the map does not
// map it (projective w <= 1e-12, quad without root).
bool map_point(const GeoMap& map, double x, double y, double* sx, double* sy);

// Runs band(first, end) over [0, n) cut into bands of at least
// `min_per_worker` items on the worker pool, a few bands per worker (workers
// capped at 64); one worker, or n * cost below 65536, runs one band on the
// caller. Returns when every band has run. Bands must not throw.
void run_bands(std::int64_t n, std::int64_t cost, const std::function<void(std::int64_t, std::int64_t)>& band,
               std::int64_t min_per_worker);

// Destination (r, c) = source (rows - 1 - c, r) clockwise, source
// (c, cols - 1 - r) counter-clockwise. False when a view is unusable, the
// destination is not cols x rows of the source, or the two overlap.
template <typename T>
bool quarter_turn(const GeoPlane<const T>& source, const GeoPlane<T>& destination, bool clockwise);

// Mirrors in place: horizontal left-right, vertical top-bottom, both a half
// turn. False only when the view is unusable.
template <typename T>
bool flip_in_place(const GeoPlane<T>& plane, bool horizontal, bool vertical);

// Fills every destination pixel from the source through `map`. fill < 0
// repeats the source's edge pixels outside it; fill >= 0 is a constant,
// clamped to the sample range. False when a view is unusable.
bool warp_u8(const GeoPlane<const std::uint8_t>& source, const GeoPlane<std::uint8_t>& destination, const GeoMap& map,
             int sampling, int fill);
bool warp_u16(const GeoPlane<const std::uint16_t>& source, const GeoPlane<std::uint16_t>& destination,
              const GeoMap& map, int sampling, int fill);

// Const views over mutable planes, for the kernels' source arguments.
template <typename T>
GeoPlane<const T> as_const(const GeoPlane<T>& plane) {
  return {plane.data, plane.cols, plane.rows, plane.stride};
}

}  // namespace photodoc::fast
