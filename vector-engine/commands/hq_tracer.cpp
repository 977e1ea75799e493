#include "vector-engine/commands/hq_tracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/numbers.h"
#include "platform/worker_pool.h"
#include "vector-engine/effects/curve_fitting.h"

namespace svgscene::hq {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Alpha below this is background: not traced.
constexpr int kOpaque = 128;
// Squared error, in tolerances, below which a curve fit is refined.
constexpr double kRefineFactor = 2.0;

struct Settings {
  bool monochrome = false;
  int curve_mode = 0;
  std::int64_t speckle_area = 16;
  int shift = 2;  // low bits dropped per channel
  int colour_step = 16;
  double corner = 60.0 / 180.0 * kPi;
  double segment = 4.0;
  int fit_passes = 10;
  double join = 45.0 / 180.0 * kPi;
  bool cut_out = false;
  int decimals = 8;
};

Settings settings_of(const KorviTraceConfig& c) {
  Settings s;
  s.monochrome = c.monochrome == 1;
  s.curve_mode = c.curveMode == 1 || c.curveMode == 2 ? c.curveMode : 0;
  const std::int64_t speckle = std::clamp<std::int64_t>(c.filterSpeckle, 0, 16);
  s.speckle_area = speckle * speckle;
  const int precision = std::max(1, c.colorPrecision);
  s.shift = precision > 8 ? 0 : 8 - precision;
  s.colour_step = std::clamp(c.colorStep, 0, 255);
  s.corner = std::clamp(c.cornerThreshold, 0, 180) / 180.0 * kPi;
  s.segment = std::isfinite(c.segmentLength) ? std::clamp(c.segmentLength, 3.5, 10.0) : 4.0;
  s.fit_passes = std::clamp(c.fitIterations, 1, 100);
  s.join = std::clamp(c.joinAngle, 0, 180) / 180.0 * kPi;
  s.cut_out = c.layering == 1;
  s.decimals = std::clamp(c.coordDecimals, 0, 8);
  return s;
}

// A picture-sized array left uninitialised: every pass that makes one
// writes each cell itself, in row bands, so its pages are first touched in
// parallel rather than zeroed on one thread.
template <typename T>
struct Grid {
  std::unique_ptr<T[]> cells;
  void allocate(std::size_t n) { cells.reset(new T[n]); }
  T& operator[](std::size_t i) { return cells[i]; }
  const T& operator[](std::size_t i) const { return cells[i]; }
  T* data() { return cells.get(); }
  const T* data() const { return cells.get(); }
};
using Labels = Grid<std::int32_t>;

struct Cluster {
  std::int64_t r = 0, g = 0, b = 0, n = 0;
  int seed_r = 0, seed_g = 0, seed_b = 0;
};

struct Patch {
  int cluster = 0;
  int first = 0;  // its first pixel in raster order: the top-left of its outline
  std::int64_t area = 0;
  int x0 = 0, y0 = 0;
  bool edge = false;   // touches the picture's border
  double filled = 0;  // area inside its outer outline
  std::vector<Point> outline;
  std::vector<std::vector<Point>> holes;  // cut-out layering only
  std::string d;
};

// Pixel clusters: every opaque pixel gets the index of its colour's cluster,
// transparent ones -1.
class Clustering {
 public:
  Clustering(const std::uint8_t* px, int w, int h, const Settings& s) : px_(px), w_(w), h_(h), s_(s) {}

  bool run(Labels& label, std::vector<std::array<int, 3>>& colours) {
    const std::size_t n = static_cast<std::size_t>(w_) * h_;
    label.allocate(n);
    if (s_.monochrome) {
      platform::parallel_bands(h_, 16, 0, [&](int first, int last) {
        for (std::size_t i = std::size_t(first) * w_; i < std::size_t(last) * w_; ++i) {
          const std::uint8_t* p = px_ + 4 * i;
          const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
          label[i] = p[3] < kOpaque ? -1 : luma < 128 ? 0 : 1;
        }
      });
      // White patches are traced only where they are holes in black ones.
      colours.push_back({0, 0, 0});
      colours.push_back({255, 255, 255});
      return true;
    }
    // Keys of the quantised colours, in row bands.
    const int bits = 8 - s_.shift;
    Grid<std::uint32_t> key;
    key.allocate(n);
    platform::parallel_bands(h_, 16, 0, [&](int first, int last) {
      for (std::size_t i = std::size_t(first) * w_; i < std::size_t(last) * w_; ++i) {
        const std::uint8_t* p = px_ + 4 * i;
        if (p[3] < kOpaque) {
          key[i] = kNone;
          continue;
        }
        key[i] = (std::uint32_t(p[0] >> s_.shift) << (2 * bits)) | (std::uint32_t(p[1] >> s_.shift) << bits) |
                 std::uint32_t(p[2] >> s_.shift);
      }
    });
    // Buckets of equal keys with their colour sums.
    std::unordered_map<std::uint32_t, std::int32_t> bucket_of;
    std::vector<Cluster> buckets;
    for (std::size_t i = 0; i < n; ++i) {
      if (key[i] == kNone) continue;
      auto [it, fresh] = bucket_of.try_emplace(key[i], static_cast<std::int32_t>(buckets.size()));
      if (fresh) buckets.emplace_back();
      Cluster& b = buckets[static_cast<std::size_t>(it->second)];
      const std::uint8_t* p = px_ + 4 * i;
      b.r += p[0];
      b.g += p[1];
      b.b += p[2];
      ++b.n;
      key[i] = static_cast<std::uint32_t>(it->second);  // from here on the bucket
    }
    // The most common colours seed clusters; rarer ones close to a seed join it.
    std::vector<std::int32_t> order(buckets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return buckets[a].n > buckets[b].n; });
    const int step = std::max(1, s_.colour_step);
    std::unordered_map<std::uint32_t, std::vector<int>> cells;
    const auto cell_key = [](int r, int g, int b) {
      return (std::uint32_t(r + 1) << 20) | (std::uint32_t(g + 1) << 10) | std::uint32_t(b + 1);
    };
    std::vector<Cluster> clusters;
    std::vector<std::int32_t> cluster_of(buckets.size(), 0);
    for (int bi : order) {
      const Cluster& b = buckets[static_cast<std::size_t>(bi)];
      const int r = static_cast<int>(b.r / b.n), g = static_cast<int>(b.g / b.n), bl = static_cast<int>(b.b / b.n);
      int best = -1, best_diff = 256;
      if (s_.colour_step > 0) {
        const int cr = r / step, cg = g / step, cb = bl / step;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dg = -1; dg <= 1; ++dg)
            for (int db = -1; db <= 1; ++db) {
              auto it = cells.find(cell_key(cr + dr, cg + dg, cb + db));
              if (it == cells.end()) continue;
              for (int c : it->second) {
                const Cluster& k = clusters[static_cast<std::size_t>(c)];
                const int diff = std::max({std::abs(k.seed_r - r), std::abs(k.seed_g - g), std::abs(k.seed_b - bl)});
                if (diff < s_.colour_step && diff < best_diff) best = c, best_diff = diff;
              }
            }
      }
      if (best < 0) {
        best = static_cast<int>(clusters.size());
        Cluster k;
        k.seed_r = r, k.seed_g = g, k.seed_b = bl;
        clusters.push_back(k);
        cells[cell_key(r / step, g / step, bl / step)].push_back(best);
      }
      Cluster& k = clusters[static_cast<std::size_t>(best)];
      k.r += b.r, k.g += b.g, k.b += b.b, k.n += b.n;
      cluster_of[static_cast<std::size_t>(bi)] = best;
    }
    for (const Cluster& k : clusters) {
      colours.push_back({static_cast<int>((k.r + k.n / 2) / k.n), static_cast<int>((k.g + k.n / 2) / k.n),
                         static_cast<int>((k.b + k.n / 2) / k.n)});
    }
    platform::parallel_bands(h_, 16, 0, [&](int first, int last) {
      for (std::size_t i = std::size_t(first) * w_; i < std::size_t(last) * w_; ++i) {
        label[i] = key[i] != kNone ? cluster_of[key[i]] : -1;
      }
    });
    return true;
  }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  const std::uint8_t* px_;
  int w_, h_;
  const Settings& s_;
};

struct Run {
  std::int32_t x0, x1, y, label;
};

std::int32_t root_of(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    i = parent[static_cast<std::size_t>(i)];
  }
  return i;
}

// Four-connected patches of one cluster, numbered in raster order of their
// first pixel. Works on runs of equal pixels, which flat pictures have few of.
// `label` becomes the patch index of each pixel (-1 for none).
std::vector<Patch> find_patches(Labels& label, int w, int h) {
  // Runs row by row, in row bands.
  std::vector<std::vector<Run>> rows(static_cast<std::size_t>(h));
  platform::parallel_bands(h, 16, 0, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const std::int32_t* row = label.data() + static_cast<std::size_t>(y) * w;
      std::vector<Run>& out = rows[static_cast<std::size_t>(y)];
      for (int x = 0; x < w;) {
        const std::int32_t c = row[x];
        int e = x + 1;
        while (e < w && row[e] == c) ++e;
        if (c >= 0) out.push_back({x, e, y, c});
        x = e;
      }
    }
  });
  std::vector<std::size_t> row_start(static_cast<std::size_t>(h) + 1, 0);
  for (std::size_t y = 0; y < rows.size(); ++y) row_start[y + 1] = row_start[y] + rows[y].size();
  std::vector<Run> runs;
  runs.reserve(row_start.back());
  for (auto& r : rows) {
    runs.insert(runs.end(), r.begin(), r.end());
    r = {};
  }
  std::vector<std::int32_t> parent(runs.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (int y = 1; y < h; ++y) {
    std::size_t above = row_start[static_cast<std::size_t>(y) - 1];
    const std::size_t above_end = row_start[static_cast<std::size_t>(y)];
    for (std::size_t i = row_start[static_cast<std::size_t>(y)]; i < row_start[static_cast<std::size_t>(y) + 1]; ++i) {
      const Run& r = runs[i];
      while (above < above_end && runs[above].x1 <= r.x0) ++above;
      for (std::size_t j = above; j < above_end && runs[j].x0 < r.x1; ++j) {
        if (runs[j].label != r.label) continue;
        const std::int32_t a = root_of(parent, static_cast<std::int32_t>(i));
        const std::int32_t b = root_of(parent, static_cast<std::int32_t>(j));
        // The earlier run stays the root: it holds the patch's first pixel.
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
    }
  }
  std::vector<Patch> patches;
  std::vector<std::int32_t> patch_of_root(runs.size(), -1);
  std::vector<std::int32_t> run_patch(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::int32_t root = root_of(parent, static_cast<std::int32_t>(i));
    std::int32_t& id = patch_of_root[static_cast<std::size_t>(root)];
    const Run& r = runs[i];
    if (id < 0) {
      id = static_cast<std::int32_t>(patches.size());
      Patch patch;
      patch.cluster = r.label;
      patch.first = static_cast<int>(static_cast<std::int64_t>(r.y) * w + r.x0);
      patches.push_back(std::move(patch));
    }
    Patch& patch = patches[static_cast<std::size_t>(id)];
    patch.area += r.x1 - r.x0;
    if (r.x0 == 0 || r.x1 == w || r.y == 0 || r.y + 1 == h) patch.edge = true;
    run_patch[i] = id;
  }
  // Pixels outside every run are already -1.
  platform::parallel_bands(h, 16, 0, [&](int first, int last) {
    const std::size_t end = row_start[static_cast<std::size_t>(last)];
    for (std::size_t i = row_start[static_cast<std::size_t>(first)]; i < end; ++i) {
      const Run& r = runs[i];
      std::int32_t* row = label.data() + static_cast<std::size_t>(r.y) * w;
      std::fill(row + r.x0, row + r.x1, run_patch[i]);
    }
  });
  return patches;
}

// Patches below the speckle area take the colour of the patch left of or
// above their first pixel (the larger of the two), so that thin lines and
// anti-aliased edges join what they touch instead of leaving holes; one with
// neither goes. Then the patches are found again. `label` holds clusters
// on entry and patch indexes on return.
std::vector<Patch> absorb_specks(Labels& label, int w, int h, std::int64_t speckle_area) {
  std::vector<Patch> patches = find_patches(label, w, h);
  if (speckle_area <= 1) return patches;
  std::vector<std::int32_t> becomes(patches.size(), -2);  // -2: keeps its cluster
  bool any = false;
  for (std::size_t id = 0; id < patches.size(); ++id) {
    const Patch& p = patches[id];
    if (p.area >= speckle_area) continue;
    any = true;
    const int x = p.first % w, y = p.first / w;
    // Earlier patches in raster order: already settled.
    std::int32_t best = -1;
    std::int64_t best_area = -1;
    for (const std::int64_t j : {x > 0 ? std::int64_t(p.first) - 1 : -1, y > 0 ? std::int64_t(p.first) - w : -1}) {
      if (j < 0) continue;
      const std::int32_t q = label[static_cast<std::size_t>(j)];
      if (q < 0) continue;
      const std::int32_t settled = becomes[static_cast<std::size_t>(q)];
      const std::int32_t cluster = settled == -2 ? patches[static_cast<std::size_t>(q)].cluster : settled;
      if (cluster >= 0 && patches[static_cast<std::size_t>(q)].area > best_area) {
        best = cluster;
        best_area = patches[static_cast<std::size_t>(q)].area;
      }
    }
    becomes[id] = best;
  }
  if (!any) return patches;
  platform::parallel_bands(h, 16, 0, [&](int first, int last) {
    for (std::size_t i = std::size_t(first) * w; i < std::size_t(last) * w; ++i) {
      const std::int32_t q = label[i];
      if (q < 0) continue;
      const std::int32_t to = becomes[static_cast<std::size_t>(q)];
      label[i] = to != -2 ? to : patches[static_cast<std::size_t>(q)].cluster;
    }
  });
  return find_patches(label, w, h);
}

// An outline of a patch on the pixel corners, walked with the patch on the
// right from the top-left corner of pixel (sx, sy) along its top side, one
// point per unit step: clockwise (on screen) round the outside from its first
// pixel, the other way round a hole. Diagonal neighbours are kept apart, as
// the patches are 4-connected. `top_done`, when given, marks every pixel
// whose top side the walk went along.
std::vector<Point> walk_outline(const Labels& patch_of, int w, int h, const Patch& patch, std::int32_t id, int sx,
                                int sy, std::vector<char>* top_done) {
  const auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && patch_of[static_cast<std::size_t>(y) * w + x] == id;
  };
  static constexpr int kDx[4] = {1, 0, -1, 0};
  static constexpr int kDy[4] = {0, 1, 0, -1};
  int x = sx, y = sy, d = 0;
  std::vector<Point> points;
  // A loop can never be longer than the four sides of every pixel.
  const std::int64_t limit = 4 * patch.area + 4;
  for (std::int64_t steps = 0; steps < limit; ++steps) {
    points.push_back({double(x), double(y)});
    if (d == 0 && top_done != nullptr) (*top_done)[static_cast<std::size_t>(y) * w + x] = 1;
    x += kDx[d];
    y += kDy[d];
    // The pixels ahead on the left and on the right of the direction of travel.
    int lx, ly, rx, ry;
    switch (d) {
      case 0: lx = x, ly = y - 1, rx = x, ry = y; break;
      case 1: lx = x, ly = y, rx = x - 1, ry = y; break;
      case 2: lx = x - 1, ly = y, rx = x - 1, ry = y - 1; break;
      default: lx = x - 1, ly = y - 1, rx = x, ry = y - 1; break;
    }
    if (!in(rx, ry)) d = (d + 1) % 4;
    else if (in(lx, ly)) d = (d + 3) % 4;
    // A hole's corner can be passed twice; the loop closes on its first edge.
    if (x == sx && y == sy && d == 0) break;
  }
  return points;
}

std::vector<Point> outer_outline(const Labels& patch_of, int w, int h, const Patch& patch, std::int32_t id) {
  return walk_outline(patch_of, w, h, patch, id, patch.first % w, patch.first / w, nullptr);
}

// For cut-out layering: every outline of a kept patch other than its outer
// one is a hole, found at the first pixel of each top side not yet walked.
void find_holes(const Labels& patch_of, int w, int h, std::vector<Patch>& patches, const std::vector<char>& kept) {
  std::vector<char> top_done(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < patches.size(); ++i) {
    if (!kept[i]) continue;
    const Patch& p = patches[i];
    walk_outline(patch_of, w, h, p, static_cast<std::int32_t>(i), p.first % w, p.first / w, &top_done);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      const std::int32_t id = patch_of[at];
      if (id < 0 || !kept[static_cast<std::size_t>(id)] || top_done[at]) continue;
      if (y > 0 && patch_of[at - static_cast<std::size_t>(w)] == id) continue;
      Patch& p = patches[static_cast<std::size_t>(id)];
      p.holes.push_back(walk_outline(patch_of, w, h, p, id, x, y, &top_done));
    }
  }
}

double signed_area(const std::vector<Point>& p) {
  double a = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const Point& u = p[i];
    const Point& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// The points where the outline turns (drops the unit steps along straight runs).
std::vector<Point> turning_points(const std::vector<Point>& u) {
  std::vector<Point> out;
  const std::size_t n = u.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = u[(i + n - 1) % n];
    const Point& b = u[i];
    const Point& c = u[(i + 1) % n];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) != 0) out.push_back(b);
  }
  return out;
}

double turn_angle(Point a, Point b, Point c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (lu == 0 || lv == 0) return 0;
  return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
}

// Indexes of the outline's corners: where the direction over a segment's
// length on either side turns by at least the threshold, the sharpest in
// its neighbourhood.
std::vector<int> find_corners(const std::vector<Point>& u, const Settings& s) {
  const int n = static_cast<int>(u.size());
  const int k = std::max(2, static_cast<int>(std::lround(s.segment)));
  if (n < 2 * k + 2) return {};
  std::vector<double> turn(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    turn[static_cast<std::size_t>(i)] = turn_angle(u[static_cast<std::size_t>((i - k + n) % n)],
                                                  u[static_cast<std::size_t>(i)],
                                                  u[static_cast<std::size_t>((i + k) % n)]);
  }
  std::vector<int> corners;
  for (int i = 0; i < n; ++i) {
    const double t = turn[static_cast<std::size_t>(i)];
    if (t < s.corner || t <= 1e-9) continue;
    bool peak = true;
    for (int j = -k; j <= k && peak; ++j) {
      if (j == 0) continue;
      const double o = turn[static_cast<std::size_t>((i + j + n) % n)];
      // Ties go to the first of equal turns.
      if (o > t || (o == t && j < 0)) peak = false;
    }
    if (peak) corners.push_back(i);
  }
  return corners;
}

// Smooths the staircase of the unit steps, the corners held where they are.
std::vector<Point> smoothed(const std::vector<Point>& u, const std::vector<int>& corners) {
  const std::size_t n = u.size();
  std::vector<char> pinned(n, 0);
  for (int c : corners) pinned[static_cast<std::size_t>(c)] = 1;
  std::vector<Point> a = u, b(n);
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      if (pinned[i]) {
        b[i] = a[i];
        continue;
      }
      const Point& p = a[(i + n - 1) % n];
      const Point& q = a[(i + 1) % n];
      b[i] = {(p.x + 2 * a[i].x + q.x) / 4, (p.y + 2 * a[i].y + q.y) / 4};
    }
    std::swap(a, b);
  }
  return a;
}

void simplify_run(const std::vector<Point>& p, std::size_t first, std::size_t last, double eps,
                  std::vector<Point>& out) {
  // Douglas-Peucker without recursion: a stack of ranges.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
  std::vector<char> keep(last - first + 1, 0);
  keep.front() = keep.back() = 1;
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (b <= a + 1) continue;
    const Point& pa = p[a];
    const Point& pb = p[b];
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::hypot(dx, dy);
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double dist = len > 0 ? std::abs((p[i].x - pa.x) * dy - (p[i].y - pa.y) * dx) / len
                                  : std::hypot(p[i].x - pa.x, p[i].y - pa.y);
      if (dist > worst) worst = dist, at = i;
    }
    if (worst > eps) {
      keep[at - first] = 1;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  for (std::size_t i = first + 1; i <= last; ++i) {
    if (keep[i - first]) out.push_back(p[i]);
  }
}

class PathWriter {
 public:
  PathWriter(double ox, double oy, int decimals) : ox_(ox), oy_(oy), decimals_(decimals) {}
  void move(Point p) { text_ += "M" + xy(p); }
  void line(Point p) { text_ += "L" + xy(p); }
  void cubic(const Cubic& c) { text_ += "C" + xy(c.c1) + " " + xy(c.c2) + " " + xy(c.end); }
  void close() { text_ += "Z"; }
  const std::string& text() const { return text_; }

 private:
  std::string xy(Point p) const {
    return platform::format_trimmed(p.x - ox_, decimals_) + " " + platform::format_trimmed(p.y - oy_, decimals_);
  }
  double ox_, oy_;
  int decimals_;
  std::string text_;
};

// The direction a piece leaves its start in, and arrives at its end in.
Point start_direction(const Cubic& c) {
  for (const Point& q : {c.c1, c.c2, c.end})
    if (q.x != c.start.x || q.y != c.start.y) return {q.x - c.start.x, q.y - c.start.y};
  return {};
}
Point end_direction(const Cubic& c) {
  for (const Point& q : {c.c2, c.c1, c.start})
    if (q.x != c.end.x || q.y != c.end.y) return {c.end.x - q.x, c.end.y - q.y};
  return {};
}

// The pieces of one run between corners: lines (handles on the ends) in
// polygon mode, else fitted cubics.
std::vector<Cubic> fit_run(const std::vector<Point>& ring, const Settings& s) {
  std::vector<Cubic> pieces;
  if (s.curve_mode == 1) {
    std::vector<Point> kept;
    simplify_run(ring, 0, ring.size() - 1, 1.0, kept);
    Point from = ring.front();
    for (const Point& p : kept) pieces.push_back({from, from, p, p}), from = p;
    return pieces;
  }
  std::vector<Point> p;
  p.reserve(ring.size());
  for (const Point& q : ring)
    if (p.empty() || p.back().x != q.x || p.back().y != q.y) p.push_back(q);
  if (p.size() >= 2) {
    // A first fit within a few times the tolerance is refined, up to the
    // asked number of passes, before the run is split.
    CurveFitContext context;
    context.first_pass_factor = kRefineFactor;
    context.max_passes = s.fit_passes;
    context.points = &p;
    context.knots.push_back({p.front(), {}, {}});
    const int last = static_cast<int>(p.size()) - 1;
    fit_cubic_range(context, 0, last, 0, 1.0, {p[1].x - p[0].x, p[1].y - p[0].y},
                    {p[last - 1].x - p[last].x, p[last - 1].y - p[last].y});
    pieces = chain_segments(context);
  }
  if (pieces.empty()) pieces.push_back({ring.front(), ring.front(), ring.back(), ring.back()});
  return pieces;
}

// One closed outline as a subpath: cut at its corners, each run between
// them fitted; a corner where the pieces on either side meet at less than
// the join angle is joined, its runs smoothed and fitted as one.
void write_ring(const std::vector<Point>& u, const Settings& s, PathWriter& out) {
  const std::vector<Point> turns = turning_points(u);
  if (s.curve_mode == 2 || u.size() < 12 || turns.size() < 3) {
    const std::vector<Point>& poly = turns.size() >= 3 ? turns : u;
    out.move(poly.front());
    for (std::size_t i = 1; i < poly.size(); ++i) out.line(poly[i]);
    out.close();
    return;
  }
  std::vector<int> corners = find_corners(u, s);
  const std::size_t n = u.size();
  std::vector<Point> smooth;
  std::vector<std::vector<Cubic>> runs;
  std::vector<Point> ring;  // the points of the run being fitted
  for (int round = 0; round < 2; ++round) {
    smooth = smoothed(u, corners);
    // Runs from corner to corner; with none, one run round from the start.
    std::vector<std::size_t> cuts(corners.begin(), corners.end());
    if (cuts.empty()) cuts.push_back(0);
    runs.clear();
    for (std::size_t r = 0; r < cuts.size(); ++r) {
      const std::size_t a = cuts[r];
      const std::size_t b = r + 1 < cuts.size() ? cuts[r + 1] : cuts.front() + n;
      ring.clear();
      for (std::size_t i = a; i <= b; ++i) ring.push_back(smooth[i % n]);
      runs.push_back(fit_run(ring, s));
    }
    if (corners.empty() || round == 1) break;
    std::vector<int> held;
    for (std::size_t r = 0; r < corners.size(); ++r) {
      const std::vector<Cubic>& before = runs[(r + runs.size() - 1) % runs.size()];
      const Point in = end_direction(before.back()), leave = start_direction(runs[r].front());
      if (turn_angle({0, 0}, in, {in.x + leave.x, in.y + leave.y}) >= s.join) held.push_back(corners[r]);
    }
    if (held.size() == corners.size()) break;
    corners = std::move(held);
  }
  out.move(runs.front().front().start);
  for (const std::vector<Cubic>& run : runs) {
    for (const Cubic& c : run) {
      // Nearly straight pieces are written as lines.
      const double len = distance(c.start, c.end);
      const auto off = [&](Point q) {
        if (!(len > 0)) return distance(q, c.start);
        return std::abs((q.x - c.start.x) * (c.end.y - c.start.y) - (q.y - c.start.y) * (c.end.x - c.start.x)) / len;
      };
      if (off(c.c1) < 0.05 && off(c.c2) < 0.05) out.line(c.end);
      else out.cubic(c);
    }
  }
  out.close();
}

std::string path_data(const Patch& patch, const Settings& s) {
  PathWriter out(patch.x0, patch.y0, s.decimals);
  write_ring(patch.outline, s, out);
  for (const std::vector<Point>& hole : patch.holes) write_ring(hole, s, out);
  return out.text();
}

std::string hex_colour(const std::array<int, 3>& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s = "#";
  for (int v : c) {
    s += kDigits[(v >> 4) & 15];
    s += kDigits[v & 15];
  }
  return s;
}

std::string trace(Grid<std::uint8_t> pixels, int w, int h, const Settings& s) {
  Labels label;
  std::vector<std::array<int, 3>> colours;
  Clustering(pixels.data(), w, h, s).run(label, colours);
  pixels.cells.reset();
  std::vector<Patch> patches = absorb_specks(label, w, h, s.speckle_area);
  const Labels patch_of = std::move(label);
  std::vector<std::int32_t> kept;
  for (std::size_t i = 0; i < patches.size(); ++i) {
    const Patch& p = patches[i];
    if (s.monochrome && p.cluster == 1 && p.edge) continue;
    if (p.area >= s.speckle_area) kept.push_back(static_cast<std::int32_t>(i));
  }
  if (s.cut_out) {
    std::vector<char> is_kept(patches.size(), 0);
    for (std::int32_t id : kept) is_kept[static_cast<std::size_t>(id)] = 1;
    find_holes(patch_of, w, h, patches, is_kept);
  }
  // Outlines and their path data are independent of each other.
  platform::parallel_bands(static_cast<int>(kept.size()), 8, 0, [&](int first, int last) {
    for (int k = first; k < last; ++k) {
      const std::int32_t id = kept[static_cast<std::size_t>(k)];
      Patch& patch = patches[static_cast<std::size_t>(id)];
      patch.outline = outer_outline(patch_of, w, h, patch, id);
      patch.filled = std::abs(signed_area(patch.outline));
      double x0 = w, y0 = h;
      for (const Point& p : patch.outline) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      patch.x0 = static_cast<int>(x0);
      patch.y0 = static_cast<int>(y0);
      patch.d = path_data(patch, s);
      patch.outline = {};
      patch.holes = {};
    }
  });
  // Larger shapes first: whatever lies in a hole is smaller, and is drawn over it.
  std::stable_sort(kept.begin(), kept.end(), [&](std::int32_t a, std::int32_t b) {
    return patches[static_cast<std::size_t>(a)].filled > patches[static_cast<std::size_t>(b)].filled;
  });
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Traced by Korvi -->\n";
  svg += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
         "\" height=\"" + std::to_string(h) + "\">\n";
  for (std::int32_t id : kept) {
    const Patch& patch = patches[static_cast<std::size_t>(id)];
    svg += "\t<path d=\"" + patch.d + "\" fill=\"" + hex_colour(colours[static_cast<std::size_t>(patch.cluster)]) +
           "\" transform=\"translate(" + std::to_string(patch.x0) + "," + std::to_string(patch.y0) + ")\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace

}  // namespace svgscene::hq

extern "C" char* korvi_trace_rgba(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                  const KorviTraceConfig* config) {
  if (rgba == nullptr || width < 1 || height < 1 || config == nullptr) return nullptr;
  if (width > svgscene::kMaxTraceSide || height > svgscene::kMaxTraceSide ||
      std::int64_t(width) * height > svgscene::kMaxTracePixels)
    return nullptr;
  try {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    svgscene::hq::Grid<std::uint8_t> pixels;
    pixels.allocate(bytes);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    platform::parallel_bands(height, 16, 0, [&](int first, int last) {
      std::memcpy(pixels.data() + row * first, rgba + row * first, row * static_cast<std::size_t>(last - first));
    });
    const std::string svg = svgscene::hq::trace(std::move(pixels), width, height, svgscene::hq::settings_of(*config));
    if (svg.find('\0') != std::string::npos) return nullptr;
    char* out = static_cast<char*>(std::malloc(svg.size() + 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, svg.c_str(), svg.size() + 1);
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" std::int32_t korvi_trace_free(char* svg) {
  std::free(svg);
  return 0;
}
