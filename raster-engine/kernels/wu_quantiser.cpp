/*
 * Builds a palette by repeatedly cutting the colour cube into boxes. Histograms filled separately
 * are added up with merge, and WuMoments then turns their per-cell totals into cumulative tables,
 * which are only read afterwards. From those tables the total of a box takes eight reads, so
 * wu_maximize can try each cut position cheaply. wu_palette goes on splitting the box with the
 * largest variance and finally averages the pixels of each box.
 */
#include "raster-engine/kernels/wu_quantiser.h"

#include <algorithm>

namespace photodoc::fast {

namespace {

constexpr int kPlane = kWuSide * kWuSide;

// Must give the same order as wu_cell: (1, 0, 2) is entry 1 * 1089 + 0 * 33 + 2 = 1091.
inline std::size_t at(int r, int g, int b) { return static_cast<std::size_t>(r * kPlane + g * kWuSide + b); }

template <typename T>
T volume(const std::vector<T>& t, const WuBox& x) {
  // Inclusion and exclusion over the eight corners. The lower bounds lie outside the box, so the
  // sums up to r0, g0 and b0 are taken off and what was taken off twice is put back. For a box
  // starting at 0 on each axis, the seven other terms read the zero border and only the first
  // counts.
  return t[at(x.r1, x.g1, x.b1)] - t[at(x.r1, x.g1, x.b0)] - t[at(x.r1, x.g0, x.b1)] + t[at(x.r1, x.g0, x.b0)] -
         t[at(x.r0, x.g1, x.b1)] + t[at(x.r0, x.g1, x.b0)] + t[at(x.r0, x.g0, x.b1)] - t[at(x.r0, x.g0, x.b0)];
}

// Running sums over b, then g, then r, one table at a time.
template <typename T>
void accumulate(std::vector<T>& t) {
  // Starting at 1 leaves the index 0 border at zero, which both the first step here and volume
  // rely on. Indices must rise, because each entry adds a neighbour that is already summed: 2, 3,
  // 4 becomes 2, 5, 9.
  for (int r = 1; r < kWuSide; ++r)
    for (int g = 1; g < kWuSide; ++g)
      for (int b = 1; b < kWuSide; ++b) t[at(r, g, b)] += t[at(r, g, b - 1)];
  for (int r = 1; r < kWuSide; ++r)
    for (int g = 1; g < kWuSide; ++g)
      for (int b = 1; b < kWuSide; ++b) t[at(r, g, b)] += t[at(r, g - 1, b)];
  for (int r = 1; r < kWuSide; ++r)
    for (int g = 1; g < kWuSide; ++g)
      for (int b = 1; b < kWuSide; ++b) t[at(r, g, b)] += t[at(r - 1, g, b)];
}

int& lower(WuBox& box, int axis) { return axis == 0 ? box.r0 : (axis == 1 ? box.g0 : box.b0); }
int& upper(WuBox& box, int axis) { return axis == 0 ? box.r1 : (axis == 1 ? box.g1 : box.b1); }

// Splits `box` into itself (lower part) and `second` (upper part); false when
// no axis offers a cut.
bool cut(const WuMoments& m, WuBox& box, WuBox& second) {
  const std::int64_t w0 = volume(m.sum0, box), w1 = volume(m.sum1, box), w2 = volume(m.sum2, box);
  const std::int64_t ww = volume(m.weight, box);
  int position[3];
  double best[3];
  for (int axis = 0; axis < 3; ++axis) {
    // The last position is below the upper bound, so both halves keep at least one layer of cells.
    // A side one cell long offers no position and scores 0 with position -1.
    best[axis] = wu_maximize(m, box, axis, lower(box, axis) + 1, upper(box, axis), &position[axis], w0, w1, w2, ww);
  }
  const int axis = best[0] >= best[1] && best[0] >= best[2] ? 0 : (best[1] >= best[2] ? 1 : 2);
  // Testing the winner is enough: a position is set only together with a score above 0, so a
  // winner without one means the other axes have none either.
  if (position[axis] < 0) return false;
  // The copy has to come before the bounds move, so that it keeps the old upper bound. Cutting
  // 0..32 at 10 leaves cells 1 to 10 here and 11 to 32 in `second`.
  second = box;
  upper(box, axis) = position[axis];
  lower(second, axis) = position[axis];
  return true;
}

}  // namespace

WuHistogram::WuHistogram()
    : weight(kWuCells, 0), sum0(kWuCells, 0), sum1(kWuCells, 0), sum2(kWuCells, 0), squares(kWuCells, 0) {}

void WuHistogram::merge(const WuHistogram& other, int first, int last) {
  // Calls with separate ranges write separate entries, so one merge can be shared out. The range
  // is not checked against kWuCells.
  for (int i = first; i < last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    weight[k] += other.weight[k];
    sum0[k] += other.sum0[k];
    sum1[k] += other.sum1[k];
    sum2[k] += other.sum2[k];
    squares[k] += other.squares[k];
  }
}

WuMoments::WuMoments(const WuHistogram& h)
    : weight(h.weight), sum0(h.sum0), sum1(h.sum1), sum2(h.sum2), squares(h.squares.begin(), h.squares.end()) {
  accumulate(weight);
  accumulate(sum0);
  accumulate(sum1);
  accumulate(sum2);
  accumulate(squares);
}

double wu_variance(const WuMoments& m, const WuBox& box) {
  const std::int64_t w = volume(m.weight, box);
  if (w <= 0) return 0;
  const auto s0 = static_cast<double>(volume(m.sum0, box));
  const auto s1 = static_cast<double>(volume(m.sum1, box));
  const auto s2 = static_cast<double>(volume(m.sum2, box));
  // For two pixels with 10 and 20 in one channel and 0 in the others: 500 - 30 * 30 / 2 = 50.
  return volume(m.squares, box) - (s0 * s0 + s1 * s1 + s2 * s2) / static_cast<double>(w);
}

double wu_maximize(const WuMoments& m, const WuBox& box, int axis, int first, int last, int* cut,
                   std::int64_t whole0, std::int64_t whole1, std::int64_t whole2, std::int64_t whole_weight) {
  double best = 0.0;
  *cut = -1;
  for (int p = first; p < last; ++p) {
    WuBox half = box;
    upper(half, axis) = p;
    const std::int64_t n = volume(m.weight, half);
    // Either case would divide by zero below.
    if (n == 0 || n == whole_weight) continue;
    const auto s0 = static_cast<double>(volume(m.sum0, half));
    const auto s1 = static_cast<double>(volume(m.sum1, half));
    const auto s2 = static_cast<double>(volume(m.sum2, half));
    const double t0 = static_cast<double>(whole0) - s0, t1 = static_cast<double>(whole1) - s1,
                 t2 = static_cast<double>(whole2) - s2;
    // The squares of the whole box are the same for every cut, so the greatest score is the cut
    // that leaves the least variance in the two halves together.
    const double score = (s0 * s0 + s1 * s1 + s2 * s2) / static_cast<double>(n) +
                         (t0 * t0 + t1 * t1 + t2 * t2) / static_cast<double>(whole_weight - n);
    if (score > best) {
      best = score;
      *cut = p;
    }
  }
  return best;
}

int wu_palette(const WuMoments& m, int colours, Palette& out) {
  colours = std::clamp(colours, 1, 256);
  std::vector<WuBox> boxes(1);
  std::vector<double> variance(1, 0.0);
  boxes.reserve(static_cast<std::size_t>(colours));
  std::size_t next = 0;
  while (static_cast<int>(boxes.size()) < colours) {
    WuBox second;
    // The first round cuts the whole cube whatever its variance, since the starting value of 0 is
    // not tested before this.
    if (cut(m, boxes[next], second)) {
      boxes.push_back(second);
      variance[next] = wu_variance(m, boxes[next]);
      variance.push_back(wu_variance(m, second));
    } else {
      // Keeps an uncuttable box from being picked again; otherwise the loop would never end.
      variance[next] = 0;
    }
    next = static_cast<std::size_t>(std::max_element(variance.begin(), variance.end()) - variance.begin());
    if (variance[next] <= 0) break;
  }
  out = Palette{};
  out.channels = 3;
  for (const WuBox& box : boxes) {
    const std::int64_t w = volume(m.weight, box);
    if (w <= 0 || out.count >= 256) continue;
    const std::int64_t sums[3] = {volume(m.sum0, box), volume(m.sum1, box), volume(m.sum2, box)};
    for (int c = 0; c < 3; ++c) {
      // Adding half the weight rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
      out.entries[out.count][c] = static_cast<std::uint8_t>(std::min<std::int64_t>((sums[c] + w / 2) / w, 255));
    }
    ++out.count;
  }
  return out.count;
}

}  // namespace photodoc::fast
