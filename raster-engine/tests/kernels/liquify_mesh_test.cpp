/*
 * Checks the liquify mesh: a grid of displacements and freeze values laid over a plane. The tests
 * allocate meshes, change them with brush dabs or whole-mesh commands, and read them back through
 * the point sampler, the row sampler, the packed half-float texels and the remap field, which must
 * agree with each other. A displacement points from a destination pixel to its source, so pushing
 * the picture right gives negative dx. Most dab tests use pitch 1, where nodes coincide with pixel
 * centres and results can be worked out by hand.
 */
#include "raster-engine/kernels/liquify_mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/kernels/remap.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/liquify_meshes.h"

namespace photodoc::liquify {
namespace {

// Column i comes before row j; the arrays are stored row by row.
std::size_t at(const Mesh& m, int i, int j) { return static_cast<std::size_t>(j * m.fieldW + i); }

TEST(LiquifyMesh, the_pitch_keeps_every_mesh_within_four_million_nodes) {
  struct Case {
    int cols, rows, pitch, fieldW, fieldH;
  } cases[] = {
      {2000, 2000, 1, 2000, 2000},
      {2001, 2000, 2, 1001, 1000},
      {30720, 30720, 16, 1920, 1920},
      {1, 1, 1, 1, 1},
      {30720, 1, 1, 30720, 1},
  };
  // The grid size is rounded up per axis. 2001 x 2000 has 4002000 pixels, so pitch 2 is needed and
  // gives 1001 x 1000 nodes. For 30720 squared, pitch 15 would still give 2048 * 2048 = 4194304,
  // so it takes 16.
  for (const Case& c : cases) {
    EXPECT_EQ(cell_size_for(c.cols, c.rows), c.pitch) << c.cols << "x" << c.rows;
    Mesh m;
    ASSERT_TRUE(mesh_alloc(c.cols, c.rows, &m, nullptr));
    EXPECT_EQ(m.fieldW, c.fieldW);
    EXPECT_EQ(m.fieldH, c.fieldH);
    EXPECT_TRUE(mesh_valid(m));
    EXPECT_TRUE(mesh_is_identity(m));
    EXPECT_FALSE(mesh_has_freeze(m));
  }
}

TEST(LiquifyMesh, allocation_refuses_empty_and_oversized_planes_and_keeps_the_old_mesh) {
  struct Case {
    int cols, rows;
    const char* message;
  } cases[] = {
      {0, 10, "liquify: the plane is empty"},
      {10, -1, "liquify: the plane is empty"},
      {30721, 10, "liquify: the plane is larger than a plane can be"},
      {10, 30721, "liquify: the plane is larger than a plane can be"},
  };
  // The marked mesh shows that a refused allocation leaves the old content in place.
  Mesh kept = testing::identity_mesh(4, 3);
  kept.dx[2] = 5;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mesh_alloc(c.cols, c.rows, &kept, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(kept.cols, 4);
    EXPECT_EQ(kept.dx[2], 5);
  }
  EXPECT_FALSE(mesh_alloc(4, 4, nullptr, nullptr));
}

TEST(LiquifyMesh, the_field_is_bilinear_between_nodes_and_constant_beyond_the_outer_ones) {
  // 4 x 2 plane at pitch 1: node (i, j) sits at (i + 0.5, j + 0.5).
  Mesh m = testing::identity_mesh(4, 2);
  // Row 0 now holds dx 0, 2, 6, 0, and row 1 has a single dy of -4 at column 1. At (2.0, 0.5),
  // halfway between two nodes, dx is (2 + 6) / 2 = 4. At (1.5, 1.0), halfway between the rows, the
  // result is (1, -2). Far above or below, the nearest row counts unchanged.
  m.dx[at(m, 1, 0)] = 2;
  m.dx[at(m, 2, 0)] = 6;
  m.dy[at(m, 1, 1)] = -4;
  struct Case {
    float x, y, dx, dy;
  } cases[] = {
      {1.5f, 0.5f, 2, 0}, {2.0f, 0.5f, 4, 0}, {2.5f, 0.5f, 6, 0}, {1.5f, 1.0f, 1, -2},
      {1.5f, -30, 2, 0},  {1.5f, 50, 0, -4},  {-9, 0.5f, 0, 0},   {3.75f, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    const Displacement d = sample_displacement(m, c.x, c.y);
    EXPECT_FLOAT_EQ(d.dx, c.dx) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(d.dy, c.dy) << c.x << "," << c.y;
  }
  m.freeze[at(m, 0, 0)] = 1;
  // Halfway between a node frozen at 1 and one at 0.
  EXPECT_FLOAT_EQ(sample_freeze(m, 1.0f, 0.5f), 0.5f);
  Mesh broken = m;
  // With dy one value short the mesh is invalid: sampling gives no displacement, and a dab reports
  // an empty rect.
  broken.dy.pop_back();
  EXPECT_EQ(sample_displacement(broken, 1.5f, 0.5f).dx, 0);
  EXPECT_TRUE(apply_dab(broken, {kForwardWarp, 1, 1, 3, 0, 1}, {}).empty());
}

TEST(LiquifyMesh, falloff_is_full_at_the_centre_and_zero_at_the_rim) {
  // The first argument is the distance as a fraction of the radius, the second the density in
  // percent.
  EXPECT_EQ(brush_falloff(0, 0), 1);
  EXPECT_EQ(brush_falloff(1, 100), 0);
  EXPECT_EQ(brush_falloff(1.5f, 50), 0);
  EXPECT_EQ(brush_falloff(0.97f, 100), 1);  // density 100 keeps 98 % of the radius at full strength
  EXPECT_FLOAT_EQ(brush_falloff(0.5f, 0), 0.5f);
  EXPECT_GT(brush_falloff(0.3f, 0), brush_falloff(0.6f, 0));
}

// Dabs on a 21 x 21 identity mesh at pitch 1, centred on node (10, 10),
// brush 8 px across at density 100 (full weight inside the disc), rate 80.
// The node two to the right of the centre is checked.
TEST(LiquifyMesh, each_tool_moves_a_node_by_its_formula) {
  // Twirl angle for one dab in radians: 0.035 at full rate, times 0.8 for rate 80, is 0.028. The
  // checked node has offset (2, 0), which rotates to (2 cos, 2 sin); the displacement is the
  // difference.
  const float theta = 0.035f * 0.8f;
  // Forward warp stores the negated motion, scaled by tablet pressure. Push left turns the motion
  // (2, 0) into (0, 2). Pucker and bloat move the source by 4 % of the offset, 2 * 0.04 = 0.08,
  // outward and inward. Reconstruct takes 8 % off the 10 set beforehand, leaving 9.2.
  struct Case {
    const char* name;
    Dab dab;
    float preset_dx;  // at the checked node before the dab
    float dx, dy, freeze;
  } cases[] = {
      {"forward warp", {kForwardWarp, 10.5f, 10.5f, 2, 1, 1}, 0, -2, -1, 0},
      {"forward warp, half tablet", {kForwardWarp, 10.5f, 10.5f, 2, 0, 0.5f}, 0, -1, 0, 0},
      {"push left", {kPushLeft, 10.5f, 10.5f, 2, 0, 1}, 0, 0, 2, 0},
      {"twirl ccw", {kTwirlCounterclockwise, 10.5f, 10.5f, 0, 0, 1}, 0, 2 * std::cos(theta) - 2, 2 * std::sin(theta), 0},
      {"twirl cw", {kTwirlClockwise, 10.5f, 10.5f, 0, 0, 1}, 0, 2 * std::cos(theta) - 2, -2 * std::sin(theta), 0},
      {"pucker", {kPucker, 10.5f, 10.5f, 0, 0, 1}, 0, 0.08f, 0, 0},
      {"bloat", {kBloat, 10.5f, 10.5f, 0, 0, 1}, 0, -0.08f, 0, 0},
      {"reconstruct", {kReconstruct, 10.5f, 10.5f, 0, 0, 1}, 10, 9.2f, 0, 0},
      {"freeze", {kFreezeMask, 10.5f, 10.5f, 0, 0, 1}, 0, 0, 0, 0.15f},
      {"thaw of nothing", {kThawMask, 10.5f, 10.5f, 0, 0, 1}, 0, 0, 0, 0},
      {"unknown tool", {12, 10.5f, 10.5f, 2, 0, 1}, 3, 3, 0, 0},
  };
  // Size, density, pressure, rate. The radius is 4 and density 100 keeps full weight to 3.92, so
  // the node at distance 2 gets no falloff.
  const Brush brush{8, 100, 100, 80};
  for (const Case& c : cases) {
    Mesh m = testing::identity_mesh(21, 21);
    m.dx[at(m, 12, 10)] = c.preset_dx;
    const IRect rect = apply_dab(m, c.dab, brush);
    EXPECT_NEAR(m.dx[at(m, 12, 10)], c.dx, 1e-5) << c.name;
    EXPECT_NEAR(m.dy[at(m, 12, 10)], c.dy, 1e-5) << c.name;
    EXPECT_NEAR(m.freeze[at(m, 12, 10)], c.freeze, 1e-6) << c.name;
    // Tools beyond 9 change nothing and report an empty rect, so the rect and rim checks below do
    // not apply.
    if (c.dab.tool > 9) {
      EXPECT_TRUE(rect.empty());
      continue;
    }
    EXPECT_EQ(rect, dab_node_rect(m, 0, 10.5f, 10.5f, 4)) << c.name;
    // Nodes at the radius or beyond never change.
    EXPECT_EQ(m.dx[at(m, 14, 10)], 0) << c.name;
    // Nodes 14 columns or rows in are exactly 4 from the centre, which is the radius.
    EXPECT_EQ(m.dy[at(m, 10, 14)], 0) << c.name;
    EXPECT_EQ(m.freeze[at(m, 14, 10)], 0) << c.name;
  }
}

TEST(LiquifyMesh, smooth_pulls_a_node_toward_the_mean_of_its_neighbours_from_before_the_dab) {
  Mesh m = testing::identity_mesh(21, 21);
  // A single spike of 9. The centre and its eight neighbours each see it once in their nine
  // values, so each of their means is 1.
  m.dx[at(m, 10, 10)] = 9;
  apply_dab(m, {kSmooth, 10.5f, 10.5f, 0, 0, 1}, {8, 100, 100, 80});
  // Mean of nine before the dab is 1; the step is 0.25 * rate.
  EXPECT_NEAR(m.dx[at(m, 10, 10)], 9 - 8 * 0.2f, 1e-5);
  // 0 + (1 - 0) * 0.2, and the same for the diagonal neighbour.
  EXPECT_NEAR(m.dx[at(m, 11, 10)], 0.2f, 1e-5);
  EXPECT_NEAR(m.dx[at(m, 11, 11)], 0.2f, 1e-5);
  // This node does not touch the spike. If means were taken from nodes already updated, the 0.2
  // next to it would leak in here.
  EXPECT_EQ(m.dx[at(m, 12, 10)], 0);
}

TEST(LiquifyMesh, a_frozen_node_keeps_its_displacement_under_every_tool) {
  // Tools 8 and 9 are left out because they edit the freeze values themselves.
  for (std::int32_t tool = 0; tool <= 7; ++tool) {
    Mesh m = testing::identity_mesh(21, 21);
    for (float& f : m.freeze) f = 1;
    for (float& v : m.dx) v = 3;
    const Mesh before = m;
    apply_dab(m, {tool, 10.5f, 10.5f, 4, -3, 1}, {10, 50, 100, 100});
    EXPECT_EQ(m.dx, before.dx) << tool;
    EXPECT_EQ(m.dy, before.dy) << tool;
  }
  // Half frozen: half the effect.
  Mesh half = testing::identity_mesh(21, 21);
  half.freeze[at(half, 12, 10)] = 0.5f;
  apply_dab(half, {kForwardWarp, 10.5f, 10.5f, 2, 0, 1}, {8, 100, 100, 80});
  EXPECT_NEAR(half.dx[at(half, 12, 10)], -1, 1e-6);
}

TEST(LiquifyMesh, pressure_zero_does_nothing_and_masks_still_report_their_rect) {
  for (std::int32_t tool = 0; tool <= 9; ++tool) {
    // Brush pressure and tablet pressure multiply, so either one at zero must cancel the dab.
    for (const auto& [pressure, tablet] : {std::pair{0.0f, 1.0f}, std::pair{100.0f, 0.0f}}) {
      Mesh m = testing::identity_mesh(21, 21);
      const IRect rect = apply_dab(m, {tool, 10.5f, 10.5f, 3, 3, tablet}, {8, 50, pressure, 80});
      // Tools 0 to 7 return early with an empty rect. The two mask tools still return the rect
      // under the brush, although no value in it changes.
      EXPECT_EQ(rect.empty(), tool < 8) << tool;
      EXPECT_TRUE(mesh_is_identity(m));
      EXPECT_FALSE(mesh_has_freeze(m)) << tool;
    }
  }
  Mesh still = testing::identity_mesh(21, 21);
  // Without motion, the two tools driven by motion have nothing to add, even at full pressure.
  apply_dab(still, {kForwardWarp, 10.5f, 10.5f, 0, 0, 1}, {8, 50, 100, 80});
  apply_dab(still, {kPushLeft, 10.5f, 10.5f, 0, 0, 1}, {8, 50, 100, 80});
  EXPECT_TRUE(mesh_is_identity(still));
}

TEST(LiquifyMesh, successive_warps_compose_and_stay_within_1023_pixels) {
  Mesh m = testing::identity_mesh(64, 64);
  // Radius 30 at density 100, so the centre node and the points it reads from stay at full weight.
  const Brush brush{60, 100, 100, 80};
  apply_dab(m, {kForwardWarp, 32, 32, 1, 0, 1}, brush);
  apply_dab(m, {kForwardWarp, 32, 32, 1, 0, 1}, brush);
  // The second dab reads the first's field at the moved point: -1 then -1.
  EXPECT_NEAR(m.dx[at(m, 32, 32)], -2, 1e-5);
  // Each dab asks for far more than the limit, and each one starts from the field the previous
  // left behind. No node may pass 1023 along either axis.
  for (int k = 0; k < 40; ++k) apply_dab(m, {kForwardWarp, 32, 32, -2000, -1500, 1}, brush);
  for (std::size_t k = 0; k < m.dx.size(); ++k) {
    ASSERT_LE(std::abs(m.dx[k]), 1023.0f);
    ASSERT_LE(std::abs(m.dy[k]), 1023.0f);
  }
  // The sign is positive because the motion was negative.
  EXPECT_EQ(m.dx[at(m, 32, 32)], 1023.0f);
  EXPECT_EQ(m.dy[at(m, 32, 32)], 1023.0f);
}

TEST(LiquifyMesh, whole_mesh_commands_honour_freeze_and_amount) {
  Mesh m = testing::identity_mesh(3, 1);
  m.dx = {4, 4, 4};
  m.dy = {-2, -2, -2};
  m.freeze = {0, 0.5f, 1};
  Mesh half = m;
  reconstruct_all(half, 50);
  // The amount is weakened by freeze: 4 * (1 - 0.5 * (1 - freeze)) gives 2, 3 and 4 for freeze 0,
  // 0.5 and 1.
  EXPECT_EQ(half.dx, (std::vector<float>{2, 3, 4}));
  Mesh all = m;
  reconstruct_all(all, 100);
  EXPECT_EQ(all.dx, (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(all.dy, (std::vector<float>{0, -1, -2}));
  Mesh none = m;
  reconstruct_all(none, 0);
  EXPECT_EQ(none.dx, m.dx);
  Mesh restored = m;
  restore_all(restored);
  // Unlike reconstruct_all, restore_all also resets frozen nodes, yet it keeps the mask itself;
  // only thaw_all clears that.
  EXPECT_TRUE(mesh_is_identity(restored));
  EXPECT_EQ(restored.freeze, m.freeze);
  thaw_all(restored);
  EXPECT_FALSE(mesh_has_freeze(restored));
}

TEST(LiquifyMesh, resampling_scales_displacements_by_the_size_ratio) {
  Mesh big = testing::identity_mesh(40, 20);
  for (float& v : big.dx) v = 4;
  for (float& v : big.dy) v = 4;
  for (float& v : big.freeze) v = 0.25f;
  // Half as wide and equally high: dx shrinks by 20 / 40 while dy keeps its value. Freeze is a
  // weight, not a distance, and is not scaled.
  Mesh small = testing::identity_mesh(20, 20);
  resample_mesh(big, small);
  for (std::size_t k = 0; k < small.dx.size(); ++k) {
    ASSERT_FLOAT_EQ(small.dx[k], 2);
    ASSERT_FLOAT_EQ(small.dy[k], 4);
    ASSERT_FLOAT_EQ(small.freeze[k], 0.25f);
  }
}

TEST(LiquifyMesh, half_floats_round_to_nearest_even_and_texels_decode_back) {
  // 65504 is the largest finite half, and 2 to the power -24 the smallest above zero. 1 + 2^-11
  // lies midway between 0x3C00 and 0x3C01 and goes to the even 0x3C00; 1 + 3 * 2^-11 lies midway
  // between 0x3C01 and 0x3C02 and goes up.
  struct Case {
    float value;
    std::uint16_t half;
  } cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7C00},  // rounds up to infinity
      {1e9f, 0x7C00},
      {std::ldexp(1.0f, -24), 0x0001},
      {std::ldexp(1.0f, -26), 0x0000},
      {1.0f + std::ldexp(1.0f, -11), 0x3C00},      // tie, to even
      {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},  // tie, to even
      {std::numeric_limits<float>::infinity(), 0x7C00},
  };
  for (const Case& c : cases) EXPECT_EQ(half_from_float(c.value), c.half) << c.value;
  const std::uint16_t nan = half_from_float(std::numeric_limits<float>::quiet_NaN());
  // All exponent bits set and a non-zero mantissa mean NaN; with a zero mantissa it would read as
  // infinity. The exact mantissa is left open.
  EXPECT_EQ(nan & 0x7C00, 0x7C00);
  EXPECT_NE(nan & 0x03FF, 0);

  // The value is split into floor and fraction: -0.25 is -1 + 0.75. Red holds (-1 + 1024) / 2048
  // and green 0.75. Whole numbers up to 2048 fit a half's 11 significant bits, so red loses
  // nothing.
  const Texel t = pack_texel(-0.25f);
  EXPECT_EQ(float_from_half(t.r), 1023.0f / 2048.0f);
  EXPECT_EQ(float_from_half(t.g), 0.75f);
  EXPECT_EQ(float_from_half(t.a), 1.0f);
  EXPECT_EQ(unpack_texel(t), -0.25f);
  // Packing limits the value to 1023, which keeps red below 1.
  EXPECT_EQ(unpack_texel(pack_texel(5000)), 1023.0f);
  EXPECT_EQ(unpack_texel(pack_texel(-1023)), -1023.0f);

  Mesh m = testing::identity_mesh(3, 2);
  m.dx[4] = 7.5f;
  std::vector<std::uint16_t> px, py;
  pack_displacement(m, &px, &py);
  // Six nodes with four channels each. Node 4 therefore starts at index 16, in px for dx and in py
  // for dy.
  ASSERT_EQ(px.size(), 24u);
  EXPECT_EQ(unpack_texel({px[16], px[17], px[18], px[19]}), 7.5f);
  EXPECT_EQ(unpack_texel({py[16], py[17], py[18], py[19]}), 0.0f);
}

TEST(LiquifyMesh, the_remap_field_reads_the_mesh_as_its_own_sampler_does) {
  // A coarse mesh (pitch 2) over a ramp: the remap's source position must
  // be the pixel centre plus sample_displacement.
  Mesh m = testing::identity_mesh(3000, 2000);
  // 3000 * 2000 is over four million, so the pitch is 2. This confirms that the test really runs
  // on a coarse mesh.
  ASSERT_EQ(m.fieldW, 1500);
  for (std::size_t k = 0; k < m.dx.size(); ++k) {
    // Periods 7 and 5 make neighbouring nodes differ, so a wrong node or weight would show in the
    // result.
    m.dx[k] = static_cast<float>(k % 7) * 0.5f;
    m.dy[k] = -static_cast<float>(k % 5) * 0.25f;
  }
  const fast::RemapField field = field_of(m);
  // One point well inside, one in the last pixel column and one in the last pixel row, where
  // sampling meets the grid's border.
  for (const auto& [x, y] : {std::pair{10.5f, 7.5f}, std::pair{2999.5f, 0.5f}, std::pair{1234.5f, 1999.5f}}) {
    float sx = 0, sy = 0;
    fast::eval_remap_field(field, x, y, &sx, &sy);
    const Displacement d = sample_displacement(m, x, y);
    EXPECT_NEAR(sx, x + d.dx, 1e-3);
    EXPECT_NEAR(sy, y + d.dy, 1e-3);
  }
  Mesh broken;
  // An invalid mesh gives a field with null pointers.
  EXPECT_EQ(field_of(broken).dx, nullptr);
  EXPECT_EQ(field_options().edge, 0);
  EXPECT_EQ(field_options().sampling, 1);
}

TEST(LiquifyMesh, the_row_sampler_gives_the_point_samplers_values_bit_for_bit) {
  // Pitch 1, pitch 3 (a whole picture's mesh) and a grid that does not
  // divide its plane, warped; rows on, between and beyond the nodes, and
  // points off the plane and not numbers.
  struct Case {
    int cols, rows;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // 3000 x 2000 gives 1500 x 1000 nodes. 2503 x 1601 is also over four million, and pitch 2 leaves
  // a remainder on both axes, so its grid is rounded up to 1252 x 801.
  for (const Case& c : {Case{64, 40}, Case{3000, 2000}, Case{2503, 1601}}) {
    Mesh m = testing::identity_mesh(c.cols, c.rows);
    // Positions and brush sizes scale with the plane, so the warped area covers a similar share of
    // each mesh.
    apply_dab(m, {kForwardWarp, c.cols * 0.4f, c.rows * 0.5f, 9, -4, 1}, {c.cols * 0.5f, 50, 100, 80});
    apply_dab(m, {kTwirlClockwise, c.cols * 0.6f, c.rows * 0.4f, 0, 0, 1}, {c.cols * 0.3f, 30, 100, 80});
    ASSERT_FALSE(mesh_is_identity(m));
    std::vector<float> xs;
    // 300 evenly spaced points from -7.25 to cols + 6.75, so the row begins and ends off the
    // plane.
    for (int k = 0; k < 300; ++k) xs.push_back(-7.25f + k * (c.cols + 14.0f) / 299.0f);
    // The ordinary 0.5 comes last, so state left over from a NaN or infinite point would spoil it.
    xs.insert(xs.end(), {nan, inf, -inf, 1e30f, 0.5f});
    for (const float y : {-3.0f, 0.5f, c.rows * 0.37f, c.rows * 0.5f + 0.5f, c.rows - 0.5f, c.rows + 9.0f, nan}) {
      // Prefilled with 5, so an entry the row sampler skipped would stand out.
      std::vector<float> dx(xs.size(), 5), dy(xs.size(), 5);
      sample_displacement_row(m, xs.data(), static_cast<std::int32_t>(xs.size()), y, dx.data(), dy.data());
      for (std::size_t j = 0; j < xs.size(); ++j) {
        const Displacement d = sample_displacement(m, xs[j], y);
        // Comparing bit patterns is stricter than comparing floats: it tells -0 from 0 and lets
        // equal NaNs match.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(dx[j]), std::bit_cast<std::uint32_t>(d.dx)) << xs[j] << "," << y;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(dy[j]), std::bit_cast<std::uint32_t>(d.dy)) << xs[j] << "," << y;
      }
    }
  }
  // No mesh, no displacement.
  const float x = 3;
  float dx = 5, dy = 5;
  // The outputs must be overwritten with zero, not left at 5.
  sample_displacement_row(Mesh{}, &x, 1, 3, &dx, &dy);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
}

}  // namespace
}  // namespace photodoc::liquify
