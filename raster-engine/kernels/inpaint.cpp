/*
 * Fills masked samples from their surroundings on private copies of the planes, so destinations
 * are written only once a fill has succeeded. inpaint checks its input, settles the method, and
 * has build_work cut out the rect plus a margin. Method 1 marches inwards from the hole's edge,
 * method 2 refines that result by transport and relaxation, and method 3 copies matching patches,
 * handing what it cannot fill to the march. The steps share one InpaintWork, whose mask and hole
 * count say what is still open; write_back then returns the rect.
 */
#include "raster-engine/kernels/inpaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <queue>
#include <set>
#include <tuple>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/distance_transform.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr const char* kNothingToFillFrom =
    "the selection leaves nothing to fill from: every pixel around the hole is inside it too";
// Arrival time of a sample the march has not reached, and solve's answer when neither neighbour is
// usable; any real candidate is smaller and wins the minimum.
constexpr float kFar = 1000000.0f;

// kBand covers both known samples on the hole's edge and samples already filled. Reads treat it
// like kKnown; kInside alone is off limits.
enum State : std::uint8_t { kKnown = 0, kBand = 1, kInside = 2 };

// Strides shorter than a row are refused, which rules out negative ones too.
bool views_ok(const View8& v) { return v.data != nullptr && v.cols > 0 && v.rows > 0 && v.stride >= v.cols; }

// Rounds a filled value to a byte; 254.5 and above give 255.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// Copies the rect and its margin into tightly packed planes and marks the holes. Everything in
// work, including the hole bounds, is in coordinates of the clipped area, so results need the
// area's offset to find their way back.
bool build_work(const View8* sources, int count, const IRect& rect, const std::uint8_t* mask, std::int64_t mask_stride,
                std::int32_t margin, InpaintWork& work, std::string* error) {
  if (sources == nullptr || count <= 0) return refuse(error, "the inpainting kernel needs at least one plane");
  const View8& p0 = sources[0];
  if (!views_ok(p0)) return refuse(error, "invalid plane view");
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > p0.rows || rect.right > p0.cols)
    return refuse(error, "the inpainting rect is not inside the source plane");
  // Clipping to the plane can leave the margin uneven: a rect from row 2 with margin 7 gets just
  // two rows above it.
  const IRect area{std::max(0, rect.top - margin), std::max(0, rect.left - margin),
                   std::min(p0.rows, rect.bottom + margin), std::min(p0.cols, rect.right + margin)};
  if (area.empty()) return refuse(error, "the inpainting rect does not touch the plane");
  work.area = area;
  work.width = area.width();
  work.height = area.height();
  work.count = count;
  const std::size_t n = static_cast<std::size_t>(work.width) * static_cast<std::size_t>(work.height);
  try {
    work.planes.assign(static_cast<std::size_t>(count), std::vector<std::uint8_t>(n));
    work.mask.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the inpainting work planes");
  }
  for (int k = 0; k < count; ++k) {
    const View8& s = sources[k];
    // Later planes may differ in size from the first as long as they cover the same area.
    if (!views_ok(s) || s.rows < area.bottom || s.cols < area.right) return refuse(error, "invalid plane view");
    for (std::int32_t y = 0; y < work.height; ++y)
      std::memcpy(work.planes[static_cast<std::size_t>(k)].data() + static_cast<std::size_t>(y) * work.width,
                  s.row(area.top + y) + area.left, static_cast<std::size_t>(work.width));
  }
  // The bounds start inverted, so a mask without holes leaves top at or beyond bottom, which later
  // code reads as empty. Bottom and right are exclusive.
  work.holes = 0;
  work.hole_top = work.height;
  work.hole_left = work.width;
  work.hole_bottom = 0;
  work.hole_right = 0;
  // The mask is addressed from the rect's corner and covers the rect alone, so margin samples are
  // never holes.
  for (std::int32_t i = 0; i < rect.height(); ++i) {
    const std::uint8_t* m = mask + i * mask_stride;
    const std::int32_t y = rect.top + i - area.top;
    for (std::int32_t j = 0; j < rect.width(); ++j) {
      // Soft masks are cut at one half: 127 keeps its source value, 128 is filled.
      if (m[j] < 128) continue;
      const std::int32_t x = rect.left + j - area.left;
      work.mask[static_cast<std::size_t>(y) * work.width + x] = 255;
      ++work.holes;
      work.hole_top = std::min(work.hole_top, y);
      work.hole_bottom = std::max(work.hole_bottom, y + 1);
      work.hole_left = std::min(work.hole_left, x);
      work.hole_right = std::max(work.hole_right, x + 1);
    }
  }
  return true;
}

// Fast marching over the work's current holes.
class FastMarching {
 public:
  // The radius is rounded up to whole samples: 2.3 gives a disc of radius 3. At least 1 keeps the
  // four direct neighbours in the disc.
  FastMarching(InpaintWork& work, double radius) : w_(work), eps_(std::clamp(static_cast<int>(std::ceil(radius)), 1, 64)) {}

  // Visits holes in order of their distance from the edge, giving each a time and then a value
  // drawn from samples already settled. Success leaves the mask clear, so a caller that still
  // needs the hole's shape must copy it first.
  bool run(std::string* error) {
    const std::int32_t W = w_.width, H = w_.height;
    const std::size_t n = static_cast<std::size_t>(W) * H;
    try {
      t_.assign(n, 0.0f);
      state_.assign(n, kKnown);
      values_.assign(static_cast<std::size_t>(w_.count), std::vector<float>(n));
    } catch (const std::bad_alloc&) {
      return refuse(error, "could not allocate the inpainting work planes");
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (w_.mask[i] != 0) {
        state_[i] = kInside;
        t_[i] = kFar;
      }
    }
    // Float copies spare the gradients a conversion at each read; fill updates them together with
    // the byte planes.
    for (int k = 0; k < w_.count; ++k)
      for (std::size_t i = 0; i < n; ++i) values_[static_cast<std::size_t>(k)][i] = w_.planes[static_cast<std::size_t>(k)][i];

    using Entry = std::tuple<float, std::int32_t, std::int32_t>;
    // Smallest time first. Equal times fall back to row, then column, so the fill order and with
    // it the result are reproducible.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    for (std::int32_t y = 0; y < H; ++y) {
      for (std::int32_t x = 0; x < W; ++x) {
        if (state(y, x) != kKnown) continue;
        // The march starts from known samples that share an edge with a hole, all at time 0.
        if (inside(y - 1, x) || inside(y + 1, x) || inside(y, x - 1) || inside(y, x + 1)) {
          state_[at(y, x)] = kBand;
          heap.emplace(0.0f, y, x);
        }
      }
    }
    // One known sample anywhere is enough, since the area is a connected rectangle and the march
    // spreads to each hole from there. A work without holes also ends here, so callers check the
    // count beforehand, as inpaint does.
    if (heap.empty()) return refuse(error, kNothingToFillFrom);
    constexpr int kDy[4] = {-1, 1, 0, 0}, kDx[4] = {0, 0, -1, 1};
    while (!heap.empty()) {
      const auto [tv, y, x] = heap.top();
      heap.pop();
      (void)tv;
      // A hole is settled the first time a neighbour of it is popped. It leaves kInside at once,
      // so it enters the heap a single time and its time is never revised.
      for (int k = 0; k < 4; ++k) {
        const std::int32_t ny = y + kDy[k], nx = x + kDx[k];
        if (!inside(ny, nx)) continue;
        // Each call pairs one vertical with one horizontal neighbour; the earliest arrival among
        // the four corners counts.
        const float t = std::min({solve(ny - 1, nx, ny, nx - 1), solve(ny + 1, nx, ny, nx - 1),
                                  solve(ny - 1, nx, ny, nx + 1), solve(ny + 1, nx, ny, nx + 1)});
        t_[at(ny, nx)] = t;
        // The time must be stored before fill, which takes its gradient. The state must change
        // after it, or neighbours' gradients would read this sample's old, unfilled value.
        fill(ny, nx);
        state_[at(ny, nx)] = kBand;
        --w_.holes;
        heap.emplace(t, ny, nx);
      }
    }
    for (std::size_t i = 0; i < n; ++i) w_.mask[i] = 0;
    return true;
  }

 private:
  std::size_t at(std::int32_t y, std::int32_t x) const { return static_cast<std::size_t>(y) * w_.width + x; }
  bool in_area(std::int32_t y, std::int32_t x) const { return y >= 0 && x >= 0 && y < w_.height && x < w_.width; }
  std::uint8_t state(std::int32_t y, std::int32_t x) const { return state_[at(y, x)]; }
  bool inside(std::int32_t y, std::int32_t x) const { return in_area(y, x) && state(y, x) == kInside; }
  bool usable(std::int32_t y, std::int32_t x) const { return in_area(y, x) && state(y, x) != kInside; }

  // Solves (s - ta)^2 + (s - tb)^2 = 1, the arrival time of a front moving one sample per unit of
  // time. With a single usable neighbour the front has come straight from it, one unit later.
  float solve(std::int32_t y1, std::int32_t x1, std::int32_t y2, std::int32_t x2) const {
    const bool a = usable(y1, x1), b = usable(y2, x2);
    if (!a && !b) return kFar;
    if (a && !b) return t_[at(y1, x1)] + 1.0f;
    if (!a) return t_[at(y2, x2)] + 1.0f;
    const float ta = t_[at(y1, x1)], tb = t_[at(y2, x2)];
    // Two neighbours at time 0 give q = 2: the smaller root -0.707 precedes them and is rejected,
    // and 0.707 is taken. Times 2 apart give q = -2, no real root, and the earlier time plus 1 is
    // used.
    const float q = 2.0f - (ta - tb) * (ta - tb);
    if (q > 0) {
      const float r = std::sqrt(q);
      float s = (ta + tb - r) / 2.0f;
      if (s >= ta && s >= tb) return s;
      s += r;
      if (s >= ta && s >= tb) return s;
    }
    return std::min(ta, tb) + 1.0f;
  }

  // Per axis: central difference with both neighbours usable, one-sided
  // with one, 0 with none.
  template <typename Get>
  float gradient(std::int32_t y, std::int32_t x, bool vertical, const Get& get) const {
    const std::int32_t py = vertical ? y - 1 : y, px = vertical ? x : x - 1;
    const std::int32_t ny = vertical ? y + 1 : y, nx = vertical ? x : x + 1;
    const bool prev = usable(py, px), next = usable(ny, nx);
    // Two samples lie between prev and next, hence the half; the one-sided differences span a
    // single step.
    if (prev && next) return (get(ny, nx) - get(py, px)) / 2.0f;
    if (next) return get(ny, nx) - get(y, x);
    if (prev) return get(y, x) - get(py, px);
    return 0.0f;
  }

  // Averages what each usable neighbour in the disc predicts for this sample, its value extended
  // along its own gradient. The weights depend on geometry and arrival times alone, so they are
  // worked out once and serve each plane.
  void fill(std::int32_t y, std::int32_t x) {
    auto t_at = [this](std::int32_t yy, std::int32_t xx) { return t_[at(yy, xx)]; };
    const float t = t_[at(y, x)];
    const float gtx = gradient(y, x, false, t_at), gty = gradient(y, x, true, t_at);
    const int count = w_.count;
    sums_.assign(static_cast<std::size_t>(count), 0.0);
    // Built by the first fill and reused by later ones. Radius 1 holds 4 offsets and radius 2
    // holds 12. The vector rx, ry points from the neighbour back to the sample being filled.
    if (disc_.empty()) {
      for (std::int32_t dy = -eps_; dy <= eps_; ++dy) {
        for (std::int32_t dx = -eps_; dx <= eps_; ++dx) {
          if ((dx == 0 && dy == 0) || dx * dx + dy * dy > eps_ * eps_) continue;
          const float rx = static_cast<float>(-dx), ry = static_cast<float>(-dy);
          const float len2 = rx * rx + ry * ry;
          disc_.push_back({dy, dx, rx, ry, len2, std::sqrt(len2)});
        }
      }
    }
    double total = 0;
    for (const Offset& o : disc_) {
      const std::int32_t qy = y + o.dy, qx = x + o.dx;
      if (!usable(qy, qx)) continue;
      // Favours neighbours lying along the direction the front moves. The small floor keeps a
      // neighbour at right angles in play, so the weights cannot sum to 0 while one is usable.
      const float dir = std::max(std::fabs(o.rx * gtx + o.ry * gty) / o.root, 0.000001f);
      // Nearby neighbours with similar arrival times count most: one step straight behind the
      // front, with times 1 apart, weighs 1 / 1 / 2 = 0.5; two steps, with times 2 apart, weigh 1
      // / 4 / 3, about 0.083.
      const double weight = static_cast<double>(dir) / o.len2 / (std::fabs(t_[at(qy, qx)] - t) + 1.0f);
      // Which neighbours the value gradients may use is the same for every plane.
      const bool left = usable(qy, qx - 1), right = usable(qy, qx + 1);
      // These checks also keep the offsets of one row and one column below inside the plane.
      const bool up = usable(qy - 1, qx), down = usable(qy + 1, qx);
      const std::size_t c = at(qy, qx);
      const std::size_t w = static_cast<std::size_t>(w_.width);
      for (int k = 0; k < count; ++k) {
        const float* v = values_[static_cast<std::size_t>(k)].data();
        const float gx = left && right ? (v[c + 1] - v[c - 1]) / 2.0f
                         : right       ? v[c + 1] - v[c]
                         : left        ? v[c] - v[c - 1]
                                       : 0.0f;
        const float gy = up && down ? (v[c + w] - v[c - w]) / 2.0f
                         : down     ? v[c + w] - v[c]
                         : up       ? v[c] - v[c - w]
                                    : 0.0f;
        // First-order extrapolation: a value of 100 with a slope of 4 per column, seen from two
        // columns away, predicts 108.
        sums_[static_cast<std::size_t>(k)] += weight * (v[c] + gx * o.rx + gy * o.ry);
      }
      total += weight;
    }
    if (total <= 0) return;
    for (int k = 0; k < count; ++k) {
      // The rounded byte goes into both copies, so later fills build on exactly what will be
      // written out.
      const std::uint8_t b = to_byte(sums_[static_cast<std::size_t>(k)] / total);
      w_.planes[static_cast<std::size_t>(k)][at(y, x)] = b;
      values_[static_cast<std::size_t>(k)][at(y, x)] = b;
    }
  }

  InpaintWork& w_;
  std::int32_t eps_;
  std::vector<float> t_;
  std::vector<std::uint8_t> state_;
  std::vector<std::vector<float>> values_;
  std::vector<double> sums_;
  // The disc of neighbours a fill draws on, in the order it sums them.
  struct Offset {
    std::int32_t dy, dx;
    float rx, ry, len2, root;
  };
  std::vector<Offset> disc_;
};

// Works on whatever holes are left, so it can also finish a partly done exemplar fill. The time
// and state arrays are released when it returns.
bool fast_marching(InpaintWork& work, double radius, std::string* error) {
  FastMarching marching(work, radius);
  return marching.run(error);
}

// A row as its even columns, then its odd ones, and back.
void split_row(const float* source, std::int32_t width, float* out) {
  // Width 5 puts columns 0, 2, 4 first and 1, 3 after them; an odd width gives the even half the
  // extra sample.
  const std::int32_t half = (width + 1) / 2;
  for (std::int32_t j = 0; j < half; ++j) out[j] = source[2 * j];
  for (std::int32_t j = 0; 2 * j + 1 < width; ++j) out[half + j] = source[2 * j + 1];
}

void join_row(const float* split, std::int32_t width, float* out) {
  const std::int32_t half = (width + 1) / 2;
  for (std::int32_t j = 0; j < half; ++j) out[2 * j] = split[j];
  for (std::int32_t j = 0; 2 * j + 1 < width; ++j) out[2 * j + 1] = split[half + j];
}

// One over-relaxation step of samples j0…j1 of one colour of a row: `side`
// holds the other colour with side[j] and side[j + 1] the neighbours of
// own[j]; `up` and `down` the same colour in the rows beside.
// The rows beside are distinct from the row itself except at the work's top
// and bottom, where a clamped neighbour is the row: only then may the
// compiler not keep the pointers apart.
void relax_run(float* own, const float* side, const float* up, const float* down, const float* lap, std::int32_t j0,
               std::int32_t j1) {
  for (std::int32_t j = j0; j < j1; ++j) {
    const float nb = up[j] + down[j] + side[j] + side[j + 1];
    // Moves past the balanced value to converge faster: own 10, neighbours summing to 48 and
    // Laplacian 0 balance at 12, so the step of 1.8 times 2 lands on 13.6.
    own[j] = own[j] + 1.8f * ((nb - lap[j]) / 4.0f - own[j]);
  }
}

// The same arithmetic as relax_run, with a promise to the compiler that the written row is not
// read through another pointer. Calling it with up or down equal to own would be undefined
// behaviour.
void relax_apart(float* __restrict own, const float* __restrict side, const float* __restrict up,
                 const float* __restrict down, const float* __restrict lap, std::int32_t j0, std::int32_t j1) {
  for (std::int32_t j = j0; j < j1; ++j) {
    const float nb = up[j] + down[j] + side[j] + side[j + 1];
    own[j] = own[j] + 1.8f * ((nb - lap[j]) / 4.0f - own[j]);
  }
}

void relax_colour(float* own, const float* side, const float* up, const float* down, const float* lap,
                  std::int32_t j0, std::int32_t j1) {
  if (up == own || down == own) {
    relax_run(own, side, up, down, lap, j0, j1);
  } else {
    relax_apart(own, side, up, down, lap, j0, j1);
  }
}

// Laplacian transport and a Poisson solve over the hole of `hole` (the mask
// before method 1 filled it), plane by plane. The hole is walked as runs of
// samples per row; samples outside it never change.
bool transport_and_solve(InpaintWork& work, const std::vector<std::uint8_t>& hole, std::string* error) {
  const std::int32_t W = work.width, H = work.height;
  const std::int32_t top = work.hole_top, bottom = work.hole_bottom, left = work.hole_left, right = work.hole_right;
  // Inverted or empty bounds mean there is no hole and nothing to refine.
  if (top >= bottom || left >= right) return true;
  const std::size_t n = static_cast<std::size_t>(W) * H;
  const auto count = static_cast<std::size_t>(work.count);
  // One image, Laplacian and transport buffer per plane: every pass runs
  // all planes in the same bands.
  std::vector<std::vector<float>> I(count), L(count), L2(count), next(count), laplacian(count);
  const std::int32_t half = (W + 1) / 2;
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> runs(static_cast<std::size_t>(bottom - top));
  try {
    for (std::size_t k = 0; k < count; ++k) {
      I[k].resize(n);
      L[k].resize(n);
      next[k].resize(n);
      laplacian[k].resize(static_cast<std::size_t>(bottom - top) * W);
    }
    // Turns the mask into half-open column ranges per row: 0 1 1 0 1 becomes (1, 3) and (4, 5).
    // The passes below walk these instead of testing the mask at each sample.
    for (std::int32_t y = top; y < bottom; ++y) {
      const std::uint8_t* m = hole.data() + static_cast<std::size_t>(y) * W;
      for (std::int32_t x = left; x < right;) {
        if (m[x] == 0) {
          ++x;
          continue;
        }
        std::int32_t end = x;
        while (end < right && m[end] != 0) ++end;
        runs[static_cast<std::size_t>(y - top)].emplace_back(x, end);
        x = end;
      }
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the inpainting work planes");
  }
  auto row = [W](std::vector<float>& v, std::int32_t y) { return v.data() + static_cast<std::size_t>(y) * W; };
  const std::int32_t s = std::max(bottom - top, right - left);
  // Larger holes need more sweeps for the edge to be felt in the middle: a longer side of 15 gets
  // 40, 100 gets 200, and from 200 on it stays at 400.
  const int sweeps = s < 20 ? 40 : std::min(2 * s, 400);
  // The band helper sizes its bands by the area it is given; every row here
  // carries the work of all planes.
  const IRect rows{top, 0, bottom, (right - left) * static_cast<std::int32_t>(count)};
  // Every hole row of `band`, with the rows above and below clamped into the area.
  auto each_hole_row = [&](const IRect& band, const auto& body) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const auto& r = runs[static_cast<std::size_t>(y - top)];
      if (r.empty()) continue;
      for (std::size_t k = 0; k < count; ++k) body(k, y, std::max(y - 1, 0), std::min(y + 1, H - 1), r);
    }
  };
  // The marched fill is the starting image, so the hole already holds plausible values.
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t i = 0; i < n; ++i) I[k][i] = work.planes[k][i];
  // The Laplacian is taken over the whole area because transport reads one sample beyond the hole.
  // Inside the hole it starts at 0 and is carried in from the edge.
  parallel_bands({0, 0, H, W}, 1, [&](const IRect& band) {
    for (std::size_t k = 0; k < count; ++k) {
      for (std::int32_t y = band.top; y < band.bottom; ++y) {
        const float* c = row(I[k], y);
        const float* u = row(I[k], std::max(y - 1, 0));
        const float* d = row(I[k], std::min(y + 1, H - 1));
        const std::uint8_t* m = hole.data() + static_cast<std::size_t>(y) * W;
        float* l = row(L[k], y);
        for (std::int32_t x = 0; x < W; ++x)
          l[x] = m[x] != 0 ? 0.0f : u[x] + d[x] + c[std::max(x - 1, 0)] + c[std::min(x + 1, W - 1)] - 4.0f * c[x];
      }
    }
  });
  try {
    // Transport writes hole samples alone and then swaps the buffers, so both must hold the same
    // values outside the hole.
    for (std::size_t k = 0; k < count; ++k) L2[k] = L[k];
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the inpainting work planes");
  }
  // Each round first carries the Laplacian inwards along the current image's edges, then solves
  // for an image that has this Laplacian. The new image gives the next round better directions.
  for (int round = 0; round < 6; ++round) {
    for (int step = 0; step < 12; ++step) {
      parallel_bands(rows, 1, [&](const IRect& band) {
        each_hole_row(band, [&](std::size_t k, std::int32_t y, std::int32_t yu, std::int32_t yd, const auto& r) {
          const float *ic = row(I[k], y), *iu = row(I[k], yu), *id = row(I[k], yd);
          const float *lc = row(L[k], y), *lu = row(L[k], yu), *ld = row(L[k], yd);
          float* out = row(L2[k], y);
          // xl and xr are x's neighbours, clamped at the row's ends.
          auto sample = [&](std::int32_t x, std::int32_t xl, std::int32_t xr) {
            float vx = -(id[x] - iu[x]) / 2.0f;
            float vy = (ic[xr] - ic[xl]) / 2.0f;
            // Dividing by 1 leaves a short vector as it is, without a branch.
            const float len = std::sqrt(vx * vx + vy * vy);
            const float by = len > 0.000001f ? len : 1.0f;
            vx /= by;
            vy /= by;
            const float l = lc[x], ll = lc[xl], lr = lc[xr], lup = lu[x], ldn = ld[x];
            // Both one-sided differences, then a choice: no branch in the loop.
            const float back_x = l - ll, ahead_x = lr - l, back_y = l - lup, ahead_y = ldn - l;
            // Upwind differences: each axis looks to the side the flow comes from, which keeps the
            // explicit step from oscillating.
            const float advect = vx * (vx > 0 ? back_x : ahead_x) + vy * (vy > 0 ? back_y : ahead_y);
            // A step of 0.15 along the flow, with a little diffusion to smooth the transported
            // values.
            out[x] = l + 0.15f * (0.05f * (ll + lr + lup + ldn - 4.0f * l) - advect);
          };
          for (const auto& [x0, x1] : r) {
            std::int32_t from = x0, to = x1;
            // In an area one column wide this handles the lone sample, and from then equals to, so
            // last is false and the sample is not stepped twice.
            if (from == 0 && from < to) sample(from++, 0, std::min(1, W - 1));
            const bool last = to == W && to > from;
            if (last) --to;
            // The ends peeled off, the neighbours are plain offsets and the loop vectorises.
            for (std::int32_t x = from; x < to; ++x) sample(x, x - 1, x + 1);
            if (last) sample(W - 1, std::max(W - 2, 0), W - 1);
          }
        });
      });
      // After the swap L holds the newest values, which the next step and the solve read.
      std::swap(L, L2);
    }
    // kBatch sweeps per band hand-out: each band sweeps a private copy of its
    // rows and kGhost rows beyond them on either side. A sample depends on
    // rows one farther out per half-sweep before, so a half-sweep with r
    // still to follow needs only the rows within r of the band; errors from
    // the unswept outside never reach the band's own rows, which it writes
    // back. Every sample is computed as the sweeps over the whole hole
    // compute it.
    constexpr int kBatch = 8;
    // Each sweep has two half-sweeps, and each of those lets an error travel one row: 8 sweeps
    // need 16 spare rows per side.
    constexpr std::int32_t kGhost = 2 * kBatch;
    // A hand-out carries 2 × kBatch half-sweeps of every plane's row.
    const IRect relax_rows{rows.top, 0, rows.bottom, rows.right * 2 * kBatch};
    // The copies hold each row's even columns, then its odd ones: a
    // half-sweep updates one colour of a row, which then lies contiguous,
    // as do the other colour's neighbours, so the loop vectorises.
    for (std::size_t k = 0; k < count; ++k)
      for (std::int32_t y = top; y < bottom; ++y)
        split_row(row(L[k], y), W, laplacian[k].data() + static_cast<std::size_t>(y - top) * W);
    // Bands read the sweeps' start from I and write their rows into `next`.
    for (std::size_t k = 0; k < count; ++k) std::copy(I[k].begin(), I[k].end(), next[k].begin());
    // The last batch takes the remainder: 50 sweeps run as six batches of 8 and one of 2.
    for (int done = 0; done < sweeps; done += kBatch) {
      const int batch = std::min(kBatch, sweeps - done);
      parallel_bands(relax_rows, 1, [&](const IRect& band) {
        // Where the copy is cut by the area's border rather than by the ghost limit, the edge row
        // has its true clamped neighbour and may be swept.
        const std::int32_t c0 = std::max(0, band.top - kGhost), c1 = std::min(H, band.bottom + kGhost);
        std::vector<float> copy(static_cast<std::size_t>(c1 - c0) * W);
        auto local = [&](std::int32_t y) { return copy.data() + static_cast<std::size_t>(y - c0) * W; };
        for (std::size_t k = 0; k < count; ++k) {
          for (std::int32_t y = c0; y < c1; ++y) split_row(row(I[k], y), W, local(y));
          // Rows at the copy's cut edges have no neighbour beyond: they stay.
          const std::int32_t y0 = std::max(top, c0 == 0 ? 0 : c0 + 1);
          // The same rule at the lower end: the last row of a cut copy is read but not updated.
          const std::int32_t y1 = std::min(bottom, c1 == H ? H : c1 - 1);
          for (int sweep = 0; sweep < batch; ++sweep) {
            // Samples of one colour have neighbours of the other colour only, border clamps aside,
            // so a half-sweep can update them in any order with the same result.
            for (int parity = 0; parity < 2; ++parity) {
              // Half-sweeps still to come: a batch of 8 starts at 15 and ends at 0, so the swept
              // range shrinks onto the band's own rows.
              const std::int32_t after = 2 * (batch - sweep) - parity - 1;
              const std::int32_t from = std::max(y0, band.top - after), to = std::min(y1, band.bottom + after);
              for (std::int32_t y = from; y < to; ++y) {
                const auto& r = runs[static_cast<std::size_t>(y - top)];
                if (r.empty()) continue;
                // Columns x with x + y + parity even change in this half-sweep.
                const int colour = (y + parity) & 1;
                // Picks the half of the split row that holds this colour and the half that holds
                // its left and right neighbours.
                const std::int32_t own = colour == 0 ? 0 : half, other = colour == 0 ? half : 0;
                float* ic = local(y);
                const float* iu = local(std::max(y - 1, 0)) + own;
                const float* id = local(std::min(y + 1, H - 1)) + own;
                const float* lc = laplacian[k].data() + static_cast<std::size_t>(y - top) * W + own;
                for (const auto& [x0, x1] : r) {
                  // Turns a column range into indices within one colour: columns 3 to 7 give k0 =
                  // 2, k1 = 4 for even ones (4 and 6) and k0 = 1, k1 = 4 for odd ones (3, 5 and
                  // 7).
                  std::int32_t k0 = (x0 - colour + 1) / 2, k1 = (x1 - colour + 1) / 2;
                  if (k0 >= k1) continue;
                  // At the row's ends the missing neighbour is the sample itself.
                  auto edge = [&](std::int32_t j) {
                    const std::int32_t x = 2 * j + colour;
                    float* c = ic + own + j;
                    const float left = x == 0 ? *c : ic[other + j - 1 + colour];
                    const float right = x == W - 1 ? *c : ic[other + j + colour];
                    const float nb = iu[j] + id[j] + left + right;
                    *c = *c + 1.8f * ((nb - lc[j]) / 4.0f - *c);
                  };
                  // Columns at the row's ends lack a neighbour in the other half, so they are
                  // taken out before the plain loop, which would read outside the row's samples.
                  if (2 * k0 + colour == 0) edge(k0++);
                  const bool last = 2 * (k1 - 1) + colour == W - 1 && k1 > k0;
                  if (last) --k1;
                  // The shift by colour - 1 puts the left neighbour at side[j]: for even column 2j
                  // that is odd entry j - 1, for odd column 2j + 1 it is even entry j.
                  relax_colour(ic + own, ic + other + colour - 1, iu, id, lc, k0, k1);
                  if (last) edge(k1);
                }
              }
            }
          }
          // Ghost rows are thrown away: their values may be stale, and the band that owns them
          // writes the right ones.
          for (std::int32_t y = band.top; y < band.bottom; ++y) join_row(local(y), W, row(next[k], y));
        }
      });
      // Bands together rewrite each row from top to bottom, and rows outside that range are equal
      // in both buffers, so next is a complete image.
      std::swap(I, next);
    }
  }
  // Rounding happens once, after the last round, and touches hole samples alone; known samples
  // keep their source bytes.
  for (std::size_t k = 0; k < count; ++k)
    for (std::int32_t y = top; y < bottom; ++y)
      for (const auto& [x0, x1] : runs[static_cast<std::size_t>(y - top)])
        for (std::int32_t x = x0; x < x1; ++x) work.planes[k][static_cast<std::size_t>(y) * W + x] = to_byte(row(I[k], y)[x]);
  return true;
}

// Destinations start at the rect's corner while the work planes start at the area's, so the margin
// is skipped on each side.
void write_back(const InpaintWork& work, const View8* destinations, const IRect& rect) {
  for (int k = 0; k < work.count; ++k) {
    const std::vector<std::uint8_t>& plane = work.planes[static_cast<std::size_t>(k)];
    for (std::int32_t i = 0; i < rect.height(); ++i)
      std::memcpy(destinations[k].row(i),
                  plane.data() + static_cast<std::size_t>(rect.top + i - work.area.top) * work.width +
                      (rect.left - work.area.left),
                  static_cast<std::size_t>(rect.width()));
  }
}

void copy_rects(const View8* sources, const View8* destinations, int count, const IRect& rect) {
  for (int k = 0; k < count; ++k)
    for (std::int32_t i = 0; i < rect.height(); ++i)
      std::memcpy(destinations[k].row(i), sources[k].row(rect.top + i) + rect.left, static_cast<std::size_t>(rect.width()));
}

// Row -1 means no candidate was accepted; the starting distance is larger than any patch
// comparison can reach.
struct Best {
  double distance = 1e300;
  std::int32_t row = -1;
  std::int32_t col = -1;
};

}  // namespace

// Shrinks the margin by quarters until the work area holds at most 67108864 samples or the margin
// is down to 4. A rect of 6000 by 6000 with margin 2000 goes through 1500 and 1125 to 843. Areas
// are 64-bit because the grown product can exceed 32 bits.
std::int32_t inpaint_margin(const IRect& rect, std::int32_t m) {
  m = std::max(m, 0);
  const auto area = [&](std::int64_t mm) {
    return (static_cast<std::int64_t>(rect.width()) + 2 * mm) * (static_cast<std::int64_t>(rect.height()) + 2 * mm);
  };
  while (m > 4 && area(m) > 67108864) m = m * 3 / 4;
  return m;
}

// Measures how deep the hole is: the largest distance from a masked sample to the nearest unmasked
// one, or -1 on failure. A ring of zeros around the mask makes the rect's border count as
// unmasked, so a fully masked rect still has a finite depth.
double hole_radius(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::int64_t mask_stride,
                   std::string* error) {
  if (mask == nullptr || width <= 0 || height <= 0 || mask_stride < width) {
    set_error(error, "invalid hole mask");
    return -1;
  }
  const std::int32_t pw = width + 2, ph = height + 2;
  std::vector<std::uint8_t> padded;
  std::vector<std::int32_t> distances;
  try {
    padded.assign(static_cast<std::size_t>(pw) * ph, 0);
    distances.assign(padded.size(), 0);
  } catch (const std::bad_alloc&) {
    set_error(error, "invalid hole mask");
    return -1;
  }
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(padded.data() + static_cast<std::size_t>(y + 1) * pw + 1, mask + y * mask_stride, static_cast<std::size_t>(width));
  if (!distance_transform(padded.data(), pw, ph, pw, 128, true, distances.data(), error)) return -1;
  std::int32_t best = 0;
  for (std::int32_t d : distances) best = std::max(best, d);
  // The transform's results are squared distances, so the root of the largest gives pixels.
  return std::sqrt(static_cast<double>(best));
}

// Repeats one step until no hole is left: take the front sample with the highest priority, find
// the hole-free patch that best matches the known part of its surroundings, copy that patch into
// the open part, and refresh the priorities nearby. Whenever no patch can be found, the march
// finishes the remaining holes.
bool criminisi_fill(InpaintWork& work, int patch, int sample, double radius, std::string* error) {
  const std::int32_t half = std::clamp(patch, 3, 99) / 2;
  const std::int32_t n = 2 * half + 1;
  const std::int32_t s = std::clamp(sample, 8, 4096);
  const std::int32_t W = work.width, H = work.height;
  // A patch wider or taller than the area has no valid centre, so the march takes over at once.
  if (W < n || H < n) return fast_marching(work, radius, error);
  const std::size_t count = static_cast<std::size_t>(W) * H;
  std::vector<float> confidence, grey;
  std::vector<double> priority_of;      // per sample; below 0: not on the fill front
  std::vector<double> confidence_of;    // the C term of a front sample's priority
  std::vector<std::int32_t> integral;   // hole counts over the searched window
  try {
    confidence.resize(count);
    grey.resize(count);
    priority_of.assign(count, -1.0);
    confidence_of.assign(count, 0.0);
    integral.resize(static_cast<std::size_t>(W + 1) * (H + 1));
  } catch (const std::bad_alloc&) {
    return refuse(error, "could not allocate the inpainting work planes");
  }
  auto at = [W](std::int32_t y, std::int32_t x) { return static_cast<std::size_t>(y) * W + x; };
  for (std::size_t i = 0; i < count; ++i) {
    // Confidence is 1 for original samples and is handed on, reduced, to filled ones; holes
    // contribute nothing until then.
    confidence[i] = work.mask[i] != 0 ? 0.0f : 1.0f;
    double sum = 0;
    for (const auto& p : work.planes) sum += p[i];
    grey[i] = static_cast<float>(sum / work.count);
  }
  auto hole = [&](std::int32_t y, std::int32_t x) -> float {
    return y >= 0 && x >= 0 && y < H && x < W && work.mask[at(y, x)] != 0 ? 1.0f : 0.0f;
  };
  // Fill-front samples, highest priority first, row-major order among equals.
  auto order = [](const std::pair<double, std::size_t>& a, const std::pair<double, std::size_t>& b) {
    // The index settles ties, which makes each key unique in the set and the fill order
    // reproducible.
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::set<std::pair<double, std::size_t>, decltype(order)> front(order);
  // Recomputes one sample's place on the front. It has to run for each sample whose surroundings
  // changed, as the set does not notice changes in the mask, confidence or grey by itself.
  auto refresh = [&](std::int32_t y, std::int32_t x) {
    const std::size_t i = at(y, x);
    // The set finds an entry by its old priority, so the erase must come before priority_of is
    // overwritten.
    if (priority_of[i] >= 0) front.erase({priority_of[i], i});
    priority_of[i] = -1;
    if (work.mask[i] == 0) return;
    const bool on_front = (y > 0 && work.mask[at(y - 1, x)] == 0) || (y + 1 < H && work.mask[at(y + 1, x)] == 0) ||
                          (x > 0 && work.mask[at(y, x - 1)] == 0) || (x + 1 < W && work.mask[at(y, x + 1)] == 0);
    if (!on_front) return;
    const std::int32_t y0 = std::max(0, y - half), y1 = std::min(H, y + half + 1);
    const std::int32_t x0 = std::max(0, x - half), x1 = std::min(W, x + half + 1);
    double csum = 0;
    for (std::int32_t yy = y0; yy < y1; ++yy)
      for (std::int32_t xx = x0; xx < x1; ++xx)
        if (work.mask[at(yy, xx)] == 0) csum += confidence[at(yy, xx)];
    // Divides by the whole clipped patch, holes included. On a straight vertical edge with a 9 by
    // 9 patch, 36 of 81 samples are known, giving 0.444; samples with more known surroundings go
    // first.
    const double c = csum / (static_cast<double>(y1 - y0) * (x1 - x0));
    const float gx = (grey[at(y, std::min(W - 1, x + 1))] - grey[at(y, std::max(0, x - 1))]) / 2.0f;
    const float gy = (grey[at(std::min(H - 1, y + 1), x)] - grey[at(std::max(0, y - 1), x)]) / 2.0f;
    // Differences of the mask give the direction across the front. A hole with balanced
    // neighbours, such as a single sample, has no direction and keeps a zero vector.
    float nx = (hole(y, x + 1) - hole(y, x - 1)) / 2.0f, ny = (hole(y + 1, x) - hole(y - 1, x)) / 2.0f;
    const float len = std::sqrt(nx * nx + ny * ny);
    if (len > 0.000001f) {
      nx /= len;
      ny /= len;
    }
    // Measures how strongly lines of equal brightness run into the hole, so that edges are
    // continued before flat areas. The added 0.001 keeps flat areas above 0 and still ranked by
    // confidence.
    const double d = std::fabs(-gy * nx + gx * ny) / 255.0 + 0.001;
    priority_of[i] = c * d;
    confidence_of[i] = c;
    front.insert({priority_of[i], i});
  };
  for (std::int32_t y = work.hole_top; y < work.hole_bottom; ++y)
    for (std::int32_t x = work.hole_left; x < work.hole_right; ++x) refresh(y, x);

  // Hole counts of the window [wy0, wy1) x [wx0, wx1); counts(r, c) covers
  // rows wy0 .. wy0 + r - 1 and columns wx0 .. wx0 + c - 1.
  std::int32_t wy0 = 0, wx0 = 0, ww = 0;
  // A summed-area table that lets the hole count of any patch in the window be read from four
  // entries. The buffer was sized for the whole area, so smaller windows reuse its start with
  // their own row length.
  auto build_integral = [&](std::int32_t y0, std::int32_t x0, std::int32_t y1, std::int32_t x1) {
    wy0 = y0;
    wx0 = x0;
    ww = x1 - x0;
    std::fill(integral.begin(), integral.begin() + (ww + 1), 0);
    for (std::int32_t r = 1; r <= y1 - y0; ++r) {
      std::int32_t row_sum = 0;
      integral[static_cast<std::size_t>(r) * (ww + 1)] = 0;
      for (std::int32_t c = 1; c <= ww; ++c) {
        row_sum += work.mask[at(y0 + r - 1, x0 + c - 1)] != 0 ? 1 : 0;
        integral[static_cast<std::size_t>(r) * (ww + 1) + c] = integral[static_cast<std::size_t>(r - 1) * (ww + 1) + c] + row_sum;
      }
    }
  };
  auto counts = [&](std::int32_t y, std::int32_t x) {
    return integral[static_cast<std::size_t>(y - wy0) * (ww + 1) + (x - wx0)];
  };

  // Each pass fills at least the winner itself, so the hole count already bounds the loop.
  const std::uint64_t iterations = work.holes + 3;
  for (std::uint64_t it = 0; it < iterations && work.holes > 0; ++it) {
    if (front.empty()) break;
    const std::size_t winner = front.begin()->second;
    const std::int32_t ty = static_cast<std::int32_t>(winner / static_cast<std::size_t>(W));
    const std::int32_t tx = static_cast<std::int32_t>(winner % static_cast<std::size_t>(W));
    // Read before the patch is filled, as the refresh at the end may overwrite it.
    const double best_c = confidence_of[winner];
    // The target patch is clipped at the area's border: with half 4 and ty = 2 it starts two rows
    // up, and candidates are compared over the same clipped offsets.
    const std::int32_t a0 = std::max(-half, -ty), a1 = std::min(half, H - 1 - ty);
    const std::int32_t b0 = std::max(-half, -tx), b1 = std::min(half, W - 1 - tx);

    // Compares each candidate centre in the given range and returns the closest match. Bands share
    // the integral, the planes and the mask read-only and keep their own best until the end.
    auto search = [&](std::int32_t r0, std::int32_t r1, std::int32_t c0, std::int32_t c1) {
      Best shared;
      std::mutex lock;
      if (r0 >= r1 || c0 >= c1) return shared;
      // The window reaches half beyond the candidate centres on each side so that it holds their
      // complete patches; callers keep the centres far enough from the border for that.
      build_integral(r0 - half, c0 - half, r1 + half, c1 + half);
      // Bands of candidate rows, sized by the patch comparisons they make.
      const std::int32_t weight = std::min<std::int32_t>(n * n * static_cast<std::int32_t>(work.planes.size()), 4096);
      parallel_bands({r0, 0, r1, (c1 - c0) * weight}, half, [&](const IRect& band) {
        Best local;
        for (std::int32_t y = band.top; y < band.bottom; ++y) {
          for (std::int32_t x = c0; x < c1; ++x) {
            // Patches with any hole in them are passed over. That excludes the target itself,
            // whose centre is open, and guarantees that each copied sample is known.
            const std::int32_t holes_in = counts(y + half + 1, x + half + 1) + counts(y - half, x - half) -
                                          counts(y + half + 1, x - half) - counts(y - half, x + half + 1);
            if (holes_in != 0) continue;
            double dist = 0;
            bool dropped = false;
            for (std::int32_t dr = a0; dr <= a1 && !dropped; ++dr) {
              for (std::int32_t dc = b0; dc <= b1; ++dc) {
                const std::size_t t = at(ty + dr, tx + dc);
                // Open samples of the target have no value to compare, so the distance rests on
                // its known part.
                if (work.mask[t] != 0) continue;
                const std::size_t c = at(y + dr, x + dc);
                for (const auto& p : work.planes) {
                  const double diff = static_cast<double>(p[t]) - p[c];
                  dist += diff * diff;
                }
                // A sum that has reached the best so far cannot win, so the rest of the patch is
                // skipped. Stopping on equality keeps the earlier candidate in row-major order.
                if (dist >= local.distance) {
                  dropped = true;
                  break;
                }
              }
            }
            if (dropped) continue;
            if (dist < local.distance) local = {dist, y, x};
          }
        }
        if (local.row < 0) return;
        std::lock_guard<std::mutex> guard(lock);
        // Equal distances go to the smaller row, then the smaller column, so the outcome does not
        // depend on which band finishes first.
        if (local.distance < shared.distance ||
            (local.distance == shared.distance &&
             (local.row < shared.row || (local.row == shared.row && local.col < shared.col))))
          shared = local;
      });
      return shared;
    };
    // Centres stay within s of the target and at least half from the border, so a patch never
    // leaves the area.
    Best found = search(std::max(half, ty - s), std::min(H - half, ty + s + 1), std::max(half, tx - s),
                        std::min(W - half, tx + s + 1));
    // With no hole-free patch nearby, the whole area is searched before giving up.
    if (found.row < 0) found = search(half, H - half, half, W - half);
    if (found.row < 0) return fast_marching(work, radius, error);
    for (std::int32_t dr = a0; dr <= a1; ++dr) {
      for (std::int32_t dc = b0; dc <= b1; ++dc) {
        const std::size_t t = at(ty + dr, tx + dc);
        // Known samples keep their values. The source patch had no holes, so nothing written in
        // this loop is read by it again.
        if (work.mask[t] == 0) continue;
        const std::size_t c = at(found.row + dr, found.col + dc);
        for (auto& p : work.planes) p[t] = p[c];
        grey[t] = grey[c];
        // Filled samples inherit the winner's confidence, so it fades towards the middle of the
        // hole and outer layers tend to be filled first.
        confidence[t] = static_cast<float>(best_c);
        work.mask[t] = 0;
        --work.holes;
      }
    }
    // Priorities read the mask, confidences and grey within half + 1 of a sample.
    const std::int32_t reach = half + 1;
    // The filled patch grown by that reach covers each sample whose priority could have changed;
    // skipping some would leave outdated entries in front.
    for (std::int32_t y = std::max(0, ty + a0 - reach); y <= std::min(H - 1, ty + a1 + reach); ++y)
      for (std::int32_t x = std::max(0, tx + b0 - reach); x <= std::min(W - 1, tx + b1 + reach); ++x) refresh(y, x);
  }
  if (work.holes > 0) return fast_marching(work, radius, error);
  return true;
}

// Runs one fill from checks to result. Planes share a single mask and are filled together, so an
// edge stays in the same place in each of them. Apart from the plain copies for a missing or empty
// mask, destinations are written at the very end, so a failure leaves them as they were.
bool inpaint(const View8* sources, const View8* destinations, int count, const IRect& rect,
             const std::uint8_t* mask, std::int64_t mask_stride, int method, int patch, double radius, int sample,
             int* used_method, std::string* error) {
  if (sources == nullptr || destinations == nullptr || count <= 0)
    return refuse(error, "the inpainting kernel needs at least one plane");
  for (int k = 0; k < count; ++k) {
    if (!views_ok(sources[k]) || !views_ok(destinations[k])) return refuse(error, "invalid plane view");
    if (destinations[k].rows < rect.height() || destinations[k].cols < rect.width())
      return refuse(error, "the destination plane is smaller than the filter rect");
  }
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > sources[0].rows || rect.right > sources[0].cols)
    return refuse(error, "the filter rect is not inside the source plane");
  // No mask means no hole. The method is reported as requested here, even 0, because the automatic
  // choice needs a mask.
  if (mask == nullptr) {
    copy_rects(sources, destinations, count, rect);
    if (used_method != nullptr) *used_method = method;
    return true;
  }
  if (mask_stride < rect.width()) return refuse(error, "the hole mask is narrower than the filter rect");
  sample = std::clamp(sample, 8, 4096);
  // A NaN or infinite radius becomes 5; finite ones are held to 1..64.
  radius = std::isfinite(radius) ? std::clamp(radius, 1.0, 64.0) : 5.0;
  // Holes deeper than the radius go to patch copying, shallower ones to the march. With radius 5,
  // a long strip 11 samples wide is 6 deep and gets method 3, while one 7 wide is 4 deep and gets
  // method 1. A failed measurement returns -1 and also gives 1.
  if (method == 0) {
    const double t = hole_radius(mask, rect.width(), rect.height(), mask_stride, nullptr);
    method = radius < t && t >= 0 ? 3 : 1;
  }
  if (used_method != nullptr) *used_method = method;
  // Setting the lowest bit makes the patch odd so that it has a centre sample: 8 becomes 9.
  patch = std::clamp(patch, 3, 99) | 1;
  // Patch copying needs its search range plus a patch: 64 and 9 give 74. The march with radius 5
  // gets 7, as its disc reaches 5 samples and the gradients there read one further.
  const std::int32_t margin =
      inpaint_margin(rect, method == 3 ? sample + patch + 1 : static_cast<std::int32_t>(std::ceil(radius)) + 2);
  InpaintWork work;
  if (!build_work(sources, count, rect, mask, mask_stride, margin, work, error)) return false;
  if (work.holes == 0) {
    copy_rects(sources, destinations, count, rect);
    return true;
  }
  bool ok = false;
  if (method == 3) {
    ok = criminisi_fill(work, patch, sample, radius, error);
  } else if (method == 2) {
    // Copied because the march clears the mask, while the refinement still needs to know which
    // samples were holes.
    const std::vector<std::uint8_t> hole = work.mask;
    ok = fast_marching(work, radius, error) && transport_and_solve(work, hole, error);
  } else {
    ok = fast_marching(work, radius, error);
  }
  if (!ok) return false;
  write_back(work, destinations, rect);
  return true;
}

// Fixes the method to 1; the patch and sample arguments are placeholders this method does not use.
bool inpaint_fast_marching(const View8* sources, const View8* destinations, int count, const IRect& rect,
                           const std::uint8_t* mask, std::int64_t mask_stride, double radius, std::string* error) {
  return inpaint(sources, destinations, count, rect, mask, mask_stride, 1, 9, radius, 64, nullptr, error);
}

// As above with method 2, where the radius shapes the marched starting image and the refinement
// sets its own sweep count.
bool inpaint_navier_stokes(const View8* sources, const View8* destinations, int count, const IRect& rect,
                           const std::uint8_t* mask, std::int64_t mask_stride, double radius, std::string* error) {
  return inpaint(sources, destinations, count, rect, mask, mask_stride, 2, 9, radius, 64, nullptr, error);
}

// Here the radius matters only when patch copying hands remaining holes to the march.
bool inpaint_exemplar(const View8* sources, const View8* destinations, int count, const IRect& rect,
                      const std::uint8_t* mask, std::int64_t mask_stride, int patch, int sample, double radius,
                      std::string* error) {
  return inpaint(sources, destinations, count, rect, mask, mask_stride, 3, patch, radius, sample, nullptr, error);
}

}  // namespace photodoc::fast
