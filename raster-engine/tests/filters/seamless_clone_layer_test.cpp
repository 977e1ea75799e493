/*
 * Runs seamless_clone on a small document and checks the pixels, the History step and the error
 * texts it leaves. The Clone fixture draws a photo on the Background and a brighter patch above
 * it, and makes the patch active. A test may then change the alpha, selection or layers before
 * run(), and compares the result with the photo, with a copy from samples(), or with the solver
 * called directly. Copies have to be taken before run(), which rewrites the patch in place.
 */
#include "raster-engine/layers/seamless_clone_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster-engine/filters/seamless_clone.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::layered_doc;

constexpr int kRows = 40, kCols = 48;

// Slopes, a wave and a shift of 20 per plane make planes differ. The sum cannot pass 20 + 47 + 19
// + 60 + 10 = 156 even in a fourth plane, so the patch's extra 50 still fits a byte.
std::uint8_t photo_sample(int y, int x, int plane) {
  return static_cast<std::uint8_t>(20 + x + y / 2 + 20 * plane + static_cast<int>(10 * std::sin(x * 0.3 + y * 0.2)));
}

// A photo as the Background and above it "Patch": the photo 50 levels
// brighter with a darker box of its own, over `rect`.
struct Clone {
  // doc owns the layers; photo and patch point into it and must not outlive it.
  std::unique_ptr<DivuzDocument> doc;
  History history;
  PixelLayer* photo = nullptr;
  PixelLayer* patch = nullptr;

  // rect is top, left, bottom, right on the canvas. alpha goes to add_pixels; the soft shape test
  // passes 0 and then draws into the patch's alpha plane.
  explicit Clone(Mode mode = Mode::RGB, IRect rect = {0, 0, kRows, kCols}, int alpha = -1) {
    doc = layered_doc(mode, kRows, kCols);
    photo = doc->background_layer();
    for (std::size_t p = 0; p < photo->planes.size(); ++p)
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) photo->planes[p].row(y)[x] = photo_sample(y, x, static_cast<int>(p));
    patch = add_pixels(*doc, "Patch", rect, std::vector<std::uint8_t>(photo->planes.size(), 0), alpha);
    for (std::size_t p = 0; p < patch->planes.size(); ++p)
      for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
          // Canvas coordinates, so the patch repeats the very photo samples that lie under it
          // wherever rect starts.
          const int dy = y + rect.top, dx = x + rect.left;
          int v = photo_sample(dy, dx, static_cast<int>(p)) + 50;
          // The box covers rows 17 to 23 and columns 19 to 29. In plane 0 sample (20, 24) becomes
          // 45 + 50 - 70 = 25 while (20, 14) is 53 + 50 = 103, a contrast of 78 before the clone.
          if (std::abs(dy - 20) < 4 && std::abs(dx - 24) < 6) v -= 70;  // the detail the clone keeps
          patch->planes[p].row(y)[x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    doc->active_layer = patch->id;
  }

  // Planes follow one another without row padding and alpha comes last. For a canvas-sized layer,
  // sample (y, x) of plane p is at (p * kRows + y) * kCols + x. The 16-bit planes are not
  // included.
  std::vector<std::uint8_t> samples(const PixelLayer& layer) const {
    std::vector<std::uint8_t> out;
    for (const Plane8& p : layer.planes)
      for (int y = 0; y < p.rows; ++y) out.insert(out.end(), p.row(y), p.row(y) + p.cols);
    if (layer.alpha)
      for (int y = 0; y < layer.alpha->rows; ++y) out.insert(out.end(), layer.alpha->row(y), layer.alpha->row(y) + layer.alpha->cols);
    return out;
  }

  bool run(int mode, std::string* error = nullptr) { return seamless_clone(*doc, history, mode, error); }
};

TEST(SeamlessCloneLayer, an_opaque_patch_takes_the_photos_border_and_level_in_one_step) {
  Clone c;
  const std::vector<std::uint8_t> photo_before = c.samples(*c.photo), patch_before = c.samples(*c.patch);
  std::string error;
  ASSERT_TRUE(c.run(0, &error)) << error;
  EXPECT_EQ(c.history.steps.size(), 1u);
  EXPECT_EQ(c.history.steps.back()->label, "Seamless Clone");
  EXPECT_EQ(c.samples(*c.photo), photo_before) << "the layer below never changes";
  for (std::size_t p = 0; p < 3; ++p) {
    const Plane8& out = c.patch->planes[p];
    for (int x = 0; x < kCols; ++x) {
      // The outer border is fixed to the photo, so it has to match to the byte, unlike the
      // interior points below.
      EXPECT_EQ(out.row(0)[x], c.photo->planes[p].row(0)[x]);
      EXPECT_EQ(out.row(kRows - 1)[x], c.photo->planes[p].row(kRows - 1)[x]);
    }
    // Away from the scribble the brighter copy comes down to the photo.
    EXPECT_NEAR(out.row(6)[6], c.photo->planes[p].row(6)[6], 3);
    EXPECT_NEAR(out.row(33)[40], c.photo->planes[p].row(33)[40], 3);
    // The box keeps its contrast against what surrounds it.
    EXPECT_GT(out.row(20)[14] - out.row(20)[24], 50);
  }
  ASSERT_TRUE(c.history.undo(*c.doc));
  EXPECT_EQ(c.samples(*c.patch), patch_before) << "one undo restores every pixel";
}

TEST(SeamlessCloneLayer, the_result_is_the_solvers_over_the_work_rectangle_with_the_modes_guide) {
  struct Case {
    Mode mode;
    int transfer;
  };
  // Transfer 7 is no known mode and is expected to act like 0, Normal.
  for (const Case k : {Case{Mode::RGB, 0}, Case{Mode::RGB, 1}, Case{Mode::RGB, 2}, Case{Mode::CMYK, 2},
                       Case{Mode::Lab, 2}, Case{Mode::RGB, 7}}) {
    const IRect rect{5, 6, 33, 40};
    Clone c(k.mode, rect);
    const int count = static_cast<int>(c.patch->planes.size());
    // The layer lies inside the canvas: the work rectangle is the layer,
    // all of it solved, its outer edge held by the solver at the photo.
    const int w = rect.width(), h = rect.height();
    std::vector<std::vector<std::uint8_t>> src(count), tgt(count);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 255), guide(mask.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int p = 0; p < count; ++p) {
          // Both inputs are copied before run() rewrites the patch. The photo is read 5 rows and 6
          // columns further on, where rect starts.
          src[p].push_back(c.patch->planes[p].row(y)[x]);
          tgt[p].push_back(c.photo->planes[p].row(y + rect.top)[x + rect.left]);
          sum += src[p].back();
        }
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        // Integer means with rounding: +50 before / 100 for the RGB weights, and (sum + 2) / 4 for
        // CMYK, so a sum of 10 gives 3. Lab uses its lightness plane unchanged.
        guide[i] = k.mode == Mode::RGB  ? static_cast<std::uint8_t>((30 * src[0][i] + 59 * src[1][i] + 11 * src[2][i] + 50) / 100)
                   : k.mode == Mode::Lab ? src[0][i]
                                         : static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    const auto transfer = k.transfer == 1 ? fast::SeamlessMode::Mixed
                          : k.transfer == 2 ? fast::SeamlessMode::Monochrome
                                            : fast::SeamlessMode::Normal;
    std::string error;
    ASSERT_TRUE(c.run(k.transfer, &error)) << error;
    for (int p = 0; p < count; ++p) {
      std::vector<std::uint8_t> expected(mask.size());
      // Planes are solved one by one with the same mask. The guide is handed over for Monochrome
      // alone; the other modes pass null.
      ASSERT_TRUE(fast::seamless_clone_u8(tgt[p].data(), w, src[p].data(), w,
                                          transfer == fast::SeamlessMode::Monochrome ? guide.data() : nullptr, w,
                                          mask.data(), w, expected.data(), w, w, h, transfer, {}, nullptr, nullptr));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(c.patch->planes[p].row(y)[x], expected[static_cast<std::size_t>(y) * w + x])
              << mode_name(k.mode) << " transfer " << k.transfer << " plane " << p << " at " << y << "," << x;
    }
  }
}

TEST(SeamlessCloneLayer, a_soft_shape_changes_only_where_it_is_opaque_and_blends_its_edge) {
  Clone c(Mode::RGB, {0, 0, kRows, kCols}, 0);
  // A disc, opaque inside radius 10, fading out to radius 14.
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const double d = std::hypot(y - 20, x - 24);
      // Distance 10 or less gives 255, 12 gives 127 after truncation, and 14 or more gives 0.
      c.patch->alpha->row(y)[x] = static_cast<std::uint8_t>(std::clamp((14 - d) / 4, 0.0, 1.0) * 255);
    }
  const std::vector<std::uint8_t> before = c.samples(*c.patch);
  ASSERT_TRUE(c.run(0));
  int changed_inside = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const std::uint8_t a = c.patch->alpha->row(y)[x];
      const std::uint8_t old = before[static_cast<std::size_t>(y) * kCols + x], now = c.patch->planes[0].row(y)[x];
      if (a == 0) ASSERT_EQ(now, old) << y << "," << x;
      // Counts opaque pixels of plane 0 that moved by more than 20 levels. The disc has 317 opaque
      // pixels and most of the patch lies 50 above the photo, so 100 leaves ample room.
      if (a == 255 && std::abs(now - old) > 20) ++changed_inside;
    }
  EXPECT_GT(changed_inside, 100) << "the opaque part came down to the photo's level";
  const std::vector<std::uint8_t> after = c.samples(*c.patch);
  EXPECT_TRUE(std::equal(before.end() - kRows * kCols, before.end(), after.end() - kRows * kCols))
      << "alpha never changes";
}

TEST(SeamlessCloneLayer, a_selection_bounds_the_change_and_its_ring_takes_the_photo) {
  Clone c;
  c.doc->selection.bounds = {10, 12, 30, 36};
  const std::vector<std::uint8_t> before = c.samples(*c.patch);
  ASSERT_TRUE(c.run(0));
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      // Bounds are half open: row 30 and column 36 are already outside. Plane 1 is checked, hence
      // the offset of one whole plane in before.
      const bool inside = y >= 10 && y < 30 && x >= 12 && x < 36;
      if (!inside) ASSERT_EQ(c.patch->planes[1].row(y)[x], before[kRows * kCols + y * kCols + x]) << y << "," << x;
    }
  // Next to the ring the solution starts from the photo's values.
  EXPECT_NEAR(c.patch->planes[1].row(10)[20], c.photo->planes[1].row(10)[20], 4);
}

TEST(SeamlessCloneLayer, where_the_layer_below_is_transparent_the_patch_stays_nearly_as_it_was) {
  Clone c;
  // Alpha 100 has to count as transparent, not as a weight: blending by 100 / 255 would move the
  // patch about 20 of its 50 levels, well past the tolerance of 2.
  c.photo->alpha = Plane8::allocate(kRows, kCols, 100);
  c.photo->background = false;
  const std::vector<std::uint8_t> before = c.samples(*c.patch);
  ASSERT_TRUE(c.run(0));
  const std::vector<std::uint8_t> after = c.samples(*c.patch);
  for (std::size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], before[i], 2) << i;
}

TEST(SeamlessCloneLayer, refusals_leave_the_document_untouched) {
  // set prepares a fresh Clone for one refusal. It is a plain function pointer, so the lambdas in
  // the table cannot capture.
  struct Case {
    const char* name;
    void (*set)(Clone&);
    const char* message;
  };
  const Case cases[] = {
      {"open step", [](Clone& c) { c.history.begin("outer"); }, "A History step is already open."},
      {"indexed", [](Clone& c) { c.doc->mode = Mode::Indexed; },
       "Seamless Clone is not available in Bitmap or Indexed Color mode."},
      {"group active", [](Clone& c) { c.doc->active_layer = add_group(*c.doc, "G")->id; },
       "The active layer is not a pixel layer."},
      {"locked", [](Clone& c) { c.patch->locked = true; }, "That layer is locked."},
      {"bottom layer", [](Clone& c) { c.doc->active_layer = c.photo->id; },
       "Seamless Clone needs a pixel layer directly below the active one — that is what it blends into."},
      {"above a group",
       [](Clone& c) {
         add_group(*c.doc, "G");
         auto* top = add_pixels(*c.doc, "Top", {0, 0, 8, 8}, {1, 2, 3});
         c.doc->active_layer = top->id;
       },
       "Seamless Clone needs a pixel layer directly below the active one — that is what it blends into."},
      {"selection elsewhere",
       [](Clone& c) {
         // Top covers rows and columns 0 to 7, so a selection that starts at 20 misses it.
         auto* top = add_pixels(*c.doc, "Top", {0, 0, 8, 8}, {1, 2, 3});
         c.doc->active_layer = top->id;
         c.doc->selection.bounds = {20, 20, 30, 30};
       },
       "The selection does not touch this layer."},
      {"off the canvas",
       [](Clone& c) {
         auto* top = add_pixels(*c.doc, "Top", {-20, -20, -2, -2}, {1, 2, 3});
         c.doc->active_layer = top->id;
       },
       "The layer does not touch the canvas."},
      {"transparent", [](Clone& c) { c.patch->alpha = Plane8::allocate(kRows, kCols, 127); },
       "Seamless Clone found nothing to blend: the layer is transparent there."},
  };
  for (const Case& k : cases) {
    Clone c;
    k.set(c);
    // Taken after set, so the case's own changes count as the starting state.
    const std::vector<std::uint8_t> before = c.samples(*c.patch);
    std::string error;
    EXPECT_FALSE(c.run(0, &error)) << k.name;
    EXPECT_EQ(error, k.message) << k.name;
    EXPECT_TRUE(c.history.steps.empty()) << k.name;
    // The menu row's check agrees where the layer below is the reason.
    const bool no_target = error.find("directly below") != std::string::npos || error.find("not a pixel") != std::string::npos;
    // Left out while a step is open. Otherwise the check must be false exactly when the message
    // blames the kind of the active layer or the one below; a locked layer still has a target.
    if (c.history.open == nullptr) EXPECT_EQ(seamless_clone_has_target(*c.doc), !no_target) << k.name;
    if (c.history.open) c.history.drop_open_step();
    EXPECT_EQ(c.samples(*c.patch), before) << k.name;
  }
}

TEST(SeamlessCloneLayer, a_16_bit_document_gets_twins_in_line_with_the_result) {
  Clone c;
  // Has to come before run(), so that the clone itself must bring the 16-bit planes up to date.
  convert_depth(*c.doc, 16);
  ASSERT_TRUE(c.run(0));
  ASSERT_TRUE(c.patch->has_deep_planes());
  // The high byte of a 16-bit sample must equal the 8-bit one, as 0x7F does for 0x7F80.
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      ASSERT_EQ(c.patch->deep_planes[0].row(y)[x] >> 8, c.patch->planes[0].row(y)[x]) << y << "," << x;
}

}  // namespace
}  // namespace photodoc::layer_ops
