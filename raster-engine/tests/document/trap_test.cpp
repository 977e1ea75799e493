/*
 * Checks trapping at two levels: as a kernel on bare sample arrays and as a command on a document.
 * The kernel comparisons fill plates from seeded generators, so runs repeat, and measure the
 * result against plain window loops that serve as the reference. The rule they expect is that a
 * colour plate takes the square minimum where black is below 128 and keeps its own sample
 * elsewhere. The command tests go through History, comparing snapshots around undo and redo and
 * checking the error texts of refused calls.
 */
#include "raster-engine/geometry/trap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc {
namespace {

// The clipped square minimum, evaluated plainly.
std::vector<std::uint8_t> plain_min(const std::vector<std::uint8_t>& v, int rows, int cols, int r) {
  // The window is cut at the image edge instead of being padded, so with r = 1 a corner pixel of a
  // larger image looks at 4 samples, not 9.
  std::vector<std::uint8_t> out(v.size());
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      // 255 is the largest sample value, so it cannot win over a sample in the window, which holds
      // at least the pixel itself.
      std::uint8_t m = 255;
      for (int yy = std::max(0, y - r); yy <= std::min(rows - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(cols - 1, x + r); ++xx)
          m = std::min(m, v[static_cast<std::size_t>(yy * cols + xx)]);
      out[static_cast<std::size_t>(y * cols + x)] = m;
    }
  return out;
}

TEST(TrapKernel, line_minimum_equals_the_plain_window_for_every_length_and_radius) {
  std::mt19937 rng(7);
  // Radius 10 makes a window of 2 * 10 + 1 = 21 samples, so the counts 21, 22 and 23 sit at and
  // just past one window length. Radius 40 reaches over both ends of the shorter lines, and radius
  // 0 must copy the line unchanged.
  for (int count : {1, 2, 5, 21, 22, 23, 64, 200})
    for (int radius : {0, 1, 3, 10, 40}) {
      // The line's samples sit at even indexes. The odd ones hold random bytes too, so a kernel
      // that ignored the stride would pick up wrong minima.
      std::vector<std::uint8_t> line(static_cast<std::size_t>(count) * 2);
      for (auto& v : line) v = static_cast<std::uint8_t>(rng());
      std::vector<std::uint8_t> out(static_cast<std::size_t>(count) * 3), s1(count), s2(count);
      // Strided on both sides: every other source sample, every third output.
      fast::min_filter_line_u8(line.data(), 2, out.data(), 3, count, radius, s1.data(), s2.data());
      for (int i = 0; i < count; ++i) {
        std::uint8_t m = 255;
        for (int j = std::max(0, i - radius); j <= std::min(count - 1, i + radius); ++j)
          m = std::min(m, line[static_cast<std::size_t>(2 * j)]);
        ASSERT_EQ(out[static_cast<std::size_t>(3 * i)], m) << "count " << count << " radius " << radius << " at " << i;
      }
    }
}

TEST(TrapKernel, spreads_the_square_minimum_under_heavy_black_only) {
  const int rows = 150, cols = 170;  // past 128, so the passes fan out
  std::mt19937 rng(3);
  std::vector<std::vector<std::uint8_t>> ink(3, std::vector<std::uint8_t>(rows * cols));
  // About two thirds of the samples are 255, so the scattered darker ones have lighter neighbours
  // to spread into.
  for (auto& plate : ink)
    for (auto& v : plate) v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 255);
  // Blocks of 20 columns by 30 rows alternate between 128 and 127, the two values on either side
  // of the limit. Sample (0, 0) gives 0 % 2 = 0 and so 128, where the ink must stay; column 20 of
  // that row gives 127, where the minimum replaces it.
  std::vector<std::uint8_t> black(rows * cols);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) black[static_cast<std::size_t>(y * cols + x)] = (x / 20 + y / 30) % 2 ? 127 : 128;
  for (int width : {1, 4, 10}) {
    // The kernel writes into the plates it is given, so it gets a copy and ink stays intact as the
    // source of the reference.
    auto plates = ink;
    fast::GeoPlane<std::uint8_t> views[3];
    for (int p = 0; p < 3; ++p) views[p] = {plates[p].data(), cols, rows, cols};
    ASSERT_TRUE(fast::trap_cmy_under_black_u8(views, {black.data(), cols, rows, cols}, width, nullptr));
    for (int p = 0; p < 3; ++p) {
      const auto spread = plain_min(ink[p], rows, cols, width);
      for (std::size_t i = 0; i < black.size(); ++i)
        ASSERT_EQ(plates[p][i], black[i] < 128 ? spread[i] : ink[p][i]) << "width " << width << " plate " << p;
    }
  }
}

// Thin, tiny and wide shapes, and windows past the image's edge, which run
// the column road instead of the row one.
TEST(TrapKernel, matches_the_plain_square_minimum_for_thin_shapes_and_wide_windows) {
  struct Case {
    int rows, cols, width;
  };
  // A window spans 2 * width + 1 samples: against 60 rows, width 20 gives 41 and still fits, while
  // width 30 gives 61 and is one too long. Width 200 is larger than both sides of its picture.
  const Case cases[] = {{1, 1, 1},  {1, 50, 3},  {50, 1, 3},  {2, 3, 10}, {7, 300, 2},
                        {60, 90, 20}, {60, 90, 30}, {40, 33, 200}, {130, 9, 25}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    const std::size_t n = static_cast<std::size_t>(c.rows) * c.cols;
    std::vector<std::vector<std::uint8_t>> ink(3, std::vector<std::uint8_t>(n));
    for (auto& plate : ink)
      for (auto& v : plate) v = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 255);
    std::vector<std::uint8_t> black(n);
    for (auto& v : black) v = static_cast<std::uint8_t>(rng() % 5 == 0 ? 200 : 0);
    auto plates = ink;
    fast::GeoPlane<std::uint8_t> views[3];
    for (int p = 0; p < 3; ++p) views[p] = {plates[p].data(), c.cols, c.rows, c.cols};
    ASSERT_TRUE(fast::trap_cmy_under_black_u8(views, {black.data(), c.cols, c.rows, c.cols}, c.width, nullptr));
    for (int p = 0; p < 3; ++p) {
      // Capping the radius at the longer side does not change the minimum, since a window reaching
      // that far already covers the whole picture: for 40 x 33, width 200 becomes 40.
      const auto spread = plain_min(ink[p], c.rows, c.cols, std::min(c.width, std::max(c.rows, c.cols)));
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(plates[p][i], black[i] < 128 ? spread[i] : ink[p][i])
            << c.rows << "x" << c.cols << " width " << c.width << " plate " << p << " at " << i;
    }
  }
}

TEST(TrapKernel, refuses_plates_that_do_not_match) {
  std::vector<std::uint8_t> a(20, 9), k(20, 0), small(10, 9);
  // The third plate has 2 rows where the others have 4. The first call below also passes a null
  // black plate, and its error shows that black is checked before the plates are compared.
  fast::GeoPlane<std::uint8_t> views[3] = {{a.data(), 5, 4, 5}, {a.data(), 5, 4, 5}, {small.data(), 5, 2, 5}};
  std::string error;
  EXPECT_FALSE(fast::trap_cmy_under_black_u8(views, {nullptr, 5, 4, 5}, 2, &error));
  EXPECT_EQ(error, "Trap: the black plate is empty");
  EXPECT_FALSE(fast::trap_cmy_under_black_u8(views, {k.data(), 5, 4, 5}, 2, &error));
  EXPECT_EQ(error, "Trap: the ink plates do not share one geometry");
  EXPECT_EQ(a, std::vector<std::uint8_t>(20, 9));
}

// Builds a background with random colour plates and a black plate of vertical stripes 8 columns
// wide: columns 0 to 7 hold 255, columns 8 to 15 hold 0, and so on. Only the 0 stripes lie under
// the kernel's limit of 128, so trapping has both samples to change and samples to leave.
std::unique_ptr<DivuzDocument> cmyk_document(int rows, int cols) {
  auto doc = DivuzDocument::create(Mode::CMYK, rows, cols, false);
  PixelLayer* bg = doc->background_layer();
  std::mt19937 rng(11);
  for (int p = 0; p < 4; ++p) {
    Plane8& plane = bg->planes[static_cast<std::size_t>(p)];
    for (int y = 0; y < plane.rows; ++y)
      for (int x = 0; x < plane.cols; ++x)
        plane.row(y)[x] = p == 3 ? static_cast<std::uint8_t>((x / 8) % 2 ? 0 : 255)
                                 : static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 255);
  }
  return doc;
}

TEST(TrapCommand, is_one_step_that_undoes_and_redoes_byte_for_byte_at_both_depths) {
  for (int depth : {8, 16}) {
    auto doc = cmyk_document(40, 50);
    if (depth == 16) ASSERT_TRUE(convert_depth(*doc, 16));
    History history;
    const std::uint64_t id = doc->background_layer()->id;
    const auto before = testing::snapshot(*doc);
    std::string error;
    ASSERT_TRUE(geometry_ops::trap(*doc, history, id, 3, &error)) << error;
    EXPECT_EQ(history.undo_label(), "Trap");
    const auto after = testing::snapshot(*doc);
    // Without this check, a command that changed nothing would still pass the undo and redo
    // comparisons below.
    EXPECT_NE(after, before);
    PixelLayer* bg = doc->background_layer();
    // Dropping the low byte of a 16-bit sample must give the 8-bit sample of the same plate,
    // checked along one row of the three colour plates.
    if (depth == 16) {
      ASSERT_TRUE(bg->has_deep_planes());
      // The twins follow the trapped plates.
      for (int p = 0; p < 3; ++p)
        for (int x = 0; x < 50; ++x)
          ASSERT_EQ(bg->deep_planes[static_cast<std::size_t>(p)].row(20)[x] >> 8,
                    bg->planes[static_cast<std::size_t>(p)].row(20)[x]);
    }
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(testing::snapshot(*doc), before) << depth;
    ASSERT_TRUE(history.redo(*doc));
    EXPECT_EQ(testing::snapshot(*doc), after) << depth;
  }
}

TEST(TrapCommand, refusals_record_nothing) {
  // RGB with width 0 is refused for its mode, so the mode is checked before width 0 is accepted.
  // In CMYK, width 0 succeeds and still leaves the undo label empty, and 11 is the first whole
  // width above the range.
  struct Case {
    Mode mode;
    int width;
    bool ok;
    const char* text;
  } cases[] = {
      {Mode::RGB, 0, false, "Trap works only in CMYK Color mode."},
      {Mode::Grayscale, 3, false, "Trap works only in CMYK Color mode."},
      {Mode::CMYK, 0, true, ""},
      {Mode::CMYK, 11, false, "Trap width must be from 1 to 10 pixels."},
  };
  for (const Case& c : cases) {
    auto doc = DivuzDocument::create(c.mode, 10, 10, false);
    History history;
    std::string error;
    EXPECT_EQ(geometry_ops::trap(*doc, history, doc->background_layer()->id, c.width, &error), c.ok);
    EXPECT_EQ(error, c.text);
    EXPECT_EQ(history.undo_label(), "");
  }
  auto doc = cmyk_document(10, 10);
  History history;
  std::string error;
  EXPECT_FALSE(geometry_ops::trap(*doc, history, 987654, 2, &error));
  EXPECT_EQ(error, "the active layer is not a pixel layer");
  // The step is left open on purpose: the trap that follows needs a step of its own and has to
  // refuse.
  ASSERT_NE(history.begin("Other"), nullptr);
  EXPECT_FALSE(geometry_ops::trap(*doc, history, doc->background_layer()->id, 2, &error));
  EXPECT_EQ(error, "a history step is already open");
}

}  // namespace
}  // namespace photodoc
