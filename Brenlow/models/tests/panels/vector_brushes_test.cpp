// The vector brushes: the stored JSON form, the presets and their stored
// changes, and the store's commands against a recording engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoBrushDef.h"
#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

// The eleven keys here are the smallest object these tests decode. Each test edits the value
// returned by its own call, so a broken key in one case does not reach the next.
Json required_only() {
  return {{"id", "A"}, {"name", "Ink"}, {"markup", "<rect width=\"2\" height=\"2\"/>"},
          {"x", 0},    {"y", 0},        {"w", 2},
          {"h", 2},    {"spacing", 3},  {"scale", 1.5},
          {"follow", true}, {"preset", false}};
}

// Order is checked through the ordered JSON type because plain nlohmann JSON sorts its keys by
// name and would hide a change of order. A key added to the stored form has to be added to the
// expected list at the same position. The three text and list fields and the two integers set
// below differ from what the bare object gives, so the round trip at the end would notice if one
// were dropped.
TEST(VectorBrushDef, writes_the_thirty_one_keys_in_their_order_and_reads_them_back) {
  WexoBrushDef def = *WexoBrushDef::fromJSON(required_only());
  def.markups = {"<a/>", "<b/>"};
  def.rot_style = "vibra";
  def.seed = 2000000000;
  def.count = 37;
  const nlohmann::ordered_json o = def.toJSON();
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {
      "id",           "name",          "markup",        "x",          "y",          "w",
      "h",            "spacing",       "scale",         "follow",     "preset",     "markups",
      "defs",         "space_type",    "count",         "adjust_fit", "cycle",      "fade_start",
      "fade_end",     "rot_style",     "rot_step",      "rot_jitter", "rot_center_x", "rot_center_y",
      "offset_jitter", "scale_jitter", "opacity_jitter", "seed",      "size_velocity", "opacity_velocity",
      "spacing_velocity"};
  EXPECT_EQ(keys, expected);
  // An integer type is required, so a count written as 37.0 would fail here even though decoding
  // accepts whole floating numbers.
  EXPECT_TRUE(o["count"].is_number_integer());
  EXPECT_TRUE(o["seed"].is_number_integer());
  // Parsing into plain JSON loses the key order again, which is harmless because decoding goes by
  // key. Equality then covers the whole definition.
  EXPECT_EQ(WexoBrushDef::fromJSON(Json::parse(def.toJSONText())), def);
}

// The first half pins the values that optional keys take when absent. The table then changes one
// key at a time in an otherwise valid object, so a failure points at that key alone.
TEST(VectorBrushDef, decoding_fails_on_missing_required_keys_and_wrong_types_only) {
  const std::optional<WexoBrushDef> plain = WexoBrushDef::fromJSON(required_only());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->space_type, "fixed");
  EXPECT_EQ(plain->count, 12);
  EXPECT_EQ(plain->seed, 1);
  EXPECT_EQ(plain->rot_center_x, 50);
  EXPECT_EQ(plain->fade_end, 1);

  struct Case {
    const char* key;
    Json value;  // null: removed
    bool reads;
  };
  // A count of 3.0 reads because it is whole, while 3.5 and the string "3" do not. One number
  // inside the markups list rejects the whole brush. Unknown keys are ignored, and removing defs
  // changes nothing because the base object has none.
  const std::vector<Case> cases = {
      {"id", nullptr, false},        {"follow", nullptr, false},      {"scale", "1", false},
      {"preset", 0, false},          {"count", "3", false},           {"count", 3.5, false},
      {"count", 3.0, true},          {"seed", 2000000000, true},      {"markups", {"<a/>", 1}, false},
      {"markups", "<a/>", false},    {"space_type", 1, false},        {"rot_center_y", "50", false},
      {"unknown", "anything", true}, {"x", 1, true},                  {"defs", nullptr, true},
  };
  for (const Case& c : cases) {
    Json object = required_only();
    // A null in the table erases the key, so these rows test an absent key and not a stored null.
    if (c.value.is_null())
      object.erase(c.key);
    else
      object[c.key] = c.value;
    EXPECT_EQ(WexoBrushDef::fromJSON(object).has_value(), c.reads) << c.key << " = " << c.value.dump();
  }
}

TEST(VectorBrushDef, presets_scatter_flags_and_the_page_form) {
  const auto& presets = WexoBrushDef::builtInPresets();
  ASSERT_EQ(presets.size(), 6u);
  EXPECT_EQ(presets[0].id, "preset.dot");
  EXPECT_EQ(presets[5].id, "preset.scatter2");
  EXPECT_EQ(presets[5].markups.size(), 3u);
  // The single markup of a scattered preset is its three parts joined in list order, so editing
  // one part means rebuilding the joined text as well.
  EXPECT_EQ(presets[5].markup, presets[5].markups[0] + presets[5].markups[1] + presets[5].markups[2]);
  EXPECT_TRUE(presets[5].hasScatterSettings());
  EXPECT_FALSE(presets[4].follow);
  EXPECT_EQ(presets[3].w, 24);

  // Count, rotation step, rotation jitter and seed can all differ from the preset without counting
  // as scatter settings. Moving the rotation centre from 50 to 49 is the one further change, and
  // it alone turns the answer to true.
  WexoBrushDef def = presets[0];
  EXPECT_FALSE(def.hasScatterSettings());
  def.count = 99;
  def.rot_step = 10;
  def.rot_jitter = 5;
  def.seed = 42;
  EXPECT_FALSE(def.hasScatterSettings());
  def.rot_center_y = 49;
  EXPECT_TRUE(def.hasScatterSettings());

  WexoBrushDef scatter = presets[5];
  scatter.spacing = 9;
  // Resetting clears what makes the brush a scatter brush but leaves the seed at 7, the edited
  // spacing at 9 and all three parts of the art.
  scatter.resetStamping();
  EXPECT_FALSE(scatter.hasScatterSettings());
  EXPECT_EQ(scatter.seed, 7);
  EXPECT_EQ(scatter.spacing, 9);
  EXPECT_EQ(scatter.markups.size(), 3u);

  const Json one = presets[0].engineDictionary();
  // The engine's form leaves out the list of parts for a one-piece brush and carries it for the
  // scattered preset. The name goes into the library entry instead.
  EXPECT_FALSE(one.contains("markups"));
  EXPECT_FALSE(one.contains("name"));
  EXPECT_FALSE(one.contains("defs"));
  EXPECT_TRUE(presets[5].engineDictionary().contains("markups"));
  EXPECT_EQ(presets[5].libraryEntry()["name"], "Scatter");

  EXPECT_EQ(brushNumber("w", Json{{"w", 3}}), 3);
  EXPECT_EQ(brushNumber("w", Json{{"w", 2.5}}), 2.5);
  // A string is not converted to a number: "3" gives 0, the same as an absent key, so callers
  // cannot tell the two apart from a stored zero.
  EXPECT_EQ(brushNumber("w", Json{{"w", "3"}}), 0);
  EXPECT_EQ(brushNumber("w", Json::object()), 0);
  // Both ends of the range are allowed. A hundred draws can only sample it, so this catches a
  // gross range error and not a rare one.
  for (int i = 0; i < 100; ++i) {
    const std::int64_t seed = newBrushSeed();
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 2000000000);
  }
}

// Gives each test its own settings file in a temporary folder. The folder is declared before the
// defaults because the defaults take their path from it, and the reverse order of destruction
// keeps the folder until the defaults are gone.
struct Defaults {
  Defaults() { platform::mark_main_thread(); }
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

TEST(VectorBrushDefaults, old_and_new_preset_changes_and_user_brushes_brush_by_brush) {
  Defaults d;
  // The older form holds a pair per preset, spacing first and scale second, so the dot gets
  // spacing 4 and scale 2.
  d.defaults.set(kBrushPresetTweaksKey, Json{{"preset.dot", {4, 2}}, {"preset.star", {1, 2, 3}}});
  WexoBrushDef square = *WexoBrushDef::builtInPreset("preset.square");
  square.spacing = 11;
  square.name = "Renamed";
  square.markup = "<circle r=\"1\"/>";
  square.rot_style = "rotate";
  // The newer form stores a whole brush under the preset's id. Only its settings are taken over:
  // the changed name and markup are set here to prove that loading keeps the built-in ones.
  d.defaults.set(kBrushPresetTweaksV2Key, Json{{"preset.square", Json::parse(square.toJSONText())}});
  Json bad = required_only();
  bad["id"] = "B";
  // A string count makes this one brush unreadable. It stands before the good one, so the test
  // also shows that loading goes on after a failure.
  bad["count"] = "3";
  Json good = required_only();
  d.defaults.set(kUserBrushesKey, Json::array({bad, good}));

  std::vector<WexoBrushDef> list = loadBrushDefs(d.defaults);
  // Six presets come first, at 0 to 5, and the one readable user brush follows at 6.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0].spacing, 4);
  EXPECT_EQ(list[0].scale, 2);
  EXPECT_EQ(list[2].spacing, 0);  // three numbers: ignored
  EXPECT_EQ(list[1].spacing, 11);
  EXPECT_EQ(list[1].rot_style, "rotate");
  EXPECT_EQ(list[1].name, "Square");
  EXPECT_EQ(list[1].markup, WexoBrushDef::builtInPreset("preset.square")->markup);
  EXPECT_EQ(list[6].id, "A");
  // The brush that did not read is kept aside, once, and survives saves.
  EXPECT_EQ(d.defaults.get_json(kUserBrushesUnreadableKey), Json::array({bad}));
  loadBrushDefs(d.defaults);
  EXPECT_EQ(d.defaults.get_json(kUserBrushesUnreadableKey).size(), 1u);

  // A preset back at its built-in values leaves the stored changes.
  list[1] = *WexoBrushDef::builtInPreset("preset.square");
  saveBrushDefs(d.defaults, list);
  const Json tweaks = d.defaults.get_json(kBrushPresetTweaksV2Key);
  EXPECT_FALSE(tweaks.contains("preset.square"));
  // The dot's change came in through the older key. Saving the loaded list writes it under the
  // newer one, because spacing 4 and scale 2 differ from the built-in values.
  EXPECT_TRUE(tweaks.contains("preset.dot"));
  EXPECT_EQ(d.defaults.get_json(kUserBrushesKey).size(), 1u);
}

// Records every engine call.
struct FakeEngine : WexoBrushEngine {
  std::vector<std::string> calls;
  std::optional<WexoBrushDef> active;
  // Result of the apply call alone; update and remove answer true whatever this is set to.
  bool answer = true;
  // Left empty, defining a brush fails. The check before the call matters because calling an empty
  // std::function throws.
  std::function<bool()> define;
  void js_set_active_brush_a(const std::optional<WexoBrushDef>& brush) override {
    calls.push_back("active " + (brush ? brush->id : std::string("none")));
    // Keeps a copy of the whole brush, so a test can look at the settings that were sent and not
    // just at the id in the log.
    active = brush;
  }
  bool js_define_brush_a() override {
    calls.push_back("define");
    return define ? define() : false;
  }
  bool js_apply_brush_to_selection_a(const WexoBrushDef& brush) override {
    calls.push_back("apply " + brush.id);
    return answer;
  }
  bool js_update_brush_on_selection_a(const WexoBrushDef& brush) override {
    // std::to_string writes six decimals, so a scale of 2 is logged as 2.000000; expected strings
    // must be built the same way.
    calls.push_back("update " + brush.id + " " + std::to_string(brush.scale));
    return true;
  }
  bool js_remove_brush_from_selection_a() override {
    calls.push_back("remove");
    return true;
  }
};

// A store wired to the recording engine. The Defaults base is built first, so the settings exist
// and the main thread is marked before the store is constructed. The callbacks capture this
// object's address, so it must not be copied or moved.
struct Store : Defaults {
  Store() {
    store.active_document = [this]() -> std::optional<WexoBrushesDocument> {
      // Both flags are read anew on each call, so a test can take the document or the selection
      // away between two commands.
      if (!has_doc) return std::nullopt;
      return WexoBrushesDocument{engine, selection, false, nullptr};
    };
    store.alert = [this](const std::string& m) { alerts.push_back(m); };
    store.show_palette = [this] { ++shown; };
  }
  WexoBrushesStore store{defaults};
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  bool has_doc = true;
  bool selection = false;
  std::vector<std::string> alerts;
  int shown = 0;
  // Runs what is waiting on the main queue. Tests that compare engine calls or alerts drain it
  // first, since a check made earlier could miss queued work.
  void run() { platform::drain_main_queue(); }
};

TEST(VectorBrushesStore, clicks_toggle_without_selection_and_apply_with_one) {
  Store s;
  s.store.tapBrush("preset.dot");
  s.run();
  EXPECT_EQ(s.store.active_id, "preset.dot");
  // With nothing selected, a second click on the active brush switches it off, and the engine is
  // told so with an empty brush.
  s.store.tapBrush("preset.dot");
  s.run();
  EXPECT_FALSE(s.store.active_id);
  EXPECT_EQ(s.engine->calls, (std::vector<std::string>{"active preset.dot", "active none"}));

  s.engine->calls.clear();
  s.selection = true;
  // The engine now refuses each apply. With a selection the second click applies again instead of
  // switching off, so two clicks give two alerts, and the brush stays active despite the refusals.
  s.engine->answer = false;
  s.store.tapBrush("preset.star");
  s.store.tapBrush("preset.star");
  s.run();
  EXPECT_EQ(s.store.active_id, "preset.star");
  EXPECT_EQ(s.engine->calls,
            (std::vector<std::string>{"active preset.star", "apply preset.star", "active preset.star", "apply preset.star"}));
  EXPECT_EQ(s.alerts, (std::vector<std::string>{kBrushAlertCannotTake, kBrushAlertCannotTake}));

  s.engine->calls.clear();
  // With a selection, choosing no brush does two things in this order: it clears the engine's
  // active brush, then removes the brush from the selected art.
  s.store.selectNoBrush();
  s.run();
  EXPECT_EQ(s.engine->calls, (std::vector<std::string>{"active none", "remove"}));
}

TEST(VectorBrushesStore, refusals_alert_with_their_sentences) {
  Store s;
  // Three commands run without a document and one with a selection but no active brush. The
  // expected list is in call order, so it also shows which command raised which sentence.
  s.has_doc = false;
  s.store.applyToSelection();
  s.store.newBrush();
  s.store.defineFromSelection();
  s.has_doc = true;
  s.selection = true;
  s.store.applyToSelection();
  s.run();
  EXPECT_EQ(s.alerts, (std::vector<std::string>{kBrushAlertNoSelection, kBrushAlertNothingToSave,
                                                kBrushAlertDefineNothing, kBrushAlertNoActive}));
  s.alerts.clear();
  // The engine is asked here and answers false, because the fake has no define function. Without a
  // selection the sentence is the same as without a document.
  s.store.defineFromSelection();
  s.selection = false;
  s.store.defineFromSelection();
  s.run();
  EXPECT_EQ(s.alerts, (std::vector<std::string>{kBrushAlertCannotBecome, kBrushAlertDefineNothing}));
}

TEST(VectorBrushesStore, a_slider_gesture_resends_the_brush_and_restamps_once) {
  Store s;
  s.selection = true;
  s.store.select("preset.dot");
  for (double v : {1.2, 1.6, 2.0}) s.store.setNumber("preset.dot", [](WexoBrushDef& d, double x) { d.scale = x; }, v);
  s.store.updateSelection("preset.dot");
  s.run();
  // Five is one call for the select, three for the values 1.2, 1.6 and 2.0, and one update. A
  // restamp per slider step would raise the count.
  ASSERT_EQ(s.engine->calls.size(), 5u);
  EXPECT_EQ(s.engine->calls.back(), "update preset.dot " + std::to_string(2.0));
  EXPECT_EQ(s.engine->active->scale, 2.0);
  // The change is stored: a fresh store reads it back.
  WexoBrushesStore again(s.defaults);
  EXPECT_EQ(again.brushes[0].scale, 2.0);
}

TEST(VectorBrushesStore, defined_brushes_are_named_take_the_active_settings_and_copies_are_unique) {
  Store s;
  s.store.select("preset.scatter2");
  // Absent and empty markup are both refused, and neither attempt opens the palette: the count of
  // shown palettes further down is 1, from the one success.
  EXPECT_FALSE(s.store.makeBrushDef(Json::object()));
  EXPECT_FALSE(s.store.makeBrushDef(Json{{"markup", ""}}));
  ASSERT_TRUE(s.store.makeBrushDef(
      Json{{"markup", "<circle r=\"2\"/>"}, {"markups", {"<a/>", ""}}, {"x", 1}, {"w", 4.5}, {"h", 4}}));
  const WexoBrushDef made = *s.store.activeBrush();
  EXPECT_EQ(made.name, "Brush 1");
  EXPECT_TRUE(made.markups.empty());  // one non-empty part: none
  EXPECT_EQ(made.cycle, "all");
  // Jitter 60 and seed 7 come from the scattered preset selected at the start, while the size
  // comes from the object passed in.
  EXPECT_EQ(made.rot_jitter, 60);
  EXPECT_EQ(made.seed, 7);
  EXPECT_EQ(made.w, 4.5);
  EXPECT_FALSE(made.preset);
  EXPECT_EQ(made.id.size(), 36u);
  EXPECT_EQ(s.shown, 1);

  // With Brush 1 and Brush 3 taken, the next is Brush 4.
  s.store.brushes.back().name = "Brush 3";
  s.store.makeBrushDef(Json{{"markup", "<a/>"}});
  s.store.brushes.back().name = "Brush 1";
  s.store.makeBrushDef(Json{{"markup", "<a/>"}});
  // Two brushes plus one would give 3, which is taken, and the free number 2 is passed over as
  // well.
  EXPECT_EQ(s.store.brushes.back().name, "Brush 4");

  s.store.saveCopy(WexoBrushDef::builtInPresets()[0]);
  // The second copy has the same source, so it needs a number to stay distinct from the first.
  s.store.saveCopy(WexoBrushDef::builtInPresets()[0]);
  EXPECT_EQ(s.store.brushes[s.store.brushes.size() - 2].name, "Dot copy");
  EXPECT_EQ(s.store.brushes.back().name, "Dot copy 2");

  // Presets stay; a user brush goes, and with it the active brush.
  const std::size_t before = s.store.brushes.size();
  s.store.deleteBrush("preset.dot");
  EXPECT_EQ(s.store.brushes.size(), before);
  s.store.deleteBrush(s.store.brushes.back().id);
  EXPECT_EQ(s.store.brushes.size(), before - 1);
  EXPECT_FALSE(s.store.active_id);
}

TEST(VectorBrushesStore, thumbnails_draw_the_stamp_and_only_referring_art_asks_the_document) {
  Store s;
  const WexoBrushDef dot = WexoBrushDef::builtInPresets()[0];
  // The view box runs from -1.5 to 11.5, which is a margin of 1.5 on both sides of a stamp
  // spanning 0 to 10. Numbers are written with one decimal, so the text must match exactly.
  EXPECT_EQ(brushThumbnailSVG(dot, ""),
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
            R"(viewBox="-1.5 -1.5 13.0 13.0" width="64" height="64">)" + dot.markup + "</svg>");
  const auto thumb = s.store.thumbnail(dot);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width, 64);
  // At 64 pixels for 13 units a unit is about 4.9 pixels. Pixel 32 falls at 5, the middle of the
  // stamp, and pixel 1 lies inside the margin of about 7 pixels, so it stays transparent.
  EXPECT_EQ(thumb->alpha(32, 32), 255);
  EXPECT_EQ(thumb->alpha(1, 1), 0);
  EXPECT_EQ(s.store.thumbnail(dot), thumb);  // cached

  WexoBrushDef empty = dot;
  empty.id = "E";
  // A stamp without width has no area to scale into the picture, so there is no thumbnail at all.
  empty.w = 0;
  EXPECT_FALSE(s.store.thumbnail(empty));

  // Art that refers to an element it does not hold draws without it; it
  // never takes the active document's element of that id.
  EXPECT_EQ(s.store.defsMarkup(dot), "");
  ASSERT_TRUE(s.store.makeBrushDef(Json{{"markup", "<rect fill=\"url(#g)\" width=\"1\" height=\"1\"/>"}}));
  EXPECT_EQ(s.store.defsMarkup(*s.store.activeBrush()), "");
  // This brush brings its own gradient, so the reference is resolved from the stored text, which
  // the picture then wraps in a definitions element.
  ASSERT_TRUE(s.store.makeBrushDef(Json{{"markup", "<rect fill=\"url(#g)\" width=\"1\" height=\"1\"/>"},
                                        {"defs", "<linearGradient id=\"g\"/>"}, {"w", 1}, {"h", 1}}));
  const WexoBrushDef own = *s.store.activeBrush();
  EXPECT_EQ(s.store.defsMarkup(own), "<linearGradient id=\"g\"/>");
  EXPECT_NE(brushThumbnailSVG(own, s.store.defsMarkup(own)).find("<defs><linearGradient"), std::string::npos);
}

}  // namespace
}  // namespace brenlow
