// The Gradient palette's sync with a fake window and clock: reading the
// selection, the debounced live apply and its hold-off, slider drags as one
// step, the stop picker, stop commands, presets and the raster hand-off.
#include "Brenlow/models/gradients/WexoGradientPaletteSync.h"

#include <gtest/gtest.h>

#include "Brenlow/models/palettes/selected_gradient_stop.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Drives the palette sync against a fake document window and a clock the tests move by hand, so no
// real timer or document is involved. The fake counts the calls it gets and keeps the last
// payloads, and its flags choose what it answers. An edit goes from the view model to the sync,
// which either schedules a delayed write or sends a preview, and the tests then look at what
// reached the window. In a raster window edits go to the tool options instead, and drawing waits
// for an explicit apply.
struct FakeWindow : WexoGradientDocumentLink {
  bool window = true, engine = true, raster = false;
  json gradient = {{"type", "linear"}, {"stops", {{{"offset", 0}, {"color", "#FF0000"}}, {{"offset", 1}, {"color", "#0000FF"}}}}};
  int reads = 0, previews = 0, sets = 0, meshes = 0, rasterApplies = 0, changes = 0;
  // An entry with a value is a committed preview; an empty one is a preview that was dropped.
  std::vector<std::optional<json>> ends;
  bool endAnswer = true;
  bool refuse = false;
  std::vector<std::string> refusals;
  std::vector<std::string> corners;
  json lastSet, lastRaster;
  int lastOpacity = -1, lastMidpoint = -1;

  bool hasWindow() const override { return window; }
  bool hasEngine() const override { return engine; }
  bool hasRasterDocument() const override { return raster; }
  std::optional<json> readGradient(std::string_view) override {
    ++reads;
    return gradient;
  }
  // Counts as a read like readGradient does, so the read counts in the tests cover both kinds of
  // load.
  std::optional<json> readMesh(std::string_view) override {
    ++reads;
    return std::nullopt;
  }
  void setGradient(const json& p) override {
    ++sets;
    lastSet = p;
  }
  void applyMesh(const json&) override { ++meshes; }
  bool setMeshCorner(int row, int col, std::string_view colour, std::string_view target) override {
    corners.push_back(std::to_string(row) + "," + std::to_string(col) + " " + std::string(colour) + " " +
                      std::string(target));
    return true;
  }
  void setPreview(const json&) override { ++previews; }
  bool endPreview(const std::optional<json>& p) override {
    ends.push_back(p);
    return endAnswer;
  }
  bool applyRasterGradient(const json& stops, bool, double, int opacity, bool, bool, int midpoint, bool,
                           std::string* error) override {
    ++rasterApplies;
    lastRaster = stops;
    lastOpacity = opacity;
    lastMidpoint = midpoint;
    // The call is counted and its arguments kept before the refusal, so a refused apply shows in
    // rasterApplies too. The caller must pass an error pointer that can be written to.
    if (refuse) *error = "That layer is locked.";
    return !refuse;
  }
  void rasterDocumentDidChange() override { ++changes; }
  void reportRasterRefusal(const std::string& s) override { refusals.push_back(s); }
};

// The sync is built from the view model, the window and a clock reading this object's field, so
// those three are declared before it. The captured this also means a Palette can't be copied or
// moved without leaving the sync tied to the old one.
struct Palette {
  Palette() { platform::mark_main_thread(); }
  double clock = 1000;
  WexoGradientVM vm;
  FakeWindow window;
  WexoGradientPaletteSync sync{vm, window, [this] { return clock; }};
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel options{defaults, nullptr};
  WexoGradientSelection selected{true, 1, "rect1", "rect"};

  // Moves the time and then runs a live apply that has come due. Tests that only want time to
  // pass, such as those for the preview throttle, change clock directly.
  void advance(double seconds) {
    clock += seconds;
    sync.runDueLiveApply();
  }
};

TEST(GradientPaletteSyncTest, ASelectionIsReadAtOnceButNotAgainWithinTheHoldOff) {
  Palette p;
  p.sync.selectionDidChange(p.selected);
  EXPECT_EQ(p.window.reads, 1);
  EXPECT_EQ(p.vm.sortedStops()[0].color, "#FF0000");
  EXPECT_EQ(p.window.sets, 0) << "a load applies nothing";
  EXPECT_EQ(p.sync.liveApplyDue(), std::nullopt);

  p.vm.setSpreadMethod("reflect");
  // Scheduling a write starts the hold-off. Without it, re-publishing the selection would read the
  // old gradient back over the edit that is still waiting.
  p.sync.scheduleLiveApply();
  p.sync.selectionDidChange(p.selected);
  EXPECT_EQ(p.window.reads, 1) << "the same selection re-published right after an edit";
  p.sync.selectionDidChange(WexoGradientSelection{true, 1, "rect2", "rect"});
  EXPECT_EQ(p.window.reads, 2) << "another object is read at once";
  // A reload in the middle of a drag would replace the stops under the pointer, so even a
  // different selection has to wait.
  p.vm.stopDragActive = true;
  p.sync.selectionDidChange(WexoGradientSelection{true, 2, "", "g"});
  EXPECT_EQ(p.window.reads, 2) << "not while a stop is dragged";
  p.vm.stopDragActive = false;
  p.sync.selectionDidChange(std::nullopt);
  EXPECT_EQ(p.window.reads, 2);
  EXPECT_EQ(p.vm.stops().size(), 2u) << "an empty selection keeps the last gradient";
  p.sync.setTarget("stroke", p.selected);
  EXPECT_EQ(p.window.reads, 3) << "switching the paint reads at once";
}

TEST(GradientPaletteSyncTest, ABurstOfEditsWritesOnceAfterTheDelay) {
  Palette p;
  p.sync.selectionDidChange(p.selected);
  // Edits come 0.1 s apart and each restarts the delay: 0.3 s after the first one nothing is
  // written yet. The last edit is then 0.1 s old, and the next advance makes it 0.2 s, which is
  // enough for the single write.
  for (int i = 0; i < 3; ++i) {
    p.vm.setConical(10.0 * i, 50, 0);
    p.sync.geometryDidChange();
    p.advance(0.1);
  }
  EXPECT_EQ(p.window.sets, 0);
  p.advance(0.1);
  EXPECT_EQ(p.window.sets, 1);
  p.advance(1);
  EXPECT_EQ(p.window.sets, 1);

  // Without a selection there is nowhere to write, so an edit must not leave a write waiting that
  // could land on the next object selected.
  p.sync.selectionDidChange(std::nullopt);
  p.sync.scheduleLiveApply();
  EXPECT_EQ(p.sync.liveApplyDue(), std::nullopt) << "no live apply without a vector selection";
  EXPECT_FALSE(p.sync.canApply());
  p.window.window = false;
  p.sync.applyToSelection(&p.options);
  EXPECT_EQ(p.window.sets, 1) << "no window, nothing written";
}

TEST(GradientPaletteSyncTest, ASliderDragPreviewsThrottledAndEndsAsOneStep) {
  Palette p;
  p.sync.selectionDidChange(p.selected);
  p.vm.setKind("conical");
  // Conical radii are percentages in the view model, so 0.5 would be 0.005 in the payload; the
  // commit below carries 0.01 instead.
  p.vm.setConical(0, 0.5, 0);
  p.sync.sliderEditingChanged(true);
  // The edits fall at 0, 5, up to 45 ms. With a gap of at least 16.7 ms, previews go out at about
  // 0, 20 and 40 ms, so three are expected and a fourth is tolerated.
  for (int i = 0; i < 10; ++i) {
    p.vm.setAngle(i * 10);
    p.sync.geometryDidChange();
    p.clock += 0.005;
  }
  EXPECT_GE(p.window.previews, 3);
  EXPECT_LE(p.window.previews, 4) << "at most one preview each 1/60 s";
  p.sync.sliderEditingChanged(false);
  ASSERT_EQ(p.window.ends.size(), 1u);
  ASSERT_TRUE(p.window.ends[0].has_value());
  EXPECT_DOUBLE_EQ((*p.window.ends[0])["endRadius"].get<double>(), 0.01);
  EXPECT_EQ(p.window.sets, 0) << "the commit is the one step";

  // When the window refuses the commit, the drag's result would be lost, so the sync falls back to
  // the delayed write, which arrives 0.2 s later as a single set.
  p.window.endAnswer = false;
  p.sync.sliderEditingChanged(true);
  // A full second puts the next edit well past the throttle, so there is a preview to end.
  p.clock += 1;
  p.sync.geometryDidChange();
  p.sync.sliderEditingChanged(false);
  p.advance(0.2);
  EXPECT_EQ(p.window.sets, 1) << "a refused commit is applied once more";

  p.sync.sliderEditingChanged(true);
  p.clock += 1;
  p.sync.geometryDidChange();
  p.sync.disappear();
  EXPECT_EQ(p.window.ends.back(), std::nullopt) << "hiding mid-drag drops the preview";
}

TEST(GradientPaletteSyncTest, ThePickerPreviewsCommitsOnOkAndRollsBackOnCancel) {
  Palette p;
  p.sync.selectionDidChange(p.selected);
  const std::string id = p.vm.sortedStops()[1].id;
  EXPECT_EQ(p.sync.beginStopColor(id), "#0000FF");
  p.sync.selectionDidChange(WexoGradientSelection{true, 1, "other", "rect"});
  EXPECT_EQ(p.window.reads, 1) << "no reload while the picker is open";
  // Both colours arrive at the same clock time and both are previewed, so the slider's throttle
  // doesn't apply to the picker.
  p.sync.stopPickerApply("#00FF00");
  p.sync.stopPickerApply("#00FFFF");
  EXPECT_EQ(p.window.previews, 2);
  // Cancel has three things to undo: the stop's colour in the view model, the preview in the
  // window, and any pending write that would still apply the picked colour.
  p.sync.stopPickerDone(false, &p.options);
  EXPECT_EQ(p.vm.sortedStops()[1].color, "#0000FF");
  EXPECT_EQ(p.window.ends.back(), std::nullopt);
  EXPECT_EQ(p.sync.liveApplyDue(), std::nullopt);

  // The id taken before the cancel still works, so rolling back restores the colour without giving
  // the stop a new id.
  p.sync.beginStopColor(id);
  p.sync.stopPickerApply("#00FF00");
  p.sync.stopPickerDone(true, &p.options);
  ASSERT_TRUE(p.window.ends.back().has_value());
  EXPECT_EQ((*p.window.ends.back())["stops"][1]["color"], "#00FF00");
  EXPECT_EQ(p.sync.pickingStopID(), std::nullopt);
}

TEST(GradientPaletteSyncTest, ACornerIsWrittenAlone) {
  Palette p;
  EXPECT_FALSE(p.sync.writeMeshCorner(1, 2, "#123456")) << "only while the kind is mesh";
  p.vm.setKind("mesh");
  // The target is sent with the corner, so the stroke chosen here must show up in the recorded
  // call. No selection is passed, and the corner is written all the same.
  p.sync.setTarget("stroke", std::nullopt);
  ASSERT_TRUE(p.sync.writeMeshCorner(1, 2, "#123456"));
  EXPECT_EQ(p.window.corners, std::vector<std::string>{"1,2 #123456 stroke"});
  EXPECT_EQ(p.window.meshes, 0) << "the rest of the mesh is not written again";
  p.window.engine = false;
  EXPECT_FALSE(p.sync.writeMeshCorner(0, 0, "#FFFFFF"));
  EXPECT_EQ(p.window.corners.size(), 1u);
}

TEST(GradientPaletteSyncTest, StopCommandsStepAddHalfwayAndPublishTheRank) {
  struct Case {
    std::optional<int> selectedRank;
    double added;
  };
  // The new stop goes halfway to the next one, or back to the previous one from the last: 0 and
  // 0.5 give 0.25, while 1 and 0.5 give 0.75. With nothing selected it starts from the first stop.
  for (const Case& c : std::vector<Case>{{2, 0.75}, {0, 0.25}, {std::nullopt, 0.25}}) {
    Palette p;
    // The stops are loaded out of order on purpose, since ranks and neighbours go by offset and
    // not by place in the list.
    p.vm.loadGradient({{"stops", {{{"offset", 1}}, {{"offset", 0}}, {{"offset", 0.5}}}}});
    p.vm.select(c.selectedRank ? std::optional(p.vm.sortedStops()[*c.selectedRank].id) : std::nullopt);
    p.sync.addStopHalfway();
    EXPECT_DOUBLE_EQ(p.vm.stops().back().offset, c.added);
    EXPECT_EQ(p.vm.selected(), p.vm.stops().back().id);
  }
  Palette p;
  // In ramp order these are y, z, x. Stepping back from z reaches y and stays there, and x has
  // rank 2 although it is stored first.
  p.vm.replaceStops({{"x", 1, "#000000", 1}, {"y", 0, "#FFFFFF", 1}, {"z", 0.5, "#808080", 1}});
  p.vm.select("z");
  p.sync.stepSelectedStop(-1);
  EXPECT_EQ(p.vm.selected(), "y");
  p.sync.stepSelectedStop(-1);
  EXPECT_EQ(p.vm.selected(), "y");
  p.vm.select("x");
  p.sync.publishActiveStopIndex();
  EXPECT_EQ(selectedGradientStopIndex(), 2);
  p.sync.deleteSelectedStop();
  EXPECT_EQ(p.vm.stops().size(), 2u);
  // Two stops are left, the fewest a gradient keeps, so this second delete changes nothing.
  p.sync.deleteSelectedStop();
  EXPECT_EQ(p.vm.stops().size(), 2u);
  EXPECT_EQ(wexoGradientEnginePayload(p.vm, "fill")["stops"][0]["offset"], 0.0) << "payload stops in ramp order";
}

TEST(GradientPaletteSyncTest, PresetsApplyNormalised) {
  Palette p;
  p.sync.selectionDidChange(p.selected);
  WexoGradientPreset preset{"id", "P", {}, "Reflect", std::nullopt};
  preset.payload.type = "radialGradient";
  // The stops come in reversed, in lower case and with an opacity above 1. Applying sorts them,
  // raises the case and caps 1.5 at 1; the angle of -90 wraps to 270.
  preset.payload.stops = {{1, "#00ff00", 1.5}, {0, "#ff0000", std::nullopt}};
  preset.payload.angle = -90;
  p.vm.setSpreadMethod("repeat");
  ASSERT_TRUE(p.sync.applyPreset(preset));
  EXPECT_EQ(p.vm.kind(), "radial");
  EXPECT_EQ(p.vm.stops()[0].color, "#FF0000");
  EXPECT_EQ(p.vm.stops()[1].opacity, 1.0);
  EXPECT_EQ(p.vm.selected(), p.vm.stops()[0].id);
  EXPECT_EQ(p.vm.angle(), 270);
  // The preset says Reflect, yet the spread set before applying it stays.
  EXPECT_EQ(p.vm.spreadMethod(), "repeat");
  EXPECT_TRUE(p.sync.liveApplyDue().has_value());

  // One stop is too few to apply. The kind stays radial although the preset now says conical, so
  // the refusal comes before any change to the view model.
  preset.payload.stops.pop_back();
  preset.payload.type = "conical";
  EXPECT_FALSE(p.sync.applyPreset(preset));
  EXPECT_EQ(p.vm.kind(), "radial");

  preset.payload.stops = {{0, "#000000", 1}, {1, "#FFFFFF", 1}};
  // The fraction 0.12345 loads as 12.3 percent, kept to one decimal, so writing it back gives
  // 0.123 and the further digits are gone.
  preset.payload.coords = std::map<std::string, double>{{"r0", 0.12345}};
  ASSERT_TRUE(p.sync.applyPreset(preset));
  EXPECT_DOUBLE_EQ(p.vm.conicalInner(), 12.3);
  const auto back = wexoGradientPresetPayload(p.vm);
  EXPECT_DOUBLE_EQ(back.coords->at("r0"), 0.123);
}

TEST(GradientPaletteSyncTest, RasterWindowsTakeTheToolsOptionsAndApplyDraws) {
  Palette p;
  p.window.raster = true;
  // Set after the options model was built, and still in force when the gradient is drawn: 50
  // percent of 255 is 127.5, sent as 128.
  p.defaults.set("bq.tool.gradient.opacity", 50);
  p.vm.replaceStops({{"a", 0, "rgb(255, 0, 0)", 1}, {"b", 1, "#0000ff", 0.5}});
  // The tool options receive linear for a sweep, while the palette's stops are still handed over.
  p.vm.setKind("sweep");
  p.sync.liveApplyOptions = &p.options;
  // No selection was ever passed in; unlike a vector document, a raster window can be drawn on
  // without one.
  EXPECT_TRUE(p.sync.canApply());
  p.sync.scheduleLiveApply();
  p.advance(0.2);
  EXPECT_EQ(p.window.rasterApplies, 0) << "an edit only sets the options";
  EXPECT_EQ(p.options.gradientStops(),
            R"([{"color":"#FF0000","offset":0.0,"opacity":1.0},{"color":"#0000FF","offset":1.0,"opacity":0.5}])");
  EXPECT_EQ(p.options.gradientType(), WexoGradientKind::linear);
  EXPECT_EQ(p.options.gradientSource(), WexoGradientSource::palette);

  p.sync.applyToSelection(&p.options);
  ASSERT_EQ(p.window.rasterApplies, 1);
  // 16711680 is 255 * 65536, pure red packed with red in the high byte. The second stop's opacity
  // of 0.5 becomes an alpha of 128.
  EXPECT_EQ(p.window.lastRaster[0]["rgb"], 16711680);
  EXPECT_EQ(p.window.lastRaster[1]["alpha"], 128);
  EXPECT_EQ(p.window.lastOpacity, 128);
  EXPECT_EQ(p.window.sets, 0) << "never the vector path";

  p.window.refuse = true;
  p.sync.applyToSelection(&p.options);
  EXPECT_EQ(p.window.refusals, (std::vector<std::string>{"That layer is locked."}));
  // Two change notices have arrived by now, although only one of the two applies succeeded.
  EXPECT_EQ(p.window.changes, 2);
  p.vm.setKind("mesh");
  EXPECT_FALSE(p.sync.canApply());
}

}  // namespace

}  // namespace brenlow
