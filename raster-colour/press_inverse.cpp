// The inverse of the press model: one RGB colour to the four inks that print
// closest to it, with grey component replacement, a black search for colours
// the generated black cannot reach (ending where the limiting ink meets the
// range), out-of-gamut colours taken to their nearest printable colour,
// under-colour addition, dot-gain compensation and the total ink limit.

#include <algorithm>
#include <cmath>
#include <optional>

#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

constexpr int kNewtonSteps = 8;
constexpr double kNewtonTolerance = 1e-9;
constexpr double kPredictorTolerance = 1e-7;
constexpr int kMaxPredictors = 9;
// The refinement of a searched black stops once the limiting ink lies this
// close inside its bound, or after this many solves.
constexpr int kBoundarySteps = 6;
constexpr double kBoundaryTolerance = 1e-6;

// A step's or a solution's standing against the 0..1 ink range.
enum Status : std::uint32_t { kTooDark = 0, kTooLight = 1, kInRange = 2, kBoth = 3 };

// The tests allow 0.002 beyond 0..1, so a solution a hair outside still counts as printable and is
// clamped by settle_inks. BlackBoundary::past uses the same two limits, and they must change
// together.
bool too_dark(const double x[3]) { return std::max({x[0], x[1], x[2]}) > 1.002; }
bool too_light(const double x[3]) { return std::min({x[0], x[1], x[2]}) < -0.002; }
bool in_range(const double x[3]) { return !too_dark(x) && !too_light(x); }

Status status_of(const double x[3]) {
  bool dark = too_dark(x), light = too_light(x);
  if (dark && light) return kBoth;
  if (dark) return kTooDark;
  if (light) return kTooLight;
  return kInRange;
}

double excess(const double x[3]) {
  double hi = std::max({x[0], x[1], x[2]}) - 1.0;
  double lo = -std::min({x[0], x[1], x[2]});
  return std::max({hi, lo, 0.0});
}

// Where a solution is still a sensible start for Newton or a predictor.
bool near_range(const double x[3]) {
  for (int i = 0; i < 3; ++i)
    if (x[i] < -0.2 || x[i] > 1.2) return false;
  return true;
}

void copy3(double* dst, const double* src) { std::copy(src, src + 3, dst); }

void clamp01_3(double* dst, const double* src) {
  for (int i = 0; i < 3; ++i) dst[i] = std::clamp(src[i], 0.0, 1.0);
}

// The black-free inks minus the black's share of the grey.
void start_under_black(const double cmy0c[3], double k, double grey, double out[3]) {
  // With black-free inks (0.9, 0.7, 0.6), grey 0.6 and k 0.5, each ink loses 0.3 and the start is
  // (0.6, 0.4, 0.3).
  for (int i = 0; i < 3; ++i) out[i] = std::max(cmy0c[i] - k * grey, 0.0);
}

// Given cube_black_delta this yields the change of RGB per unit of black at fixed inks, which
// nearest_printable and black_slope use as a derivative.
void cube_value(const PressCube& cube, const double cmy[3], double rgb[3]) {
  double unused[9];
  press_eval(cube, cmy, rgb, unused);
}

}  // namespace

// primary n + k·(primary n+8 − primary n), the difference taken once.
void Separation::Impl::cube_at(double k, PressCube* out) const {
  for (int n = 0; n < 8; ++n)
    for (int c = 0; c < 3; ++c) out->corner[n][c] = cube_black0.corner[n][c] + k * cube_black_delta.corner[n][c];
}

double Separation::Impl::generated_black(const double target[3], double grey) const {
  // Quadratic above the grey threshold, never darker in any channel than the
  // target needs.
  if (!(model.gcr_start < 1.0)) return 0.0;
  // The most black whose own darkness fits under the target in each channel. For a target of 0.2
  // and a black primary of 0.02 that is 0.8 / 0.98, about 0.82. The 1e-6 floor avoids a division
  // by zero when the black primary is as light as 1.
  double room = 1.0;
  for (int c = 0; c < 3; ++c)
    room = std::min(room, std::clamp((1.0 - target[c]) / std::max(1.0 - model.primaries[8][c], 1e-6), 0.0, 1.0));
  // With gcr_start 0.5 and grey 0.8, h is 0.6 and the black 0.36, unless room is smaller. The
  // early return above keeps this divisor positive.
  double h = std::clamp((grey - model.gcr_start) / (1.0 - model.gcr_start), 0.0, 1.0);
  return std::min(room, h * h);
}

// Turns the last Newton solution into printable inks and returns the out-of-gamut flag. Inks in
// range keep their black; otherwise nearest_printable works out the inks anew and overwrites
// *black as well.
bool Separation::Impl::settle_inks(const double target[3], const double x[3], const double cmy0c[3], double* black,
                                   bool out_of_gamut0, double cmy_out[3]) const {
  if (in_range(x)) {
    clamp01_3(cmy_out, x);
    return out_of_gamut0 || excess(x) > 1e-6;
  }
  // Out of gamut. The search's own end and its clip jump about from one
  // colour to the next (Newton leaves the cube anywhere for a colour it cannot
  // reach): rings in a photograph's dark and saturated gradients.
  nearest_printable(target, cmy0c, std::min({cmy0c[0], cmy0c[1], cmy0c[2]}), cmy_out, black);
  return true;
}

namespace {

// The sRGB encoding of v ≥ 0 and its derivative, from one power: the
// nearest-printable descent evaluates both for every trial step.
double srgb_encode_sloped(double v, double* slope) {
  if (v <= 0.0031308) {
    *slope = 12.92;
    return srgb_encode(v);
  }
  // The value stops at 1, but the slope stays that of the power curve, so the Jacobian does not
  // vanish for colours brighter than white.
  if (v >= 1.0) {
    *slope = 1.055 / 2.4 * std::pow(v, 1.0 / 2.4 - 1.0);
    return 1.0;
  }
  const double p = std::pow(v, 0.4166666666666667);
  *slope = 1.055 / 2.4 * p / v;
  return std::fma(p, 1.055, -0.055);
}

// Solves the n × n system a·x = b (row-major, n ≤ 4) by elimination with
// partial pivoting; false when singular.
bool solve_small(double a[4][4], double b[4], int n, double x[4]) {
  // Works in place: a and b are overwritten, so callers must not reuse them.
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    if (std::fabs(a[pivot][col]) < 1e-18) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int row = col + 1; row < n; ++row) {
      const double f = a[row][col] / a[col][col];
      for (int k = col; k < n; ++k) a[row][k] -= f * a[col][k];
      b[row] -= f * b[col];
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    double v = b[row];
    for (int k = row + 1; k < n; ++k) v -= a[row][k] * x[k];
    x[row] = v / a[row][row];
  }
  return true;
}

constexpr int kNearestSteps = 40;
constexpr int kNearestHalvings = 12;
constexpr double kNearestTolerance = 1e-9;
// A second descent this close to the first one's end has found the same hollow.
constexpr double kSameHollow = 1e-5;
// How much a unit of black away from the generated black weighs against the
// colour error (encoded RGB, 0..1): little, so that the colour decides and the
// black only settles what the colour leaves open.
constexpr double kBlackWeight = 0.01;

}  // namespace

// Least squares over all four inks: three colour errors in encoded sRGB and a faint pull towards
// the generated black. A black 0.1 away costs 0.001 squared, as much as an error of 0.001 in one
// channel. evaluate gives the cost and its derivatives, descend walks down from one start, and the
// better of two ends is returned within 0..1, black included.
void Separation::Impl::nearest_printable(const double target[3], const double cmy0c[3], double grey,
                                         double cmy_out[3], double* black_out) const {
  const double k_gen = generated_black(target, grey);
  double want[3];
  for (int c = 0; c < 3; ++c) want[c] = srgb_encode(target[c]);
  // Rows of the Jacobian are the four residuals, columns C, M, Y and K. The black column comes
  // from the delta cube because the corners are linear in black.
  auto evaluate = [&](const double at[4], double residual[4], double jacobian[4][4]) {
    PressCube cube;
    cube_at(at[3], &cube);
    double rgb[3], jac[9], per_black[3];
    press_eval(cube, at, rgb, jac);
    cube_value(cube_black_delta, at, per_black);
    double cost = 0.0;
    for (int c = 0; c < 3; ++c) {
      double slope;
      residual[c] = srgb_encode_sloped(std::max(rgb[c], 0.0), &slope) - want[c];
      for (int i = 0; i < 3; ++i) jacobian[c][i] = slope * jac[c * 3 + i];
      jacobian[c][3] = slope * per_black[c];
    }
    residual[3] = kBlackWeight * (at[3] - k_gen);
    for (int i = 0; i < 3; ++i) jacobian[3][i] = 0.0;
    jacobian[3][3] = kBlackWeight;
    for (double r : {residual[0], residual[1], residual[2], residual[3]}) cost += r * r;
    return cost;
  };
  // Projected Gauss-Newton from `x` (C, M, Y, K, each in 0..1); the cost it
  // ends at. It gives up, returning no cost, once it comes this close to
  // `joined`, a hollow already found.
  auto descend = [&](double x[4], const double* joined) -> std::optional<double> {
    double residual[4], jacobian[4][4];
    double cost = evaluate(x, residual, jacobian);
    for (int step = 0; step < kNearestSteps; ++step) {
      double gradient[4] = {};
      for (int i = 0; i < 4; ++i)
        for (int r = 0; r < 4; ++r) gradient[i] += jacobian[r][i] * residual[r];
      // Over the inks not held at a bound they push against.
      int free[4], n = 0;
      // An ink at 0 whose cost would fall only below 0, or at 1 only above 1, is left out of the
      // step. This is tested afresh each step, so the ink can come free again.
      for (int i = 0; i < 4; ++i) {
        const bool held = (x[i] <= 0.0 && gradient[i] > 0.0) || (x[i] >= 1.0 && gradient[i] < 0.0);
        if (!held) free[n++] = i;
      }
      if (n == 0) break;
      double a[4][4] = {}, b[4] = {}, d[4] = {};
      for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q)
          for (int r = 0; r < 4; ++r) a[p][q] += jacobian[r][free[p]] * jacobian[r][free[q]];
        // Keeps the matrix solvable where free inks act on the colour alike or not at all.
        a[p][p] += 1e-12;
        b[p] = -gradient[free[p]];
      }
      if (!solve_small(a, b, n, d)) break;
      double scale = 1.0, moved = 0.0;
      bool better = false;
      // A full step may overshoot since the model is curved, so it is halved until the cost falls.
      // x moves only on a strict fall, so the cost cannot rise from step to step.
      for (int halving = 0; halving < kNearestHalvings && !better; ++halving, scale *= 0.5) {
        double next[4];
        std::copy(x, x + 4, next);
        for (int p = 0; p < n; ++p) next[free[p]] = std::clamp(x[free[p]] + scale * d[p], 0.0, 1.0);
        // The trial's residual and Jacobian are the next step's when it is taken.
        double next_residual[4], next_jacobian[4][4];
        const double next_cost = evaluate(next, next_residual, next_jacobian);
        if (next_cost < cost) {
          for (int i = 0; i < 4; ++i) moved = std::max(moved, std::fabs(next[i] - x[i]));
          std::copy(next, next + 4, x);
          std::copy(next_residual, next_residual + 4, residual);
          std::copy(&next_jacobian[0][0], &next_jacobian[0][0] + 16, &jacobian[0][0]);
          cost = next_cost;
          better = true;
        }
      }
      if (!better || moved < kNearestTolerance) break;
      if (joined != nullptr) {
        double apart = 0.0;
        for (int i = 0; i < 4; ++i) apart = std::max(apart, std::fabs(x[i] - joined[i]));
        if (apart < kSameHollow) return std::nullopt;
      }
    }
    return cost;
  };
  // Two starts, at the generated black and halfway from it to full black:
  // the inks of a colour past the gamut's dark side can settle in more than
  // one hollow, and the deeper one is taken.
  double best[4] = {}, best_cost = 0.0;
  for (int start = 0; start < 2; ++start) {
    double x[4];
    x[3] = start == 0 ? k_gen : 0.5 * (1.0 + k_gen);
    start_under_black(cmy0c, x[3], grey, x);
    for (int i = 0; i < 3; ++i) x[i] = std::clamp(x[i], 0.0, 1.0);
    const std::optional<double> cost = descend(x, start == 0 ? nullptr : best);
    // The first descent has nothing to join, so it returns a cost and fills best. The second must
    // win by more than 1e-12, so rounding does not switch between equal hollows.
    if (cost && (start == 0 || *cost < best_cost - 1e-12)) {
      std::copy(x, x + 4, best);
      best_cost = *cost;
    }
  }
  const double* x = best;
  copy3(cmy_out, x);
  *black_out = x[3];
}

// Reads a Newton start from the grid by tetrahedral interpolation: each cell of the cube is split
// by the order of the three fractions, and four nodes are weighed instead of eight. The first
// component varies slowest in the grid, the third fastest, with three floats a node.
void Separation::Impl::seed_from_grid(const double encoded[3], double cmy_out[3]) const {
  constexpr int side = kSeedGridSide, last = side - 1;
  constexpr int stride[3] = {side * side, side, 1};
  int cell[3];
  double frac[3];
  for (int i = 0; i < 3; ++i) {
    double v = encoded[i];
    double x = v > 0.0 ? (v < 1.0 ? last * v : last) : 0.0;
    int c = static_cast<int>(std::floor(x));
    // At 1 the cell is the last full one with fraction 1, so the far corner stays inside the grid.
    frac[i] = c < last ? x - c : 1.0;
    cell[i] = std::min(c, last - 1);
  }
  int order[3];
  order_descending(frac, order);
  // From the cell's low corner to its high one, an axis at a time, largest fraction first.
  // Fractions (0.2, 0.7, 0.5) visit axes 1, 2, 0 and weigh the four nodes 0.3, 0.2, 0.3 and 0.2.
  int na = (cell[0] * side + cell[1]) * side + cell[2];
  int nb = na + stride[order[0]];
  int nc = nb + stride[order[1]];
  int nd = nc + stride[order[2]];
  const float* g = seed_grid.data();
  for (int ch = 0; ch < 3; ++ch) {
    double a = g[na * 3 + ch], b = g[nb * 3 + ch], c = g[nc * 3 + ch], d = g[nd * 3 + ch];
    cmy_out[ch] = a + frac[order[0]] * (b - a) + frac[order[1]] * (c - b) + frac[order[2]] * (d - c);
  }
}

// How the inks must change per unit of black for the colour to stay put. Holding RGB constant
// gives Jacobian · slope + change = 0, solved here. False when the Jacobian cannot be solved, and
// slope_out is then untouched.
bool Separation::Impl::black_slope(const double cmy[3], double k, double slope_out[3]) const {
  PressCube cube;
  cube_at(k, &cube);
  double value[3], jac[9];
  press_eval(cube, cmy, value, jac);
  double change[3];
  cube_value(cube_black_delta, cmy, change);
  double x[3];
  if (!solve_jacobian(jac, change, x)) return false;
  for (int i = 0; i < 3; ++i) slope_out[i] = -x[i];
  return true;
}

void Separation::Impl::solve_at_black(double k, const double cmy0c[3], double grey, const double target[3],
                                      double cmy_out[3], bool* is_too_dark, bool* is_too_light) const {
  PressCube cube;
  cube_at(k, &cube);
  start_under_black(cmy0c, k, grey, cmy_out);
  press_newton(cube, target, cmy_out, kNewtonSteps, kNewtonTolerance);
  *is_too_dark = too_dark(cmy_out);
  *is_too_light = too_light(cmy_out);
}

// The last stage for both solve and solve_batch, and its order matters. Under-colour addition
// works on the model's inks, dot gain is then taken out, and the ink limit comes last so that it
// is measured on the values returned.
void Separation::Impl::finish_cmyk(const double cmy[3], const double cmy0c[3], bool flag, double cmyk_out[4],
                                   std::uint8_t* flag_out, double k, double grey) const {
  double ink[4] = {cmy[0], cmy[1], cmy[2], k};
  if (grey > 0.5 && model.uca > 0.0) {
    // At grey 0.8 and uca 0.5, a is 0.3: each ink goes 30% of the way back to its black-free
    // amount while the black stays.
    double a = std::min(2.0 * grey - 1.0, 1.0) * model.uca;
    for (int i = 0; i < 3; ++i) ink[i] = std::clamp(ink[i] + a * (cmy0c[i] - ink[i]), 0.0, 1.0);
  }
  for (double& v : ink) v = dot_gain_inverse(v, model.dot_gain);
  // Black is kept and C, M and Y shrink alike. With a limit of 3, inks summing to 2.6 and black
  // 0.8, they are scaled by 2.2 / 2.6. A limit of 0 or less turns this off; black at or above the
  // limit leaves no C, M or Y.
  if (model.ink_limit > 0.0) {
    double sum = ink[0] + ink[1] + ink[2];
    if (sum > 0.0 && ink[3] + sum > model.ink_limit + 1e-9) {
      double scale = std::clamp((model.ink_limit - ink[3]) / sum, 0.0, 1.0);
      for (int i = 0; i < 3; ++i) ink[i] *= scale;
      flag = true;
    }
  }
  std::copy(ink, ink + 4, cmyk_out);
  if (flag_out != nullptr) *flag_out = flag ? 1 : 0;
}

// One colour, from target to inks. Newton first solves without black; the smallest of those inks
// is the grey that sets the generated black, and a second solve runs at that black. If its inks
// leave the range, the black is searched and then refined before settle_inks and finish_cmyk.
// Hints can replace the starts, and trace receives the intermediate inks and the search path.
// solve_batch follows the same stages and has to be changed with it.
void Separation::Impl::solve(const double encoded[3], const double linear[3], double cmyk_out[4],
                             std::uint8_t* flag_out, SolveTrace* trace, const SolveHints* hints,
                             std::int32_t* code_out) const {
  double target[3];
  for (int i = 0; i < 3; ++i) target[i] = std::max(linear[i], 1e-6);
  std::int32_t code = 0;

  // Without black.
  double x0[3];
  bool accepted = false;
  if (hints != nullptr && hints->use_black0 == 1) {
    copy3(x0, hints->cmy_black0);
    accepted = press_newton_step(cube_black0, target, x0);
  }
  if (!accepted) {
    seed_from_grid(encoded, x0);
    press_newton(cube_black0, target, x0, kNewtonSteps, kNewtonTolerance);
    if (hints != nullptr) code = kSolveHintRejected;
  }
  if (trace != nullptr) {
    copy3(trace->cmy_black0, x0);
    copy3(trace->cmy_first, x0);
    copy3(trace->cmy_final, x0);
    trace->path = 0;
    trace->first_out_of_range = 0;
  }
  double x0c[3];
  clamp01_3(x0c, x0);
  double grey = std::min({x0c[0], x0c[1], x0c[2]});
  bool out_of_gamut0 = false;
  // Tested before clamping, with 1e-6 of slack for Newton's rounding. It flags the colour even if
  // added black later brings the inks into range.
  for (double v : x0) out_of_gamut0 = out_of_gamut0 || v > 1.000001 || v < -0.000001;

  const double k = generated_black(target, grey);

  double cmy[3];
  double black = 0.0;
  bool flag = false;
  // Printable without black and none wanted: the clamped inks are the answer. An out-of-gamut
  // colour goes on even with k 0, since black may still reach it.
  if (!(k > 0.0) && !out_of_gamut0) {
    copy3(cmy, x0c);
  } else {
    PressCube cube_k;
    cube_at(k, &cube_k);
    double x1[3];
    bool accepted1 = false;
    if (hints != nullptr && hints->use_first == 1) {
      copy3(x1, hints->cmy_first);
      accepted1 = press_newton_step(cube_k, target, x1);
    }
    if (!accepted1) {
      start_under_black(x0c, k, grey, x1);
      press_newton(cube_k, target, x1, kNewtonSteps, kNewtonTolerance);
      code = hints != nullptr ? kSolveHintRejected : 0;
    }
    if (trace != nullptr) {
      copy3(trace->cmy_first, x1);
      copy3(trace->cmy_final, x1);
      trace->first_out_of_range = in_range(x1) ? 0 : 1;
    }
    double x[3];
    copy3(x, x1);
    black = k;
    if (!in_range(x1)) {
      std::uint32_t path = 0;
      BlackBracket bracket;
      bool bracketed = false;
      black_search(target, x0c, grey, k, x1, hints, &code, x, &black, &path, &bracket, &bracketed);
      if (trace != nullptr) {
        trace->path = path;
        copy3(trace->cmy_final, x);
      }
      // The search stops on a coarse set of blacks; refinement moves to where the limiting ink
      // meets its bound, and needs one solution on each side of it.
      if (bracketed) refine_black(target, bracket, x, &black);
    }
    flag = settle_inks(target, x, x0c, &black, out_of_gamut0, cmy);
  }
  finish_cmyk(cmy, x0c, flag, cmyk_out, flag_out, black, grey);
  if (code_out != nullptr) *code_out = code;
}

void Separation::Impl::black_search(const double target[3], const double cmy0c[3], double grey, double k,
                                    const double x1[3], const SolveHints* hints, std::int32_t* code,
                                    double x_out[3], double* k_out, std::uint32_t* path_out,
                                    BlackBracket* bracket_out, bool* bracketed) const {
  // Too much ink asks for more black, between k and 1; too little asks for less, between 0 and k.
  // Inks past both bounds count as too dark.
  bool more_black = too_dark(x1);
  double lo = more_black ? k : 0.0;
  double hi = more_black ? 1.0 : k;
  std::uint32_t direction = more_black ? (1u << 24) : 0u;
  if (hints != nullptr && hints->use_path == 1 && (hints->path & (1u << 24)) == direction &&
      replay_path(target, cmy0c, grey, k, x1, lo, hi, *hints, x_out, k_out, bracket_out, bracketed)) {
    *code |= kSolvePathReplayed;
    *path_out = direction;
    return;
  }
  *code |= kSolveFullSearch;
  full_search(target, cmy0c, grey, k, x1, hints != nullptr, x_out, k_out, path_out, bracket_out, bracketed);
}

// Follows the halvings of a recorded search without solving at each, then solves at the black they
// lead to and checks that the outcome still holds for this colour. On false the outputs are
// untouched and the caller runs the full search.
bool Separation::Impl::replay_path(const double target[3], const double cmy0c[3], double grey, double k,
                                   const double x1[3], double lo, double hi, const SolveHints& hints,
                                   double x_out[3], double* k_out, BlackBracket* bracket_out,
                                   bool* bracketed) const {
  const std::uint32_t path = hints.path;
  // The bracket end towards k, as `BlackSearch` keeps it.
  const bool more_black = too_dark(x1);
  const Status past_bound = more_black ? kTooDark : kTooLight;
  double far = k;
  bool far_is_k = true, far_past = status_of(x1) == past_bound;
  // Two bits a step fill bits 0 to 15, the step count bits 16 to 19 and the best step bits 20 to
  // 23, as BlackSearch::result packs them.
  const int steps = static_cast<int>((path >> 16) & 15u);
  const int best = static_cast<int>((path >> 20) & 15u);
  double k_best = k, k_accepted = 0.0, last_mid = 0.0;
  bool any_accepted = false;
  std::uint32_t last_code = 0;
  // The same moves as BlackSearch::record. Searching up from k 0.4, the first mid is 0.7; in range
  // there lowers hi to 0.7, and too dark at the next mid, 0.55, raises lo to 0.55 and makes it the
  // far end.
  for (int s = 0; s < steps; ++s) {
    double mid = (lo + hi) / 2.0;
    if (s + 1 == best) k_best = mid;
    std::uint32_t step_code = (path >> (2 * s)) & 3u;
    if (step_code == past_bound) {
      far = mid;
      far_is_k = false;
      far_past = true;
    }
    if (step_code == kTooDark) {
      lo = mid;
    } else if (step_code == kTooLight) {
      hi = mid;
    } else if (step_code == kInRange) {
      any_accepted = true;
      k_accepted = mid;
      if (k < mid) hi = mid;
      else lo = mid;
    }
    last_mid = mid;
    last_code = step_code;
  }
  double k_replay = any_accepted ? k_accepted : k_best;

  double x2[3];
  if (best != 0 || any_accepted) {
    bool accepted = false;
    if (hints.use_final == 1) {
      PressCube cube;
      cube_at(k_replay, &cube);
      copy3(x2, hints.cmy_final);
      accepted = press_newton_step(cube, target, x2);
    }
    if (!accepted) {
      bool dark, light;
      solve_at_black(k_replay, cmy0c, grey, target, x2, &dark, &light);
    }
  } else {
    copy3(x2, x1);
  }

  // An accepted black must be in range again. Without one, the last step must fail in the same way
  // as recorded, which takes another solve unless the best step was the last.
  bool holds;
  double k_result = k_replay;
  if (any_accepted) {
    holds = in_range(x2);
  } else if (steps == 0) {
    holds = true;
  } else {
    Status last;
    if (best == steps) {
      last = status_of(x2);
    } else {
      double x[3];
      bool dark, light;
      solve_at_black(last_mid, cmy0c, grey, target, x, &dark, &light);
      last = status_of(x);
    }
    holds = last == last_code;
    k_result = k_best;
  }
  if (!holds) return false;
  copy3(x_out, x2);
  *k_out = k_result;
  *bracketed = any_accepted && far_past && (more_black ? hi : lo) == k_accepted;
  if (*bracketed) {
    bracket_out->more_black = more_black;
    bracket_out->k_in = k_accepted;
    copy3(bracket_out->x_in, x2);
    bracket_out->k_out = far;
    if (far_is_k) {
      copy3(bracket_out->x_out, x1);
    } else {
      bool dark, light;
      solve_at_black(far, cmy0c, grey, target, bracket_out->x_out, &dark, &light);
    }
  }
  return true;
}

// Runs the stages of solve for up to 64 colours in step, so that press_newton_jobs gets many at
// once. jobs is packed with the colours still unsolved and owner maps each job back to its colour.
// No hints are taken, and the flags are dropped.
void Separation::Impl::solve_batch(const double (*encoded)[3], const double (*linear)[3], std::int32_t count,
                                   double (*cmyk_out)[4]) const {
  constexpr int kBatch = 64;
  // What `solve` keeps between its Newton iterations, per colour.
  struct Colour {
    double target[3];
    double x0c[3];
    double grey;
    bool out_of_gamut0;
    double black;
    BlackSearch search;
    BlackBoundary boundary;
    // Says which of the two is in use: search until it ends, then boundary.
    bool refining;
  };
  Colour colours[kBatch];
  NewtonJob jobs[kBatch];
  int owner[kBatch];
  for (int base = 0; base < count; base += kBatch) {
    const int n = std::min(kBatch, count - base);
    // Without black.
    for (int i = 0; i < n; ++i) {
      Colour& c = colours[i];
      for (int ch = 0; ch < 3; ++ch) c.target[ch] = std::max(linear[base + i][ch], 1e-6);
      jobs[i].k = 0.0;
      copy3(jobs[i].target, c.target);
      seed_from_grid(encoded[base + i], jobs[i].cmy);
    }
    press_newton_jobs(cube_black0, cube_black_delta, jobs, n, kNewtonSteps, kNewtonTolerance);
    auto finish = [&](int i, const double cmy[3], bool flag) {
      const Colour& c = colours[i];
      finish_cmyk(cmy, c.x0c, flag, cmyk_out[base + i], nullptr, c.black, c.grey);
    };
    // At the generated black.
    int pending = 0;
    for (int i = 0; i < n; ++i) {
      Colour& c = colours[i];
      const double* x0 = jobs[i].cmy;
      clamp01_3(c.x0c, x0);
      c.grey = std::min({c.x0c[0], c.x0c[1], c.x0c[2]});
      c.out_of_gamut0 = false;
      for (int ch = 0; ch < 3; ++ch) c.out_of_gamut0 = c.out_of_gamut0 || x0[ch] > 1.000001 || x0[ch] < -0.000001;
      c.black = generated_black(c.target, c.grey);
      if (!(c.black > 0.0) && !c.out_of_gamut0) {
        c.black = 0.0;
        finish(i, c.x0c, false);
        continue;
      }
      // pending is at most i, so packing overwrites only jobs already read. When the two are
      // equal, x0 is the slot being rewritten, which is why x0c and grey are taken first.
      owner[pending] = i;
      jobs[pending].k = c.black;
      copy3(jobs[pending].target, c.target);
      start_under_black(c.x0c, c.black, c.grey, jobs[pending].cmy);
      ++pending;
    }
    press_newton_jobs(cube_black0, cube_black_delta, jobs, pending, kNewtonSteps, kNewtonTolerance);
    auto settle = [&](int i, const double x[3]) {
      Colour& c = colours[i];
      double cmy[3];
      const bool flag = settle_inks(c.target, x, c.x0c, &c.black, c.out_of_gamut0, cmy);
      finish(i, cmy, flag);
    };
    int searching = 0;
    for (int j = 0; j < pending; ++j) {
      const int i = owner[j];
      if (in_range(jobs[j].cmy)) {
        settle(i, jobs[j].cmy);
        continue;
      }
      colours[i].search = BlackSearch(colours[i].black, jobs[j].cmy);
      colours[i].refining = false;
      owner[searching++] = i;
    }
    // The black search and then the refinement of its black, one step of
    // every colour still at either at a time.
    while (searching > 0) {
      for (int j = 0; j < searching; ++j) {
        Colour& c = colours[owner[j]];
        copy3(jobs[j].target, c.target);
        if (c.refining) {
          jobs[j].k = c.boundary.next();
          c.boundary.start(jobs[j].cmy);
        } else {
          jobs[j].k = c.search.mid();
          start_under_black(c.x0c, jobs[j].k, c.grey, jobs[j].cmy);
        }
      }
      press_newton_jobs(cube_black0, cube_black_delta, jobs, searching, kNewtonSteps, kNewtonTolerance);
      // Colours that go on are packed to the front of owner; still is at most j, so no unread
      // entry is lost.
      int still = 0;
      for (int j = 0; j < searching; ++j) {
        const int i = owner[j];
        Colour& c = colours[i];
        double x[3];
        if (c.refining) {
          c.boundary.record(jobs[j].cmy);
          if (!c.boundary.done()) {
            owner[still++] = i;
            continue;
          }
          c.boundary.result(x, &c.black);
          settle(i, x);
          continue;
        }
        c.search.record(jobs[j].cmy);
        if (!c.search.done()) {
          owner[still++] = i;
          continue;
        }
        std::uint32_t path = 0;
        c.search.result(x, &c.black, &path);
        BlackBracket bracket;
        if (c.search.bracket(&bracket)) {
          c.boundary = BlackBoundary(bracket);
          if (!c.boundary.done()) {
            c.refining = true;
            owner[still++] = i;
            continue;
          }
        }
        settle(i, x);
      }
      searching = still;
    }
  }
}

BlackSearch::BlackSearch(double k, const double x1[3]) : k_(k), best_k_(k), far_k_(k) {
  const bool more_black = too_dark(x1);
  lo_ = more_black ? k : 0.0;
  hi_ = more_black ? 1.0 : k;
  direction_ = more_black ? (1u << 24) : 0u;
  copy3(best_, x1);
  best_excess_ = excess(x1);
  copy3(far_, x1);
  far_past_ = status_of(x1) == (more_black ? kTooDark : kTooLight);
}

// Takes the solution at mid() and may move one end of the interval, so mid() is read first here,
// and the solve must have used it before this call.
void BlackSearch::record(const double x[3]) {
  const double at = mid();
  const double e = excess(x);
  ++step_;
  if (e < best_excess_) {
    best_excess_ = e;
    copy3(best_, x);
    best_k_ = at;
    best_step_ = step_;
  }
  const Status st = status_of(x);
  path_ |= static_cast<std::uint32_t>(st) << (2 * (step_ - 1));
  if (st == (direction_ != 0 ? kTooDark : kTooLight)) {
    far_k_ = at;
    copy3(far_, x);
    far_past_ = true;
  }
  if (st == kBoth) {
    limit_ = step_;
  } else if (st == kTooDark) {
    lo_ = at;
  } else if (st == kTooLight) {
    hi_ = at;
  } else {
    // A later accepted step replaces this one. The interval closes towards k, so the accepted
    // black nears the generated one.
    any_accepted_ = true;
    copy3(accepted_, x);
    accepted_k_ = at;
    if (k_ < at) hi_ = at;
    else lo_ = at;
  }
}

void BlackSearch::result(double x_out[3], double* k_out, std::uint32_t* path_out) const {
  *path_out = path_ | static_cast<std::uint32_t>(limit_) << 16 | static_cast<std::uint32_t>(best_step_) << 20 | direction_;
  copy3(x_out, any_accepted_ ? accepted_ : best_);
  *k_out = any_accepted_ ? accepted_k_ : best_k_;
}

bool BlackSearch::bracket(BlackBracket* out) const {
  // A later step past the other bound, nearer k than the accepted black,
  // leaves the inks crossing the range more than once: no single boundary.
  const double near_end = direction_ != 0 ? hi_ : lo_;
  // Searching up, 0.7 accepted and then 0.55 too light leaves hi_ at 0.55, not 0.7, so there is no
  // bracket. Exact equality works because both are copies of the same mid().
  if (!any_accepted_ || !far_past_ || near_end != accepted_k_) return false;
  out->more_black = direction_ != 0;
  out->k_in = accepted_k_;
  copy3(out->x_in, accepted_);
  out->k_out = far_k_;
  copy3(out->x_out, far_);
  return true;
}

BlackBoundary::BlackBoundary(const BlackBracket& bracket)
    : more_black_(bracket.more_black), k_in_(bracket.k_in), k_out_(bracket.k_out) {
  copy3(x_in_, bracket.x_in);
  copy3(x_out_, bracket.x_out);
  past_in_ = past(x_in_);
  past_out_ = past(x_out_);
  // Refinement needs one end on the bound or inside it and the other outside; otherwise next()
  // would have no crossing to find.
  done_ = !(past_in_ <= 0.0 && past_out_ > 0.0);
}

// Signed distance past the limiting bound: positive outside, negative inside. Going up in black
// the largest ink limits, going down the smallest.
double BlackBoundary::past(const double x[3]) const {
  return more_black_ ? std::max({x[0], x[1], x[2]}) - 1.002 : -0.002 - std::min({x[0], x[1], x[2]});
}

double BlackBoundary::next() const {
  // The secant through both ends. With 0.7 at -0.03 and 0.55 at 0.06 it gives 0.65. The divisor is
  // positive because past_out_ is above 0 and past_in_ is not.
  const double k = k_out_ - past_out_ * (k_out_ - k_in_) / (past_out_ - past_in_);
  // Rounding can put the secant's root on an end; the midpoint still narrows.
  const bool inside = k_in_ < k_out_ ? k > k_in_ && k < k_out_ : k < k_in_ && k > k_out_;
  return inside ? k : (k_in_ + k_out_) / 2.0;
}

void BlackBoundary::start(double x[3]) const {
  const double t = (next() - k_in_) / (k_out_ - k_in_);
  for (int i = 0; i < 3; ++i) x[i] = x_in_[i] + t * (x_out_[i] - x_in_[i]);
}

void BlackBoundary::record(const double x[3]) {
  // Read before the ends move, so it is the black that was solved at; next() gives the same value
  // to the cube, start and record within a step.
  const double k = next();
  const double p = past(x);
  ++steps_;
  if (p <= 0.0) {
    if (!in_range(x)) {
      // Past the other bound: the inks do not run straight between the ends.
      done_ = true;
      return;
    }
    k_in_ = k;
    copy3(x_in_, x);
    past_in_ = p;
    // Illinois: an end kept twice has its weight halved, so the ends close in.
    if (last_end_ == 1) past_out_ /= 2.0;
    last_end_ = 1;
    if (p > -kBoundaryTolerance) done_ = true;
  } else {
    k_out_ = k;
    copy3(x_out_, x);
    past_out_ = p;
    if (last_end_ == 2) past_in_ /= 2.0;
    last_end_ = 2;
  }
  if (steps_ >= kBoundarySteps) done_ = true;
}

void BlackBoundary::result(double x_out[3], double* k_out) const {
  copy3(x_out, x_in_);
  *k_out = k_in_;
}

// Halves the interval until BlackSearch is done. With hints in use, solved points are kept with
// their slopes and the nearest gives the next start; without them, each step starts from the
// black-free inks, as in solve_batch.
void Separation::Impl::full_search(const double target[3], const double cmy0c[3], double grey, double k,
                                   const double x1[3], bool with_hints, double x_out[3], double* k_out,
                                   std::uint32_t* path_out, BlackBracket* bracket_out, bool* bracketed) const {
  // Points (black, inks, inks per unit of black) from which the next step's
  // start is extrapolated.
  struct Predictor {
    double k;
    double x[3];
    double slope[3];
  };
  Predictor points[kMaxPredictors];
  int point_count = 0;
  if (with_hints && near_range(x1)) {
    Predictor& p = points[0];
    if (black_slope(x1, k, p.slope)) {
      p.k = k;
      copy3(p.x, x1);
      point_count = 1;
    }
  }

  BlackSearch search(k, x1);
  while (!search.done()) {
    const double mid = search.mid();
    PressCube cube;
    cube_at(mid, &cube);
    double x[3];
    bool predicted = false;
    if (point_count > 0) {
      int nearest = 0;
      for (int j = 1; j < point_count; ++j)
        if (std::fabs(points[j].k - mid) < std::fabs(points[nearest].k - mid)) nearest = j;
      const Predictor& p = points[nearest];
      for (int i = 0; i < 3; ++i) x[i] = p.x[i] + (mid - p.k) * p.slope[i];
      predicted = press_newton(cube, target, x, kNewtonSteps, kPredictorTolerance) && near_range(x);
    }
    if (!predicted) {
      start_under_black(cmy0c, mid, grey, x);
      press_newton(cube, target, x, kNewtonSteps, kNewtonTolerance);
    }
    if (with_hints && near_range(x) && point_count < kMaxPredictors) {
      Predictor& p = points[point_count];
      if (black_slope(x, mid, p.slope)) {
        p.k = mid;
        copy3(p.x, x);
        ++point_count;
      }
    }
    search.record(x);
  }
  search.result(x_out, k_out, path_out);
  *bracketed = search.bracket(bracket_out);
}

void Separation::Impl::refine_black(const double target[3], const BlackBracket& bracket, double x_out[3],
                                    double* k_out) const {
  // The single-colour form of solve_batch's refinement. start must come before record, which moves
  // the ends. If the ends do not straddle the bound, the loop is skipped and the bracket's
  // accepted inks come back.
  BlackBoundary boundary(bracket);
  while (!boundary.done()) {
    PressCube cube;
    cube_at(boundary.next(), &cube);
    double x[3];
    boundary.start(x);
    press_newton(cube, target, x, kNewtonSteps, kNewtonTolerance);
    boundary.record(x);
  }
  boundary.result(x_out, k_out);
}

}  // namespace photodoc::color
