// The fill and stroke proxy's model: the paint each circle shows, which
// circle a point hits (each takes clicks over its own square, the top one
// where they overlap), and its actions on a real master.
#include "Brenlow/models/controls/WexoFillStrokeProxy.h"

#include <gtest/gtest.h>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using Target = WexoFillStrokeProxy::Target;

// Each test works on a real master holding one red rectangle with a green stroke. SetUp boots it,
// selects the rectangle and gives the engine to vm as its delegate, so a proxy's action passes
// through vm and the engine into the master, and saved() reads the outcome back as markup. The
// engine receives plain addresses of prefs, defaults and board, so those members are declared
// ahead of it and destroyed after it.
class FillStrokeProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    ASSERT_TRUE(engine->bootMaster(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><g><title>L</title>"
        "<rect id=\"a\" data-wexo-nid=\"1\" width=\"10\" height=\"10\" fill=\"#ff0000\" stroke=\"#00ff00\"/>"
        "</g></svg>"));
    // The nid "1" is the rectangle's data-wexo-nid; it has to be turned into the master's own node
    // ids before it can serve as a selection.
    master().masterScene()->selection = master().masterNodeIdsForNids({"1"});
    vm.svg_info_delegatex = engine;
  }
  // Work still queued runs here, while the engine and vm exist, and not during a later test.
  void TearDown() override { platform::drain_main_queue(); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  std::string saved() {
    // Queued edits have to land before the text is taken, or a search would read the state before
    // the action.
    platform::drain_main_queue();
    return master().serializeMaster().value_or("");
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine;
  SVGInfoPanelVM vm;
  WexoTextEditState text_edit;
};

}  // namespace

// With no paint set, both circles of the vector face fall back to black, while the raster face's
// stroke falls back to white. The words for special paints match in any case and with blanks
// around them.
TEST_F(FillStrokeProxy, empty_and_special_paints_show_as_the_faces_say) {
  WexoFillStrokeProxy vector(vm, text_edit, false), raster(vm, text_edit, true);
  EXPECT_EQ(vector.paintText(Target::fill), "#000000");
  EXPECT_EQ(vector.paintText(Target::stroke), "#000000");
  EXPECT_EQ(raster.paintText(Target::stroke), "#ffffff");
  vm.fillHex.set(" Transparent\t");
  vm.strokeHex.set("MIXED");
  EXPECT_TRUE(vector.isNone(Target::fill));
  EXPECT_EQ(vector.circleColor(Target::fill), (WexoDisplayColor{1, 1, 1, 1}));
  EXPECT_TRUE(vector.isMixed(Target::stroke));
  EXPECT_EQ(vector.circleColor(Target::stroke), (WexoDisplayColor{0.85, 0.85, 0.85, 1}));
  // The fill is the active circle. The stroke is not, so during a text edit on the text family its
  // value starts with the family instead.
  EXPECT_EQ(vector.accessibilityValue(Target::fill), "active,none");
  text_edit.is_text_editing.set(true);
  text_edit.paint_family.set("text");
  EXPECT_EQ(vector.accessibilityValue(Target::stroke), "text,mixed");
  WexoPaintPreview gradient;
  gradient.type = "linear";
  vm.fillPaint.set(gradient);
  EXPECT_TRUE(vector.preview(Target::fill));
  EXPECT_FALSE(raster.preview(Target::fill));
}

// The two squares overlap around (24, 24) and leave the other two corners free, so a point such as
// (44, 4) belongs to neither circle.
TEST_F(FillStrokeProxy, each_circle_takes_clicks_over_its_own_square) {
  struct Case {
    bool raster;
    Target active;
    double x, y;
    std::optional<Target> hit;
  } cases[] = {
      {false, Target::fill, 6, 6, Target::fill},      // the fill's corner
      {false, Target::fill, 42, 42, Target::stroke},  // the stroke's corner
      {false, Target::fill, 24, 24, Target::fill},    // overlap: the active one is on top
      {false, Target::stroke, 24, 24, Target::stroke},
      {true, Target::stroke, 24, 24, Target::fill},   // raster: the foreground is always on top
      {false, Target::fill, 44, 4, std::nullopt},     // the swap button's corner
      {false, Target::fill, 4, 44, std::nullopt},
  };
  for (const Case& c : cases) {
    vm.set_active_paint(c.active);
    WexoFillStrokeProxy proxy(vm, text_edit, c.raster);
    EXPECT_EQ(proxy.circleAt(c.x, c.y), c.hit) << c.x << "," << c.y << " raster " << c.raster;
  }
}

// The paints are traced from red fill and green stroke: "none" replaces the green, the swap gives
// fill none and stroke #ff0000, and the reset ends at white fill and black stroke.
TEST_F(FillStrokeProxy, vector_actions_reach_the_selection) {
  WexoFillStrokeProxy proxy(vm, text_edit, false);
  // applyQuickPaint takes no target, so opening the picker for the stroke is what sends the next
  // quick paint there.
  proxy.openColorPicker(Target::stroke);
  EXPECT_EQ(vm.active_paint(), Target::stroke);
  EXPECT_EQ(engine->gpu_active_paint_target, "stroke");
  proxy.applyQuickPaint("none");
  EXPECT_NE(saved().find("stroke=\"none\""), std::string::npos) << saved();
  proxy.swapPaints();
  std::string text = saved();
  EXPECT_NE(text.find("fill=\"none\""), std::string::npos) << text;
  EXPECT_NE(text.find("stroke=\"#ff0000\""), std::string::npos) << text;
  proxy.resetPaints();
  text = saved();
  EXPECT_NE(text.find("fill=\"#ffffff\""), std::string::npos) << text;
  EXPECT_NE(text.find("stroke=\"#000000\""), std::string::npos) << text;
  proxy.setPaintFamily("text");
  EXPECT_EQ(text_edit.paint_family(), "text");
  EXPECT_EQ(engine->gpu_paint_family, "text");
  EXPECT_TRUE(proxy.familySelected("text"));
  // An unknown family falls back to "shape", in the proxy and in the engine alike.
  proxy.setPaintFamily("other");
  EXPECT_TRUE(proxy.familySelected("shape"));
  EXPECT_EQ(engine->gpu_paint_family, "shape");
}

TEST_F(FillStrokeProxy, the_raster_face_uses_the_window_and_without_an_engine_nothing_is_sent) {
  int swaps = 0, defaults_reset = 0;
  WexoFillStrokeProxy raster(vm, text_edit, true, {[&] { ++swaps; }, [&] { ++defaults_reset; }});
  raster.swapPaints();
  raster.resetPaints();
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(defaults_reset, 1);
  WexoFillStrokeProxy none(vm, text_edit, true);
  none.swapPaints();  // no active window: nothing

  // The fixture keeps its own pointer to the engine, so saved() can still read the master once vm
  // has lost its delegate.
  vm.svg_info_delegatex.reset();
  const std::string before = saved();
  WexoFillStrokeProxy vector(vm, text_edit, false);
  vector.applyQuickPaint("#000000");
  vector.resetPaints();
  vector.swapPaints();
  EXPECT_EQ(saved(), before);
}

}  // namespace brenlow

namespace brenlow {

// One double click asks several times; only a repeat of the same target
// within the interval (at least 0.4 s) is held back.
TEST(FillStrokeProxyThrottle, repeats_of_one_target_within_the_interval_are_held_back) {
  using Target = WexoFillStrokeProxy::Target;
  struct Step {
    Target target;
    double at, interval;
    bool allowed;
  };
  // Only an allowed request restarts the wait. The fill passes at 100.2, is held at 100.59 (0.39 s
  // later) and passes at 100.61 (0.41 s later), which it could not do if the refused try had been
  // recorded. With an interval of 0.8, 101.2 is 0.59 s after 100.61 and is held; 101.5 is 0.89 s
  // after it and passes.
  const Step steps[] = {
      {Target::fill, 100.0, 0.2, true},    {Target::fill, 100.1, 0.2, false},  // 0.4 s at least
      {Target::stroke, 100.15, 0.2, true}, {Target::fill, 100.2, 0.2, true},   // another target passes
      {Target::fill, 100.59, 0.2, false},  {Target::fill, 100.61, 0.2, true},
      {Target::fill, 101.2, 0.8, false},   {Target::fill, 101.5, 0.8, true},   // a longer system interval
  };
  // Whatever an earlier test left behind, the record now names the stroke, so the first step, a
  // fill, passes as another target.
  WexoFillStrokeProxy::colorPickerOpenAllowed(Target::stroke, 0, 0);  // the record is process-wide
  for (const Step& s : steps) {
    EXPECT_EQ(WexoFillStrokeProxy::colorPickerOpenAllowed(s.target, s.at, s.interval), s.allowed) << s.at;
  }
}

}  // namespace brenlow
