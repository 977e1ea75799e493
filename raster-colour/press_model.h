#pragma once

// The CMYK press model: a Neugebauer model with Demichel weights over 16
// primaries (paper and every overprint of C, M, Y, K) in linear-light RGB
// relative to the paper. Coverages here are printed (effective) coverages;
// nominal plate values relate to them through the dot-gain curve.

#include <cstdint>

#include "raster-colour/separation_setup.h"

namespace photodoc::color {

struct PressModel {
  // Index = ink bits: 1 cyan, 2 magenta, 4 yellow, 8 black; 0 is paper (1, 1, 1).
  double primaries[16][3] = {};
  double dot_gain = 0.64;
  // Grey level below which no black is generated.
  double gcr_start = 0.3;
  // Total ink limit as a fraction (3.0 for 300 %); 0 means none.
  double ink_limit = 0.0;
  // Under-colour addition, 0..1.
  double uca = 0.0;
};

// The eight corners (bits cyan 1, magenta 2, yellow 4) of the model at one black.
struct PressCube {
  double corner[8][3] = {};
};

// Lab (D50) of the paper and its linear RGB, the divisors of every primary.
inline constexpr double kPaperLinear[3] = {0.8649453113078462, 0.8769495945947781, 0.9083715935843775};

PressModel press_model_from_setup(const mode_ops::SeparationSetup& setup);

// Linear RGB relative to paper of coverages c, m, y, k; no clamping, no dot gain.
void press_forward(const PressModel& model, const double cmyk[4], double rgb[3]);

// corner n = primary n + k·(primary n+8 − primary n).
void press_cube_at_black(PressCube* out, const PressModel& model, double k);

// Trilinear value at cmy and its Jacobian, row-major: rows R, G, B; columns C, M, Y.
void press_eval(const PressCube& cube, const double cmy[3], double rgb[3], double jacobian[9]);

// Newton iteration towards `target`, cmy in place, each pass clamped to
// −0.25..1.25; true when a step fell below `tolerance`. A singular Jacobian
// stops at once with cmy as it was before that pass.
bool press_newton(const PressCube& cube, const double target[3], double cmy[3], std::int32_t max_steps,
                  double tolerance);

// One Newton pass; false for a singular Jacobian (cmy unchanged), else true
// exactly when the step was at most 0.001 (small enough to trust a hint).
bool press_newton_step(const PressCube& cube, const double target[3], double cmy[3]);

// One Newton iteration of a batch: the cube is `black0 + k·delta`, and
// `press_newton_jobs` leaves `cmy` exactly as `press_newton` with that cube
// would (same passes, same bits).
struct NewtonJob {
  double k;
  double target[3];
  double cmy[3];
};

// Runs `press_newton(cube_at(k), target, cmy, max_steps, tolerance)` for
// every job, several at a time in vector lanes.
void press_newton_jobs(const PressCube& black0, const PressCube& delta, NewtonJob* jobs, std::int32_t count,
                       std::int32_t max_steps, double tolerance);

// Solves J·x = rhs by cofactors; false when |det J| < 1e-14.
bool solve_jacobian(const double jacobian[9], const double rhs[3], double x[3]);

}  // namespace photodoc::color
