// The native engine's pattern, marker and filter commands and the object
// and effect commands on a real master: each one undo step, undone back to
// the text before, with a save text xmllint reads; empty selections and
// arguments the commands refuse reach no master; the capability queries of
// the menus read what the master says.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// Two squares, an open zig path, a text on a path and a half-transparent
// rectangle on a page of 200 by 100.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
    "height=\"100\"><defs><path id=\"track\" d=\"M10 90 L190 90\"/></defs>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<path id=\"p\" data-wexo-nid=\"3\" d=\"M 80 10 L 110 40 L 140 10\" fill=\"none\" stroke=\"#000000\"/>"
    "<text id=\"t\" data-wexo-nid=\"4\" font-size=\"12\"><textPath href=\"#track\">On a path</textPath></text>"
    "<rect id=\"h\" data-wexo-nid=\"5\" x=\"150\" y=\"10\" width=\"20\" height=\"20\" fill=\"#00ff00\" "
    "opacity=\"0.5\"/>"
    "</g></svg>";

// Fixture for the tests below: each one gets its own engine, settings files and pasteboard.
// Commands run on the engine, while the helpers reach past it into the native model to set the
// selection and read the result.
class SkiaEngineEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    // Records the nids the engine hands to the views. The tests read it to tell commands that
    // choose a new selection from those that leave the old one.
    engine->onApplySelectionNids = [this](const std::vector<std::string>& nids) { applied = nids; };
  }
  // Runs before the members are destroyed, so work still queued for the main thread finds the
  // engine and its stores alive.
  void TearDown() override { platform::drain_main_queue(); }

  // A failed ASSERT in here only leaves this helper; the calling test records the failure but runs
  // on.
  void boot(const char* svg = kDocument) { ASSERT_TRUE(engine->bootMaster(svg)); }
  // The native model exists before any document does: the refusal test calls this without a boot
  // and asks hasMaster().
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Writes straight into the scene, so applied stays as the last command left it. It needs a
  // booted master, because nids are translated to that master's own node ids.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  std::string text() { return master().serializeMaster().value_or(""); }
  std::vector<std::string> labels() { return master().undoStackLabels(); }
  // An empty answer means no complaint, which is also what a machine without xmllint gets.
  // Otherwise the answer is the parser's error followed by the whole saved text, so the failure
  // message shows what was rejected.
  std::string xmllint_complaint() {
    if (!korvi::testing::program_on_path("xmllint")) return {};
    const std::optional<std::string> saved = master().serializeMasterForSave();
    if (!saved) return "no save text";
    const auto file = dir / "saved.svg";
    if (!platform::write_file_atomically(file, *saved)) return "could not write";
    std::string error;
    if (korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) return {};
    return error + "\n" + *saved;
  }

  // Declaration order matters: defaults needs the directory and prefs needs defaults. Destruction
  // runs backwards, so the fixture lets go of its engine before the stores whose addresses the
  // engine was given.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine;
  std::vector<std::string> applied;
};

// Runs a table of commands through one sequence: boot, prepare, take the text, select, run, check,
// undo, compare. A new command only needs a new row.
TEST_F(SkiaEngineEffects, each_command_is_one_undo_step_undone_byte_for_byte) {
  // One row of the table. The run function carries its own expectation on the command's return
  // value, and a null label means the wording of the undo step is not checked.
  struct Command {
    const char* name;
    std::vector<std::string> selection;
    std::function<void(WexoSkiaEngine&)> run;
    const char* label;
    bool selects = false;  // the master's answer becomes the views' selection
    // Runs after the boot and before the reference text is taken, so its changes belong to the
    // state undo must return to. It has to leave the undo stack empty, since exactly one label is
    // expected later.
    std::function<void(WexoSkiaEngine&)> prepare = nullptr;
  };
  const Command commands[] = {
      {"tile", {"1"}, [](WexoSkiaEngine& e) { e.js_set_pattern_fill_a({{"tile", "crosshatch"}, {"size", 8}}); },
       "Fill Color"},
      {"image tile", {"1"},
       [](WexoSkiaEngine& e) {
         e.js_set_pattern_fill_a({{"target", "stroke"}, {"tile", "image"}, {"href", "data:image/png;base64,AAAA"},
                                  {"width", 10}, {"height", 10}});
       },
       "Stroke Color"},
      {"cell", {"1", "2"},
       [](WexoSkiaEngine& e) {
         // The child is a list of a tag followed by name and value pairs. Its seven strings stay a
         // JSON array; a nested list of just two items starting with a string could be read as an
         // object entry instead.
         e.js_set_pattern_fill_a({{"children", {{"circle", "r", "2", "cx", "3", "cy", "3"}}}, {"cellW", 6}, {"cellH", 6}});
       },
       "Fill Color"},
      {"marker", {"3"}, [](WexoSkiaEngine& e) { e.js_set_marker_a("end", "arrow"); }, "End Marker"},
      {"marker scale", {"3"}, [](WexoSkiaEngine& e) { e.js_set_marker_scale_a(150); }, "Marker Scale"},
      {"blur", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_change_blur_a(4); }, "Blur"},
      {"image effects", {"1", "2"},
       [](WexoSkiaEngine& e) { EXPECT_TRUE(e.js_set_image_filter_a({{"sepia", true}, {"contrast", 0.25}})); },
       "Image Effects"},
      {"blend", {"1", "2"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_blend_make_a(4), 4); }, "Make Blend", true},
      {"crop marks", {"1"}, [](WexoSkiaEngine& e) { EXPECT_TRUE(e.js_crop_marks_make_a()); }, nullptr},
      {"expand appearance", {"1"}, [](WexoSkiaEngine& e) { EXPECT_GT(e.js_expand_appearance_a(), 0); }, nullptr,
       true,
       [](WexoSkiaEngine& e) {
         // Gives the square an effect to expand. New nodes then get their nids, and the undo stack
         // is cleared so that the single label counted afterwards is the command's own.
         e.native_model->effects().dropShadow({"1"}, 3, 3, 2, std::nullopt, 50, false);
         e.native_model->masterSeedUnmarkedNids();
         e.native_model->resetUndo();
       }},
      {"flatten", {"5"}, [](WexoSkiaEngine& e) { EXPECT_TRUE(e.js_flatten_transparency_a("#ffffff")); }, nullptr},
      {"roughen", {"3"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_roughen_a(5, 2, 7), 1); }, nullptr, true},
      {"trim", {"3"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_trim_path_a(0.1, 0.8, false), 1); }, nullptr, true},
      {"hatch", {"1"}, [](WexoSkiaEngine& e) { EXPECT_GT(e.js_hatch_fill_a(45, 4, 1), 0); }, nullptr, true},
      {"punk", {"1"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_punk_bloat_a(30), 1); }, nullptr, true},
      {"twirl", {"1"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_twirl_a(45), 1); }, nullptr, true},
      {"zig zag", {"3"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_zig_zag_a(4, 3, false), 1); }, nullptr, true},
      {"tweak", {"1"}, [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_tweak_a(5, 5, true, false, false, 3), 1); }, nullptr,
       true},
      {"free distort", {"1"},
       [](WexoSkiaEngine& e) { EXPECT_EQ(e.js_free_distort_a({1, 2, 3, 4, 5, 6, 7, 8}), 1); }, "Free Distort", true},
      {"type on a path", {"4"},
       [](WexoSkiaEngine& e) { EXPECT_TRUE(e.js_set_text_on_path_options_a({{"startOffset", 25}})); }, nullptr},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each row keeps undo steps and edits from leaking into the next. The
    // callback has to be set again, because SetUp only gave it to the first engine.
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    engine->onApplySelectionNids = [this](const std::vector<std::string>& nids) { applied = nids; };
    applied.clear();
    boot();
    if (c.prepare) c.prepare(*engine);
    const std::string before = text();
    select(c.selection);
    c.run(*engine);
    // An ASSERT here ends the whole test, so later rows do not run. It also guards the back() call
    // below against an empty list.
    ASSERT_EQ(labels().size(), 1u);
    if (c.label) EXPECT_EQ(labels().back(), c.label);
    // Has to come before the undo, or it would check the restored document instead of the
    // command's output.
    EXPECT_EQ(xmllint_complaint(), "");
    // Holds in both directions: a row marked as selecting must have sent nids, and an unmarked one
    // must have sent none.
    EXPECT_EQ(applied.empty(), !c.selects);
    engine->menuUndo();
    EXPECT_EQ(text(), before);
  }
}

TEST_F(SkiaEngineEffects, refusals_reach_no_master) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // No master yet, but a text to rebuild one from: a command that asks the
  // master would rebuild it.
  engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(kDocument); };
  // Each call must return 0. The cases cover a list of seven numbers where eight are used
  // elsewhere, values that are not finite, and counts out of range. The last count, 2 to the power
  // 40, has only zeros in its low 32 bits, so narrowing it to 32 bits before the range check would
  // turn it into 0.
  const std::function<std::int64_t(WexoSkiaEngine&)> refused[] = {
      [](WexoSkiaEngine& e) { return e.js_free_distort_a({1, 2, 3, 4, 5, 6, 7}); },
      [=](WexoSkiaEngine& e) { return e.js_free_distort_a({1, 2, 3, nan, 5, 6, 7, 8}); },
      [=](WexoSkiaEngine& e) { return e.js_roughen_a(inf, 2, 1); },
      [=](WexoSkiaEngine& e) { return e.js_trim_path_a(0, nan, false); },
      [=](WexoSkiaEngine& e) { return e.js_hatch_fill_a(45, inf, 1); },
      [=](WexoSkiaEngine& e) { return e.js_punk_bloat_a(nan); },
      [=](WexoSkiaEngine& e) { return e.js_twirl_a(-inf); },
      [=](WexoSkiaEngine& e) { return e.js_tweak_a(nan, 1, true, true, true, 1); },
      [](WexoSkiaEngine& e) { return e.js_zig_zag_a(4, -1, false); },
      [](WexoSkiaEngine& e) { return e.js_zig_zag_a(4, 1001, false); },
      [](WexoSkiaEngine& e) { return e.js_zig_zag_a(4, std::int64_t(1) << 40, true); },
  };
  for (const auto& run : refused) {
    EXPECT_EQ(run(*engine), 0);
    // Checked after every call, so a rebuilt master is reported at the command that caused it.
    EXPECT_FALSE(master().hasMaster());
  }
  // An empty selection: nothing changes and nothing is selected.
  boot();
  select({});
  EXPECT_EQ(engine->js_blend_make_a(8), 0);
  EXPECT_EQ(engine->js_free_distort_a({1, 2, 3, 4, 5, 6, 7, 8}), 0);
  // With nothing selected, neither making nor releasing is offered, and -1 stands for no step
  // count.
  EXPECT_EQ(engine->js_blend_caps_a(), (WexoSkiaEngine::BlendCaps{false, false, -1}));
  EXPECT_EQ(engine->js_mosaic_target_a(), std::nullopt);
  EXPECT_EQ(engine->js_text_on_path_options_a(), std::nullopt);
  EXPECT_FALSE(engine->js_set_image_filter_a({{"grayscale", true}}));
  engine->js_set_pattern_fill_a({{"children", {{"rect", "width", "3"}}}, {"cellW", 4}, {"cellH", 4}});
  // Covers every call since the boot, including the pattern fill above, whose refusal shows only
  // here.
  EXPECT_TRUE(labels().empty());
  EXPECT_TRUE(applied.empty());
}

TEST_F(SkiaEngineEffects, image_effects_read_back_exactly_and_loose_values_read_as_nothing) {
  boot();
  select({"1"});
  EXPECT_EQ(engine->js_get_image_filter_a()["active"], 0);
  // Mixes loose values on purpose: the number 1 counts as true for grayscale, while the text "yes"
  // leaves invert off.
  ASSERT_TRUE(engine->js_set_image_filter_a({{"grayscale", 1}, {"brightness", 0.4}, {"blur", 2.5}, {"invert", "yes"}}));
  // Compares the whole object, so a missing or additional key fails too. JSON numbers compare by
  // value, so a contrast of 0 matches whether it is stored as an integer or a double.
  EXPECT_EQ(engine->js_get_image_filter_a(),
            json({{"active", 1}, {"grayscale", true}, {"sepia", false}, {"invert", false}, {"brightness", 0.4},
                  {"contrast", 0}, {"saturation", 0}, {"blur", 2.5}}));
  // Text values are no numbers: every setting neutral, which removes.
  ASSERT_TRUE(engine->js_set_image_filter_a({{"brightness", "0.5"}, {"grayscale", "true"}}));
  EXPECT_EQ(engine->js_get_image_filter_a()["active"], 0);
  // Removing the effects is an undo step of its own under the same label, hence two entries.
  EXPECT_EQ(labels(), (std::vector<std::string>{"Image Effects", "Image Effects"}));

  // An engine that never booted a document answers with an empty object, without even the "active"
  // key.
  WexoSkiaEngine bare(WexoSkiaEngine::Stores{&prefs, &defaults, &board});
  EXPECT_EQ(bare.js_get_image_filter_a(), json::object());
}

// Asks through the queries object the menus use. Each query returns whether it could answer and
// writes the answer through its pointer, so both are checked.
TEST_F(SkiaEngineEffects, menus_read_the_true_capabilities) {
  boot();
  WexoEngineSelectionQueries queries(engine);
  select({"1", "2"});
  WexoBlendCaps blend;
  ASSERT_TRUE(queries.blend_caps(&blend));
  EXPECT_TRUE(blend.make);
  EXPECT_FALSE(blend.release);
  EXPECT_EQ(blend.steps, -1);
  ASSERT_EQ(engine->js_blend_make_a(5), 5);
  // The blend is reached through the nids the command just sent to the callback; the same query
  // then reports release and the 5 steps asked for.
  select(applied);
  ASSERT_TRUE(queries.blend_caps(&blend));
  EXPECT_TRUE(blend.release);
  EXPECT_EQ(blend.steps, 5);
  EXPECT_GT(engine->js_blend_release_a(), 0);

  select({"1"});
  ASSERT_TRUE(engine->js_crop_marks_make_a());
  // With the selection cleared, making is refused but releasing is still offered, so release
  // depends on the marks in the document rather than on what is selected.
  select({});
  WexoMakeReleaseCaps crop;
  ASSERT_TRUE(queries.crop_marks_caps(&crop));
  EXPECT_FALSE(crop.make);
  EXPECT_TRUE(crop.release);
  EXPECT_TRUE(engine->js_crop_marks_release_a());

  // Starts as true so that the first expected false must have been written by the query.
  bool answer = true;
  select({"2"});
  ASSERT_TRUE(queries.can_expand_appearance(&answer));
  EXPECT_FALSE(answer);
  // Square 2 stays selected, so the shadow alone turns the answer from false to true.
  master().effects().dropShadow({"2"}, 2, 2, 1, std::nullopt, 40, false);
  ASSERT_TRUE(queries.can_expand_appearance(&answer));
  EXPECT_TRUE(answer);
  select({"5"});
  ASSERT_TRUE(queries.can_flatten_transparency(&answer));
  EXPECT_TRUE(answer);
  select({"4"});
  ASSERT_TRUE(queries.selection_is_text_on_path(&answer));
  EXPECT_TRUE(answer);
  ASSERT_TRUE(engine->js_text_on_path_options_a());
  // Starts with a size so that the empty result proves the query wrote it. The query succeeds even
  // though the selected text is no mosaic target.
  std::optional<WexoSize> mosaic{WexoSize{1, 1}};
  ASSERT_TRUE(queries.mosaic_target(&mosaic));
  EXPECT_EQ(mosaic, std::nullopt);
}

// Defining a pattern only reads: the markup holds both squares, shown by the second one's blue
// fill, while the document text and the undo stack stay as they were.
TEST_F(SkiaEngineEffects, a_pattern_definition_is_the_decoded_selection_and_leaves_the_document) {
  boot();
  select({"1", "2"});
  const std::string before = text();
  const std::optional<json> definition = engine->js_define_pattern_a();
  ASSERT_TRUE(definition);
  EXPECT_EQ((*definition)["count"], 2);
  EXPECT_NE((*definition)["markup"].get<std::string>().find("#0000ff"), std::string::npos);
  EXPECT_EQ(text(), before);
  EXPECT_TRUE(labels().empty());
}

}  // namespace

}  // namespace brenlow
