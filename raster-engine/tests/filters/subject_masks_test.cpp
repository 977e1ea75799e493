/*
 * Checks mask and patch operations on small synthetic images: picking prompt points, measuring
 * overlap, inverting, dilating, feathering and refining an edge. The tests draw half-open
 * rectangles into tightly packed buffers, pass raw pointers with sizes and a row stride to the
 * function, and compare the result with values worked out by hand. The fast:: calls return false
 * and fill an error string when they refuse, and the refusal tests pin those exact sentences. Each
 * test builds its own buffers, so the order they run in does not matter.
 */
#include "raster-engine/filters/subject_masks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {
namespace {

// A one-byte-per-pixel mask with no row padding, so its stride equals its width. Coordinates are
// not bounds checked; callers must stay inside.
struct Mask {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
  // Widening to size_t before multiplying keeps the byte count out of 32-bit arithmetic.
  Mask(std::int32_t w, std::int32_t h, std::uint8_t fill = 0) : width(w), height(h), bytes(std::size_t(w) * h, fill) {}
  std::uint8_t& at(std::int32_t x, std::int32_t y) { return bytes[std::size_t(y) * width + x]; }
  // The right and bottom edges are exclusive: x1 = 1400 makes 1399 the last column written.
  // Drawing with v = 0 cuts a hole in an earlier rectangle.
  void rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t v = 255) {
    for (std::int32_t y = y0; y < y1; ++y)
      for (std::int32_t x = x0; x < x1; ++x) at(x, y) = v;
  }
  // Passes the width as the stride. The default area of 16 is the minimum that the small-region
  // test relies on.
  std::vector<PromptPoint> points(std::int32_t fg, std::int32_t bg, std::int32_t margin = 4, std::int32_t area = 16) {
    return isolate_prompt_points(bytes.data(), width, height, width, fg, bg, margin, area);
  }
};

// The long side of 3000 needs a step of 3 to fit in 1024 cells (1000 are used), so the foreground
// point falls on multiples of 3. The sampled columns 1002 to 1398 centre on 1200; the rows 600 to
// 999 centre between samples, hence the tolerance of 3.
TEST(IsolatePromptPoints, large_masks_sample_a_grid_of_at_most_1024_cells) {
  Mask m(3000, 2000);
  m.rect(1000, 600, 1400, 1000);
  const std::vector<PromptPoint> points = m.points(3, 4, 30);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points[0].label, 1);
  EXPECT_EQ(points[0].x % 3, 0);
  EXPECT_EQ(points[0].y % 3, 0);
  EXPECT_NEAR(points[0].x, 1200, 3);
  EXPECT_NEAR(points[0].y, 800, 3);
  // Background points step the margin past the last selected pixel.
  std::vector<PromptPoint> background(points.begin() + 1, points.end());
  // Three foreground points were requested, but the single region yields one, so exactly the four
  // background points remain, in the order left, right, top, bottom.
  ASSERT_EQ(background.size(), 4u);
  EXPECT_EQ(background[0], (PromptPoint{1000 - 30, 801, 0}));
  EXPECT_EQ(background[1], (PromptPoint{1399 + 30, 801, 0}));
  EXPECT_EQ(background[2], (PromptPoint{1200, 600 - 30, 0}));
  EXPECT_EQ(background[3], (PromptPoint{1200, 999 + 30, 0}));
}

// The ring is 5 pixels thick and its centre, near (30, 30), lies in the hole, so a plain centroid
// would fail here.
TEST(IsolatePromptPoints, a_ring_gets_its_point_on_the_ring_not_in_the_hole) {
  Mask m(60, 60);
  m.rect(10, 10, 50, 50);
  m.rect(15, 15, 45, 45, 0);
  const std::vector<PromptPoint> points = m.points(1, 0);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_GE(m.at(points[0].x, points[0].y), 128) << points[0].x << "," << points[0].y;
}

// The minimum area applies only to regions after the largest: 10 cells are dropped beside 40, yet
// 5 cells alone still get a point. With no background points requested, the result's size is the
// foreground count.
TEST(IsolatePromptPoints, small_regions_after_the_largest_are_left_out) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> rects;  // x0, y0, x1, y1
    int foreground;
  };
  const std::vector<Case> cases = {
      {"40 and 10 cells with a minimum of 16", {{0, 0, 8, 5}, {20, 20, 25, 22}}, 1},
      {"a single 5-cell region is still given", {{3, 3, 8, 4}}, 1},
      {"two large regions give two", {{0, 0, 8, 5}, {20, 20, 28, 25}}, 2},
  };
  for (const Case& c : cases) {
    Mask m(40, 40);
    for (const auto& r : c.rects) m.rect(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(static_cast<int>(m.points(3, 0).size()), c.foreground) << c.name;
  }
}

TEST(IsolatePromptPoints, a_selection_on_the_left_edge_has_no_left_background_point) {
  Mask m(100, 50);
  m.rect(0, 10, 30, 40);
  const std::vector<PromptPoint> points = m.points(0, 4, 5);
  ASSERT_FALSE(points.empty());
  for (const PromptPoint& p : points) {
    EXPECT_EQ(p.label, 0);
    EXPECT_EQ(m.at(p.x, p.y), 0);
    EXPECT_GE(p.x, 0);
  }
  // The left candidate would be at 0 - 5, outside the mask, so it is skipped rather than clamped.
  // Row 25 is the middle of rows 10 to 39.
  EXPECT_EQ(points[0], (PromptPoint{29 + 5, 25, 0}));  // right comes first when left is missing
  EXPECT_TRUE(m.points(0, 0).empty());
  Mask empty(10, 10);
  EXPECT_TRUE(empty.points(3, 4).empty());
  EXPECT_TRUE(isolate_prompt_points(empty.bytes.data(), 10, 10, 9, 3, 4, 4, 16).empty());
}

TEST(SelectionOverlap, intersection_over_union_of_the_set_pixels) {
  Mask a(10, 10), b(10, 10), empty(10, 10);
  a.rect(0, 0, 5, 10);
  b.rect(0, 0, 10, 10, 127);  // below the threshold: not set
  EXPECT_DOUBLE_EQ(selection_overlap(a.bytes.data(), 10, a.bytes.data(), 10, 10, 10), 1.0);
  EXPECT_DOUBLE_EQ(selection_overlap(a.bytes.data(), 10, b.bytes.data(), 10, 10, 10), 0.0);
  // Each half covers 50 pixels and they share 25, so the union is 50 + 50 - 25 = 75. The lower
  // half of b stays at 127 and adds nothing.
  b.rect(0, 0, 10, 5);  // a: left half, b: top half
  EXPECT_DOUBLE_EQ(selection_overlap(a.bytes.data(), 10, b.bytes.data(), 10, 10, 10), 25.0 / 75.0);
  // Two empty masks have a union of zero; the result is 0, not a division by zero or a perfect
  // match.
  EXPECT_DOUBLE_EQ(selection_overlap(empty.bytes.data(), 10, empty.bytes.data(), 10, 10, 10), 0.0);
  // A stride of 9 is shorter than the width of 10 and gives 0, although the same mask scored 1
  // above.
  EXPECT_DOUBLE_EQ(selection_overlap(a.bytes.data(), 9, a.bytes.data(), 10, 10, 10), 0.0);
}

TEST(IsolateApply, inverts_and_twice_restores) {
  Mask m(7, 3);
  // The product wraps at 256, giving varied values, so the inversion is tested on more than 0 and
  // 255.
  for (std::size_t i = 0; i < m.bytes.size(); ++i) m.bytes[i] = static_cast<std::uint8_t>(i * 37);
  const std::vector<std::uint8_t> before = m.bytes;
  isolate_apply(m.bytes.data(), 7, 3, 7);
  EXPECT_EQ(m.bytes[1], 255 - 37);
  isolate_apply(m.bytes.data(), 7, 3, 7);
  EXPECT_EQ(m.bytes, before);
}

TEST(DilateMask, grows_set_pixels_by_the_euclidean_radius) {
  Mask m(21, 21);
  m.at(10, 10) = 200;
  m.at(0, 0) = 90;  // below the threshold: kept, not grown
  // Prefilled with 7 so that any pixel the call failed to write would show up below.
  Mask out(21, 21, 7);
  std::string error;
  ASSERT_TRUE(fast::dilate_mask(m.bytes.data(), 21, 21, 21, 3, out.bytes.data(), 21, &error)) << error;
  int full = 0;
  for (std::int32_t y = 0; y < 21; ++y)
    for (std::int32_t x = 0; x < 21; ++x) {
      const bool inside = (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 9;
      EXPECT_EQ(out.at(x, y), inside ? 255 : m.at(x, y)) << x << "," << y;
      full += out.at(x, y) == 255;
    }
  // A disc of radius 3 has rows of 1, 5, 5, 7, 5, 5 and 1 pixels, 29 in all. The centre counts
  // too, raised from 200 to 255.
  EXPECT_EQ(full, 29);
  // In place gives the same bytes.
  Mask same = m;
  ASSERT_TRUE(fast::dilate_mask(same.bytes.data(), 21, 21, 21, 3, same.bytes.data(), 21, &error));
  EXPECT_EQ(same.bytes, out.bytes);
  // Radius 0 is a plain copy: the centre keeps its 200 instead of becoming 255.
  ASSERT_TRUE(fast::dilate_mask(m.bytes.data(), 21, 21, 21, 0, out.bytes.data(), 21, &error));
  EXPECT_EQ(out.bytes, m.bytes);
}

TEST(DilateMask, refusals) {
  Mask m(4, 4);
  struct Case {
    std::int32_t width, height;
    std::int64_t stride;
    std::int32_t radius;
    const char* sentence;
  };
  // The radius is tried just outside both ends of its range.
  const Case cases[] = {{0, 4, 4, 1, "dilate_mask: no mask"},
                        {4, 4, 3, 1, "dilate_mask: bad row stride"},
                        {4, 4, 4, 51, "dilate_mask: the radius must be 0…50"},
                        {4, 4, 4, -1, "dilate_mask: the radius must be 0…50"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(fast::dilate_mask(m.bytes.data(), c.width, c.height, c.stride, c.radius, m.bytes.data(), 4, &error));
    EXPECT_EQ(error, c.sentence);
  }
}

// Four bytes per pixel with no row padding, so the stride is width * 4. It starts fully
// transparent.
struct Patch {
  std::int32_t width, height;
  std::vector<std::uint8_t> rgba;
  Patch(std::int32_t w, std::int32_t h) : width(w), height(h), rgba(std::size_t(w) * h * 4, 0) {}
  std::uint8_t* at(std::int32_t x, std::int32_t y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
  void opaque(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y)
      for (std::int32_t x = x0; x < x1; ++x) {
        std::uint8_t* p = at(x, y);
        p[0] = 200, p[1] = 100, p[2] = 40, p[3] = 255;
      }
  }
};

// Both expectations fit a factor of (d - 0.5) / radius capped at 1: with radius 4, d = 1 gives
// 0.125 and d = 4.5 gives 1. Colour is scaled along with alpha, so 200 becomes 25 while alpha 255
// becomes 32.
TEST(FeatherPatchRGBA, scales_all_four_bytes_by_the_distance_to_transparency) {
  Patch p(30, 20);
  p.opaque(5, 2, 25, 18);
  std::string error;
  ASSERT_TRUE(fast::feather_patch_rgba(p.rgba.data(), 30, 20, 30 * 4, 4, &error)) << error;
  // Left neighbour transparent: d = 1, factor 0.125.
  const std::uint8_t* edge = p.at(5, 10);
  EXPECT_EQ(edge[3], std::lround(0.125 * 255));
  EXPECT_EQ(edge[0], std::lround(0.125 * 200));
  EXPECT_EQ(edge[2], std::lround(0.125 * 40));
  // 4.5 and more from every transparent pixel: unchanged.
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 30; ++x) {
      // The opaque area starts at column 5 and row 2, so this inner block is at least 5 pixels
      // from transparency on every side.
      const bool deep = x >= 9 && x < 21 && y >= 6 && y < 14;
      if (deep) EXPECT_EQ(p.at(x, y)[3], 255) << x << "," << y;
    }
  EXPECT_EQ(p.at(0, 0)[3], 0);
}

TEST(FeatherPatchRGBA, radius_zero_and_refusals) {
  Patch p(6, 6);
  p.opaque(1, 1, 5, 5);
  const std::vector<std::uint8_t> before = p.rgba;
  std::string error;
  EXPECT_TRUE(fast::feather_patch_rgba(p.rgba.data(), 6, 6, 24, 0, &error));
  EXPECT_EQ(p.rgba, before);
  EXPECT_FALSE(fast::feather_patch_rgba(p.rgba.data(), 6, 6, 23, 2, &error));
  EXPECT_EQ(error, "feather_patch_rgba: bad row stride");
  EXPECT_FALSE(fast::feather_patch_rgba(p.rgba.data(), 6, 6, 24, 21, &error));
  EXPECT_EQ(error, "feather_patch_rgba: the radius must be 0…20");
  EXPECT_FALSE(fast::feather_patch_rgba(nullptr, 6, 6, 24, 2, &error));
  EXPECT_EQ(error, "feather_patch_rgba: no pixels");
  // The refused calls must leave the pixels untouched.
  EXPECT_EQ(p.rgba, before);
}

TEST(RefineMask, moves_a_misplaced_edge_toward_the_guide_edge) {
  const std::int32_t w = 64, h = 32;
  Mask guide(w, h), mask(w, h), out(w, h);
  guide.rect(32, 0, w, h, 230);  // the picture's edge at column 32
  guide.rect(0, 0, 32, h, 20);
  mask.rect(29, 0, w, h);  // the server's edge three pixels left of it
  fast::MaskGuide g;
  // The guide holds a pointer into the mask's bytes, so that buffer must outlive it.
  g.planes[0] = guide.bytes.data();
  g.count = 1;
  g.stride = w;
  fast::RefineParams params;
  // The edge is 3 pixels off, within this radius.
  params.radius = 4;
  std::string error;
  ASSERT_TRUE(fast::refine_mask(g, w, h, mask.bytes.data(), w, out.bytes.data(), w, params, &error)) << error;
  // Column 30 lies on the dark side of the picture's edge: it loses most of
  // its coverage; far from the edge nothing changes.
  EXPECT_LT(out.at(30, 16), 128);
  EXPECT_GT(out.at(33, 16), 200);
  EXPECT_EQ(out.at(2, 16), 0);
  EXPECT_EQ(out.at(60, 16), 255);
  // In place is the same, radius 0 copies, an empty mask stays.
  Mask same = mask;
  ASSERT_TRUE(fast::refine_mask(g, w, h, same.bytes.data(), w, same.bytes.data(), w, params, &error));
  EXPECT_EQ(same.bytes, out.bytes);
  params.radius = 0;
  ASSERT_TRUE(fast::refine_mask(g, w, h, mask.bytes.data(), w, out.bytes.data(), w, params, &error));
  EXPECT_EQ(out.bytes, mask.bytes);
  // The output starts at 9, so matching the empty mask proves that zeros were really written.
  Mask none(w, h), none_out(w, h, 9);
  params.radius = 5;
  ASSERT_TRUE(fast::refine_mask(g, w, h, none.bytes.data(), w, none_out.bytes.data(), w, params, &error));
  EXPECT_EQ(none_out.bytes, none.bytes);
}

TEST(RefineMask, refusals_in_order) {
  Mask m(8, 8);
  fast::MaskGuide good;
  good.planes[0] = m.bytes.data();
  good.count = 1;
  good.stride = 8;
  // This copy claims three planes but sets only the first, so it passes the count check and fails
  // on the missing plane.
  fast::MaskGuide three = good;
  three.count = 3;
  fast::MaskGuide two = good;
  two.count = 2;
  fast::MaskGuide narrow = good;
  narrow.stride = 7;
  struct Case {
    fast::MaskGuide guide;
    std::int64_t stride;
    std::int32_t radius, iterations;
    const char* sentence;
  };
  const Case cases[] = {
      {good, 7, 2, 3, "refine_mask: bad row stride"},
      {two, 8, 2, 3, "refine_mask: the guide must have 1 or 3 planes"},
      {narrow, 8, 2, 3, "refine_mask: bad guide stride"},
      {three, 8, 2, 3, "refine_mask: a guide plane is missing"},
      {good, 8, 21, 3, "refine_mask: the radius must be 0…20"},
      {good, 8, 2, 9, "refine_mask: iterations must be 1…8"},
  };
  for (const Case& c : cases) {
    fast::RefineParams params;
    params.radius = c.radius;
    params.iterations = c.iterations;
    std::string error;
    EXPECT_FALSE(fast::refine_mask(c.guide, 8, 8, m.bytes.data(), c.stride, m.bytes.data(), 8, params, &error));
    EXPECT_EQ(error, c.sentence);
  }
  std::string error;
  EXPECT_FALSE(fast::refine_mask(good, 0, 8, m.bytes.data(), 8, m.bytes.data(), 8, {}, &error));
  EXPECT_EQ(error, "refine_mask: no mask");
}

}  // namespace
}  // namespace photodoc
