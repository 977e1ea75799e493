// The hatch motif store, the experimental switches and the Hatch palette's
// model, with a recording engine and an injected clock for the re-apply.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/hatches/WexoBetaTools.h"
#include "Brenlow/models/hatches/WexoHatchNumField.h"
#include "Brenlow/models/hatches/WexoHatchPaletteModel.h"
#include "Brenlow/models/hatches/WexoHatchPresets.h"
#include "Brenlow/models/hatches/WexoHatchStore.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "platform/numbers.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

// Stands in for the engine and records each call. The tests steer its answers through selected,
// fail and refuse; an empty refuse means that an apply succeeds.
struct RecordingEngine : WexoHatchEngine {
  bool js_define_hatch_a() override {
    ++defines;
    return true;
  }
  bool js_apply_hatch_to_selection_a(const WexoHatchDef& hatch, std::string* refusal) override {
    // The hatch is recorded before the answer is decided, so a refused apply counts in applied
    // too.
    applied.push_back(hatch);
    if (refusal) *refusal = refuse;
    return refuse.empty();
  }
  bool js_remove_hatch_from_selection_a() override {
    ++removes;
    return true;
  }
  bool js_hatch_def_for_selection_a(std::optional<WexoHatchDef>* out) override {
    ++syncs;
    *out = selected;
    // The answer is filled in even when the call reports failure. A store that looked at the
    // answer and not at the returned bool would take the selection for a hatch.
    return !fail;
  }
  std::vector<WexoHatchDef> applied;
  int defines = 0, removes = 0, syncs = 0;
  std::optional<WexoHatchDef> selected;
  bool fail = false;
  std::string refuse;
};

// The smallest definition that counts as a motif. Its preset stays empty, which marks it as the
// user's own drawing, and two calls with the same id give equal values.
WexoHatchDef motif(const std::string& id = "A") {
  WexoHatchDef d;
  d.id = id;
  d.markup = "<rect width='4' height='4'/>";
  d.w = d.h = 4;
  d.count = 1;
  return d;
}

class HatchStoreTest : public ::testing::Test {
 protected:
  HatchStoreTest() { platform::mark_main_thread(); }
  // Runs whatever a test left on the main queue, so that it does not carry over into the next
  // test.
  void TearDown() override { platform::drain_main_queue(); }
  std::unique_ptr<WexoHatchStore> makeStore() {
    auto store = std::make_unique<WexoHatchStore>(defaults);
    // The store asks for the engine through this callback instead of holding one, so a test can
    // take the engine away from a living store. All stores made here share the same defaults, and
    // a second one reads what the first saved.
    store->active_engine = [this]() -> std::shared_ptr<WexoHatchEngine> { return engine; };
    return store;
  }
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
};

TEST_F(HatchStoreTest, definition_round_trips_and_an_unreadable_record_is_set_aside) {
  {
    auto store = makeStore();
    WexoHatchDef d = motif();
    d.markups = {"<a/>", "<b/>"};
    d.spacing = 7.5;
    d.preset = "dots";
    store->def.set(d);
    store->save();
    EXPECT_EQ(makeStore()->def(), d);
  }
  Json stored = Json::parse(defaults.get_string(kHatchDefinitionKey, ""));
  EXPECT_EQ(stored.size(), 12u);
  // One missing key makes the whole record unreadable. The store then starts from a default
  // definition and does not fill in the one field.
  for (const char* missing : {"preset", "count", "markups"}) {
    Json broken = stored;
    broken.erase(missing);
    defaults.set(kHatchDefinitionKey, broken.dump());
    // Removes the copy left by the pass before, so each pass has to set its own record aside.
    defaults.remove(kUnreadableHatchDefinitionKey);
    auto store = makeStore();
    EXPECT_EQ(store->def(), WexoHatchDef{}) << missing;
    // The copy is made while the store loads. That order matters because the save below writes the
    // default definition, after which the copy is the only trace of the old record.
    EXPECT_EQ(defaults.get_json(kUnreadableHatchDefinitionKey), broken.dump()) << "kept before a save";
    store->save();
    EXPECT_EQ(defaults.get_json(kUnreadableHatchDefinitionKey), broken.dump()) << missing;
  }
  Json wrong = stored;
  // A count must be a whole number; 1.5 makes the record unreadable and is not rounded.
  wrong["count"] = 1.5;
  EXPECT_FALSE(WexoHatchDef::fromJSON(wrong));
}

TEST_F(HatchStoreTest, engine_answers_keep_the_layout_and_drop_empty_markups) {
  auto store = makeStore();
  WexoHatchDef before = motif();
  before.spacing = 9;
  before.scale = 2;
  before.angle = 30;
  before.preset = "dots";
  store->def.set(before);
  // Of the four markups, the two empty strings and the number are dropped, leaving one. Width and
  // height come from the answer, while spacing, scale and angle stay as the user set them. The
  // preset is cleared because the motif is no longer that figure.
  store->setDefinitionFromEngine({{"markup", "<circle r='1'/>"}, {"markups", {"", "<a/>", 3, ""}}, {"w", 5},
                                  {"h", 6.5}, {"defs", "ignored"}});
  const WexoHatchDef& d = store->def();
  EXPECT_EQ(d.markups, std::vector<std::string>{"<a/>"});
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.w, 5);
  EXPECT_EQ(d.h, 6.5);
  EXPECT_EQ(d.spacing, 9);
  EXPECT_EQ(d.scale, 2);
  EXPECT_EQ(d.angle, 30);
  EXPECT_TRUE(d.preset.empty());
  // The motif gets a new id, as long as a UUID in text form.
  EXPECT_EQ(d.id.size(), 36u);
  // A copy is needed here: d refers to the store's own definition, so comparing the store with d
  // would hold whatever the next two calls did.
  const WexoHatchDef kept = d;
  // An answer whose markup is empty or not a string leaves the definition untouched.
  store->setDefinitionFromEngine({{"markup", ""}});
  store->setDefinitionFromEngine({{"markup", 5}});
  EXPECT_EQ(store->def(), kept);

  // Unlike fromJSON, this reader forgives a wrong type: the scale that is not a number becomes 1
  // and the rest is still read. It gives nothing when the markup is empty.
  const auto read = WexoHatchDef::fromEngineDictionary({{"markup", "<a/>"}, {"scale", "big"}, {"count", 3}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->scale, 1);
  EXPECT_EQ(read->count, 3);
  EXPECT_FALSE(WexoHatchDef::fromEngineDictionary({{"markup", ""}}));
}

TEST_F(HatchStoreTest, three_changes_100ms_apart_give_one_apply_250ms_after_the_last) {
  platform::ManualTimerClock clock;
  auto store = makeStore();
  store->def.set(motif());
  store->selection_is_hatch.set(true);
  auto spacing = [](WexoHatchDef& d, double v) { d.spacing = v; };
  // The changes fall at 0, 100 and 200 ms, and each one restarts the 250 ms delay. The loop ends
  // at 300 ms, so an apply still timed from the first change would already have run.
  for (double v : {10.0, 20.0, 30.0}) {
    store->updateDefinition(spacing, v);
    clock.advance(std::chrono::milliseconds(100));
    platform::drain_main_queue();
  }
  EXPECT_TRUE(engine->applied.empty());
  // This brings the clock to 449 ms, one short of the 450 at which the apply is due (200 + 250).
  clock.advance(std::chrono::milliseconds(149));
  platform::drain_main_queue();
  EXPECT_TRUE(engine->applied.empty());
  clock.advance(std::chrono::milliseconds(1));
  platform::drain_main_queue();
  ASSERT_EQ(engine->applied.size(), 1u);
  EXPECT_EQ(engine->applied[0].spacing, 30);
  // An equal value schedules nothing.
  store->updateDefinition(spacing, 30);
  EXPECT_FALSE(store->liveApplyPending());
}

TEST_F(HatchStoreTest, a_drag_applies_once_at_its_end_and_nothing_without_a_hatch_selected) {
  platform::ManualTimerClock clock;
  auto store = makeStore();
  store->def.set(motif());
  auto angle = [](WexoHatchDef& d, double v) { d.angle = v; };
  store->updateDefinition(angle, 5);
  // Twice the re-apply delay, so an apply that had been scheduled would have shown. The definition
  // changes without a hatch selected, but the engine is not called.
  clock.advance(std::chrono::milliseconds(500));
  platform::drain_main_queue();
  EXPECT_TRUE(engine->applied.empty()) << "no hatch selected";

  store->selection_is_hatch.set(true);
  // While editing is on, changes update the definition and the apply waits for the end of the
  // drag.
  store->setEditing(true);
  for (int i = 1; i <= 20; ++i) {
    store->updateDefinition(angle, i * 3);
    clock.advance(std::chrono::milliseconds(50));
  }
  platform::drain_main_queue();
  EXPECT_TRUE(engine->applied.empty());
  // Ending the drag applies without the clock moving on; draining the queue is enough. The engine
  // gets the last angle, 20 × 3 = 60.
  store->setEditing(false);
  platform::drain_main_queue();
  ASSERT_EQ(engine->applied.size(), 1u);
  EXPECT_EQ(engine->applied[0].angle, 60);
}

TEST_F(HatchStoreTest, sync_follows_the_selection_only_with_the_switch_on) {
  platform::ManualTimerClock clock;
  auto store = makeStore();
  engine->selected = motif("B");
  store->scheduleSync(engine);
  EXPECT_EQ(engine->syncs, 0) << "switch off: no engine call";
  EXPECT_FALSE(store->selection_is_hatch());

  defaults.set(kBetaHatchFillKey, true);
  // The engine is asked inside the call, so the result can be read without draining the queue.
  store->scheduleSync(engine);
  EXPECT_TRUE(store->selection_is_hatch());
  EXPECT_EQ(store->def(), *engine->selected);

  // An answer equal to the definition neither saves nor cancels the re-apply.
  store->updateDefinition([](WexoHatchDef& d, double v) { d.scale = v; }, 2);
  // Makes the engine's answer equal to the changed definition, as after a sync that finds nothing
  // new. Taking it for a new motif would throw away the re-apply still waiting for the scale.
  engine->selected = store->def();
  const std::uint64_t writes = defaults.file_writes();
  store->scheduleSync(engine);
  EXPECT_EQ(defaults.file_writes(), writes);
  EXPECT_TRUE(store->liveApplyPending());

  engine->fail = true;
  // The engine still holds a hatch in selected, so it is the failure alone that turns the flag
  // off.
  store->scheduleSync(engine);
  EXPECT_FALSE(store->selection_is_hatch()) << "a failed call counts as no hatch";
  // Without an engine there is nothing to apply to, so no re-apply may be left waiting after this
  // call.
  store->scheduleSync(nullptr);
  EXPECT_FALSE(store->liveApplyPending());
}

TEST_F(HatchStoreTest, actions_need_an_engine_and_a_motif_and_refusals_are_kept) {
  auto store = makeStore();
  // A default definition has no markup, so the store does not bother the engine with it.
  store->applyToSelection();
  platform::drain_main_queue();
  EXPECT_TRUE(engine->applied.empty()) << "empty motif";
  store->def.set(motif());
  engine->refuse = "The hatch would need 40000 tiles, more than 20000.";
  store->applyToSelection();
  store->defineFromSelection();
  store->removeFromSelection();
  EXPECT_TRUE(engine->applied.empty()) << "later, on the main queue";
  platform::drain_main_queue();
  EXPECT_EQ(engine->applied.size(), 1u);
  EXPECT_EQ(engine->defines, 1);
  EXPECT_EQ(engine->removes, 1);
  // The refusal outlives the define and remove that were queued after the apply, so the user can
  // still read it.
  EXPECT_EQ(store->refusal(), engine->refuse);

  // The callback itself is empty here, which is a different case from a callback that returns no
  // engine. The actions must check it before calling it.
  store->active_engine = nullptr;
  store->applyToSelection();
  store->defineFromSelection();
  store->removeFromSelection();
  platform::drain_main_queue();
  EXPECT_EQ(engine->applied.size(), 1u);
  EXPECT_EQ(engine->defines, 1);
}

TEST_F(HatchStoreTest, beta_switches_start_off_and_write_through) {
  WexoBetaToolsState beta(defaults);
  EXPECT_FALSE(beta.isOn("WexoBetaHatchFill"));
  EXPECT_FALSE(beta.isOn("WexoBetaSkiaParagraphTool"));
  EXPECT_FALSE(beta.needsRelaunch());
  beta.setOn("WexoBetaHatchFill", true);
  EXPECT_TRUE(defaults.get_bool("WexoBetaHatchFill", false));
  EXPECT_TRUE(beta.isOn("WexoBetaHatchFill"));
  EXPECT_FALSE(beta.needsRelaunch()) << "neither tool needs a relaunch";

  std::vector<WexoBetaTool> tools = WexoBetaTool::all();
  tools[0].needs_relaunch = true;
  WexoBetaToolsState later(defaults, tools);
  // needsRelaunch measures against the switches as they stood at the snapshot. Turning the tool on
  // afterwards asks for a relaunch; a new snapshot takes the on state as its base, and the request
  // goes away.
  later.snapshotAtOpen();
  later.setOn(tools[0].key, true);
  EXPECT_TRUE(later.needsRelaunch());
  later.snapshotAtOpen();
  EXPECT_FALSE(later.needsRelaunch());
  ASSERT_EQ(WexoBetaTool::all().size(), 2u);
  EXPECT_FALSE(WexoBetaTool::all()[0].toggle);
  EXPECT_TRUE(WexoBetaTool::all()[1].panel.has_value());
}

TEST_F(HatchStoreTest, palette_figures_and_presets_become_the_motif) {
  auto store = makeStore();
  WexoBetaToolsState beta(defaults);
  WexoHatchPaletteModel palette(*store, beta, defaults);
  // The angle of 15 is there to show that choosing a figure replaces the motif, its size and its
  // spacing but leaves the angle alone.
  store->def.set([] {
    WexoHatchDef d = motif();
    d.angle = 15;
    return d;
  }());
  palette.chooseFigure("grid", true);
  EXPECT_TRUE(defaults.get_bool(kBetaHatchFillKey, false)) << "clicking a figure switches hatching on";
  EXPECT_TRUE(beta.isOn(kBetaHatchFillKey));
  const WexoHatchDef& d = store->def();
  EXPECT_EQ(d.preset, "grid");
  EXPECT_EQ(d.w, 12);
  EXPECT_EQ(d.spacing, 12);
  EXPECT_EQ(d.angle, 15);
  EXPECT_FALSE(d.markup.empty());
  platform::drain_main_queue();
  // No hatch was marked as selected and no timer ran, so this apply comes from the click itself
  // and not from the delayed re-apply.
  EXPECT_EQ(engine->applied.size(), 1u);
  EXPECT_EQ(WexoHatchFillControls::motifSummary(*store), "Grid, 12 \u00D7 12");

  // An unknown figure name leaves the current motif in place.
  palette.chooseFigure("no-such-figure", true);
  EXPECT_EQ(store->def().preset, "grid");

  const WexoPatternFills::Preset* preset = WexoPatternFills::all().empty() ? nullptr : &WexoPatternFills::all()[0];
  ASSERT_NE(preset, nullptr);
  // At the preset's own tile size the factor is 1 and no scaling group is written. Twice the tile
  // gives scale(2).
  const std::string same = WexoHatchPaletteModel::artworkMarkup(*preset, "#000", "#fff", "", preset->tile);
  EXPECT_EQ(same.find("<g transform"), std::string::npos);
  const std::string scaled = WexoHatchPaletteModel::artworkMarkup(*preset, "#000", "#fff", "", preset->tile * 2);
  EXPECT_EQ(scaled.rfind("<g transform=\"scale(2)\">", 0), 0u) << scaled;
  // Any factor is written in plain decimals that read back to it.
  for (const double size : {preset->tile * 7 / 3, preset->tile / 3e7}) {
    // The factors are 7/3, which has no finite decimal form, and 1/3e7, about 0.000000033, which
    // common number formatting writes with an exponent. The text must hold enough digits to read
    // back to exactly the same double.
    const std::string markup = WexoHatchPaletteModel::artworkMarkup(*preset, "#000", "#fff", "", size);
    ASSERT_EQ(markup.rfind("<g transform=\"scale(", 0), 0u) << markup;
    // The opening text up to and including the bracket is 20 characters long, so the factor runs
    // from there to the first closing bracket.
    const std::string factor = markup.substr(20, markup.find(')') - 20);
    double read = 0;
    EXPECT_TRUE(platform::parse_double(factor, &read)) << factor;
    EXPECT_EQ(read, size / preset->tile) << factor;
    EXPECT_EQ(factor.find_first_of("eE"), std::string::npos) << factor;
  }

  // A drawing of the user's is not rebuilt by the colour or size.
  store->def.set(motif());
  // The motif has no preset, so there is no figure to draw again in another size or colour.
  // Rebuilding here would replace the user's drawing.
  palette.commitSize(40);
  palette.pickColor("#ff0000", true);
  EXPECT_EQ(store->def(), motif());
  EXPECT_NE(palette.helpText().find("drawing of your own"), std::string::npos);

  // The stored size is read and clamped at each call, to between 6 and 400, so an out-of-range
  // value in the defaults does no harm.
  defaults.set(kHatchSizeKey, 2);
  EXPECT_EQ(palette.clampedSize(), 6);
  defaults.set(kHatchSizeKey, 1000);
  EXPECT_EQ(palette.clampedSize(), 400);
}

TEST(HatchNumField, commits_clamped_numbers_and_restores_on_letters) {
  struct Case {
    const char* entered;
    std::optional<double> committed;
    const char* shown;
  } cases[] = {{"2", 6, "6"}, {"1000", 400, "400"}, {"12,5", 12.5, "12.5"}, {"abc", std::nullopt, "12"},
               {"", std::nullopt, "12"}, {" 20 ", 20, "20"}};
  for (const Case& c : cases) {
    // The arguments after the text are the current value, the minimum and the maximum. "2" is
    // raised to 6, "1000" lowered to 400, and "12,5" read with a decimal comma. Letters or an
    // empty field commit nothing and show the current 12 again.
    const WexoHatchNumField::Submit s = WexoHatchNumField::submit(c.entered, 12, 6, 400);
    EXPECT_EQ(s.committed, c.committed) << c.entered;
    EXPECT_EQ(s.text, c.shown) << c.entered;
  }
}

TEST(HatchFillControls, value_texts_and_summaries) {
  EXPECT_EQ(WexoHatchFillControls::spacingText(0), "auto");
  // Spacing is shown as a whole number, and 0 stands for automatic spacing.
  EXPECT_EQ(WexoHatchFillControls::spacingText(12.4), "12");
  EXPECT_EQ(WexoHatchFillControls::sizeText(0.25), "25%");
  EXPECT_EQ(WexoHatchFillControls::angleText(45), "45\u00B0");
  EXPECT_EQ(WexoHatchPresets::label("stripes-d"), "Stripes (diagonal)");
  // A preset id without a label is shown as it is.
  EXPECT_EQ(WexoHatchPresets::label("odd"), "odd");
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "d.json"};
  WexoHatchStore store(defaults);
  EXPECT_EQ(WexoHatchFillControls::motifSummary(store), "none yet");
  WexoHatchDef three = motif();
  three.count = 3;
  three.w = 120;
  three.h = 80;
  store.def.set(three);
  // Without a preset the summary gives the number of objects; with one, as for the grid above, it
  // gives the figure's name.
  EXPECT_EQ(WexoHatchFillControls::motifSummary(store), "3 objects, 120 \u00D7 80");
  EXPECT_NE(WexoHatchFillControls::helpText(store).find("press Apply"), std::string::npos);
}

}  // namespace
}  // namespace brenlow
