// The raster canvas's keys: tool letters and their cycling, brush bracket
// steps, opacity digits and their timing, and what Return, Escape and the
// arrows do to the gesture and the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::IRect;
using photodoc::testing::DocumentState;
using Kind = RasterLetterAction::Kind;

// Key presses are turned into tool choices, brush sizes, opacities and document edits. Letters,
// brackets and digits are first checked as plain rules from tables, and the same rules are then
// reached through the canvas's key handler, with the effects read from the document, the settings
// and the gesture record. Time is passed in with each key, so the pairing of digits is tested
// without waiting. The handler answers true for a key it takes, even one that changes nothing, and
// false for a key it leaves to others.
TEST(RasterLetters, choose_and_cycle_through_their_groups) {
  struct Case {
    char letter;
    const char* current;
    bool cycle;
    const char* expected;
  };
  // A plain press keeps a current tool that already belongs to the letter's group. Cycling moves
  // to the next one and wraps, so the ellipse marquee goes back to the rectangle. For 'u' from
  // outside the group the two differ: a plain press gives the line, cycling the rectangle. A group
  // with a single tool stays where it is.
  const Case cases[] = {
      {'m', "movelayer", false, "marqueerect"},      {'m', "marqueeellipse", false, "marqueeellipse"},
      {'m', "marqueerect", true, "marqueeellipse"},  {'m', "marqueeellipse", true, "marqueerect"},
      {'l', "wand", true, "lasso"},                  {'l', "lasso", true, "lassopoly"},
      {'j', "bqairbrush", true, "bqspotheal"},       {'j', "bqheal", false, "bqheal"},
      {'o', "bqsponge", true, "bqdodge"},            {'r', "bqblur", false, "bqblur"},
      {'u', "movelayer", false, "bqline"},           {'u', "movelayer", true, "bqrect"},
      {'u', "bqline", true, "bqrect"},               {'u', "bqellipse", false, "bqellipse"},
      {'p', "convertanchor", true, "path"},          {'v', "wand", true, "movelayer"},
      {'b', "bqbrush", true, "bqbrush"},
  };
  for (const Case& c : cases) {
    const RasterLetterAction action = raster_letter_action(c.letter, c.current, c.cycle);
    EXPECT_EQ(action.kind, Kind::tool) << c.letter << " " << c.current;
    EXPECT_EQ(action.tool, c.expected) << c.letter << " " << c.current << " cycle " << c.cycle;
  }
  EXPECT_EQ(raster_letter_action('d', "wand", false).kind, Kind::defaultColours);
  EXPECT_EQ(raster_letter_action('x', "wand", false).kind, Kind::swapColours);
  EXPECT_EQ(raster_letter_action('q', "wand", false).kind, Kind::quickMask);
  EXPECT_EQ(raster_letter_action('f', "wand", false).kind, Kind::none);
}

TEST(RasterBrushSteps, brackets_step_by_the_size_band_and_stay_in_range) {
  struct Case {
    double size;
    bool up;
    std::int32_t expected;
  };
  // Steps are 1 below 10, then 10, 25 past 100 and 50 from 200 on. At 10 the direction decides: up
  // adds 10, down takes 1. 199.5 counts as 200 and so goes to 250; with the smaller step it would
  // end near 225. Results stay within 1 to 300.
  const Case cases[] = {{9, true, 10},    {10, true, 20},   {10, false, 9},   {20, false, 10},  {99, true, 109},
                        {101, false, 76}, {199.5, true, 250}, {200, true, 250}, {201, false, 151}, {299, true, 300},
                        {299, false, 249}, {1, false, 1},    {300, true, 300}};
  for (const Case& c : cases) EXPECT_EQ(raster_step_brush_diameter(c.size, c.up), c.expected) << c.size << c.up;
  // Hardness moves by 25 and is held to 0 through 100, so 90 goes to 100 and not to 115.
  EXPECT_EQ(raster_step_brush_hardness(90, true), 100);
  EXPECT_EQ(raster_step_brush_hardness(10, false), 0);
  EXPECT_EQ(raster_step_brush_hardness(60, false), 35);
}

TEST(RasterOpacityDigits, one_digit_is_tens_and_a_quick_second_makes_the_pair) {
  struct Step {
    int digit;
    double at;
    int opacity;
  };
  // Percentages are scaled to 255 and rounded: 50 % is 127.5, so 128, and 55 % is 140.25, so 140.
  // A first 0 means 100 %, but as part of a pair it is a leading zero, and 0 then 5 is 5 %. A gap
  // of 0.5 still pairs and 0.6 does not.
  const std::vector<std::vector<Step>> runs = {
      {{5, 0, 128}, {5, 0.4, 140}},              // 50 %, then 55 %
      {{0, 0, 255}, {5, 0.5, 13}},               // 100 %, then 5 %
      {{5, 0, 128}, {5, 0.6, 128}},              // too late: 50 % again
      {{9, 0, 230}, {9, 0.1, 252}, {1, 0.2, 26}},  // the pair ends the entry
  };
  for (const std::vector<Step>& run : runs) {
    // The object remembers the pending digit and its time, so each run needs a fresh one.
    RasterOpacityDigits digits;
    for (const Step& s : run) EXPECT_EQ(digits.type(s.digit, s.at), s.opacity) << s.digit << " at " << s.at;
  }
}

class RasterKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 50, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    canvas_->setZoom(2 / canvas_->fitPointsPerUnit(), {0, 0});
    canvas_->onBeep = [this] { ++beeps_; };
    layer_ = model_->layers().newLayer("A", "normal", 255, &error);
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
    // Rows 10 to 29 and columns 10 to 39, filled directly and so outside the undo history.
    ASSERT_TRUE(pixels.allocate_planes({10, 10, 30, 40}, 3, true, 90, 255));
  }
  void TearDown() override {
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  WexoPoint view(double x, double y) const { return canvas_->rasterHost().rasterViewFromDoc({x, y}); }
  bool key(RasterKey k, std::uint64_t flags = 0) { return canvas_->rasterHost().rasterKeyDown(k, "", flags, 0); }
  bool type(const char* text, double at = 0, std::uint64_t flags = 0) {
    return canvas_->rasterHost().rasterKeyDown(RasterKey::other, text, flags, at);
  }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
  int beeps_ = 0;
};

TEST_F(RasterKeysTest, arrows_nudge_the_layer_in_one_step_each_and_escape_cancels_a_drag) {
  canvas_->setActiveTool("movelayer");
  const std::string before = DocumentState::of(doc());
  EXPECT_TRUE(key(RasterKey::right, kRasterShift));
  EXPECT_TRUE(key(RasterKey::up));
  auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
  // Shift moves by 10 and a bare arrow by 1: columns 10 to 40 become 20 to 50, and rows 10 to 30
  // become 9 to 29.
  EXPECT_EQ(pixels.bounds, (IRect{9, 20, 29, 50}));
  // Each press is a step of its own, so it takes two undos to get back.
  ASSERT_TRUE(model_->undo());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);

  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(20, 20), 0));
  canvas_->rasterHost().rasterMouseDragged(canvas_->rasterHost().rasterPointer(view(30, 30), 0));
  EXPECT_TRUE(key(RasterKey::escape));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);
  // The button is still down when Escape ends the drag, so its release comes afterwards and must
  // not finish the move.
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(30, 30), 0));
  EXPECT_EQ(DocumentState::of(doc()), before) << "a cancelled drag records nothing";

  // With a selection tool the arrows move only the outline.
  canvas_->setActiveTool("marqueerect");
  std::string error;
  ASSERT_TRUE(model_->selection().selectRect({0, 0, 10, 10}, 0, 0, false, &error));
  EXPECT_TRUE(key(RasterKey::down, kRasterShift));
  EXPECT_EQ(doc().selection_bounds(), (IRect{10, 0, 20, 10}));
  // The same reference has been held since before the undos, so this also relies on the layer
  // object staying in place.
  EXPECT_EQ(pixels.bounds, (IRect{10, 10, 30, 40}));
}

TEST_F(RasterKeysTest, return_closes_an_open_polygon_and_escape_drops_it) {
  canvas_->setActiveTool("lassopoly");
  // Each corner is a complete click. The polygon stays open between clicks, so a release does not
  // end it as it ends a drag.
  for (const WexoPoint p : {WexoPoint{10, 10}, WexoPoint{40, 10}, WexoPoint{40, 40}}) {
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(p.x, p.y), 0));
    canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(p.x, p.y), 0));
  }
  EXPECT_TRUE(key(RasterKey::returnKey));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtPolyOpen);
  EXPECT_TRUE(model_->selection().hasSelection());

  std::string error;
  // Clears the selection made by Return; otherwise the last check could not tell whether Escape
  // had made one.
  model_->selection().deselect(&error);
  canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(10, 10), 0));
  canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(10, 10), 0));
  EXPECT_TRUE(key(RasterKey::escape));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtPolyOpen);
  EXPECT_FALSE(model_->selection().hasSelection());
}

TEST_F(RasterKeysTest, digits_letters_and_brackets) {
  EXPECT_TRUE(type("5", 1.0));
  EXPECT_EQ(doc().layers.find(layer_)->opacity, 128);
  // The pending digit is kept for a possible pair and goes to -1 once the second digit, 0.3 later,
  // has used it.
  EXPECT_EQ(canvas_->rasterHost().rtOpacityFirstDigit(), 5);
  EXPECT_TRUE(type("5", 1.3));
  EXPECT_EQ(doc().layers.find(layer_)->opacity, 140);
  EXPECT_EQ(canvas_->rasterHost().rtOpacityFirstDigit(), -1);
  // The Background takes no opacity.
  model_->layers().setActiveLayer(doc().background_layer()->id);
  // The key is taken although the opacity stays as it was, so it does not go on to other handlers.
  EXPECT_TRUE(type("3", 5));
  EXPECT_EQ(doc().background_layer()->opacity, 255);

  std::vector<std::string> chosen;
  // The callback only notes the choice and does not switch tools, so the active tool stays what
  // the test last set.
  canvas_->onRasterSelectTool = [&](const std::string& tool) { chosen.push_back(tool); };
  canvas_->setActiveTool("marqueerect");
  // The capital letter must find the same group as the small one, and Shift makes it cycle from
  // the rectangle to the ellipse.
  EXPECT_TRUE(type("M", 0, kRasterShift));
  EXPECT_TRUE(type("w"));
  // Has no action and chooses no tool, yet it is taken, unlike the '#' after it.
  EXPECT_TRUE(type("f"));
  EXPECT_FALSE(type("#"));
  EXPECT_EQ(chosen, (std::vector<std::string>{"marqueeellipse", "wand"}));
  EXPECT_FALSE(canvas_->rasterHost().rasterKeyDown(RasterKey::other, "v", kRasterCommand, 0)) << "menu shortcuts go on";

  platform::UserDefaults& settings = platform::UserDefaults::shared();
  // Set beforehand so that the step is known: up from 10 adds 10.
  settings.set("bq.tool.brush.diameter", 10);
  canvas_->setActiveTool("bqbrush");
  EXPECT_TRUE(type("]"));
  EXPECT_EQ(settings.get_int("bq.tool.brush.diameter", 0), 20);
  EXPECT_TRUE(type("{"));
  // One step of 25 down from full hardness. The fallback of 0 would show up here if the key had
  // written nothing.
  EXPECT_EQ(settings.get_int("bq.tool.brush.hardness", 0), 75);
  // The store is shared between tests and this fixture does not clear it, so the two values are
  // taken out here.
  settings.remove("bq.tool.brush.diameter");
  settings.remove("bq.tool.brush.hardness");
}

}  // namespace

}  // namespace skiabridge
