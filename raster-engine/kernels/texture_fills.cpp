/*
 * Computes four pattern effects on one 8-bit plane, each pixel worked out from its position and
 * the source alone, so bands can be filled in any order. Texturizer evaluates a procedural height
 * field and turns its slope into a brightness factor for the source pixel. Stained Glass and
 * Mosaic Tiles average the source into one colour per jittered cell, then find each pixel's
 * nearest cell and blend in a line near the cell's edge. Patchwork averages plain squares and
 * shades them as raised cushions. Sizes and strengths out of range are clamped, not refused.
 */
#include "raster-engine/kernels/texture_fills.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/noise_basis.h"

namespace photodoc::fast {

namespace {

constexpr float kWeavePi = 3.14159265f;
constexpr float kLightRoot = 0.70710677f;

// Going through floor keeps negative input in 0..1: frac(-0.25) is 0.75, so the parity tests also
// hold left of zero.
float frac(float v) { return v - std::floor(v); }

// Two crossing thread sets of one period, the weave alternating per square.
float weave(float o, float p, float c, float r) {
  // c and r are whole, so the fraction is 0 for an even sum and 0.5 for an odd one; 0.25 only has
  // to separate the two.
  return frac((c + r) / 2) < 0.25f ? 0.68f * o + 0.32f * p : 0.32f * o + 0.68f * p;
}

std::uint8_t rounded_byte(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(std::round(v));
}

}  // namespace

// The result is a unit vector raised 45 degrees, since kLightRoot scales both the horizontal
// direction and z. Number 1 gives about (-0.5, -0.5, 0.707).
std::array<float, 3> texturizer_light(int light) {
  static constexpr float kDirections[8][2] = {{0, -1},    {-kLightRoot, -kLightRoot}, {-1, 0}, {-kLightRoot, kLightRoot},
                                              {0, 1},     {kLightRoot, kLightRoot},   {1, 0},  {kLightRoot, -kLightRoot}};
  const int k = std::clamp(light, 0, 7);
  return {kLightRoot * kDirections[k][0], kLightRoot * kDirections[k][1], kLightRoot};
}

float texture_height(const TexturizerOptions& o, float x, float y) {
  // A larger scaling shrinks the coordinates and so stretches the pattern: 200 gives k = 0.5, and
  // a 24-unit brick covers 48 pixels.
  const float k = 100.0f / static_cast<float>(std::clamp(o.scaling, 50.0, 200.0));
  const float a = x * k, b = y * k;
  float h;
  switch (o.texture) {
    case 0: {
      const float g = noise::value_noise_2d(a / 2, b / 2);
      const float r = std::floor(b / 9);
      float u = a / 24;
      if (frac(r / 2) >= 0.25f) u += 0.5f;
      u = frac(u);
      // Zero in the joint, reaching 1 at 0.055 of the brick's length (1.32 of 24 units); `down`
      // does so at 0.13 of its height (1.17 of 9), which makes both joints about equally wide.
      const float across = std::min(u, 1 - u) * 18.181818f;
      const float w = b / 9 - r;
      const float down = std::min(w, 1 - w) * 7.692308f;
      const float s = std::clamp(std::min(across, down), 0.0f, 1.0f);
      h = s * s * (3 - 2 * s) * (0.88f + 0.06f * (g + 1));
      break;
    }
    case 1: {
      const float a2 = a * 0.2f, b2 = b * 0.2f;
      const float c = std::floor(a2), r = std::floor(b2);
      // Each lookup holds the thread's number on one axis and moves slowly on the other, so
      // thickness varies along a thread but not across it.
      const float e = noise::value_noise_2d(c / 2, b2 / 4), f = noise::value_noise_2d(a2 / 4, r / 2 + 37);
      const float o1 = std::sin(kWeavePi * (a2 - c)) * (0.62f + 0.19f * (e + 1));
      const float p1 = std::sin(kWeavePi * (b2 - r)) * (0.62f + 0.19f * (f + 1));
      h = weave(o1, p1, c, r);
      break;
    }
    case 3:
      h = 0.5f + 0.5f * (0.5f * noise::value_noise_2d(a / 6, b / 6) + 0.25f * noise::value_noise_2d(a / 3, b / 3) +
                         0.125f * noise::value_noise_2d(2 * a / 3, 2 * b / 3));
      break;
    // Also the fallback for a texture number that has no case of its own.
    default: {
      const float c = std::floor(a / 8), r = std::floor(b / 8);
      h = weave(std::sin(kWeavePi * (a / 8 - c)), std::sin(kWeavePi * (b / 8 - r)), c, r);
      break;
    }
  }
  h = std::clamp(h, 0.0f, 1.0f);
  return o.invert ? 1 - h : h;
}

float texture_shade(const TexturizerOptions& o, float x, float y) {
  const float d = static_cast<float>(std::clamp(o.relief, 0.0, 50.0));
  if (d == 0) return 1.0f;
  const float nx = -d * (texture_height(o, x + 1, y) - texture_height(o, x - 1, y)) / 2;
  const float ny = -d * (texture_height(o, x, y + 1) - texture_height(o, x, y - 1)) / 2;
  const float n = 1 / std::sqrt(nx * nx + ny * ny + 1);
  const std::array<float, 3> l = texturizer_light(o.light);
  const float shade = n * l[2] + nx * n * l[0] + ny * n * l[1];
  // (nx, ny, 1) is the surface normal before scaling by n. Flat ground gives 0.7071, and adding
  // 0.2929 brings it to 1, in step with the early return for zero relief.
  return std::max(shade, 0.0f) + 0.29289323f;
}

bool texturizer_u8(const View8& s, const View8& d, const IRect& rect, const TexturizerOptions& o, std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  map_rect(s, d, rect, [&](std::uint8_t in, std::int32_t x, std::int32_t y) {
    return in * texture_shade(o, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  });
  return true;
}

bool build_cell_grid(const View8& s, std::uint32_t seed, CellGrid& grid, std::vector<std::uint8_t>& colours,
                     const char* name, std::string* error, double cell, double jitter) {
  grid.cell = cell;
  grid.cols = static_cast<std::int32_t>(std::ceil(s.cols / cell));
  grid.rows = static_cast<std::int32_t>(std::ceil(s.rows / cell));
  std::size_t count = 0;
  if (grid.cols > 0 && grid.rows > 0)
    count = voronoi_cells(s.cols, s.rows, seed < 2 ? 1 : seed, &grid.seeds, cell, jitter);
  // cell_edge_distance finds a point at r * cols + c, so anything but a full row-by-row grid would
  // make it read the wrong point or past the end.
  if (count == 0 || count != static_cast<std::size_t>(grid.cols) * static_cast<std::size_t>(grid.rows))
    return refuse(error, std::string(name) + ": the cell grid could not be laid out");
  colours.resize(count);
  const IRect whole{0, 0, s.rows, s.cols};
  // Means come from the whole source, not the requested rect, so a cell cut by the rect's border
  // keeps its colour.
  for (std::size_t k = 0; k < count; ++k) colours[k] = cell_mean(s, whole, grid.seeds[k].x, grid.seeds[k].y, cell);
  return true;
}

// The edge towards a neighbour q is the bisector between q and the nearest point n, and lies
// (|pq|^2 - |pn|^2) / (2 |qn|) away from the pixel p. With n at 0, q at 10 and p at 3 that is (49
// - 9) / 20 = 2, the gap to the midpoint 5.
double cell_edge_distance(const CellGrid& grid, int nearest, double x, double y, double nearest_d2, double limit) {
  if (limit <= 0) return 0;
  const double cell = grid.cell;
  const int home_c = std::clamp(static_cast<int>(std::floor((x + 0.5) / cell)), 0, grid.cols - 1);
  const int home_r = std::clamp(static_cast<int>(std::floor((y + 0.5) / cell)), 0, grid.rows - 1);
  // |qn| is at most |pq| + |pn|, so a bisector closer than limit needs |pq| below 2 * limit +
  // |pn|. Points beyond that reach cannot lower best and are skipped.
  const double reach = 2 * limit + std::sqrt(nearest_d2), reach2 = reach * reach;
  const VoronoiSeed& n = grid.seeds[static_cast<std::size_t>(nearest)];
  double best = limit;
  for (int r = std::max(home_r - 3, 0); r <= std::min(home_r + 3, grid.rows - 1); ++r) {
    // Squares start at -0.5, the outer edge of pixel 0, matching voronoi_cells, which keeps a
    // point inside its own square.
    const double top = r * cell - 0.5, bottom = (r + 1) * cell - 0.5;
    const double gap_y = y < top ? top - y : y > bottom ? y - bottom : 0;
    if (gap_y > reach) continue;
    for (int c = std::max(home_c - 3, 0); c <= std::min(home_c + 3, grid.cols - 1); ++c) {
      const double left = c * cell - 0.5, right = (c + 1) * cell - 0.5;
      const double gap_x = x < left ? left - x : x > right ? x - right : 0;
      if (gap_x * gap_x + gap_y * gap_y > reach2) continue;
      const int index = r * grid.cols + c;
      if (index == nearest) continue;
      const VoronoiSeed& q = grid.seeds[static_cast<std::size_t>(index)];
      const double pq2 = (x - q.x) * (x - q.x) + (y - q.y) * (y - q.y);
      if (pq2 > reach2) continue;
      const double qn = std::hypot(static_cast<double>(q.x) - n.x, static_cast<double>(q.y) - n.y);
      // Coinciding points have no bisector, and the division below would be by zero.
      if (!(qn > 0)) continue;
      best = std::min(best, (pq2 - nearest_d2) / (2 * qn));
    }
  }
  return std::max(best, 0.0);
}

namespace {

// Each byte of `rect` in `d` from `value(x, y, k, d2)`: the pixel's
// position in the plane, its nearest cell and the squared distance to it.
template <class Value>
void fill_from_cells(const View8& d, const IRect& rect, const CellGrid& grid, const Value& value) {
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      // The destination's row 0 is the rect's top row, while cells are looked up by position in
      // the plane.
      const double y = rect.top + i;
      std::uint8_t* out = d.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const double x = rect.left + j;
        double d2 = 0;
        const std::int32_t k = nearest_cell(grid, &d2, x, y);
        out[j] = rounded_byte(value(x, y, k, d2));
      }
    }
  });
}

}  // namespace

bool stained_glass_u8(const View8& s, const View8& d, const IRect& rect, const StainedGlassOptions& o,
                      std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  const double cell = std::clamp(o.cell_size, 2.0, 50.0), border = std::clamp(o.border, 0.0, 20.0);
  const double light = std::clamp(o.light_intensity, 0.0, 10.0) / 10;
  CellGrid grid;
  std::vector<std::uint8_t> colours;
  if (!build_cell_grid(s, o.seed, grid, colours, "Stained Glass", error, cell, 0.8)) return false;
  const double cx = (s.cols - 1) / 2.0, cy = (s.rows - 1) / 2.0, radius = std::hypot(cx, cy), half = border / 2;
  fill_from_cells(d, rect, grid, [&](double x, double y, std::int32_t k, double d2) {
    double v = colours[static_cast<std::size_t>(k)];
    // Brightening falls linearly from the centre to nothing at the corner pixels: intensity 10
    // doubles the centre, 3 multiplies it by 1.3. A one-pixel plane has radius 0 and must skip the
    // division.
    if (light > 0 && radius > 0) v *= 1 + light * std::max(1 - std::hypot(x - cx, y - cy) / radius, 0.0);
    if (border > 0) {
      // Cover reaches 0 at half + 0.5, so capping the distance at half + 1 leaves no trace. Border
      // 2 gives full cover up to 0.5 pixels from the edge, half at 1 and none from 1.5.
      const double e = cell_edge_distance(grid, k, x, y, d2, half + 1);
      const double cover = std::clamp(half - e + 0.5, 0.0, 1.0);
      if (cover > 0) v = v * (1 - cover) + cover * o.grout;
    }
    return v;
  });
  return true;
}

bool mosaic_tiles_u8(const View8& s, const View8& d, const IRect& rect, const MosaicTilesOptions& o,
                     std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  const double cell = std::clamp(o.tile_size, 2.0, 100.0), grout = std::clamp(o.grout, 0.0, 15.0);
  const double lighten = std::clamp(o.lighten_grout, 0.0, 10.0) / 10;
  CellGrid grid;
  std::vector<std::uint8_t> colours;
  if (!build_cell_grid(s, o.seed, grid, colours, "Mosaic Tiles", error, cell, 0.45)) return false;
  const double half = grout / 2;
  fill_from_cells(d, rect, grid, [&](double x, double y, std::int32_t k, double d2) {
    const double v = colours[static_cast<std::size_t>(k)];
    double value = v;
    if (grout > 0) {
      const double e = cell_edge_distance(grid, k, x, y, d2, half + 1);
      const double cover = std::clamp(half - e + 0.5, 0.0, 1.0);
      // The grout is the tile's own colour darkened: lighten_grout 5 turns a tile of 200 into
      // grout of 100.
      if (cover > 0) value = v * (1 - cover) + cover * lighten * v;
    }
    return value;
  });
  return true;
}

bool patchwork_u8(const View8& s, const View8& d, const IRect& rect, const PatchworkOptions& o, std::string* error) {
  if (!check_views(s, d, rect, error)) return false;
  const std::int32_t side = o.square_size < 2 ? 1 : std::min(o.square_size, 64);
  const std::int32_t cols = (s.cols + side - 1) / side, rows = (s.rows + side - 1) / side;
  if (rows == 0 || cols < 1) return refuse(error, "Patchwork: the square grid is empty");
  std::vector<std::uint8_t> means(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) {
      // The grid rounds up, so 20 pixels with side 6 make 4 columns, the last 2 wide. Counting the
      // pixels read averages such cut squares correctly, and n / 2 rounds the quotient.
      std::uint64_t sum = 0, n = 0;
      for (std::int32_t y = r * side; y < std::min(s.rows, (r + 1) * side); ++y)
        for (std::int32_t x = c * side; x < std::min(s.cols, (c + 1) * side); ++x, ++n) sum += s.row(y)[x];
      means[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>((sum + n / 2) / n);
    }
  const auto mean_at = [&](std::int32_t r, std::int32_t c) {
    return means[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
  };
  const float relief = static_cast<float>(std::clamp(o.relief, 0.0, 50.0));
  constexpr float lx = -0.49999997f, ly = -0.49999997f, lz = kLightRoot;
  const float inverse = 1.0f / static_cast<float>(side);
  // Locates a coordinate in the grid: the square index and the fraction in it.
  const auto locate = [inverse](float p, std::int32_t count, std::int32_t* index, float* fraction) {
    const float u = (p + 0.5f) * inverse;
    const float fu = std::floor(u);
    // Positions off the grid get fraction 0 or 1, where the cushion is 0, so the outermost squares
    // slope down to ground level.
    if (fu < 0) {
      *index = 0;
      *fraction = 0;
    } else if (fu > count - 1) {
      *index = count - 1;
      *fraction = 1;
    } else {
      *index = static_cast<std::int32_t>(fu);
      *fraction = u - fu;
    }
  };
  // Rises from 0 at the rim to 1 over the outer quarter, then stays flat: with side 8, pixel 0
  // (fraction 0.0625) gets 0.25 and pixel 2 (0.3125) gets 1.
  const auto cushion = [](float f) { return std::clamp(4 * std::min(f, 1 - f), 0.0f, 1.0f); };
  const auto height = [&](float px, float py) {
    std::int32_t c = 0, r = 0;
    float fx = 0, fy = 0;
    locate(px, cols, &c, &fx);
    locate(py, rows, &r, &fy);
    return mean_at(r, c) / 255.0f * cushion(fx) * cushion(fy);
  };
  fill_rect(d, rect, [&](std::int32_t x, std::int32_t y) -> std::uint8_t {
    float v = mean_at(std::min(y / side, rows - 1), std::min(x / side, cols - 1));
    if (relief != 0) {
      const float fxp = static_cast<float>(x), fyp = static_cast<float>(y);
      const float nx = -relief * (height(fxp + 1, fyp) - height(fxp - 1, fyp)) / 2;
      const float ny = -relief * (height(fxp, fyp + 1) - height(fxp, fyp - 1)) / 2;
      const float n = 1 / std::sqrt(nx * nx + ny * ny + 1);
      const float shade = n * (lz + nx * lx + ny * ly);
      // 1 - lz makes the factor 1 on flat ground. The 0.5 rounds at the cast and must follow the
      // clamp: 255.5 still truncates to 255.
      v = std::clamp((1 - lz + std::max(shade, 0.0f)) * v, 0.0f, 255.0f) + 0.5f;
    }
    return static_cast<std::uint8_t>(v);
  });
  return true;
}

}  // namespace photodoc::fast
