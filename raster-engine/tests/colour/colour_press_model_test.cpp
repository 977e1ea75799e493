/*
 * Tests the press model from its setup to its inverse. A setup becomes sixteen primary colours,
 * one for each combination of the four inks at full strength, plus a few scalar limits; the
 * forward mix blends those colours by ink coverage. Fixing the black reduces the sixteen to a cube
 * of eight corners, which evaluation and Newton iteration work on. Stages are checked against
 * fixed values, an earlier stage or a plain recomputation, and batched Newton jobs are compared
 * with one iteration at a time.
 */
#include "raster-colour/press_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-colour/separation.h"

namespace photodoc::color {
namespace {

void expect_rgb_near(const double* got, double r, double g, double b, double tolerance) {
  EXPECT_NEAR(got[0], r, tolerance);
  EXPECT_NEAR(got[1], g, tolerance);
  EXPECT_NEAR(got[2], b, tolerance);
}

TEST(PressModel, default_primaries) {
  PressModel model = press_model_from_setup({});
  // The index is a bit mask of full inks: 1 cyan, 2 magenta, 4 yellow, 8 black, so 0 is bare paper
  // and 15 all four. A tolerance of 0 demands exact values.
  expect_rgb_near(model.primaries[0], 1, 1, 1, 0);
  expect_rgb_near(model.primaries[15], 0.002, 0.002, 0.002, 0);
  expect_rgb_near(model.primaries[8], 0.018065, 0.017817, 0.017201, 1e-6);
  // The red of cyan is floored at 0.002 before the division by the paper.
  expect_rgb_near(model.primaries[1], 0.002312, 0.353540, 0.771952, 1e-6);
  EXPECT_EQ(model.dot_gain, 0.64);
  EXPECT_EQ(model.gcr_start, 0.3);
  EXPECT_EQ(model.ink_limit, 3.0);
  EXPECT_EQ(model.uca, 0.0);
}

TEST(PressModel, setup_fields_map_onto_the_model) {
  const PressModel base = press_model_from_setup({});
  struct Case {
    const char* name;
    // Plain function pointers accept only lambdas without captures, which is why the base model is
    // handed to check as an argument.
    void (*edit)(mode_ops::SeparationSetup&);
    void (*check)(const PressModel& base, const PressModel& got);
  } cases[] = {
      {"gamma is never read", [](auto& s) { s.gamma_x100 = 220; },
       [](const PressModel& b, const PressModel& g) {
         for (int n = 0; n < 16; ++n)
           for (int c = 0; c < 3; ++c) EXPECT_EQ(b.primaries[n][c], g.primaries[n][c]);
       }},
      {"300 and 200 density behave alike", [](auto& s) { s.ink_percent[0] = 300; },
       [](const PressModel&, const PressModel& g) {
         mode_ops::SeparationSetup two_hundred;
         two_hundred.ink_percent[0] = 200;
         PressModel expected = press_model_from_setup(two_hundred);
         for (int c = 0; c < 3; ++c) EXPECT_EQ(g.primaries[1][c], expected.primaries[1][c]);
       }},
      {"0 and negative density behave as 1", [](auto& s) { s.ink_percent[1] = -40; },
       [](const PressModel& b, const PressModel& g) {
         mode_ops::SeparationSetup one;
         one.ink_percent[1] = 1;
         PressModel expected = press_model_from_setup(one);
         for (int c = 0; c < 3; ++c) {
           EXPECT_EQ(g.primaries[2][c], expected.primaries[2][c]);
           EXPECT_GT(g.primaries[2][c], b.primaries[2][c]);  // an almost invisible ink
         }
       }},
      {"no ink limit below 1 percent", [](auto& s) { s.ink_maximum = 0; },
       [](const PressModel&, const PressModel& g) { EXPECT_EQ(g.ink_limit, 0.0); }},
      {"uca above 100 clamps to 1", [](auto& s) { s.uca_percent = 250; },
       [](const PressModel&, const PressModel& g) { EXPECT_EQ(g.uca, 1.0); }},
      {"uca below 0 clamps to 0", [](auto& s) { s.uca_percent = -5; },
       [](const PressModel&, const PressModel& g) { EXPECT_EQ(g.uca, 0.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode_ops::SeparationSetup setup;
    c.edit(setup);
    c.check(base, press_model_from_setup(setup));
  }
}

TEST(PressModel, forward_is_the_demichel_mix_of_the_primaries) {
  PressModel model = press_model_from_setup({});
  const double inks[][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0.3, 0.7, 0.1, 0.45}, {0.9, 0.05, 0.5, 0}};
  for (const auto& ink : inks) {
    double got[3];
    press_forward(model, ink, got);
    double expected[3] = {0, 0, 0};
    for (int n = 0; n < 16; ++n) {
      double w = 1;
      // Bit i of n selects either the coverage of ink i or the uncovered rest. For inks 0.3, 0.7,
      // 0.1, 0.45 and n = 5, cyan with yellow, the weight is 0.3 * 0.3 * 0.1 * 0.55 = 0.00495.
      for (int i = 0; i < 4; ++i) w *= (n >> i & 1) ? ink[i] : 1 - ink[i];
      for (int c = 0; c < 3; ++c) expected[c] += w * model.primaries[n][c];
    }
    expect_rgb_near(got, expected[0], expected[1], expected[2], 1e-14);
  }
}

TEST(PressModel, eval_jacobian_matches_finite_differences) {
  PressModel model = press_model_from_setup({});
  PressCube cube;
  press_cube_at_black(&cube, model, 0.4);
  const double at[3] = {0.35, 0.6, 0.2};
  double value[3], jac[9];
  press_eval(cube, at, value, jac);
  double ink[4] = {at[0], at[1], at[2], 0.4};
  double forward[3];
  press_forward(model, ink, forward);
  expect_rgb_near(value, forward[0], forward[1], forward[2], 1e-14);
  // The mix is linear in each single ink, so a central difference carries rounding error only and
  // needs no tuning of h. The Jacobian is stored by rows: colour channel times 3, plus ink.
  const double h = 1e-6;
  for (int col = 0; col < 3; ++col) {
    double lo[3] = {at[0], at[1], at[2]}, hi[3] = {at[0], at[1], at[2]};
    lo[col] -= h;
    hi[col] += h;
    double vlo[3], vhi[3], unused[9];
    press_eval(cube, lo, vlo, unused);
    press_eval(cube, hi, vhi, unused);
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(jac[row * 3 + col], (vhi[row] - vlo[row]) / (2 * h), 1e-7);
  }
}

TEST(PressModel, newton_finds_an_ink_mix_and_stops_on_singular_cubes) {
  PressModel model = press_model_from_setup({});
  PressCube cube;
  press_cube_at_black(&cube, model, 0.0);
  const double truth[3] = {0.2, 0.55, 0.8};
  double target[3], unused[9];
  press_eval(cube, truth, target, unused);
  double cmy[3] = {0.5, 0.5, 0.5};
  ASSERT_TRUE(press_newton(cube, target, cmy, 12, 1e-9));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cmy[i], truth[i], 1e-9);
  EXPECT_TRUE(press_newton_step(cube, target, cmy));

  // Every corner equal: the Jacobian is zero.
  PressCube flat;
  for (auto& corner : flat.corner)
    for (double& v : corner) v = 0.5;
  double start[3] = {0.1, 0.2, 0.3};
  // With a zero Jacobian no step can be solved, so both calls must report false and leave the
  // starting inks untouched.
  EXPECT_FALSE(press_newton(flat, target, start, 8, 1e-9));
  EXPECT_FALSE(press_newton_step(flat, target, start));
  EXPECT_EQ(start[0], 0.1);
  EXPECT_EQ(start[1], 0.2);
  EXPECT_EQ(start[2], 0.3);

  // An unreachable target: the iteration never leaves -0.25..1.25.
  const double dark[3] = {1e-6, 1e-6, 1e-6};
  double x[3] = {0.5, 0.5, 0.5};
  // The return value is ignored: what matters is that the inks stay within the bounds even when
  // the target cannot be reached.
  press_newton(cube, dark, x, 8, 1e-9);
  for (double v : x) {
    EXPECT_GE(v, -0.25);
    EXPECT_LE(v, 1.25);
  }
}

TEST(PressModel, newton_jobs_give_the_bits_of_one_iteration_each) {
  PressModel model = press_model_from_setup({});
  PressCube black0, full, delta;
  press_cube_at_black(&black0, model, 0.0);
  press_cube_at_black(&full, model, 1.0);
  // Each corner is linear in black, so black0 + k * delta gives the cube at any k without going
  // back to the model.
  for (int n = 0; n < 8; ++n)
    for (int c = 0; c < 3; ++c) delta.corner[n][c] = full.corner[n][c] - black0.corner[n][c];
  // Targets in and far out of reach, blacks from none to full, starts near
  // and far: jobs that converge at once, late, or never (pinned on the clamp).
  std::vector<NewtonJob> jobs;
  for (int i = 0; i < 29; ++i) {
    NewtonJob job;
    job.k = (i % 5) / 4.0;
    for (int c = 0; c < 3; ++c) {
      // Jobs 3, 10, 17 and 24 get the near-black target; the others range from 0.05 to 0.95. For i
      // = 2, c = 1 it is 0.05 + 0.9 * 8 / 10 = 0.77. Starts are 0.5 throughout for every fourth
      // job, otherwise -0.1, 0.5 or 1.1, two of which lie outside the ink range.
      job.target[c] = i % 7 == 3 ? 1e-6 : 0.05 + 0.9 * ((i * (c + 3)) % 11) / 10.0;
      job.cmy[c] = i % 4 == 0 ? 0.5 : ((i + c) % 3) * 0.6 - 0.1;
    }
    jobs.push_back(job);
  }
  for (int count : {1, 3, 8, 9, 29}) {
    for (int steps : {1, 8}) {
      // The batch is a copy because the solver overwrites cmy in place, and jobs must keep the
      // starting inks for the single runs.
      std::vector<NewtonJob> batch(jobs.begin(), jobs.begin() + count);
      press_newton_jobs(black0, delta, batch.data(), count, steps, 1e-9);
      for (int i = 0; i < count; ++i) {
        PressCube cube;
        for (int n = 0; n < 8; ++n)
          for (int c = 0; c < 3; ++c) cube.corner[n][c] = black0.corner[n][c] + jobs[i].k * delta.corner[n][c];
        double cmy[3] = {jobs[i].cmy[0], jobs[i].cmy[1], jobs[i].cmy[2]};
        press_newton(cube, jobs[i].target, cmy, steps, 1e-9);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(batch[i].cmy[c], cmy[c]) << count << " " << steps << " " << i;
      }
    }
  }
  // A singular cube leaves every job where it started.
  PressCube flat;
  for (auto& corner : flat.corner)
    for (double& v : corner) v = 0.5;
  NewtonJob stuck = {0.0, {0.3, 0.3, 0.3}, {0.1, 0.2, 0.3}};
  // The job's black is 0, so the delta adds nothing and the flat cube alone is solved.
  press_newton_jobs(flat, PressCube{}, &stuck, 1, 8, 1e-9);
  EXPECT_EQ(stuck.cmy[0], 0.1);
  EXPECT_EQ(stuck.cmy[2], 0.3);
}

TEST(PressModel, separations_of_equal_setups_have_distinct_serials) {
  // A serial identifies the object and not its settings, so two separations built from the same
  // defaults must still differ.
  Separation a({}), b({});
  EXPECT_NE(a.serial(), b.serial());
  EXPECT_GT(a.serial(), 0);
}

}  // namespace
}  // namespace photodoc::color
