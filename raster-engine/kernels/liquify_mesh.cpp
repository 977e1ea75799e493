/*
 * Keeps a grid of displacements over a picture plane, lets brush dabs edit it, and hands it on as
 * sampled values, packed texels or a remap field. mesh_alloc sizes a mesh first; the public
 * sampling and editing functions then check mesh_valid and leave an inconsistent mesh alone. A dab
 * finds the nodes under the brush, weighs them by falloff and writes them in place. Tools that
 * move the picture work backwards: each node picks the point it should now show and adds the
 * displacement found there, looked up by way of a copy taken before the dab. Freeze weights share
 * the grid and hold back the displacement brushes and reconstruct_all, but not restore_all.
 */
#include "raster-engine/kernels/liquify_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::liquify {

namespace {

// NaN fails both comparisons and comes back unchanged, which is why apply_dab and reconstruct_all
// test results in the form !(p > 0), which turns NaN away as well.
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

float brush_radius(float size) { return std::max(clampf(size, 1, 15000) * 0.5f, 0.5f); }

// Picture pixels per node, not always whole: 10 columns at cell size 3 make 4 nodes of 2.5 pixels
// each.
float cell_w(const Mesh& m) { return static_cast<float>(m.cols) / static_cast<float>(m.fieldW); }
float cell_h(const Mesh& m) { return static_cast<float>(m.rows) / static_cast<float>(m.fieldH); }

std::size_t node_count(const Mesh& m) { return static_cast<std::size_t>(m.fieldW) * static_cast<std::size_t>(m.fieldH); }

// Bilinear blend of one array at a picture point, the outer nodes held
// beyond the grid.
float sample_array(const Mesh& m, const std::vector<float>& a, float x, float y) {
  // Node centres sit half a cell in, hence the -0.5. With 400 columns and 100 nodes, x = 2 gives
  // 0, exactly node 0, and x = 4 gives 0.5, midway to node 1.
  const float gx = x * static_cast<float>(m.fieldW) / static_cast<float>(m.cols) - 0.5f;
  const float gy = y * static_cast<float>(m.fieldH) / static_cast<float>(m.rows) - 0.5f;
  if (!std::isfinite(gx) || !std::isfinite(gy)) return 0;
  const float fi = std::floor(gx), fj = std::floor(gy);
  const float fx = gx - fi, fy = gy - fj;
  const auto index = [](float v, std::int32_t n) {
    // The clamp comes before the cast because converting an out-of-range float to an integer is
    // undefined. Past an edge both indices coincide, so the blend's differences are zero and the
    // fraction no longer matters.
    return static_cast<std::size_t>(std::clamp(static_cast<double>(v), 0.0, static_cast<double>(n - 1)));
  };
  const std::size_t i0 = index(fi, m.fieldW), i1 = index(fi + 1, m.fieldW);
  const std::size_t j0 = index(fj, m.fieldH), j1 = index(fj + 1, m.fieldH);
  const std::size_t w = static_cast<std::size_t>(m.fieldW);
  const float top = a[j0 * w + i0] + (a[j0 * w + i1] - a[j0 * w + i0]) * fx;
  const float bottom = a[j1 * w + i0] + (a[j1 * w + i1] - a[j1 * w + i0]) * fx;
  return top + (bottom - top) * fy;
}

// The dx and dy of a node rectangle as they were before a dab.
struct RectCopy {
  IRect rect;
  std::vector<float> dx, dy;

  // r must lie inside the grid, as the rectangles from dab_node_rect do; an empty one copies
  // nothing.
  RectCopy(const Mesh& m, const IRect& r) : rect(r) {
    const std::size_t n = static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
    dx.resize(n);
    dy.resize(n);
    for (std::int32_t j = r.top; j < r.bottom; ++j) {
      const std::size_t from = static_cast<std::size_t>(j) * static_cast<std::size_t>(m.fieldW) +
                               static_cast<std::size_t>(r.left);
      const std::size_t to = static_cast<std::size_t>(j - r.top) * static_cast<std::size_t>(r.width());
      std::memcpy(dx.data() + to, m.dx.data() + from, sizeof(float) * static_cast<std::size_t>(r.width()));
      std::memcpy(dy.data() + to, m.dy.data() + from, sizeof(float) * static_cast<std::size_t>(r.width()));
    }
  }
  bool holds(std::int64_t i, std::int64_t j) const {
    return i >= rect.left && i < rect.right && j >= rect.top && j < rect.bottom;
  }
  std::size_t at(std::int64_t i, std::int64_t j) const {
    return static_cast<std::size_t>((j - rect.top) * rect.width() + (i - rect.left));
  }
};

// The field before the dab at a picture point: from the copy when its four
// nodes lie in it, else from the mesh (whose nodes outside the copy are
// untouched by the dab).
Displacement old_field(const Mesh& m, const RectCopy& c, float x, float y) {
  const float gx = x * static_cast<float>(m.fieldW) / static_cast<float>(m.cols) - 0.5f;
  const float gy = y * static_cast<float>(m.fieldH) / static_cast<float>(m.rows) - 0.5f;
  // The 1e8 limit keeps the integer casts valid. Anything beyond it goes to sample_displacement,
  // which clamps to the grid or returns zero.
  if (std::isfinite(gx) && std::isfinite(gy) && std::abs(gx) < 1e8f && std::abs(gy) < 1e8f) {
    const float fi = std::floor(gx), fj = std::floor(gy);
    const auto i0 = static_cast<std::int64_t>(fi), j0 = static_cast<std::int64_t>(fj);
    if (c.holds(i0, j0) && c.holds(i0 + 1, j0 + 1)) {
      const float fx = gx - fi, fy = gy - fj;
      const auto lerp = [&](const std::vector<float>& a) {
        const float top = a[c.at(i0, j0)] + (a[c.at(i0 + 1, j0)] - a[c.at(i0, j0)]) * fx;
        const float bottom = a[c.at(i0, j0 + 1)] + (a[c.at(i0 + 1, j0 + 1)] - a[c.at(i0, j0 + 1)]) * fx;
        return top + (bottom - top) * fy;
      };
      return {lerp(c.dx), lerp(c.dy)};
    }
  }
  return sample_displacement(m, x, y);
}

}  // namespace

// The two tools excluded here are the ones that shift nodes by vx and vy in apply_dab; the others
// act the same whether or not the pointer moves.
bool tool_is_stationary(std::int32_t tool) { return tool != kForwardWarp && tool != kPushLeft; }

std::int32_t cell_size_for(std::int32_t cols, std::int32_t rows) {
  const std::int64_t c64 = std::max<std::int64_t>(cols, 1), r64 = std::max<std::int64_t>(rows, 1);
  if (c64 * r64 <= kMaxNodes) return 1;
  // The square root is only an estimate, because partial cells at the borders count as whole ones.
  // For 6001 x 5999 it gives 3, which makes 2001 x 2000 = 4,002,000 nodes, so the loop moves on to
  // 4 and 1501 x 1500.
  std::int64_t c = std::max<std::int64_t>(
      2, static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(c64 * r64) / static_cast<double>(kMaxNodes)))));
  while (((c64 + c - 1) / c) * ((r64 + c - 1) / c) > kMaxNodes) ++c;
  return static_cast<std::int32_t>(c);
}

bool mesh_alloc(std::int32_t cols, std::int32_t rows, Mesh* mesh, std::string* error) {
  if (mesh == nullptr) return false;
  if (cols < 1 || rows < 1) return refuse(error, "liquify: the plane is empty");
  if (cols > kMaxPlaneSide || rows > kMaxPlaneSide) return refuse(error, "liquify: the plane is larger than a plane can be");
  const std::int32_t c = cell_size_for(cols, rows);
  // Built aside and moved in at the end, so a failed allocation leaves the caller's mesh as it
  // was.
  Mesh made;
  made.cols = cols;
  made.rows = rows;
  made.fieldW = (cols + c - 1) / c;
  made.fieldH = (rows + c - 1) / c;
  try {
    made.dx.assign(node_count(made), 0.0f);
    made.dy.assign(node_count(made), 0.0f);
    made.freeze.assign(node_count(made), 0.0f);
  } catch (const std::bad_alloc&) {
    return refuse(error, "liquify: could not allocate the mesh");
  }
  *mesh = std::move(made);
  return true;
}

// The samplers and tools index without bounds checks of their own, so they rely on all three
// arrays matching the grid size tested here.
bool mesh_valid(const Mesh& m) {
  if (m.cols < 1 || m.rows < 1 || m.fieldW < 1 || m.fieldH < 1) return false;
  if (m.cols > kMaxPlaneSide || m.rows > kMaxPlaneSide || m.fieldW > m.cols || m.fieldH > m.rows) return false;
  const std::size_t n = node_count(m);
  return m.dx.size() == n && m.dy.size() == n && m.freeze.size() == n;
}

// Freeze weights do not count, and a negative zero left by scaling compares equal to zero.
bool mesh_is_identity(const Mesh& m) {
  const auto zero = [](float v) { return v == 0.0f; };
  return std::all_of(m.dx.begin(), m.dx.end(), zero) && std::all_of(m.dy.begin(), m.dy.end(), zero);
}

bool mesh_has_freeze(const Mesh& m) {
  return std::any_of(m.freeze.begin(), m.freeze.end(), [](float v) { return v > 0.0f; });
}

Displacement sample_displacement(const Mesh& m, float x, float y) {
  if (!mesh_valid(m)) return {};
  return {sample_array(m, m.dx, x, y), sample_array(m, m.dy, x, y)};
}

void sample_displacement_row(const Mesh& m, const float* xs, std::int32_t count, float y, float* dx, float* dy) {
  // Cleared first, so an invalid mesh or a non-finite coordinate leaves zeros, matching what the
  // single-point sampler returns.
  std::fill(dx, dx + count, 0.0f);
  std::fill(dy, dy + count, 0.0f);
  if (!mesh_valid(m)) return;
  // sample_array's arithmetic, its row half once for the run.
  const float gy = y * static_cast<float>(m.fieldH) / static_cast<float>(m.rows) - 0.5f;
  if (!std::isfinite(gy)) return;
  const float fj = std::floor(gy);
  const float fy = gy - fj;
  const auto index = [](float v, std::int32_t n) {
    return static_cast<std::size_t>(std::clamp(static_cast<double>(v), 0.0, static_cast<double>(n - 1)));
  };
  const std::size_t w = static_cast<std::size_t>(m.fieldW);
  // Both node rows depend on y alone and are fixed for the run. Keep this arithmetic in step with
  // sample_array, or the two samplers will disagree.
  const std::size_t r0 = index(fj, m.fieldH) * w, r1 = index(fj + 1, m.fieldH) * w;
  const float *x0 = m.dx.data() + r0, *x1 = m.dx.data() + r1, *y0 = m.dy.data() + r0, *y1 = m.dy.data() + r1;
  for (std::int32_t j = 0; j < count; ++j) {
    const float gx = xs[j] * static_cast<float>(m.fieldW) / static_cast<float>(m.cols) - 0.5f;
    if (!std::isfinite(gx)) continue;
    const float fi = std::floor(gx);
    const float fx = gx - fi;
    const std::size_t i0 = index(fi, m.fieldW), i1 = index(fi + 1, m.fieldW);
    const float top_x = x0[i0] + (x0[i1] - x0[i0]) * fx, bottom_x = x1[i0] + (x1[i1] - x1[i0]) * fx;
    const float top_y = y0[i0] + (y0[i1] - y0[i0]) * fx, bottom_y = y1[i0] + (y1[i1] - y1[i0]) * fx;
    dx[j] = top_x + (bottom_x - top_x) * fy;
    dy[j] = top_y + (bottom_y - top_y) * fy;
  }
}

preview::DisplacementField displacement_field_of(const Mesh& mesh) {
  return preview::DisplacementField::of_rows(
      [&mesh](const float* xs, std::int32_t count, float y, float* dx, float* dy) {
        sample_displacement_row(mesh, xs, count, y, dx, dy);
      });
}

float sample_freeze(const Mesh& m, float x, float y) {
  if (!mesh_valid(m)) return 0;
  return sample_array(m, m.freeze, x, y);
}

// t is the distance from the centre divided by the radius; NaN gives 0. The weight is 1 up to k,
// then falls along a smoothstep to 0 at the rim. At density 50, k is 0.49, so t = 0.745 gives u =
// 0.5 and a weight of 0.5.
float brush_falloff(float t, float density) {
  if (!(t < 1.0f)) return 0;
  if (t <= 0.0f) return 1;
  // The factor 0.98 keeps 1 - k at 0.02 or more, so the next division is never by zero, even at
  // density 100.
  const float k = clampf(density, 0, 100) / 100.0f * 0.98f;
  const float u = clampf((t - k) / (1.0f - k), 0, 1);
  return 1.0f - u * u * (3.0f - 2.0f * u);
}

IRect dab_node_rect(const Mesh& m, std::int32_t margin, float x, float y, float radius) {
  if (!(radius > 0) || !mesh_valid(m) || !std::isfinite(x) || !std::isfinite(y)) return {};
  const double cw = cell_w(m), ch = cell_h(m);
  // Doubles and clamps keep far points and wide margins from overflowing.
  const auto lim = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
  // With one-pixel cells, x = 10, radius 3 and margin 0, left is 7 and right is 13, which is
  // exclusive, so columns 7 to 12 are taken.
  const std::int32_t left = std::max(lim(std::floor((x - radius) / cw) - margin), 0);
  const std::int32_t top = std::max(lim(std::floor((y - radius) / ch) - margin), 0);
  const std::int32_t right = std::clamp(lim(std::ceil((x + radius) / cw) + margin), 0, m.fieldW);
  const std::int32_t bottom = std::clamp(lim(std::ceil((y + radius) / ch) + margin), 0, m.fieldH);
  if (left >= right || top >= bottom) return {};
  return {top, left, bottom, right};
}

IRect apply_dab(Mesh& m, const Dab& dab, const Brush& brush) {
  if (!mesh_valid(m) || dab.tool < 0 || dab.tool > 9) return {};
  const float p = clampf(brush.pressure, 0, 100) / 100.0f * clampf(dab.tablet, 0, 1);
  const float g = clampf(brush.rate, 0, 100) / 100.0f;
  const float r = brush_radius(brush.size);
  const bool mask_tool = dab.tool == kFreezeMask || dab.tool == kThawMask;
  if (!(p > 0) && !mask_tool) return {};
  // Without a margin, these are the only nodes the dab may write; the copies below are wider
  // because they are only read.
  const IRect n = dab_node_rect(m, 0, dab.x, dab.y, r);
  if (n.empty()) return n;
  const float cw = cell_w(m), ch = cell_h(m);
  const std::size_t fw = static_cast<std::size_t>(m.fieldW);
  // Calls f(index, node x, node y, weight) for the nodes inside the disc, in
  // row bands: f writes only its own node and reads the mesh as it was.
  const auto each_node = [&](auto&& f) {
    fast::parallel_bands(n, 0, [&](const IRect& band) {
      for (std::int32_t j = band.top; j < band.bottom; ++j) {
        const float py = (static_cast<float>(j) + 0.5f) * ch;
        for (std::int32_t i = n.left; i < n.right; ++i) {
          const float px = (static_cast<float>(i) + 0.5f) * cw;
          const float w = brush_falloff(std::hypot(px - dab.x, py - dab.y) / r, brush.density);
          if (w > 0) f(static_cast<std::size_t>(j) * fw + static_cast<std::size_t>(i), i, j, px, py, w);
        }
      }
    });
  };
  if (mask_tool) {
    const float s = dab.tool == kFreezeMask ? 1.0f : -1.0f;
    each_node([&](std::size_t k, std::int32_t, std::int32_t, float, float, float w) {
      // Masks ignore the rate. At full pressure the centre gains 0.15 per dab, so seven dabs
      // freeze it completely, the last one being clamped to 1.
      m.freeze[k] = clampf(m.freeze[k] + s * 0.15f * p * w, 0, 1);
    });
    return n;
  }
  if (dab.tool == kReconstruct) {
    each_node([&](std::size_t k, std::int32_t, std::int32_t, float, float, float w) {
      const float q = w * (1.0f - m.freeze[k]);
      if (q <= 0) return;
      // Shrinks the displacement towards zero by at most a tenth per dab, so it cannot overshoot.
      // Rate 80 at full strength gives 0.92, turning 100 pixels into 92.
      const float f = 1.0f - 0.1f * g * p * q;
      m.dx[k] *= f;
      m.dy[k] *= f;
    });
    return n;
  }
  if (dab.tool == kSmooth) {
    // One extra node on each side supplies the neighbours of the outermost nodes. Averaging from
    // the copy keeps the result independent of the order in which nodes are visited.
    const RectCopy c(m, dab_node_rect(m, 1, dab.x, dab.y, r));
    each_node([&](std::size_t k, std::int32_t i, std::int32_t j, float, float, float w) {
      const float q = w * (1.0f - m.freeze[k]);
      if (q <= 0) return;
      float sx = 0, sy = 0;
      int count = 0;
      for (std::int32_t b = j - 1; b <= j + 1; ++b) {
        for (std::int32_t a = i - 1; a <= i + 1; ++a) {
          // At the grid's border the mean uses fewer nodes, four in a corner. The node itself is
          // in the copy, so count is never zero.
          if (!c.holds(a, b)) continue;
          sx += c.dx[c.at(a, b)];
          sy += c.dy[c.at(a, b)];
          ++count;
        }
      }
      const float t = 0.25f * g * p * q;
      m.dx[k] += (sx / static_cast<float>(count) - m.dx[k]) * t;
      m.dy[k] += (sy / static_cast<float>(count) - m.dy[k]) * t;
    });
    return n;
  }
  // An upper bound, in pixels, on how far from its node a sampling point can land. It must grow
  // with any strength constant changed in the switch below, or lookups will leave the copy.
  float reach = 0;
  if (dab.tool == kTwirlClockwise || dab.tool == kTwirlCounterclockwise) reach = r * 0.035f * g * p;
  else if (dab.tool == kPucker || dab.tool == kBloat) reach = r * 0.05f * g * p;
  else reach = p * std::hypot(dab.vx, dab.vy);
  // Converts the reach to nodes along the finer axis, plus two for the bilinear neighbours. Pucker
  // with size 150, rate 100 and full pressure reaches 3.75 pixels, so one-pixel cells get a margin
  // of 6.
  const double margin = std::ceil(static_cast<double>(reach) / std::min(cw, ch)) + 2;
  const RectCopy c(m, dab_node_rect(m, static_cast<std::int32_t>(std::clamp(margin, 2.0, 65536.0)), dab.x, dab.y, r));
  each_node([&](std::size_t k, std::int32_t, std::int32_t, float px, float py, float w) {
    // A fully frozen node has q = 0 and keeps its displacement; a partly frozen one moves in
    // proportion.
    const float q = w * (1.0f - m.freeze[k]);
    if (q <= 0) return;
    const float a = p * q;
    const float ox = px - dab.x, oy = py - dab.y;
    // (sx, sy) is the point of the current picture that this node will show, so it moves opposite
    // to the visible effect.
    float sx = px, sy = py;
    switch (dab.tool) {
      case kForwardWarp:
        // Dragging right by 10 at full weight makes the node at 50 show what was at 40, which
        // carries the picture right with the pointer.
        sx = px - a * dab.vx;
        sy = py - a * dab.vy;
        break;
      case kTwirlClockwise:
      case kTwirlCounterclockwise: {
        // With y growing downwards a negative angle turns the sampling point counterclockwise, so
        // the picture itself turns clockwise.
        const float theta = 0.035f * g * p * a * (dab.tool == kTwirlClockwise ? -1.0f : 1.0f);
        const float cs = std::cos(theta), sn = std::sin(theta);
        sx = dab.x + ox * cs - oy * sn;
        sy = dab.y + ox * sn + oy * cs;
        break;
      }
      case kPucker: {
        // Sampling further out than the node draws the surroundings in towards the centre; Bloat
        // samples nearer in and spreads the centre out.
        const float f = 1.0f + 0.05f * g * p * a;
        sx = dab.x + ox * f;
        sy = dab.y + oy * f;
        break;
      }
      case kBloat: {
        const float f = std::max(1.0f - 0.05f * g * p * a, 0.125f);
        sx = dab.x + ox * f;
        sy = dab.y + oy * f;
        break;
      }
      default:  // Push Left
        // The offset is the movement turned by a right angle. Moving right by 10 samples 10 pixels
        // lower at full weight, so the picture shifts up, to the left of the direction of travel.
        sx = px - a * dab.vy;
        sy = py + a * dab.vx;
        break;
    }
    const Displacement old = old_field(m, c, sx, sy);
    // Chains the two warps: the node shows the old picture at s, which itself showed the source at
    // s + old. Subtracting the node's position leaves its new displacement.
    const float ndx = sx - px + old.dx, ndy = sy - py + old.dy;
    // A non-finite result keeps the previous value. The limit is also the range that pack_texel
    // can encode.
    m.dx[k] = std::isfinite(ndx) ? clampf(ndx, -kMaxDisplacement, kMaxDisplacement) : m.dx[k];
    m.dy[k] = std::isfinite(ndy) ? clampf(ndy, -kMaxDisplacement, kMaxDisplacement) : m.dy[k];
  });
  return n;
}

void reconstruct_all(Mesh& m, float amount) {
  if (!mesh_valid(m)) return;
  const float a = clampf(amount, 0, 100) / 100.0f;
  if (!(a > 0)) return;
  for (std::size_t k = 0; k < m.dx.size(); ++k) {
    // Stores an exact zero for unfrozen nodes at full amount, where multiplying by zero would turn
    // an infinity into NaN.
    if (a >= 1 && m.freeze[k] <= 0) {
      m.dx[k] = 0;
      m.dy[k] = 0;
      continue;
    }
    // Amount 50 on a half-frozen node gives 0.75, so a quarter of its displacement goes; a fully
    // frozen node keeps all of it.
    const float f = 1.0f - a * (1.0f - m.freeze[k]);
    m.dx[k] *= f;
    m.dy[k] *= f;
  }
}

// Clears frozen nodes too and leaves the freeze weights in place, unlike reconstruct_all.
void restore_all(Mesh& m) {
  if (!mesh_valid(m)) return;
  std::fill(m.dx.begin(), m.dx.end(), 0.0f);
  std::fill(m.dy.begin(), m.dy.end(), 0.0f);
}

void thaw_all(Mesh& m) {
  if (!mesh_valid(m)) return;
  std::fill(m.freeze.begin(), m.freeze.end(), 0.0f);
}

void resample_mesh(const Mesh& from, Mesh& into) {
  if (!mesh_valid(from) || !mesh_valid(into)) return;
  // Source pixels per target pixel. Going from 1000 columns to 2000 gives 0.5, so a displacement
  // of 10 becomes 20, while freeze weights carry over unscaled.
  const float sx = static_cast<float>(from.cols) / static_cast<float>(into.cols);
  const float sy = static_cast<float>(from.rows) / static_cast<float>(into.rows);
  const float cw = cell_w(into), ch = cell_h(into);
  for (std::int32_t j = 0; j < into.fieldH; ++j) {
    for (std::int32_t i = 0; i < into.fieldW; ++i) {
      const float px = (static_cast<float>(i) + 0.5f) * cw * sx, py = (static_cast<float>(j) + 0.5f) * ch * sy;
      const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(into.fieldW) + static_cast<std::size_t>(i);
      into.dx[k] = sample_array(from, from.dx, px, py) / sx;
      into.dy[k] = sample_array(from, from.dy, px, py) / sy;
      into.freeze[k] = sample_array(from, from.freeze, px, py);
    }
  }
}

// Converts to binary16, rounding to nearest with ties to even. For 1.0 the rebiased exponent is 15
// and the result 0x3c00.
std::uint16_t half_from_float(float value) {
  const std::uint32_t f = std::bit_cast<std::uint32_t>(value);
  const std::uint16_t sign = static_cast<std::uint16_t>((f >> 16) & 0x8000u);
  const std::uint32_t exp = (f >> 23) & 0xffu;
  std::uint32_t mant = f & 0x7fffffu;
  // The forced 0x200 bit keeps a NaN from becoming infinity when its remaining mantissa bits are
  // shifted away.
  if (exp == 0xffu) return static_cast<std::uint16_t>(sign | 0x7c00u | (mant != 0 ? 0x200u | (mant >> 13) : 0u));
  const std::int32_t e = static_cast<std::int32_t>(exp) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7c00u);
  if (e <= 0) {
    // Below 2^-25 the value is under half the smallest subnormal, so it becomes a signed zero.
    if (e < -10) return sign;
    // Subnormals have no implied leading one, so it is made explicit before shifting. Rounding up
    // from the largest subnormal gives 0x400, the smallest normal value.
    mant |= 0x800000u;
    const std::uint32_t shift = static_cast<std::uint32_t>(14 - e);
    std::uint32_t h = mant >> shift;
    const std::uint32_t rest = mant & ((1u << shift) - 1u), halfway = 1u << (shift - 1u);
    if (rest > halfway || (rest == halfway && (h & 1u) != 0)) ++h;
    return static_cast<std::uint16_t>(sign | h);
  }
  std::uint32_t h = (static_cast<std::uint32_t>(e) << 10) | (mant >> 13);
  const std::uint32_t rest = mant & 0x1fffu;
  // A carry out of the mantissa moves into the exponent, up to infinity.
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1u) != 0)) ++h;
  return static_cast<std::uint16_t>(sign | h);
}

float float_from_half(std::uint16_t half) {
  const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
  const std::uint32_t exp = (half >> 10) & 0x1fu, mant = half & 0x3ffu;
  if (exp == 0x1fu) return std::bit_cast<float>(sign | 0x7f800000u | (mant << 13));
  if (exp == 0) {
    // Subnormals count in steps of 2^-24.
    const float v = std::ldexp(static_cast<float>(mant), -24);
    return sign != 0 ? -v : v;
  }
  // 112 is the difference between the exponent biases, 127 and 15, so 0x3c00 becomes exponent 127,
  // which is 1.0.
  return std::bit_cast<float>(sign | ((exp + 112u) << 23) | (mant << 13));
}

// Splits the value so that the whole part survives half precision: floor(d) + 1024 lies in 1 to
// 2047, which fits binary16's 11 significant bits exactly. For -3.25 the floor is -4, giving R =
// 1020 / 2048 and G = 0.75, and unpack_texel returns 1020 - 1024 + 0.75. Non-finite input packs as
// zero.
Texel pack_texel(float value) {
  const float d = std::isfinite(value) ? clampf(value, -kMaxDisplacement, kMaxDisplacement) : 0.0f;
  const float whole = std::floor(d);
  return {half_from_float((whole + 1024.0f) / 2048.0f), half_from_float(d - whole), half_from_float(0.0f),
          half_from_float(1.0f)};
}

float unpack_texel(const Texel& t) { return float_from_half(t.r) * 2048.0f - 1024.0f + float_from_half(t.g); }

void pack_displacement(const Mesh& m, std::vector<std::uint16_t>* packX, std::vector<std::uint16_t>* packY) {
  if (packX == nullptr || packY == nullptr) return;
  // Emptied before the check, so an invalid mesh yields empty vectors rather than stale texels.
  packX->clear();
  packY->clear();
  if (!mesh_valid(m)) return;
  packX->resize(4 * node_count(m));
  packY->resize(4 * node_count(m));
  for (std::size_t k = 0; k < node_count(m); ++k) {
    const Texel x = pack_texel(m.dx[k]), y = pack_texel(m.dy[k]);
    std::memcpy(packX->data() + 4 * k, &x, sizeof x);
    std::memcpy(packY->data() + 4 * k, &y, sizeof y);
  }
}

fast::RemapField field_of(const Mesh& m) {
  fast::RemapField f;
  f.amount = 1;
  // An invalid mesh returns here before any pointer into its arrays is handed out.
  if (!mesh_valid(m)) return f;
  f.dx = m.dx.data();
  f.dy = m.dy.data();
  f.width = m.fieldW;
  f.height = m.fieldH;
  // Ordered top, left, bottom, right and given in pixels, whereas width and height count nodes.
  f.area = {0, 0, m.rows, m.cols};
  return f;
}

fast::RemapOptions field_options() {
  fast::RemapOptions o;
  o.edge = static_cast<std::int32_t>(fast::RemapEdge::clamp);
  o.sampling = static_cast<std::int32_t>(fast::RemapSampling::bilinear);
  return o;
}

}  // namespace photodoc::liquify
