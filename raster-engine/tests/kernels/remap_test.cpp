/*
 * Checks that remap reads each destination pixel from the place its displacement field points to,
 * for three edge modes and three samplings. A field is a point function, a row function or a pair
 * of buffers; its offset is added to the pixel's centre, column + 0.5 and row + 0.5, to give the
 * source position. reference_bilinear recomputes a sample from that position in floating point:
 * bilinear results may differ from it by one level, while nearest and whole-pixel moves must match
 * exactly. RemapPlanes holds pointers to views, so the tests keep named views alive through each
 * remap_u8 call.
 */
#include "raster-engine/kernels/remap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// Offsets every pixel by the same dx and dy, in pixels. The lambda copies both values, so the
// returned field does not refer back to the arguments.
RemapField constant_field(float dx, float dy) {
  RemapField field;
  field.fn = [dx, dy](float, float, float* ox, float* oy) {
    *ox = dx;
    *oy = dy;
  };
  return field;
}

TEST(Remap, refuses_bad_planes_fields_and_options_by_name) {
  Plane8T src(6, 6), dst(6, 6, 9);
  const View8 s = src.view(), d = dst.view();
  const RemapField still = constant_field(0, 0);
  // Apart from the second, each case breaks one rule. The second breaks them all and still expects
  // the plane count message, which fixes that check as the first.
  struct Case {
    std::int32_t count;
    bool field;
    std::int32_t edge, sampling;
    bool null_plane;
    const char* message;
  } cases[] = {
      {0, true, 0, 1, false, "remap: 1 … 4 planes"},
      {5, false, 9, 9, true, "remap: 1 … 4 planes"},
      {1, false, 0, 1, false, "remap: the field is neither a function nor a pair of buffers"},
      {1, true, 3, 1, false, "remap: unknown edge mode"},
      {1, true, 0, -1, false, "remap: unknown sampling"},
      {2, true, 0, 1, true, "remap: a null plane"},
  };
  for (const Case& c : cases) {
    RemapPlanes planes;
    // The null goes into slot 1, which counts only when count is at least 2; the last case sets 2
    // for that reason.
    planes.src = {&s, c.null_plane ? nullptr : &s, &s, &s};
    planes.dst = {&d, &d, &d, &d};
    planes.count = c.count;
    RemapOptions options;
    options.edge = c.edge;
    options.sampling = c.sampling;
    std::string error;
    // A default RemapField has no function and no buffers, which is what the third case must be
    // refused for.
    EXPECT_FALSE(remap_u8(planes, {0, 0, 6, 6}, c.field ? still : RemapField{}, options, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
  // None of the refused calls may have written: all 36 samples keep their 9.
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(36, 9));
}

TEST(Remap, a_still_field_reproduces_the_rect_for_every_sampling_and_edge) {
  Plane8T src(20, 24);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  const IRect rect{3, 5, 17, 21};
  // With no offset each position is exactly a pixel centre, where the three samplings all return
  // that one sample. The rect lies inside the source, so the edge mode must make no difference
  // either.
  for (std::int32_t sampling = 0; sampling < 3; ++sampling) {
    for (std::int32_t edge = 0; edge < 3; ++edge) {
      Plane8T dst(14, 16);
      RemapOptions options;
      options.sampling = sampling;
      options.edge = edge;
      options.fill = {7, 7, 7, 7};
      ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), rect, constant_field(0, 0), options, nullptr));
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x)
          ASSERT_EQ(dst.at(y, x), src.at(y + 3, x + 5)) << sampling << "/" << edge << " @" << y << "," << x;
    }
  }
}

TEST(Remap, edges_decide_what_lies_beyond_the_source) {
  // A shift of 2.5 columns to the right, read at the right border.
  Plane8T src(4, 8);
  // The row reads 10, 30, 50, 70, 90, 110, 130, 150. Destination column 7 has its centre at 7.5
  // and reads position 7.5 + 2.5 = 10: nearest takes column 10, bilinear takes columns 9 and 10
  // half and half. Both are past the last column, 7, so the edge mode alone decides the value.
  src.fill([](int, int x) { return static_cast<std::uint8_t>(10 + 20 * x); });
  struct Case {
    RemapEdge edge;
    RemapSampling sampling;
    std::uint8_t last;  // the destination's last column
  } cases[] = {
      {RemapEdge::clamp, RemapSampling::nearest, 150},
      {RemapEdge::wrap, RemapSampling::nearest, 50},       // column 10 wraps to 2
      {RemapEdge::constant, RemapSampling::nearest, 200},  // the fill
      {RemapEdge::clamp, RemapSampling::bilinear, 150},
      {RemapEdge::constant, RemapSampling::bilinear, 200},
  };
  for (const Case& c : cases) {
    Plane8T dst(4, 8);
    RemapOptions options;
    options.edge = static_cast<std::int32_t>(c.edge);
    options.sampling = static_cast<std::int32_t>(c.sampling);
    options.fill = {200, 0, 0, 0};
    ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 4, 8}, constant_field(2.5f, 0), options, nullptr));
    EXPECT_EQ(dst.at(1, 7), c.last) << static_cast<int>(c.edge) << "/" << static_cast<int>(c.sampling);
  }
  // Bilinear at column 5: centre 5.5 + 2.5 = 8 lies between column 7 (150)
  // and the fill beyond, so the border blends the two.
  Plane8T dst(4, 8);
  RemapOptions options;
  options.edge = static_cast<std::int32_t>(RemapEdge::constant);
  options.fill = {250, 0, 0, 0};
  // Here 5.5 + 2 = 7.5 is the centre of column 7, so the fill beyond has no weight and 150 comes
  // back unblended.
  ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 4, 8}, constant_field(2.0f, 0), options, nullptr));
  EXPECT_EQ(dst.at(0, 5), 150);
  ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 4, 8}, constant_field(2.5f, 0), options, nullptr));
  EXPECT_EQ(dst.at(0, 5), 200);  // (150 + 250) / 2
}

// Bilinear by the edge rules in floating point: what the kernel's fixed
// point must stay within a level of.
float reference_bilinear(const Plane8T& src, RemapEdge edge, std::uint8_t fill, double sx, double sy) {
  const auto at = [&](double c, double r) -> float {
    // Casting a double that does not fit the integer is undefined, so far positions are first
    // pulled in to ±1e9. Under wrap they then read whatever column that limit falls on: for 1300
    // columns, 1e9 wraps to 1000 and -1e9 to 300.
    auto ci = static_cast<std::int64_t>(std::clamp(c, -1e9, 1e9));
    auto ri = static_cast<std::int64_t>(std::clamp(r, -1e9, 1e9));
    const std::int64_t w = src.cols, h = src.rows;
    if (edge == RemapEdge::wrap) {
      // The remainder keeps the sign of ci in C++, hence the second step: with w = 8, column -3
      // gives -3, then 5.
      ci = ((ci % w) + w) % w;
      ri = ((ri % h) + h) % h;
    } else if (edge == RemapEdge::constant) {
      // The fill replaces single taps, not the whole pixel, so a position on the border blends
      // source and fill.
      if (ci < 0 || ri < 0 || ci >= w || ri >= h) return fill;
    } else {
      ci = std::clamp<std::int64_t>(ci, 0, w - 1);
      ri = std::clamp<std::int64_t>(ri, 0, h - 1);
    }
    return src.at(static_cast<int>(ri), static_cast<int>(ci));
  };
  // Sample centres sit at column + 0.5. Position 8 therefore gives bx = 7 and fx = 0.5, an even
  // mix of columns 7 and 8, while 7.5 gives fx = 0 and column 7 alone.
  const double bx = std::floor(sx - 0.5), by = std::floor(sy - 0.5);
  const float fx = static_cast<float>(sx - 0.5 - bx), fy = static_cast<float>(sy - 0.5 - by);
  const float top = at(bx, by) + (at(bx + 1, by) - at(bx, by)) * fx;
  const float bottom = at(bx, by + 1) + (at(bx + 1, by + 1) - at(bx, by + 1)) * fx;
  return top + (bottom - top) * fy;
}

TEST(Remap, bilinear_stays_within_a_level_of_floating_point_on_rows_of_many_runs) {
  // Rows far wider than the kernel's runs, a rect off the origin, two planes
  // with their own fills; positions inside, across the borders and far out.
  Plane8T a(12, 1300), b(12, 1300);
  a.fill([](int y, int x) { return testing::busy_sample(y, x); });
  b.fill([](int y, int x) { return testing::busy_sample(y, x, 5); });
  const IRect rect{1, 37, 11, 1290};
  // The kernel and the reference both call this function, so they start from the same offsets.
  const auto position = [](float x, float y, float* dx, float* dy) {
    const int column = static_cast<int>(x);
    // x is a pixel centre, so the cast gives back its column. Column 97 is odd and goes far left,
    // column 194 far right; single wild pixels thus sit among ordinary ones in a row. The
    // 60-column jump at multiples of 89 is milder, but from column 1246 it lands near 1303, past
    // the last column 1299.
    if (column % 97 == 0) {
      *dx = column % 2 == 0 ? 1e12f : -1e12f;  // far beyond either side
      *dy = 0;
      return;
    }
    *dx = 7.3f * std::sin(x * 0.013f) + (column % 89 == 0 ? 60.0f : 0.0f);
    *dy = 6.1f * std::cos(x * 0.021f + y) - 3.0f;
  };
  RemapField field;
  field.fn = position;
  for (std::int32_t edge = 0; edge < 3; ++edge) {
    Plane8T da(10, 1253), db(10, 1253);
    const View8 sa = a.view(), sb = b.view(), va = da.view(), vb = db.view();
    RemapPlanes planes;
    planes.src = {&sa, &sb, nullptr, nullptr};
    planes.dst = {&va, &vb, nullptr, nullptr};
    planes.count = 2;
    RemapOptions options;
    options.edge = edge;
    // One fill for each plane. 17 and 240 are so far apart that a plane given the other's fill
    // would miss the one-level tolerance.
    options.fill = {17, 240, 0, 0};
    ASSERT_TRUE(remap_u8(planes, rect, field, options, nullptr));
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 1253; ++j) {
        const float x = static_cast<float>(rect.left + j) + 0.5f, y = static_cast<float>(rect.top + i) + 0.5f;
        float dx = 0, dy = 0;
        position(x, y, &dx, &dy);
        const double sx = x + dx, sy = y + dy;
        const RemapEdge e = static_cast<RemapEdge>(edge);
        ASSERT_NEAR(da.at(i, j), reference_bilinear(a, e, 17, sx, sy), 1.0) << edge << " @" << i << "," << j;
        ASSERT_NEAR(db.at(i, j), reference_bilinear(b, e, 240, sx, sy), 1.0) << edge << " @" << i << "," << j;
      }
    }
  }
  // A whole-pixel shift reads every run's pixels exactly.
  RemapField shift;
  // The row form fills count offsets in one call. The offset is constant, so the three position
  // arguments other than count are not needed.
  shift.rows = [](std::int32_t, std::int32_t, std::int32_t count, float* dx, float* dy) {
    std::fill(dx, dx + count, -3.0f);
    std::fill(dy, dy + count, 1.0f);
  };
  Plane8T moved(10, 1253);
  ASSERT_TRUE(remap_plane_u8(a.view(), moved.view(), rect, shift, RemapOptions{}, nullptr));
  // The largest row read is 1 + 9 + 1 = 11, the source's last, and the smallest column is 37 - 3 =
  // 34, so no edge rule comes into play. The fractions are zero, which is why equality is asked
  // for here.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 1253; ++j)
      ASSERT_EQ(moved.at(i, j), a.at(std::min(rect.top + i + 1, 11), rect.left + j - 3)) << i << "," << j;
}

TEST(Remap, positions_that_are_not_numbers_take_the_fill_under_every_edge) {
  // The source is 90 throughout, so clamp and wrap could only produce 90. A 33 can come from
  // nothing but the fill.
  Plane8T src(6, 6, 90);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (std::int32_t edge = 0; edge < 3; ++edge) {
    for (std::int32_t sampling = 0; sampling < 3; ++sampling) {
      // Infinity is treated like NaN and takes the fill even under clamp and wrap, unlike a huge
      // finite offset, which follows the edge mode.
      for (const float bad : {nan, inf, -inf}) {
        Plane8T dst(6, 6);
        RemapOptions options;
        options.edge = edge;
        options.sampling = sampling;
        options.fill = {33, 0, 0, 0};
        RemapField field;
        // Only the left half has a position the kernel can index.
        field.fn = [bad](float x, float, float* dx, float* dy) {
          *dx = x < 3 ? 0.0f : bad;
          *dy = 0;
        };
        ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 6, 6}, field, options, nullptr));
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.at(y, x), x < 3 ? 90 : 33) << edge << "/" << sampling;
      }
    }
  }
}

TEST(Remap, buffers_are_read_over_their_area_and_empty_buffers_leave_pixels_still) {
  Plane8T src(8, 8);
  // Gives each pixel its own value, so reading a wrong neighbour cannot go unnoticed.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 16 + x); });
  // A 2 x 2 buffer covering the whole plane, every value one column right
  // and one row down: the nearest tap of each pixel is its lower-right one.
  const float ones[4] = {1, 1, 1, 1};
  RemapField field;
  // The field points at the array and does not own it; ones has to live until the last call.
  field.dx = ones;
  field.dy = ones;
  field.width = 2;
  field.height = 2;
  field.area = {0, 0, 8, 8};
  RemapOptions options;
  options.sampling = static_cast<std::int32_t>(RemapSampling::nearest);
  Plane8T dst(8, 8);
  ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 8, 8}, field, options, nullptr));
  // The last row and column are left out because their positions fall past the source and depend
  // on the edge mode.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(dst.at(y, x), src.at(y + 1, x + 1));

  // The buffer pointers stay set and only the size drops to zero. That is a valid field with no
  // offset, unlike a default field, which is refused. dst still holds the shifted picture, so the
  // call has to rewrite it.
  field.width = 0;
  field.height = 0;
  ASSERT_TRUE(remap_plane_u8(src.view(), dst.view(), {0, 0, 8, 8}, field, options, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
}

TEST(Remap, planes_share_one_field_and_results_do_not_depend_on_bands) {
  Plane8T a(90, 70), b(90, 70);
  a.fill([](int y, int x) { return testing::busy_sample(y, x); });
  b.fill([](int y, int x) { return testing::busy_sample(y, x, 7); });
  RemapField field;
  field.fn = [](float x, float y, float* dx, float* dy) {
    *dx = 3.3f * std::sin(y * 0.21f);
    *dy = -2.1f * std::cos(x * 0.17f);
  };
  RemapOptions options;
  // Bicubic results are compared only with each other here, not with a reference.
  options.sampling = static_cast<std::int32_t>(RemapSampling::bicubic);
  // Runs both planes through one call under the given worker budget, then sets the budget to 0. It
  // returns nothing because ASSERT_TRUE may only be used in a void function; a failure leaves just
  // this lambda.
  const auto run = [&](int budget, Plane8T& out_a, Plane8T& out_b) {
    platform::set_band_budget(budget);
    const View8 sa = a.view(), sb = b.view(), da = out_a.view(), db = out_b.view();
    RemapPlanes planes;
    planes.src = {&sa, &sb, nullptr, nullptr};
    planes.dst = {&da, &db, nullptr, nullptr};
    planes.count = 2;
    ASSERT_TRUE(remap_u8(planes, {0, 0, 90, 70}, field, options, nullptr));
    platform::set_band_budget(0);
  };
  Plane8T one_a(90, 70), one_b(90, 70), many_a(90, 70), many_b(90, 70), alone(90, 70);
  run(1, one_a, one_b);
  run(16, many_a, many_b);
  EXPECT_EQ(one_a.pixels(), many_a.pixels());
  EXPECT_EQ(one_b.pixels(), many_b.pixels());
  // Plane b was in slot 1 of the pair and is now the only plane. Equal bytes show that its result
  // does not depend on its slot or on its neighbour.
  ASSERT_TRUE(remap_plane_u8(b.view(), alone.view(), {0, 0, 90, 70}, field, options, nullptr));
  EXPECT_EQ(alone.pixels(), one_b.pixels());
}

TEST(Remap, a_buffer_field_reads_the_positions_of_its_point_by_point_lookup) {
  // The kernel shares each buffer lookup's column half across rows; every
  // pixel must still read the source at eval_remap_field's position: exactly
  // under nearest sampling, within a level of floating point under bilinear.
  // Buffers at one value a pixel and scaled over an area (coarser, finer,
  // off the origin), rects off the origin, amounts, values past the edges
  // and one that is not a number.
  struct Case {
    std::int32_t width, height;
    IRect area, rect;
    float amount;
  };
  // The first case has an empty area and one value a pixel. The second buffer is coarser than its
  // 45 by 70 area and the third finer. The fourth area starts at row 4 and column -6, so the
  // rect's rows 2 and 3 lie above it, and its negative amount turns the offsets round.
  const Case cases[] = {
      {70, 45, {}, {0, 0, 45, 70}, 1.0f},
      {24, 16, {0, 0, 45, 70}, {3, 5, 41, 66}, 1.0f},
      {140, 90, {0, 0, 45, 70}, {0, 0, 45, 70}, 0.5f},
      {31, 19, {4, -6, 50, 80}, {2, 1, 44, 69}, -1.5f},
  };
  Plane8T a(45, 70), b(45, 70);
  a.fill([](int y, int x) { return testing::busy_sample(y, x); });
  b.fill([](int y, int x) { return testing::busy_sample(y, x, 3); });
  for (const Case& c : cases) {
    const auto n = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    std::vector<float> dx(n), dy(n);
    for (std::size_t k = 0; k < n; ++k) {
      // Every 53rd value gets 80 more, wider than the 70-column source, so at full amount those
      // lookups are thrown beyond the right border.
      dx[k] = 9.5f * std::sin(static_cast<float>(k) * 0.37f) + (k % 53 == 0 ? 80.0f : 0.0f);
      dy[k] = -6.25f * std::cos(static_cast<float>(k) * 0.11f);
    }
    // One NaN may spoil more than one pixel, since neighbouring lookups can share a buffer value.
    // Which ones is left to eval_remap_field below.
    dx[n / 2] = std::numeric_limits<float>::quiet_NaN();
    RemapField grid;
    grid.dx = dx.data();
    grid.dy = dy.data();
    grid.width = c.width;
    grid.height = c.height;
    grid.area = c.area;
    grid.amount = c.amount;
    const std::uint8_t fills[2] = {7, 250};
    for (const RemapSampling sampling : {RemapSampling::nearest, RemapSampling::bilinear}) {
      for (std::int32_t edge = 0; edge < 3; ++edge) {
        RemapOptions options;
        options.sampling = static_cast<std::int32_t>(sampling);
        options.edge = edge;
        options.fill = {fills[0], fills[1], 0, 0};
        const std::int32_t h = c.rect.height(), w = c.rect.width();
        Plane8T got_a(h, w), got_b(h, w);
        const View8 sa = a.view(), sb = b.view(), da = got_a.view(), db = got_b.view();
        RemapPlanes planes;
        planes.src = {&sa, &sb, nullptr, nullptr};
        planes.dst = {&da, &db, nullptr, nullptr};
        planes.count = 2;
        ASSERT_TRUE(remap_u8(planes, c.rect, grid, options, nullptr));
        const RemapEdge e = static_cast<RemapEdge>(edge);
        for (int i = 0; i < h; ++i) {
          for (int j = 0; j < w; ++j) {
            float sx = 0, sy = 0;
            // Takes the pixel's centre and returns the source position with the offset already
            // added, so sx and sy go to the reference as they are.
            eval_remap_field(grid, static_cast<float>(c.rect.left + j) + 0.5f, static_cast<float>(c.rect.top + i) + 0.5f,
                             &sx, &sy);
            const Plane8T* sources[2] = {&a, &b};
            const Plane8T* results[2] = {&got_a, &got_b};
            for (int k = 0; k < 2; ++k) {
              const int got = results[k]->at(i, j);
              // This has to come first, because the reference cannot take such a position. One bad
              // coordinate is enough to give the fill.
              if (!std::isfinite(sx) || !std::isfinite(sy)) {
                ASSERT_EQ(got, fills[k]) << "not a number @" << i << "," << j;
              } else if (sampling == RemapSampling::nearest) {
                // A bilinear reference at the pixel centre of the tap is the tap.
                const double cx = std::floor(sx) + 0.5, cy = std::floor(sy) + 0.5;
                ASSERT_EQ(got, reference_bilinear(*sources[k], e, fills[k], cx, cy))
                    << c.width << "x" << c.height << " edge " << edge << " @" << i << "," << j;
              } else {
                ASSERT_NEAR(got, reference_bilinear(*sources[k], e, fills[k], sx, sy), 1.0)
                    << c.width << "x" << c.height << " edge " << edge << " @" << i << "," << j;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
