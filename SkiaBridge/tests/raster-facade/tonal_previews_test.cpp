// The facade's tonal job driven directly: what its previews put on the
// canvas, which of them clearPreview ends, and what adopting a document
// forgets.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"

namespace skiabridge {

namespace {

// The parts are int and not bytes so that {-1, -1, -1} can stand for "no pixel", a value no real
// colour equals, and so that they print as numbers.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest uses this to print a colour when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// SetUp opens no document, so a test can also see what the commands do without one. open() makes
// the document and then binds it to the canvas. The canvas belongs to the fixture and outlives
// both the documents and a replaced model, so its counters run on from case to case.
class TonalPreviewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
  }
  // A 40 x 30 document of one grey Background, shown on the canvas.
  void open(int mode) {
    std::string error;
    // Grey 0x80 is 128 in each channel, well away from both ends, so the thresholds and inversions
    // in the tests give predictable results.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, mode, 1, 0x808080, &error)) << error;
    model_->bindToSkiaView(canvas_);
  }
  TonalPreviews& tonal() { return model_->tonal(); }
  // Runs the main queue until `done` or `rounds` x 5 ms pass.
  bool wait_for(const std::function<bool()>& done, int rounds = 400) {
    // Previews are armed by work that arrives on the main queue, which runs here when it is
    // drained. The condition is tested before each round, so a preview that is already there costs
    // no waiting; the default of 400 rounds gives up after about two seconds.
    for (int i = 0; i < rounds && !done(); ++i) {
      platform::drain_main_queue();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, because the last round may have been the one that fulfilled it.
    return done();
  }
  // One pixel of the document as the canvas shows it, previews included.
  Rgb shown_at(int x, int y) {
    // Flattens through the canvas's own compositor, since the previews live there and not in the
    // document.
    photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(canvas_->compositor, *model_->divuzDocument());
    EXPECT_FALSE(flat.empty());
    // EXPECT does not stop the function, so an empty bitmap has to be caught before it is indexed.
    if (flat.empty()) return {-1, -1, -1};
    // Four bytes per pixel, row by row: (20, 15) in a picture 40 wide starts at 4 * (15 * 40 + 20)
    // = 2480.
    const std::uint8_t* p = &flat.pixels[4 * (static_cast<std::size_t>(y) * flat.width + x)];
    return {p[0], p[1], p[2]};
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

TEST_F(TonalPreviewsTest, clipping_preview_paints_clipped_tones_red_and_clear_preview_ends_it) {
  constexpr Rgb kRed{255, 0, 0};
  constexpr Rgb kGrey{128, 128, 128};
  struct Case {
    const char* name;
    int mode;
    std::int32_t black, white, channel;
    Rgb shown;
  };
  // Grey 128 is clipped when it lies below the black threshold, or at or above the white one: 128
  // against white 128 is red, against 129 it is not. Channel -1 judges the composite, 0 and up a
  // single channel. Red is shown in a Grayscale document too.
  const std::vector<Case> cases = {
      {"RGB composite below the black threshold", 3, 200, 250, -1, kRed},
      {"RGB composite inside both thresholds", 3, 10, 250, -1, kGrey},
      {"RGB green at the white threshold", 3, 0, 128, 1, kRed},
      {"RGB blue inside", 3, 0, 129, 2, kGrey},
      {"Grayscale below the black threshold", 1, 200, 255, -1, kRed},
      {"Grayscale inside both thresholds", 1, 10, 250, -1, kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.mode);
    // Checked before the preview, so that a leftover from the previous case cannot pass for this
    // one's result.
    ASSERT_EQ(shown_at(20, 15), kGrey);
    ASSERT_TRUE(tonal().previewLevelsClipping(c.black, c.white, c.channel));
    // Accepting the request and showing it are two moments: the call returns true first and the
    // preview is armed later from the queue.
    ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
    EXPECT_EQ(shown_at(20, 15), c.shown);
    EXPECT_EQ(shown_at(0, 0), c.shown);
    EXPECT_TRUE(model_->tonal().previewArmed()) << "the facade reads the job's state";

    tonal().clearPreview();
    // Ending a preview takes effect at once, without the queue.
    EXPECT_FALSE(tonal().previewArmed());
    EXPECT_EQ(shown_at(20, 15), kGrey);
  }
}

TEST_F(TonalPreviewsTest, view_composites_show_the_live_preview_and_print_composites_do_not) {
  open(3);
  ASSERT_TRUE(tonal().previewLevelsClipping(200, 250, -1));
  ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
  const auto centre = [](const std::vector<std::uint8_t>& rgba, std::int32_t w, std::int32_t h) {
    // The byte offset of the middle pixel. For 20 x 15 that is row 7, column 10: 4 * (7 * 20 + 10)
    // = 600. A buffer too small for it gives the impossible colour and not a read past its end.
    const std::size_t at = 4 * (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + w / 2);
    return rgba.size() >= at + 4 ? Rgb{rgba[at], rgba[at + 1], rgba[at + 2]} : Rgb{-1, -1, -1};
  };
  std::int32_t w = 0, h = 0;
  // The longer side of 40 x 30 is brought to 20, which halves both.
  std::vector<std::uint8_t> rgba = model_->printing().compositeRGBAWithMaxDim(20, &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 15);
  EXPECT_EQ(centre(rgba, w, h), (Rgb{255, 0, 0})) << "the preview reads as the canvas shows it";
  const photodoc::RgbaBitmap view = model_->printing().viewFlattenWithPreviews();
  EXPECT_EQ(view.width, 40);
  EXPECT_EQ(view.height, 30);
  // Print takes the document itself, so it stays grey while the preview is still armed on the
  // canvas.
  const std::optional<WexoPrintImage> print = model_->printing().compositeImageForPrint();
  ASSERT_TRUE(print);
  EXPECT_EQ(centre(print->pixels, print->width, print->height), (Rgb{128, 128, 128})) << "print has no previews";

  // With no canvas bound, the plain flatten.
  model_->unbindFromSkiaView();
  rgba = model_->printing().compositeRGBAWithMaxDim(20, &w, &h);
  EXPECT_EQ(centre(rgba, w, h), (Rgb{128, 128, 128}));
}

// The canvas's compositor draws the fitted picture itself (sides rounded);
// without a canvas the full flatten is sampled down (sides truncated).
TEST_F(TonalPreviewsTest, a_shown_document_is_fitted_by_its_canvas_and_an_unshown_one_by_sampling) {
  open(3);
  ASSERT_TRUE(tonal().previewLevelsClipping(200, 250, -1));
  ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
  struct Case {
    std::int32_t maximum;
    std::int32_t w, h;  // 0 x 0: nothing
  };
  // At 25 the height is 30 * 25 / 40 = 18.75, rounded to 19. A maximum above the document's size
  // does not enlarge it, at 1 the height is 0.75 and becomes 1, and zero or less gives an empty
  // bitmap.
  const Case scaled[] = {{25, 25, 19}, {40, 40, 30}, {400, 40, 30}, {1, 1, 1}, {0, 0, 0}, {-5, 0, 0}};
  for (const Case& c : scaled) {
    SCOPED_TRACE(c.maximum);
    const photodoc::RgbaBitmap fitted = model_->printing().viewFlattenScaledToMaxDim(c.maximum);
    EXPECT_EQ(fitted.width, c.w);
    EXPECT_EQ(fitted.height, c.h);
    ASSERT_EQ(fitted.pixels.size(), static_cast<std::size_t>(c.w) * c.h * 4);
    // The empty results were checked by size alone; they have no middle pixel to read.
    if (c.w == 0) continue;
    const std::uint8_t* centre = &fitted.pixels[4 * (static_cast<std::size_t>(c.h / 2) * c.w + c.w / 2)];
    EXPECT_EQ((Rgb{centre[0], centre[1], centre[2]}), (Rgb{255, 0, 0})) << "the live preview is drawn";
    EXPECT_EQ(centre[3], 255);
  }
  std::int32_t w = 0, h = 0;
  const std::vector<std::uint8_t> shown = model_->printing().compositeRGBAWithMaxDim(25, &w, &h);
  EXPECT_EQ(w, 25);
  EXPECT_EQ(h, 19);
  EXPECT_EQ(shown.size(), 25u * 19u * 4u);
  model_->unbindFromSkiaView();
  // This call depends on the canvas and gives nothing without one, whereas compositeRGBAWithMaxDim
  // falls back to sampling.
  EXPECT_TRUE(model_->printing().viewFlattenScaledToMaxDim(25).empty());
  const std::vector<std::uint8_t> sampled = model_->printing().compositeRGBAWithMaxDim(25, &w, &h);
  EXPECT_EQ(w, 25);
  // The same 18.75 as above, this time cut down to 18.
  EXPECT_EQ(h, 18);
  EXPECT_EQ(sampled.size(), 25u * 18u * 4u);
}

// The scopes' composite (Color Wheels' vectorscope, White Balance's sample)
// of a shown document is the canvas's fitted drawing, live preview included,
// not a flatten of the whole document; an unshown one is still flattened.
TEST_F(TonalPreviewsTest, the_scope_composite_of_a_shown_document_is_its_canvas_picture) {
  open(3);
  ASSERT_TRUE(tonal().previewLevelsClipping(200, 250, -1));
  ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
  struct Case {
    bool shown;
    std::int64_t w, h;
    Rgb centre;
  };
  // The shown case must come first, because the loop takes the canvas away for the second and does
  // not give it back. Losing it changes both the rounding, 19 to 18, and the colour, since the
  // preview goes too.
  const Case cases[] = {{true, 25, 19, Rgb{255, 0, 0}}, {false, 25, 18, Rgb{128, 128, 128}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    if (!c.shown) model_->unbindFromSkiaView();
    const auto composite = tonal().scopeCompositeRGBA(25);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->width, c.w);
    EXPECT_EQ(composite->height, c.h);
    ASSERT_EQ(composite->rgba.size(), static_cast<std::size_t>(c.w * c.h * 4));
    const std::uint8_t* middle = &composite->rgba[static_cast<std::size_t>(4 * ((c.h / 2) * c.w + c.w / 2))];
    EXPECT_EQ((Rgb{middle[0], middle[1], middle[2]}), c.centre);
  }
}

// The log sink below captures nothing, so it needs somewhere static to put its lines. They outlive
// a test, hence the clear() before counting.
std::vector<std::string>& scope_lines() {
  static std::vector<std::string> lines;
  return lines;
}

// The scopes ask on every change: their timing line comes at most once a second.
TEST_F(TonalPreviewsTest, the_scope_composite_says_how_long_it_took_once_a_second) {
  open(3);
  // The sink serves the whole process, so lines without the scopes' tag are passed over, and it is
  // removed again before the results are checked.
  platform::set_log_sink([](platform::LogLevel, std::string_view line) {
    if (line.find("[Brenlow][scopes] ") != std::string_view::npos) scope_lines().emplace_back(line);
  });
  // Start just after a second turns, so the calls below fall in one second.
  const auto second = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  // The loop that follows waits for the next whole second of the steady clock, which leaves the
  // three calls nearly a full second to finish in.
  const auto before = second();
  while (second() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Anything the scopes logged while waiting would upset the count.
  scope_lines().clear();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tonal().displayedCompositeRGBA(25));
  // Unbinding before the next second makes the second line come from the other route, so one test
  // covers both wordings.
  model_->unbindFromSkiaView();
  while (second() == before + 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(tonal().displayedCompositeRGBA(25));
  platform::set_log_sink(nullptr);
  // Four composites but two lines: one for the three calls within a second and one for the call
  // after it.
  ASSERT_EQ(scope_lines().size(), 2u);
  EXPECT_NE(scope_lines()[0].find("[Brenlow][scopes] composite canvas 25x19 \u2014 flatten "), std::string::npos)
      << scope_lines()[0];
  EXPECT_NE(scope_lines()[0].find(" ms, pack "), std::string::npos) << scope_lines()[0];
  // The route without a canvas rounds to 19 here, unlike scopeCompositeRGBA, which gives 18 for
  // the same document.
  EXPECT_NE(scope_lines()[1].find("[Brenlow][scopes] composite CPU-fallback 25x19 \u2014 "), std::string::npos)
      << scope_lines()[1];
}

TEST_F(TonalPreviewsTest, surrogate_requests_arm_only_a_real_change_on_a_bound_canvas) {
  // The map works in place on three separate channel rows of n samples each.
  auto invert = [](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) r[i] = 255 - r[i], g[i] = 255 - g[i], b[i] = 255 - b[i];
  };
  struct Case {
    const char* name;
    bool bound;
    bool identity;
    bool accepted;
    bool armed;
  };
  // Being accepted and being armed are separate. Without a canvas the request is refused; an
  // identity map is accepted but has nothing to show, so nothing gets armed.
  const std::vector<Case> cases = {
      {"no canvas shows the document", false, false, false, false},
      {"an identity map only ends the preview", true, true, true, false},
      {"a real map arrives from the queue", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(3);
    if (!c.bound) model_->unbindFromSkiaView();
    const std::uint64_t layer = model_->layers().activeLayerId();
    // The canvas counts over all cases, so the change is measured from here and not from zero.
    const int changes = canvas_->previewChanges;
    EXPECT_EQ(tonal().armSurrogatePreviewFor(layer, invert, 0, 0, 40, 30, c.identity), c.accepted);
    // Where nothing should be armed the wait is cut to 40 rounds, about 200 ms: long enough to
    // catch a preview that arrives late by mistake without holding up the test for two seconds.
    EXPECT_EQ(wait_for([&] { return tonal().previewArmed(); }, c.armed ? 400 : 40), c.armed);
    EXPECT_EQ(canvas_->previewChanges > changes, c.armed);
    if (c.armed) {
      // 255 - 128 = 127.
      EXPECT_EQ(shown_at(5, 5), (Rgb{127, 127, 127}));
    }
    tonal().clearPreview();
  }
}

TEST_F(TonalPreviewsTest, blend_preview_outlives_clear_preview_and_adopting_a_document_forgets_both) {
  open(3);
  std::string error;
  const std::uint64_t top = model_->layers().newLayer("Top", "normal", 255, &error);
  ASSERT_NE(top, 0u) << error;

  // An unknown blend mode is refused and leaves no preview behind.
  EXPECT_FALSE(tonal().previewLayer(top, "no such mode"));
  EXPECT_FALSE(tonal().blendPreviewArmed());
  ASSERT_TRUE(tonal().previewLayer(top, "multiply"));
  // Unlike the tonal previews, the blend preview is armed as soon as the call returns, so there is
  // no waiting for the queue.
  EXPECT_TRUE(tonal().blendPreviewArmed());
  EXPECT_EQ(canvas_->compositor.previews().blend().layer, top);

  photodoc::ColorTable inverted;
  for (int i = 0; i < 256; ++i) inverted.r[i] = inverted.g[i] = inverted.b[i] = static_cast<std::uint8_t>(255 - i);
  ASSERT_TRUE(tonal().previewLUT(inverted, -1));
  ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
  // clearPreview ends the tonal preview alone. The blend preview stays on the same layer until
  // clearBlendPreview, after which the compositor's layer reads 0, meaning none.
  tonal().clearPreview();
  EXPECT_FALSE(tonal().previewArmed());
  EXPECT_TRUE(tonal().blendPreviewArmed()) << "the blend preview has its own end";
  EXPECT_EQ(canvas_->compositor.previews().blend().layer, top);
  tonal().clearBlendPreview();
  EXPECT_EQ(canvas_->compositor.previews().blend().layer, 0u);

  ASSERT_TRUE(tonal().previewLayer(top, "screen"));
  ASSERT_TRUE(tonal().previewLUT(inverted, -1));
  ASSERT_TRUE(wait_for([&] { return tonal().previewArmed(); }));
  // Both previews are armed when the new document comes in. They refer to layers and pixels of the
  // old one, so the job must forget them.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(20, 20, 72, 3, 1, 0xffffff, &error)) << error;
  EXPECT_FALSE(tonal().previewArmed());
  EXPECT_FALSE(tonal().blendPreviewArmed());
  // Nothing is left for the ends to take off the new document's canvas.
  const int changes = canvas_->previewChanges;
  // With both already forgotten, neither call may touch the canvas again, which the unchanged
  // counter shows.
  tonal().clearPreview();
  tonal().clearBlendPreview();
  EXPECT_EQ(canvas_->previewChanges, changes);
}

TEST_F(TonalPreviewsTest, tonal_commands_refuse_without_a_pixel_target) {
  std::string error;
  // No document has been opened yet, so the commands must give a reason or an empty result here.
  EXPECT_FALSE(tonal().invertActiveLayer(&error));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_FALSE(tonal().histogramForChannel(0, false));
  EXPECT_FALSE(tonal().compositeHistogramsForChannels(0, 1, false));
  EXPECT_FALSE(tonal().previewLevelsClipping(0, 255, -1));

  open(3);
  ASSERT_TRUE(tonal().invertActiveLayer(&error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Invert");
  // All 40 * 30 = 1200 pixels share one value, so a single bin holds the whole count.
  EXPECT_EQ(tonal().histogramForChannel(0, false)->bins[127], 40u * 30u) << "grey 128 inverted is 127";
  const std::uint64_t group = model_->layers().newGroup("Group", &error);
  ASSERT_NE(group, 0u) << error;
  // A group has no pixels of its own: commands and histograms aimed at the active layer refuse,
  // while the composite's histogram does not depend on it.
  ASSERT_TRUE(model_->layers().setActiveLayer(group));
  EXPECT_FALSE(tonal().invertActiveLayer(&error));
  EXPECT_EQ(error, "The active layer is not a pixel layer.");
  EXPECT_FALSE(tonal().histogramForChannel(0, false));
  auto composite = tonal().compositeHistogramForChannel(0, false);
  ASSERT_TRUE(composite) << "the composite is counted whatever layer is active";
  EXPECT_EQ(composite->bins[127], 40u * 30u);
}

// The composite of one covering layer is counted where the layer lies; a
// fully transparent layer above sends it through the flattened stack. Both
// give the counts of the background's own planes, whole and under a
// selection.
TEST_F(TonalPreviewsTest, composite_histogram_is_the_same_counted_in_place_or_flattened) {
  open(3);
  photodoc::PixelLayer* background = model_->divuzDocument()->background_layer();
  ASSERT_NE(background, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        background->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>(x * 5 + y * (c + 1));
  // Green under the selection [5, 25) x [10, 30), counted by hand.
  std::uint32_t green[256] = {};
  // Columns 5 to 24 and rows 10 to 29, 400 pixels. Green is x * 5 + y * 2, at most 253, so no
  // value wraps; blue reaches 282 and does wrap in its byte.
  for (int y = 10; y < 30; ++y)
    for (int x = 5; x < 25; ++x) ++green[background->planes[1].row(y)[x]];

  struct Counted {
    std::optional<photodoc::pixel_ops::Histogram> luma, green_whole, green_selected;
  };
  // Run once per route with the same three questions: luma (-1), green over the whole picture, and
  // green under the selection.
  const auto count = [&] {
    return Counted{tonal().compositeHistogramForChannel(-1, false), tonal().compositeHistogramForChannel(1, false),
                   tonal().compositeHistogramForChannel(1, true)};
  };
  std::string error;
  // The rectangle is x, y, width, height, unlike the top, left, bottom, right of IRect.
  ASSERT_TRUE(model_->selection().selectRect(WexoDivuzRect{5, 10, 20, 20}, 0, 0, false, &error)) << error;
  const Counted in_place = count();

  const std::uint64_t top = model_->layers().newLayer("Clear", "normal", 255, &error);
  ASSERT_NE(top, 0u) << error;
  auto* clear = static_cast<photodoc::PixelLayer*>(model_->divuzDocument()->layers.find(top));
  // Covers the canvas, rows 0 to 30 and columns 0 to 40, with zeroed colour and zeroed alpha, so
  // the picture does not change and only the route of counting does.
  ASSERT_TRUE(clear->allocate_planes({0, 0, 30, 40}, 3, true, 0, 0));
  const Counted flattened = count();

  for (const Counted* c : {&in_place, &flattened}) {
    // All three must be there before they are read in the lines below.
    ASSERT_TRUE(c->luma && c->green_whole && c->green_selected);
    EXPECT_EQ(c->luma->total, 1200u);
    EXPECT_EQ(c->green_whole->total, 1200u);
    EXPECT_EQ(c->green_selected->total, 400u);
    EXPECT_TRUE(std::equal(std::begin(green), std::end(green), c->green_selected->bins));
  }
  // Luma has no count made by hand to compare with, so here the two routes check each other.
  EXPECT_TRUE(std::equal(std::begin(in_place.luma->bins), std::end(in_place.luma->bins), flattened.luma->bins));
  EXPECT_TRUE(std::equal(std::begin(in_place.green_whole->bins), std::end(in_place.green_whole->bins),
                         flattened.green_whole->bins));
  EXPECT_DOUBLE_EQ(in_place.luma->mean, flattened.luma->mean);
  EXPECT_FALSE(tonal().compositeHistogramForChannel(3, false)) << "no fourth colour plane in an RGB composite";
}

// The scopes' picture: sides rounded to the nearest pixel, any mode, with
// or without a canvas showing the document.
TEST_F(TonalPreviewsTest, scope_composite_rounds_its_sides_and_reads_every_mode) {
  struct Case {
    const char* name;
    std::int64_t width, height;
    int mode;
    bool bound;
    std::int64_t max;
    std::int64_t want_width, want_height;
  };
  // The longer side becomes the maximum and the other follows: 10 * 100 / 1000 = 1, and 30 * 9 /
  // 40 = 6.75, which rounds to 7 with or without a canvas.
  const Case cases[] = {
      {"a long strip, unbound", 1000, 10, 3, false, 100, 100, 1},
      {"a long strip, shown", 1000, 10, 3, true, 100, 100, 1},
      {"6.75 rounds up, unbound", 40, 30, 3, false, 9, 9, 7},
      {"6.75 rounds up, shown", 40, 30, 3, true, 9, 9, 7},
      {"CMYK, unbound", 40, 30, 4, false, 20, 20, 15},
      {"Lab, unbound", 40, 30, 5, false, 40, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so that an unbound case does not inherit the canvas of the one
    // before.
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(c.width, c.height, 72, c.mode, 1, 0x808080, &error)) << error;
    if (c.bound) model_->bindToSkiaView(canvas_);
    const auto composite = tonal().displayedCompositeRGBA(c.max);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->width, c.want_width);
    EXPECT_EQ(composite->height, c.want_height);
    ASSERT_EQ(composite->rgba.size(), static_cast<std::size_t>(c.want_width * c.want_height * 4));
    EXPECT_EQ(composite->rgba[3], 255) << "an opaque background stays opaque";
  }
  // A maximum of zero gives no picture even though the last case's document is still open.
  EXPECT_FALSE(tonal().displayedCompositeRGBA(0));
}

TEST(ToneTables, the_rgb_tables_of_an_identity_master_are_the_band_tables_of_each_channel) {
  // Six numbers describe one band. This set changes nothing, so as the master it must leave each
  // channel with its own band's table alone.
  const std::vector<std::int64_t> identity = {0, 128, 255, 0, 255, 100};
  const std::vector<std::vector<std::int64_t>> bands = {
      {20, 128, 230, 0, 255, 100}, {0, 128, 255, 40, 200, 100}, {0, 128, 255, 0, 255, 180}};
  // The master's six numbers come first, followed by red, green and blue: 24 in all.
  std::vector<std::int64_t> four = identity;
  for (const auto& band : bands) four.insert(four.end(), band.begin(), band.end());
  const std::vector<std::uint8_t> rgb = tone_levels_rgb_tables(four);
  ASSERT_EQ(rgb.size(), 768u);
  for (std::size_t channel = 0; channel < bands.size(); ++channel) {
    SCOPED_TRACE(channel);
    const std::vector<std::uint8_t> table = tone_levels_band_table(bands[channel]);
    ASSERT_EQ(table.size(), 256u);
    // The three tables lie end to end, so channel 1 takes entries 256 to 511. Each band differs
    // from the others in other numbers, so tables in the wrong order would show.
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 256 * channel, rgb.begin() + 256 * (channel + 1)), table);
  }
}

}  // namespace

}  // namespace skiabridge
