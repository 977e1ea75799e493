#include "raster-engine/kernels/mask_kernels.h"

#include <algorithm>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/recursive_gaussian.h"

namespace photodoc::fast {

namespace {

View8 view_of(const Plane8& plane) {
  return {plane.data, plane.cols, plane.rows, plane.stride};
}

std::int32_t fringe_step(std::int32_t width) {
  const std::int32_t even = width + (width & 1);
  return (even + 255) / even;
}

}  // namespace

std::int32_t feather_margin(double radius) {
  if (!(radius > 0)) return 0;
  return recursive_gaussian_reach(std::min(radius, 1000.0));
}

bool feather_coverage(Plane8& plane, double radius, std::string* error) {
  if (!plane.has_data()) {
    set_error(error, "feather: empty coverage plane");
    return false;
  }
  if (!(radius > 0)) return true;
  Plane8 blurred = Plane8::allocate(plane.rows, plane.cols, 0);
  if (!blurred.has_data()) {
    set_error(error, "feather: allocation failed");
    return false;
  }
  std::string message;
  if (!recursive_gaussian_blur(view_of(plane), view_of(blurred), std::min(radius, 1000.0), &message)) {
    set_error(error, "feather: " + message);
    return false;
  }
  plane = std::move(blurred);
  return true;
}

std::int32_t fringe_margin(std::int32_t width) {
  if (width <= 0) return 0;
  return 255 / fringe_step(width) + 2;
}

bool fringe_plane(const Plane8& coverage, std::int32_t width, Plane8& out, std::string* error) {
  if (width <= 0 || !coverage.has_data()) {
    set_error(error, "fringe: bad arguments");
    return false;
  }
  const std::int32_t rows = coverage.rows, cols = coverage.cols;
  // The band plane first holds each pixel's city-block distance to the
  // nearest seed, saturated at 255 (no step is smaller than one level).
  Plane8 band = Plane8::allocate(rows, cols, 255);
  if (!band.has_data()) {
    set_error(error, "fringe: allocation failed");
    return false;
  }
  const bool both_sides = (width & 1) == 0;
  auto inside = [&](std::int32_t r, std::int32_t c) { return coverage.row(r)[c] >= 128; };
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      const bool in = inside(r, c);
      const bool edge = (r > 0 && inside(r - 1, c) != in) || (r + 1 < rows && inside(r + 1, c) != in) ||
                        (c > 0 && inside(r, c - 1) != in) || (c + 1 < cols && inside(r, c + 1) != in);
      if (edge && (in || both_sides)) d[c] = 0;
    }
  }
  auto step = [](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(a, std::min<std::uint32_t>(b + 1u, 255u)));
  };
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    const std::uint8_t* above = r > 0 ? band.row(r - 1) : nullptr;
    for (std::int32_t c = 0; c < cols; ++c) {
      if (above) d[c] = step(d[c], above[c]);
      if (c > 0) d[c] = step(d[c], d[c - 1]);
    }
  }
  const std::int32_t k = fringe_step(width);
  for (std::int32_t r = rows - 1; r >= 0; --r) {
    std::uint8_t* d = band.row(r);
    const std::uint8_t* below = r + 1 < rows ? band.row(r + 1) : nullptr;
    for (std::int32_t c = cols - 1; c >= 0; --c) {
      if (below) d[c] = step(d[c], below[c]);
      if (c + 1 < cols) d[c] = step(d[c], d[c + 1]);
    }
  }
  // Distances to levels, once both sweeps have read them.
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* d = band.row(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      const std::int32_t fall = d[c] * k;
      d[c] = fall < 255 ? static_cast<std::uint8_t>(255 - fall) : 0;
    }
  }
  out = std::move(band);
  return true;
}

}  // namespace photodoc::fast
