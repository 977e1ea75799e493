/*
 * Builds a press model from ink settings, predicts linear RGB from CMYK by interpolating between
 * its sixteen overprints, and inverts that prediction with Newton's method. An overprint's index
 * is a bit set: 1 cyan, 2 magenta, 4 yellow, 8 black, so 6 is magenta with yellow, the red entry.
 * Fixing black reduces the model to a cube of eight corners, which leaves three unknown inks for
 * three channels. The solvers start from the caller's cmy and overwrite it, so it must hold a
 * starting guess. Batches run on vector lanes if the processor has AVX2 and FMA, otherwise job by
 * job through the scalar solver.
 */
#include "raster-colour/press_model.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "platform/fma_clones.h"
#include "raster-colour/colour_arithmetic.h"

namespace photodoc::color {

namespace {

// Keeps primaries above zero, so pow has a positive base and no ink multiplies a channel away
// entirely.
constexpr double kPrimaryFloor = 0.002;

// One overprint of the built-in ink set, CIE Lab under D50.
struct InkEntry {
  int primary;
  double L, a, b;
  int default_density;  // 0: black, whose density is not adjustable
};

// Cyan, Magenta, Yellow, Red, Green, Blue, Gray, Black: the order of
// `SeparationSetup::ink_percent`, black last.
constexpr InkEntry kInks[8] = {
    {1, 55, -37, -50, 80}, {2, 48, 74, -3, 80},  {4, 89, -5, 93, 100}, {6, 47, 68, 48, 100},
    {5, 50, -65, 27, 80},  {3, 24, 22, -46, 100}, {7, 23, 0, 0, 50},    {8, 13, 0, 0, 0},
};

double clamp_primary(double v) { return std::clamp(v, kPrimaryFloor, 1.0); }

// Fused, so the product is not rounded before the addition; the vector version has to use the same
// form to agree with it.
double lerp(double t, double a, double b) { return std::fma(t, b - a, a); }

}  // namespace

// Each ink colour is divided by paper white, raised to a density exponent and stored under its bit
// index. Primaries are therefore relative to paper, with bare paper at 1.0.
PressModel press_model_from_setup(const mode_ops::SeparationSetup& setup) {
  PressModel model;
  double ink[8][3];
  for (int e = 0; e < 8; ++e) {
    double rgb[3];
    lab_to_linear_rgb(&rgb[0], &rgb[1], &rgb[2], kInks[e].L, kInks[e].a, kInks[e].b);
    // Black keeps exponent 1, which also avoids dividing by its zero default density.
    double p = 1.0;
    // Values lie in 0.002 to 1, so a larger exponent darkens. Cyan at 160 against its default of
    // 80 gives p = 2, turning 0.5 into 0.25; at 40, p = 0.5 lightens it.
    if (kInks[e].default_density > 0)
      p = std::clamp(setup.ink_percent[e], 1, 200) / static_cast<double>(kInks[e].default_density);
    for (int c = 0; c < 3; ++c) {
      double v = clamp_primary(std::max(rgb[c], kPrimaryFloor) / kPaperLinear[c]);
      // Clamped again because the power can fall below the floor: p reaches 4 for the gray entry
      // at 200 percent.
      ink[e][c] = clamp_primary(std::pow(v, p));
    }
  }
  for (int c = 0; c < 3; ++c) model.primaries[0][c] = 1.0;
  // Stops before black, the last entry, which is combined with the others in the next loop.
  for (int e = 0; e < 7; ++e)
    for (int c = 0; c < 3; ++c) model.primaries[kInks[e].primary][c] = clamp_primary(ink[e][c]);
  // Overprints with black are the product of the colour below and the black ink. Index 8 is paper
  // times black, so black alone; this loop needs 0 to 7 filled first.
  for (int n = 8; n < 16; ++n)
    for (int c = 0; c < 3; ++c) model.primaries[n][c] = clamp_primary(model.primaries[n - 8][c] * ink[7][c]);
  model.dot_gain = 0.64;
  model.gcr_start = 0.3;
  // A percentage becomes a sum of ink fractions, so 300 gives 3.0; settings below 1 are stored as
  // 0.0.
  model.ink_limit = setup.ink_maximum >= 1 ? setup.ink_maximum / 100.0 : 0.0;
  model.uca = std::clamp(setup.uca_percent / 100.0, 0.0, 1.0);
  return model;
}

// Each round of interpolation removes one ink, the lowest index bit first: 16 corners become 8, 4,
// 2 and then one value. With cmyk = {1, 0, 0, 0} the pair (0, 1) yields primary 1, which the later
// rounds pass through unchanged. Inputs are not clamped, so values outside 0 to 1 extrapolate.
KORVI_FMA_CLONES void press_forward(const PressModel& model, const double cmyk[4], double rgb[3]) {
  for (int ch = 0; ch < 3; ++ch) {
    double along_c[8];
    for (int n = 0; n < 8; ++n)
      along_c[n] = lerp(cmyk[0], model.primaries[2 * n][ch], model.primaries[2 * n + 1][ch]);
    double along_m[4];
    for (int n = 0; n < 4; ++n) along_m[n] = lerp(cmyk[1], along_c[2 * n], along_c[2 * n + 1]);
    double along_y[2];
    for (int n = 0; n < 2; ++n) along_y[n] = lerp(cmyk[2], along_m[2 * n], along_m[2 * n + 1]);
    rgb[ch] = lerp(cmyk[3], along_y[0], along_y[1]);
  }
}

// Blends each colour with its own black overprint: k = 0 gives primaries 0 to 7, k = 1 gives 8 to
// 15.
void press_cube_at_black(PressCube* out, const PressModel& model, double k) {
  for (int n = 0; n < 8; ++n)
    for (int c = 0; c < 3; ++c)
      out->corner[n][c] = model.primaries[n][c] + k * (model.primaries[n + 8][c] - model.primaries[n][c]);
}

namespace {

// The body of `press_eval`, inlined into the Newton passes so that a pass
// is one function (one clone) rather than calls through the clone table.
[[gnu::always_inline]] inline void eval_cube(const PressCube& cube, const double cmy[3], double rgb[3],
                                             double jacobian[9]) {
  const double c = cmy[0], m = cmy[1], y = cmy[2];
  for (int ch = 0; ch < 3; ++ch) {
    const double v0 = cube.corner[0][ch], v1 = cube.corner[1][ch], v2 = cube.corner[2][ch],
                 v3 = cube.corner[3][ch], v4 = cube.corner[4][ch], v5 = cube.corner[5][ch],
                 v6 = cube.corner[6][ch], v7 = cube.corner[7][ch];
    double a0 = lerp(c, v0, v1), a1 = lerp(c, v2, v3), b0 = lerp(c, v4, v5), b1 = lerp(c, v6, v7);
    double p = lerp(m, a0, a1), q = lerp(m, b0, b1);
    rgb[ch] = lerp(y, p, q);
    // The Jacobian is row-major, a row per channel and a column per ink. The result is linear in
    // each ink, so a derivative is the difference between that ink's two ends, interpolated over
    // the other two inks; these are exact, not finite differences.
    jacobian[ch * 3 + 0] = lerp(y, lerp(m, v1 - v0, v3 - v2), lerp(m, v5 - v4, v7 - v6));
    jacobian[ch * 3 + 1] = lerp(y, a1 - a0, b1 - b0);
    jacobian[ch * 3 + 2] = q - p;
  }
}

[[gnu::always_inline]] inline bool solve_3x3(const double j[9], const double rhs[3], double x[3]) {
  // Cofactors of the first row give the determinant; the inverse is the
  // adjugate (transposed cofactor matrix) over it.
  double c00 = j[4] * j[8] - j[5] * j[7];
  double c01 = j[5] * j[6] - j[3] * j[8];
  double c02 = j[3] * j[7] - j[4] * j[6];
  double det = j[0] * c00 + j[1] * c01 + j[2] * c02;
  // A nearly zero determinant means the inks' effects are not independent here; x is left
  // unwritten, so callers must check the result before using it.
  if (std::fabs(det) < 1e-14) return false;
  double c10 = j[2] * j[7] - j[1] * j[8];
  double c11 = j[0] * j[8] - j[2] * j[6];
  double c12 = j[1] * j[6] - j[0] * j[7];
  double c20 = j[1] * j[5] - j[2] * j[4];
  double c21 = j[2] * j[3] - j[0] * j[5];
  double c22 = j[0] * j[4] - j[1] * j[3];
  x[0] = (c00 * rhs[0] + c10 * rhs[1] + c20 * rhs[2]) / det;
  x[1] = (c01 * rhs[0] + c11 * rhs[1] + c21 * rhs[2]) / det;
  x[2] = (c02 * rhs[0] + c12 * rhs[1] + c22 * rhs[2]) / det;
  return true;
}

}  // namespace

KORVI_FMA_CLONES void press_eval(const PressCube& cube, const double cmy[3], double rgb[3], double jacobian[9]) {
  eval_cube(cube, cmy, rgb, jacobian);
}

bool solve_jacobian(const double j[9], const double rhs[3], double x[3]) { return solve_3x3(j, rhs, x); }

namespace {

// One pass of the iteration; returns false for a singular Jacobian, else
// stores the largest component change (after the clamp) in *step.
[[gnu::always_inline]] inline bool newton_pass(const PressCube& cube, const double target[3], double cmy[3],
                                               double* step) {
  double f[3], jac[9];
  eval_cube(cube, cmy, f, jac);
  double residual[3] = {f[0] - target[0], f[1] - target[1], f[2] - target[2]};
  double delta[3];
  if (!solve_3x3(jac, residual, delta)) return false;
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    // Allows a quarter beyond the ink range on both sides, so the iteration can overshoot and come
    // back. Results may therefore lie outside 0 to 1.
    double next = std::clamp(cmy[i] - delta[i], -0.25, 1.25);
    // Measured after the clamp: a component held at 1.25 that is pushed further counts as no
    // change. A small step thus means the inks stopped moving, not that the target was reached.
    largest = std::max(largest, std::fabs(next - cmy[i]));
    cmy[i] = next;
  }
  *step = largest;
  return true;
}

}  // namespace

// Returns true once a pass moves each ink by less than the tolerance. On false, from a singular
// Jacobian or exhausted passes, cmy still holds the last iterate. The comparison is strict, so a
// tolerance of 0 is never met.
KORVI_FMA_CLONES bool press_newton(const PressCube& cube, const double target[3], double cmy[3],
                                   std::int32_t max_steps, double tolerance) {
  for (std::int32_t pass = 0; pass < max_steps; ++pass) {
    double step = 0.0;
    if (!newton_pass(cube, target, cmy, &step)) return false;
    if (step < tolerance) return true;
  }
  return false;
}

// Unless the Jacobian is singular, cmy is updated even when the result is false, so a caller can
// repeat the call to continue from there.
KORVI_FMA_CLONES bool press_newton_step(const PressCube& cube, const double target[3], double cmy[3]) {
  double step = 0.0;
  if (!newton_pass(cube, target, cmy, &step)) return false;
  return step <= 0.001;
}

}  // namespace photodoc::color

namespace photodoc::color {

namespace {

constexpr int kLanes = 4;
typedef double Lanes __attribute__((vector_size(32)));

// `newton_pass` on four jobs at once: the same operations in the same order
// (each lerp one fused multiply-add), so every lane gets the scalar bits.
// The cube of each lane is made as `cube_at` makes it.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline Lanes lerp_lanes(Lanes t, Lanes a, Lanes b) {
  return _mm256_fmadd_pd(t, b - a, a);
}

// Lane l of each vector belongs to the same job. Lanes may differ in black, since each derives its
// own cube from the two shared ones.
struct NewtonLanes {
  Lanes k;
  Lanes target[3];
  Lanes cmy[3];
};

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void newton_pass_lanes(const PressCube& black0, const PressCube& delta,
                                                          NewtonLanes& s, Lanes* step, Lanes* singular) {
  const Lanes c = s.cmy[0], m = s.cmy[1], y = s.cmy[2];
  Lanes f[3], j[9];
  for (int ch = 0; ch < 3; ++ch) {
    Lanes v[8];
    for (int n = 0; n < 8; ++n) v[n] = black0.corner[n][ch] + s.k * delta.corner[n][ch];
    const Lanes a0 = lerp_lanes(c, v[0], v[1]), a1 = lerp_lanes(c, v[2], v[3]), b0 = lerp_lanes(c, v[4], v[5]),
                b1 = lerp_lanes(c, v[6], v[7]);
    const Lanes p = lerp_lanes(m, a0, a1), q = lerp_lanes(m, b0, b1);
    f[ch] = lerp_lanes(y, p, q);
    j[ch * 3 + 0] =
        lerp_lanes(y, lerp_lanes(m, v[1] - v[0], v[3] - v[2]), lerp_lanes(m, v[5] - v[4], v[7] - v[6]));
    j[ch * 3 + 1] = lerp_lanes(y, a1 - a0, b1 - b0);
    j[ch * 3 + 2] = q - p;
  }
  const Lanes r0 = f[0] - s.target[0], r1 = f[1] - s.target[1], r2 = f[2] - s.target[2];
  const Lanes c00 = j[4] * j[8] - j[5] * j[7];
  const Lanes c01 = j[5] * j[6] - j[3] * j[8];
  const Lanes c02 = j[3] * j[7] - j[4] * j[6];
  const Lanes det = j[0] * c00 + j[1] * c01 + j[2] * c02;
  const Lanes c10 = j[2] * j[7] - j[1] * j[8];
  const Lanes c11 = j[0] * j[8] - j[2] * j[6];
  const Lanes c12 = j[1] * j[6] - j[0] * j[7];
  const Lanes c20 = j[1] * j[5] - j[2] * j[4];
  const Lanes c21 = j[2] * j[3] - j[0] * j[5];
  const Lanes c22 = j[0] * j[4] - j[1] * j[3];
  // A singular lane may divide by zero here; the resulting infinities or NaNs are discarded when
  // cmy is selected below.
  const Lanes d[3] = {(c00 * r0 + c10 * r1 + c20 * r2) / det, (c01 * r0 + c11 * r1 + c21 * r2) / det,
                      (c02 * r0 + c12 * r1 + c22 * r2) / det};
  const Lanes lo = {-0.25, -0.25, -0.25, -0.25}, hi = {1.25, 1.25, 1.25, 1.25}, zero = {};
  const Lanes tiny = {1e-14, 1e-14, 1e-14, 1e-14};
  // Clearing the sign bit gives the absolute value; the comparison yields a mask per lane, since
  // one lane cannot return early without stopping the others.
  const auto is_singular = _mm256_andnot_pd(Lanes{-0.0, -0.0, -0.0, -0.0}, det) < tiny;
  Lanes largest = zero;
  for (int i = 0; i < 3; ++i) {
    const Lanes old = s.cmy[i];
    const Lanes moved = old - d[i];
    // std::clamp and std::max, comparison for comparison.
    const Lanes next = moved < lo ? lo : (hi < moved ? hi : moved);
    const Lanes change = _mm256_andnot_pd(Lanes{-0.0, -0.0, -0.0, -0.0}, next - old);
    largest = largest < change ? change : largest;
    // A singular lane keeps its inks from before the pass, as the scalar early return does.
    s.cmy[i] = is_singular ? old : next;
  }
  *step = largest;
  *singular = is_singular ? Lanes{1, 1, 1, 1} : zero;
}

// Two groups of four lanes: their passes are independent, so the processor
// overlaps one group's divisions with the other's arithmetic.
[[gnu::target("avx2,fma")]] void newton_jobs_lanes(const PressCube& black0, const PressCube& delta,
                                                   NewtonJob* jobs, std::int32_t count, std::int32_t max_steps,
                                                   double tolerance) {
  constexpr int kGroups = 2;
  NewtonLanes lanes[kGroups];
  int job_of[kGroups][kLanes];
  int passes[kGroups][kLanes] = {};
  // next is the first job not yet handed out, busy the number of lanes holding a real job. With 10
  // jobs, 8 are loaded at once and busy stays at 8 until the last two are taken.
  int next = 0, busy = 0;
  // An idle lane iterates a harmless colour whose result is dropped.
  auto load = [&](int g, int l) {
    const bool real = next < count;
    const NewtonJob idle = {0.0, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}};
    const NewtonJob& job = real ? jobs[next] : idle;
    lanes[g].k[l] = job.k;
    for (int i = 0; i < 3; ++i) {
      lanes[g].target[i][l] = job.target[i];
      lanes[g].cmy[i][l] = job.cmy[i];
    }
    job_of[g][l] = real ? next++ : -1;
    passes[g][l] = 0;
    busy += real ? 1 : 0;
  };
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLanes; ++l) load(g, l);
  while (busy > 0) {
    Lanes step[kGroups], singular[kGroups];
    for (int g = 0; g < kGroups; ++g) newton_pass_lanes(black0, delta, lanes[g], &step[g], &singular[g]);
    for (int g = 0; g < kGroups; ++g) {
      for (int l = 0; l < kLanes; ++l) {
        if (job_of[g][l] < 0) continue;
        ++passes[g][l];
        // A job ends when singular, converged or out of passes. Passes are counted per lane, so a
        // job loaded late still gets its full allowance.
        if (singular[g][l] == 0.0 && !(step[g][l] < tolerance) && passes[g][l] < max_steps) continue;
        NewtonJob& job = jobs[job_of[g][l]];
        for (int i = 0; i < 3; ++i) job.cmy[i] = lanes[g].cmy[i][l];
        --busy;
        // Refills the lane at once, so a slow job does not hold up the rest. The new job is first
        // examined after the next pass, because l moves on.
        load(g, l);
      }
    }
  }
}

}  // namespace

// Solves the jobs in place, writing the final inks into each job's cmy. Neither path reports
// whether a job converged. Here delta is the change in each corner from k = 0 to k = 1.
void press_newton_jobs(const PressCube& black0, const PressCube& delta, NewtonJob* jobs, std::int32_t count,
                       std::int32_t max_steps, double tolerance) {
  // Without the max_steps test the lane path would still run one pass, while the scalar path would
  // run none.
  if (count < 1 || max_steps < 1) return;
  // Tested once and kept. The lane code must stay behind this check, as its instructions fault on
  // a processor lacking them.
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (lanes) {
    newton_jobs_lanes(black0, delta, jobs, count, max_steps, tolerance);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    PressCube cube;
    for (int n = 0; n < 8; ++n)
      for (int c = 0; c < 3; ++c) cube.corner[n][c] = black0.corner[n][c] + jobs[i].k * delta.corner[n][c];
    press_newton(cube, jobs[i].target, jobs[i].cmy, max_steps, tolerance);
  }
}

}  // namespace photodoc::color
