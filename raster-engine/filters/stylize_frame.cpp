/*
 * Supplies the shared steps of the joint plane filters: validating a set of byte planes, turning
 * them into float work planes, reducing a set to one luminance plane, and sampling seeded noise.
 * Bytes enter through stylize_sample, either straight into stylize_luma or by way of
 * stylize_work_planes, whose planes stylize_luma_of can then reduce. The individual views are
 * validated in check_joint_planes alone, so it has to run before the functions that read them.
 */
#include "raster-engine/filters/stylize_frame.h"

#include <algorithm>
#include <limits>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

bool view_ok(const View8& v) { return v.data != nullptr && v.cols >= 1 && v.rows >= 1 && v.stride >= v.cols; }

// Hashes a lattice point to a repeatable pseudo-random value that depends on m, i and j alone. The
// indices pass through uint32 first, so a negative one wraps in a defined way, -1 becoming
// 4294967295, instead of being sign-extended.
float lattice(std::uint64_t m, std::int32_t i, std::int32_t j) {
  const std::uint64_t hx = static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) * 0x9E3779B97F4A7C15ull;
  const std::uint64_t hy = static_cast<std::uint64_t>(static_cast<std::uint32_t>(j)) * 0xC2B2AE3D27D4EB4Full;
  std::uint64_t z = m + (hx ^ hy);
  z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
  z = (z ^ (z >> 29)) * 0xC4CEB9FE1A85EC53ull;
  const std::uint32_t v = static_cast<std::uint32_t>(z >> 32) ^ static_cast<std::uint32_t>(z);
  return static_cast<float>(v) * 0x1p-32f;
}

double lerp(double p, double q, double t) { return p + (q - p) * t; }

// A floored coordinate as a lattice index; coordinates no caller reaches
// (beyond an int, or NaN) are pinned instead of overflowing.
std::int32_t lattice_index(double g) {
  if (!(g >= -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  if (g > 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(g);
}

}  // namespace

bool check_joint_planes(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                        std::string* error) {
  if (count < 1 || count > kMaxJointPlanes) return refuse(error, "the joint filter needs 1\u20268 planes");
  if (sources == nullptr || destinations == nullptr) return refuse(error, "invalid plane view");
  if (rect.empty()) return refuse(error, "the filter rect is empty");
  for (std::int32_t k = 0; k < count; ++k) {
    const View8& s = sources[k];
    const View8& d = destinations[k];
    if (!view_ok(s) || !view_ok(d)) return refuse(error, "invalid plane view");
    if (rect.top < 0 || rect.left < 0 || rect.bottom > s.rows || rect.right > s.cols)
      return refuse(error, "the filter rect is not inside the source plane");
    // Plane 0 sets the size for the whole set. Destinations need only be large enough for the
    // rect, not equal to each other.
    if (s.cols != sources[0].cols || s.rows != sources[0].rows)
      return refuse(error, "the joint planes do not have the same size");
    if (d.cols < rect.width() || d.rows < rect.height())
      return refuse(error, "the destination plane is smaller than the filter rect");
  }
  return true;
}

bool stylize_luma(const View8* sources, std::int32_t count, const IRect& rect, StylizeSpace space, const PlaneF& out,
                  std::string* error) {
  if (sources == nullptr || count <= 0) return refuse(error, "stylize_luma: no planes");
  if (!out.valid() || out.width != rect.right - rect.left || out.height != rect.bottom - rect.top)
    return refuse(error, "stylize_luma: the output plane does not match the rect");
  const std::int32_t n = std::min(count, kMaxJointPlanes);
  parallel_bands({0, 0, out.height, out.width}, 0, [&](const IRect& band) {
    float v[kMaxJointPlanes];
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      float* row = out.row(y);
      // Only the rows come from the band and the full width is walked, so bands must not split
      // columns or two workers would write the same pixels.
      for (std::int32_t x = 0; x < out.width; ++x) {
        for (std::int32_t k = 0; k < n; ++k) {
          const View8& p = sources[k];
          // The rect may reach past the plane here: outside rows and columns repeat the nearest
          // edge pixel, so column -3 reads column 0.
          const std::int32_t r = std::clamp(rect.top + y, 0, p.rows - 1);
          const std::int32_t c = std::clamp(rect.left + x, 0, p.cols - 1);
          v[k] = stylize_sample(p.row(r)[c]);
        }
        row[x] = stylize_luminance(v, n, space);
      }
    }
  });
  return true;
}

bool stylize_work_planes(const View8* sources, std::int32_t count, const IRect& work, const char* name,
                         std::vector<OwnedPlaneF>& planes, std::string* error) {
  planes.clear();
  planes.resize(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    // All planes are made before the bands start, so an allocation failure returns with no pixel
    // work begun.
    if (!make_work_plane(planes[static_cast<std::size_t>(k)], work.width(), work.height(), error, name)) return false;
  }
  parallel_bands({0, 0, work.height(), work.width()}, 0, [&](const IRect& band) {
    for (std::int32_t k = 0; k < count; ++k) {
      const View8& p = sources[k];
      const PlaneF& out = planes[static_cast<std::size_t>(k)].plane;
      for (std::int32_t r = band.top; r < band.bottom; ++r) {
        const std::uint8_t* in = p.row(std::clamp(work.top + r, 0, p.rows - 1));
        float* o = out.row(r);
        for (std::int32_t c = 0; c < out.width; ++c) o[c] = stylize_sample(in[std::clamp(work.left + c, 0, p.cols - 1)]);
      }
    }
  });
  return true;
}

void stylize_luma_of(const std::vector<OwnedPlaneF>& planes, StylizeSpace space, const PlaneF& out) {
  // The limit is applied before narrowing to 32 bits. An empty set leaves `out` as it was, which
  // also avoids a mean over zero planes.
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(planes.size(), kMaxJointPlanes));
  if (n < 1) return;
  parallel_bands({0, 0, out.height, out.width}, 0, [&](const IRect& band) {
    float v[kMaxJointPlanes];
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      float* row = out.row(y);
      for (std::int32_t x = 0; x < out.width; ++x) {
        for (std::int32_t k = 0; k < n; ++k) v[k] = planes[static_cast<std::size_t>(k)].plane.row(y)[x];
        row[x] = stylize_luminance(v, n, space);
      }
    }
  });
}

// Sums octaves of interpolated lattice values, each with half the weight and twice the frequency
// of the one before, and divides by the weight sum: three octaves weigh 1, 0.5 and 0.25, in total
// 1.75. No state is kept between calls, so pixels can be computed in any order.
float value_noise(std::int32_t octaves, std::uint32_t seed, double x, double y, double scale) {
  const std::int32_t n = std::clamp(octaves, 1, 8);
  double f = 1.0 / std::max(scale, 0.5);
  if (!std::isfinite(f)) f = 2.0;  // a NaN scale acts as the smallest one
  double a = 1, sum = 0, total = 0;
  std::uint32_t s = seed;
  for (std::int32_t o = 0; o < n; ++o) {
    const std::uint64_t m = static_cast<std::uint64_t>(s) * 0x165667B19E3779F9ull;
    const double gx = std::floor(x * f), gy = std::floor(y * f);
    const std::int32_t ix = lattice_index(gx), iy = lattice_index(gy);
    const double fx = x * f - gx, fy = y * f - gy;
    // Smoothstep weights flatten the slope at the lattice lines, which hides the grid: a fraction
    // of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double bottom = lerp(lattice(m, ix, iy), lattice(m, ix + 1, iy), sx);
    const double top = lerp(lattice(m, ix, iy + 1), lattice(m, ix + 1, iy + 1), sx);
    const float v = static_cast<float>(lerp(bottom, top, sy));
    sum += a * v;
    total += a;
    a /= 2;
    f *= 2;
    // Unsigned wrap-around gives the next octave another seed, so it does not repeat the same
    // lattice pattern at a finer scale.
    s += 0x9E3779B9u;
  }
  return static_cast<float>(sum / total);
}

}  // namespace photodoc::fast
