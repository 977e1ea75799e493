// Straighten, Auto-Align Layers and Focus Stacking through the raster
// facade: what each changes, in how many steps, and what a failure leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/optics_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/layers/new_layers.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"

namespace skiabridge {
namespace {

// Checks straightening, layer alignment, focus stacking and reduced composites on pictures
// computed from formulas, so the right answer is known in advance. Tests build layers with
// add_layer(), whose pixel functions take document coordinates: a shift written into a formula is
// the shift alignment must undo. Most of them call the optics or printing facade and then check
// history, layer bounds and pixels. The OpticsSamplers tests work on bare layers and sample arrays
// and need no model. Rectangles are written top, left, bottom, right throughout.
constexpr double kOpticsTestPi = 3.14159265358979323846;

// Gives a repeatable texture: a smooth wave plus position-dependent noise. The wave stays between
// 0.2 and 0.8, so it adds 40 to 160, and the top six bits of the hash add 0 to 63. The sum never
// reaches the clamp, so no detail is flattened. Negative coordinates wrap in the unsigned casts,
// which lets callers shift the pattern freely.
std::uint8_t texture_byte(int x, int y) {
  std::uint32_t s = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
  s = s * 1664525u + 1013904223u;
  const double wave = 0.5 + 0.3 * std::sin(0.13 * x + 0.05 * y) * std::cos(0.07 * y - 0.02 * x);
  return static_cast<std::uint8_t>(std::clamp(wave * 200 + static_cast<double>(s >> 26), 0.0, 255.0));
}

class DivuzModelOpticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }

  void open(int width, int height) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, 3, 0, 0xFFFFFF, &error)) << error;
  }

  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }

  // A pixel layer over `bounds` whose channel c at document (x, y) is f(x, y, c).
  std::uint64_t add_layer(const photodoc::IRect& bounds, const std::function<std::uint8_t(int, int, int)>& f,
                          const std::string& name = "Frame") {
    // Three planes match the RGB documents that open() makes. Each layer goes through the model's
    // own history as a step labelled "Add", so tests count steps only after their layers are in
    // place.
    std::vector<photodoc::Plane8> planes;
    for (int c = 0; c < 3; ++c) {
      photodoc::Plane8 p = photodoc::Plane8::allocate(bounds.height(), bounds.width());
      for (int r = 0; r < p.rows; ++r)
        for (int k = 0; k < p.cols; ++k) p.row(r)[k] = f(bounds.left + k, bounds.top + r, c);
      planes.push_back(std::move(p));
    }
    std::string error;
    const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(doc(), model_->history(), name, std::move(planes),
                                                                  std::nullopt, bounds, 0, "Add", &error);
    // ASSERT macros cannot be used here because the function returns a value, so a failure is
    // recorded and the id 0 is returned.
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  // The cast and the dereference are unchecked, so the id must belong to a pixel layer that is in
  // the document.
  photodoc::PixelLayer& layer(std::uint64_t id) { return static_cast<photodoc::PixelLayer&>(*doc().layers.find(id)); }
  photodoc::IRect canvas() { return {0, 0, doc().height, doc().width}; }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelOpticsTest, straighten_levels_a_tilted_horizon_in_one_undoable_step) {
  open(480, 360);
  // Light sky over dark ground, the edge turned 3 degrees clockwise.
  const double t = std::tan(3 * kOpticsTestPi / 180);
  add_layer(canvas(), [&](int x, int y, int) {
    const double edge = 180 + t * (x - 240);
    // The brightness ramps from 200 to 40 within one pixel across the edge, which places the edge
    // between pixel rows rather than in steps.
    return static_cast<std::uint8_t>(std::clamp(40 + 160 * (edge - y + 0.5), 40.0, 200.0));
  });
  const auto before = model_->historyLabels().size();
  // Starts at a wrong value so that a call that never writes the angle fails the check below.
  double angle = 99;
  std::string error;
  ASSERT_TRUE(model_->optics().straighten(0, 0, &angle, &error)) << error;
  EXPECT_NEAR(angle, 3, 0.1);
  EXPECT_EQ(model_->historyLabels().size(), before + 1);
  EXPECT_EQ(model_->undoLabel(), "Straighten");
  // Turning leaves empty corners, and the picture is cropped to lose them: both sides shrink while
  // the proportion stays close to 4 to 3.
  EXPECT_LT(model_->cols(), 480);
  EXPECT_LT(model_->rows(), 360);
  EXPECT_NEAR(static_cast<double>(model_->cols()) / model_->rows(), 480.0 / 360.0, 0.02);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->cols(), 480);
  EXPECT_EQ(model_->rows(), 360);
}

TEST_F(DivuzModelOpticsTest, straighten_levels_a_path_drawn_along_the_horizon_with_the_picture) {
  open(480, 360);
  const double t = std::tan(3 * kOpticsTestPi / 180);
  const auto edge = [t](double x) { return 180 + t * (x - 240); };
  add_layer(canvas(), [&](int x, int y, int) {
    return static_cast<std::uint8_t>(std::clamp(40 + 160 * (edge(x) - y + 0.5), 40.0, 200.0));
  });
  // The ends lie 200 columns either side of the middle column 240, at about y 169.5 and 190.5. The
  // line's midpoint is therefore the canvas centre, which is why it must end up at half the new
  // height.
  const std::string data =
      "M40," + platform::format_fixed(edge(40), 4) + "L440," + platform::format_fixed(edge(440), 4);
  ASSERT_NE(model_->pathsJob().createPathWithData(data, "work", "", ""), "");
  const std::string before = doc().paths_svg;
  double angle = 0;
  std::string error;
  ASSERT_TRUE(model_->optics().straighten(0, 0, &angle, &error)) << error;
  // The path is read back from the document's stored text, so this covers what straightening wrote
  // and not just geometry in memory.
  const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc().paths_svg);
  ASSERT_EQ(records.size(), 1u);
  const std::vector<photodoc::Subpath> subpaths = photodoc::parse_path_geometry(records[0].data);
  ASSERT_EQ(subpaths.size(), 1u);
  ASSERT_EQ(subpaths[0].knots.size(), 2u);
  // Level now, and still about the picture's middle.
  EXPECT_NEAR(subpaths[0].knots[0].anchor_y, subpaths[0].knots[1].anchor_y, 0.5);
  EXPECT_NEAR(subpaths[0].knots[0].anchor_y, model_->rows() / 2.0, 2);
  ASSERT_TRUE(model_->undo());
  // The text must come back exactly. Turning the path back by the opposite angle would leave
  // rounding differences.
  EXPECT_EQ(doc().paths_svg, before);
}

TEST_F(DivuzModelOpticsTest, straighten_refusals_and_level_pictures_leave_the_document_alone) {
  std::string error;
  double angle = 5;
  EXPECT_FALSE(model_->optics().straighten(0, 0, &angle, &error));
  EXPECT_EQ(error, "There is no document to straighten.");
  // A refusal sets the angle to 0, replacing the 5 it held before.
  EXPECT_EQ(angle, 0);

  struct Case {
    int w, h;
    bool level;  // a straight horizontal edge rather than a flat picture
    bool ok;
    const char* sentence;
  } cases[] = {
      {7, 40, false, false, "Straighten: the document could not be read."},
      {8, 8, false, false,
       "Straighten: no dominant straight edge was found — use the Straighten tool and draw the line yourself."},
      {200, 150, false, false,
       "Straighten: no dominant straight edge was found — use the Straighten tool and draw the line yourself."},
      {1000, 150, true, true, ""},
  };
  for (const Case& c : cases) {
    // Each pass opens a new document in the same model, so the step count is taken again after the
    // layer is added.
    open(c.w, c.h);
    if (c.level) add_layer(canvas(), [](int, int y, int) { return static_cast<std::uint8_t>(y < 75 ? 210 : 30); });
    const auto steps = model_->historyLabels().size();
    error.clear();
    angle = 5;
    EXPECT_EQ(model_->optics().straighten(60, -1, &angle, &error), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(error, c.sentence);
    // A refusal gives exactly 0, while a level picture may give a tiny measured angle, held below
    // 0.05 by the next check.
    if (!c.level) EXPECT_EQ(angle, 0);
    EXPECT_LT(std::fabs(angle), 0.05);
    // An already level picture succeeds without a history step and keeps its size, just as a
    // refusal does.
    EXPECT_EQ(model_->historyLabels().size(), steps);
    EXPECT_EQ(model_->cols(), c.w);
    EXPECT_EQ(OpticsJob::hasStructure(model_->divuzDocument()), c.level);
  }
  // A flat layer short of the canvas makes edges of its own.
  add_layer({10, 10, 60, 60}, [](int, int, int) { return 90; });
  EXPECT_TRUE(OpticsJob::hasStructure(model_->divuzDocument()));
}

TEST_F(DivuzModelOpticsTest, auto_align_moves_layers_onto_the_bottom_one_in_one_step) {
  open(256, 192);
  const std::uint64_t base = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); }, "Base");
  // Sampling at x - 7 and y + 3 puts the pattern 7 columns right of and 3 rows above the base.
  // Alignment has to move this layer 7 left and 3 down, giving top 3 and left -7.
  const std::uint64_t right = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x - 7, y + 3); });
  const std::uint64_t same = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); });
  const std::uint64_t up = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x + 4, y - 9); });
  const auto steps = model_->historyLabels().size();
  std::string error;
  // The result counts the layers that moved, not the ones given: the base stays and the identical
  // copy needs no shift, which leaves 2.
  ASSERT_EQ(model_->optics().autoAlign({base, right, same, up}, 0, 0, &error), 2) << error;
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(model_->undoLabel(), "Auto-Align Layers");
  EXPECT_EQ(layer(right).bounds, (photodoc::IRect{3, -7, 195, 249}));
  EXPECT_EQ(layer(same).bounds, canvas());
  // Sampling at x + 4 and y - 9 put this pattern 4 columns left and 9 rows down, so the layer
  // moves 4 right and 9 up.
  EXPECT_EQ(layer(up).bounds, (photodoc::IRect{-9, 4, 183, 260}));
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(layer(right).bounds, canvas());
  EXPECT_EQ(layer(up).bounds, canvas());

  // Nothing to move: no step.
  const auto now = model_->historyLabels().size();
  // Nothing moving gives 0, which is distinct from the -1 of a refusal.
  EXPECT_EQ(model_->optics().autoAlign({base, same}, 25, 0, &error), 0);
  EXPECT_EQ(model_->historyLabels().size(), now);

  // A locked layer rolls the whole step back.
  layer(right).locked = true;
  // The movable layer is listed ahead of the locked one. Its unchanged bounds show that a refusal
  // leaves no part of the alignment behind.
  EXPECT_EQ(model_->optics().autoAlign({base, up, right}, 25, 0, &error), -1);
  EXPECT_EQ(error, "the layer is locked");
  EXPECT_EQ(layer(up).bounds, canvas());
  EXPECT_EQ(model_->historyLabels().size(), now);
}

TEST_F(DivuzModelOpticsTest, layer_lists_and_their_refusals) {
  std::string error;
  // The two commands refuse differently: alignment returns -1 because 0 is a valid count, while
  // stacking returns the layer id 0, which stands for no layer.
  EXPECT_EQ(model_->optics().autoAlign({}, 0, 0, &error), -1);
  EXPECT_EQ(error, "There is no document to align.");
  EXPECT_EQ(model_->optics().focusStack({}, true, 0, 0, &error), 0u);
  EXPECT_EQ(error, "There is no document to stack.");
  EXPECT_TRUE(OpticsJob::defaultLayerIds(model_->divuzDocument()).empty());

  open(64, 48);
  const std::uint64_t background = doc().layers.roots.front()->id;
  EXPECT_EQ(OpticsJob::defaultLayerIds(model_->divuzDocument()), std::vector<std::uint64_t>{background});
  // An empty list falls back to the default layers, and the background alone is one short of the
  // two required.
  EXPECT_EQ(model_->optics().autoAlign({}, 0, 0, &error), -1);
  EXPECT_EQ(error, "Auto-Align Layers needs at least two visible pixel layers.");
  const std::uint64_t a = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); });
  const std::uint64_t hidden = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); });
  layer(hidden).visible = false;
  // Hidden layers are left out of the default list but may be named.
  EXPECT_EQ(OpticsJob::defaultLayerIds(model_->divuzDocument()), (std::vector<std::uint64_t>{background, a}));
  std::vector<const photodoc::PixelLayer*> layers;
  // An unknown id is skipped rather than refused, and the layers keep the order of the ids given,
  // so the hidden one comes first.
  ASSERT_TRUE(optics_collect_layers(doc(), {hidden, 999999, a}, layers, &error, "X"));
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->id, hidden);
  // A single id means the default list.
  ASSERT_TRUE(optics_collect_layers(doc(), {hidden}, layers, &error, "X"));
  // The vector held two layers from the call before and still holds two, so the function replaces
  // its contents and does not append.
  EXPECT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->id, background);
  // Two ids were given, so the default list is not used. Only one of them exists, which is too
  // few, and the last argument opens the sentence.
  EXPECT_FALSE(optics_collect_layers(doc(), {hidden, 999999}, layers, &error, "Focus Stacking"));
  EXPECT_EQ(error, "Focus Stacking needs at least two visible pixel layers.");
}

TEST_F(DivuzModelOpticsTest, fitted_composites_sample_the_nearest_pixel) {
  // Starts above zero so that the checks below prove both sizes are reset when there is no
  // document.
  std::int32_t w = 5, h = 5;
  EXPECT_TRUE(model_->printing().compositeRGBAWithMaxDim(100, &w, &h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  open(1000, 10);
  add_layer(canvas(), [](int x, int, int c) { return static_cast<std::uint8_t>(c == 0 ? x / 4 : 7); });
  struct Case {
    std::int64_t maximum;
    std::int32_t w, h;
  } cases[] = {{100, 100, 1}, {4, 8, 1}, {2000, 1000, 10}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> rgba = model_->printing().compositeRGBAWithMaxDim(c.maximum, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(c.w) * c.h * 4);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[1], 7);
  }
  // Column j reads source column (500 + 10 j) / 100.
  const std::vector<std::uint8_t> rgba = model_->printing().compositeRGBAWithMaxDim(100, &w, &h);
  // Column 37 reads source column 5 + 370 = 375, whose red value is 375 / 4 = 93.
  EXPECT_EQ(rgba[4 * 37], (5 + 10 * 37) / 4);
}

// With no canvas, a fitted composite is made at its size and is still the
// full composite's nearest samples.
TEST_F(DivuzModelOpticsTest, unshown_fitted_composites_are_the_nearest_samples_of_the_whole) {
  struct Case {
    int width, height;
    std::int64_t maximum;
  } cases[] = {{400, 200, 100}, {401, 203, 100}, {37, 90, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    open(c.width, c.height);
    // A one-pixel checkerboard in red, texture in green, a ramp in blue.
    add_layer(canvas(), [](int x, int y, int ch) {
      // In a checkerboard, a sample taken one pixel off in either direction differs by 255, and
      // any averaging gives a value between the two. Either would show in the worst difference.
      if (ch == 0) return static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0);
      return ch == 1 ? texture_byte(x, y) : static_cast<std::uint8_t>(x % 256);
    });
    const std::optional<WexoPrintImage> full = model_->printing().compositeImageForPrint();
    ASSERT_TRUE(full);
    std::int32_t w = 0, h = 0;
    const std::vector<std::uint8_t> rgba = model_->printing().compositeRGBAWithMaxDim(c.maximum, &w, &h);
    const std::int64_t longest = std::max(c.width, c.height);
    // The sides are truncated, not rounded: 401 by 203 at 100 gives 100 by 50, since 203 * 100 /
    // 401 is 50.6.
    ASSERT_EQ(w, c.width * c.maximum / longest);
    ASSERT_EQ(h, c.height * c.maximum / longest);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(w) * h * 4);
    int worst = 0;
    for (int i = 0; i < h; ++i) {
      // Half the source height is added before dividing, so the sample is taken from the middle of
      // each output row's span. With 200 rows reduced to 50, row 0 reads source row 2 and row 1
      // reads row 6.
      const int y = std::min(c.height - 1, (c.height * i + c.height / 2) / h);
      for (int j = 0; j < w; ++j) {
        const int x = std::min(c.width - 1, (c.width / 2 + j * c.width) / w);
        for (int ch = 0; ch < 4; ++ch) {
          const int want = full->pixels[4 * (static_cast<std::size_t>(y) * c.width + x) + ch];
          const int got = rgba[4 * (static_cast<std::size_t>(i) * w + j) + ch];
          // Keeps only the largest difference, so a broken sampler gives one failure and not one
          // for each pixel.
          worst = std::max(worst, std::abs(got - want));
        }
      }
    }
    EXPECT_EQ(worst, 0);
  }
}

TEST(OpticsSamplers, gray_windows_fill_uncovered_pixels_and_channel_windows_clamp) {
  photodoc::PixelLayer layer;
  layer.bounds = {2, 3, 4, 5};  // 2 x 2 at column 3, row 2
  for (int c = 0; c < 3; ++c) {
    // The planes are alike, so the grey value is simply the byte over 255 for any channel weights
    // that add up to one: 51 gives 0.2 and 102 gives 0.4.
    photodoc::Plane8 p = photodoc::Plane8::allocate(2, 2);
    p.row(0)[0] = 0;
    p.row(0)[1] = 51;
    p.row(1)[0] = 102;
    p.row(1)[1] = 255;
    layer.planes.push_back(std::move(p));
  }
  OpticsPlane out;
  ASSERT_TRUE(layer_gray_window(layer, {0, 0, 6, 8}, out));
  // Pixels the layer does not cover take the mean of those it does, 1.6 / 4 = 0.4 here.
  const float mean = (0.0f + 0.2f + 0.4f + 1.0f) / 4;
  // Row 2 and column 4 of the window fall on row 0 and column 1 of the layer.
  EXPECT_FLOAT_EQ(out.pixels[2 * 8 + 4], 0.2f);
  EXPECT_FLOAT_EQ(out.pixels[0], mean);
  EXPECT_FLOAT_EQ(out.pixels[5 * 8 + 7], mean);
  // This window misses the layer entirely, so there is no mean to fill with and 0.5 is used.
  ASSERT_TRUE(layer_gray_window(layer, {10, 10, 12, 12}, out));
  EXPECT_FLOAT_EQ(out.pixels[0], 0.5f);
  // A window without rows is refused.
  EXPECT_FALSE(layer_gray_window(layer, {0, 0, 0, 4}, out));

  // Moved one column right: document column 5 reads the layer's column 1.
  ASSERT_TRUE(layer_channel_window(layer, 1, {2, 3, 4, 7}, 1, 0, out));
  EXPECT_FLOAT_EQ(out.pixels[0], 0.0f);       // clamped to the first column
  EXPECT_FLOAT_EQ(out.pixels[2], 0.2f);       // document column 5
  EXPECT_FLOAT_EQ(out.pixels[4 + 3], 1.0f);   // beyond the right edge
  // The layer has three planes, so channel 3 does not exist, and neither does -1.
  EXPECT_FALSE(layer_channel_window(layer, 3, {0, 0, 2, 2}, 0, 0, out));
  EXPECT_FALSE(layer_channel_window(layer, -1, {0, 0, 2, 2}, 0, 0, out));

  std::vector<float> samples(12 * 8);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 12);
  ASSERT_TRUE(box_reduce({samples.data(), 12, 8, 12}, 2, out));
  EXPECT_EQ(out.width, 6);
  EXPECT_EQ(out.height, 4);
  // Each row counts up from 0 to 11, so output column 1 averages source columns 2 and 3.
  EXPECT_FLOAT_EQ(out.pixels[1], 2.5f);
  // A factor of 3 would leave 2 rows, which is refused, although the 4 rows left by a factor of 2
  // are accepted.
  EXPECT_FALSE(box_reduce({samples.data(), 12, 8, 12}, 3, out));  // 4 x 2
}

TEST(OpticsSamplers, reduced_gray_windows_match_the_full_window_reduced) {
  // A 4-channel layer of uneven bytes, partly off the window on different
  // sides, so the fill and the clipped rows and columns all enter the blocks.
  photodoc::PixelLayer layer;
  for (int c = 0; c < 4; ++c) {
    photodoc::Plane8 p = photodoc::Plane8::allocate(23, 31);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 31; ++x) p.row(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 91 + c * 53) % 251);
    layer.planes.push_back(std::move(p));
  }
  // 27 rows by 35 columns do not divide evenly by 2 or 4, so the leftover rows and columns are
  // exercised too.
  const photodoc::IRect window{0, 0, 27, 35};
  struct Case {
    photodoc::IRect bounds;
    std::int32_t factor;
  } cases[] = {{{0, 0, 23, 31}, 2}, {{-5, 7, 18, 38}, 3}, {{6, -9, 29, 22}, 4}, {{2, 3, 25, 34}, 1}, {{40, 40, 63, 71}, 2}};
  for (const Case& c : cases) {
    layer.bounds = c.bounds;
    OpticsPlane full, expected, reduced;
    ASSERT_TRUE(layer_gray_window(layer, window, full));
    ASSERT_TRUE(box_reduce(full.view(), c.factor, expected));
    ASSERT_TRUE(layer_gray_reduced(layer, window, c.factor, reduced));
    ASSERT_EQ(reduced.width, expected.width);
    ASSERT_EQ(reduced.height, expected.height);
    // The floats are compared exactly, not within a tolerance. Changing the order in which either
    // path adds its samples can break this through rounding alone.
    EXPECT_EQ(reduced.pixels, expected.pixels) << "factor " << c.factor << " at " << c.bounds.left << "," << c.bounds.top;
  }
  OpticsPlane out;
  EXPECT_FALSE(layer_gray_reduced(layer, window, 9, out)) << "3 x 3 is too small to correlate";
}

TEST(OpticsSamplers, focus_stack_memory_guard) {
  // Both results fit 12 bytes for each pixel plus 8 for each pixel of every frame. With 6 million
  // pixels, 10 frames need 92 bytes a pixel, or 552e6, and 100 frames need 812, or 4872e6.
  EXPECT_DOUBLE_EQ(focus_stack_working_bytes(10, 3000, 2000), 552e6);
  EXPECT_DOUBLE_EQ(focus_stack_working_bytes(100, 3000, 2000), 4872e6);
}

TEST_F(DivuzModelOpticsTest, focus_stacking_adds_one_layer_above_the_last_frame) {
  open(96, 64);
  // Adding c to the column makes the three channels differ, so swapped or shared planes in the
  // result would be noticed.
  const std::uint64_t a = add_layer(canvas(), [](int x, int y, int c) { return texture_byte(x + c, y); });
  const std::uint64_t b = add_layer(canvas(), [](int x, int y, int c) { return texture_byte(x + c, y); });
  // Lies above both frames, so that inserting above the last frame can be told apart from
  // inserting at the top of the stack.
  const std::uint64_t top = add_layer({0, 0, 10, 10}, [](int, int, int) { return 9; }, "Other");
  const auto steps = model_->historyLabels().size();
  std::string error;
  const std::uint64_t id = model_->optics().focusStack({a, b}, false, 0, 0, &error);
  ASSERT_NE(id, 0u) << error;
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(model_->undoLabel(), "Focus Stacking");
  EXPECT_EQ(model_->layers().activeLayerId(), id);
  const photodoc::PixelLayer& stack = layer(id);
  EXPECT_EQ(stack.name, "Focus Stack");
  EXPECT_EQ(stack.bounds, canvas());
  // The frames are opaque and cover the whole canvas, so the result needs no alpha plane.
  EXPECT_FALSE(stack.alpha.has_value());
  int off = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 64; ++r)
      for (int k = 0; k < 96; ++k) off += std::abs(stack.planes[c].row(r)[k] - layer(a).planes[c].row(r)[k]) > 1;
  EXPECT_EQ(off, 0);
  // Directly above the last frame, below the layer that was above it.
  const auto& roots = doc().layers.roots;
  std::vector<std::uint64_t> order;
  for (const auto& l : roots) order.push_back(l->id);
  const auto at = std::find(order.begin(), order.end(), id);
  ASSERT_NE(at, order.end());
  EXPECT_EQ(*(at - 1), b);
  EXPECT_EQ(*(at + 1), top);
  // The name is taken: a numbered one.
  const std::uint64_t again = model_->optics().focusStack({a, b}, true, 100, 20, &error);
  ASSERT_NE(again, 0u) << error;
  EXPECT_EQ(layer(again).name, "Focus Stack 1");

  // Frames that share no 4 x 4 area are refused, nothing added.
  const std::uint64_t corner = add_layer({61, 93, 64, 96}, [](int, int, int) { return 1; });
  EXPECT_EQ(model_->optics().focusStack({a, corner}, false, 0, 0, &error), 0u);
  EXPECT_EQ(error, "Focus Stacking: the layers do not overlap enough to be stacked.");
  // The last step is still the one that added the corner layer, so the refused stack recorded
  // none.
  EXPECT_EQ(model_->undoLabel(), "Add");
}

TEST_F(DivuzModelOpticsTest, focus_stacking_in_sixteen_bits_keeps_the_low_bytes) {
  open(64, 48);
  const std::uint64_t a = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); });
  const std::uint64_t b = add_layer(canvas(), [](int x, int y, int) { return texture_byte(x, y); });
  std::string error;
  ASSERT_TRUE(model_->modes().convertToBitDepth(16, &error)) << error;
  for (std::uint64_t id : {a, b}) {
    photodoc::PixelLayer& l = layer(id);
    ASSERT_TRUE(l.has_deep_planes());
    for (auto& twin : l.deep_planes)
      for (int r = 0; r < twin.rows; ++r)
        for (int k = 0; k < twin.cols; ++k) twin.row(r)[k] = static_cast<std::uint16_t>(1000 + 37 * k + 11 * r);
    // The 16-bit planes were written directly, so the 8-bit planes are rebuilt from them here.
    // Without this the layer would hold two different pictures.
    l.proxy_from_deep({0, 0, 48, 64});
  }
  const std::uint64_t id = model_->optics().focusStack({a, b}, false, 0, 0, &error);
  ASSERT_NE(id, 0u) << error;
  const photodoc::PixelLayer& stack = layer(id);
  ASSERT_TRUE(stack.has_deep_planes());
  int off = 0;
  // Both frames carry the same ramp, so the formula itself is the expected result.
  for (int r = 0; r < 48; ++r)
    for (int k = 0; k < 64; ++k) off += std::abs(stack.deep_planes[0].row(r)[k] - (1000 + 37 * k + 11 * r)) > 2;
  EXPECT_EQ(off, 0);
  // The 8-bit plane of the new layer must hold the high byte: 1000 + 259 + 55 = 1314, and 1314 >>
  // 8 is 5.
  EXPECT_EQ(stack.planes[0].row(5)[7], static_cast<std::uint8_t>((1000 + 37 * 7 + 55) >> 8));
}

}  // namespace
}  // namespace skiabridge
