// Settings ▸ General's model: what absent settings read as, what each
// control stores, the reactions to stored changes (whoever made them), the
// Color Proof choices from the looks that are installed, and the stored
// values read back from the defaults file by jq.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/settings-panes/WexoGeneralPaneModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs the General pane's model over a private defaults file and a small tree of look files. Each
// model shares the fixture's prefs and defaults, so a second one sees what the first stored, and
// the tests read the raw settings beside the model to tell a stored value from a default. View and
// panel reactions to a stored change are checked after the main queue is drained, while proof
// broadcasts are counted straight after the call. The two counters stand in for the windows that
// would react.
class GeneralPane : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The proof choices come from these names and folders, so the contents can be any text.
    for (const char* file : {"resourcex/profiles/Film Daylight.icc", "resourcex/luts/Black & White.cube",
                             "resourcex/luts/film/Kodak Portra 400.cube", "profiles/sRGB Profile.icc",
                             "profiles/ITU-2020.icc"}) {
      std::filesystem::create_directories((dir / file).parent_path());
      ASSERT_TRUE(platform::write_file_atomically(dir / file, "not read"));
    }
  }
  // Hands over two places to look, the root of the tree and its profiles folder, with callbacks
  // that only count.
  WexoGeneralPaneModel make() {
    return WexoGeneralPaneModel(prefs, defaults, {dir.path(), dir / "profiles"},
                                {[this] { ++view_preference_passes; }, [this] { ++broadcasts; }});
  }
  // Reads the whole settings object from the defaults, past the model, so an absent key stays
  // distinguishable from one that holds its default.
  nlohmann::json stored() const { return defaults.get_json("settings"); }

  korvi::testing::TempDir dir;
  // Each member is built from the one above it, so this order has to stay.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  int view_preference_passes = 0;
  int broadcasts = 0;
};

TEST_F(GeneralPane, a_fresh_installation_reads_its_defaults_and_showing_writes_nothing) {
  WexoGeneralPaneModel model = make();
  EXPECT_TRUE(model.realtimeZoom());
  EXPECT_FALSE(model.realtimeZoomAvailable());
  EXPECT_FALSE(model.useEDR());
  EXPECT_FALSE(model.edrAvailable());
  // No proof is on until one is chosen.
  EXPECT_EQ(model.proofSelection(), "");
  EXPECT_FALSE(model.hasCustomLUT());
  EXPECT_EQ(model.customLUTName(), "No LUT selected");
  EXPECT_TRUE(model.bakeOnSave());
  EXPECT_FALSE(model.opaquePanels());
  EXPECT_TRUE(model.showFeedbackIntro());
  // Lets any queued write or reaction happen first; without it the two checks below could pass too
  // early.
  platform::drain_main_queue();
  EXPECT_FALSE(defaults.contains("settings"));
  // Neither counter goes below zero, so a sum of zero means that both are zero.
  EXPECT_EQ(view_preference_passes + broadcasts, 0);
}

TEST_F(GeneralPane, each_control_stores_a_present_value) {
  struct Case {
    const char* key;
    std::function<void(WexoGeneralPaneModel&)> act;
    nlohmann::json value;
  };
  const std::vector<Case> cases = {
      {"realtime_zoom", [](WexoGeneralPaneModel& m) { m.setRealtimeZoom(true); }, true},
      {"bake_lut_preview_on_save", [](WexoGeneralPaneModel& m) { m.setBakeOnSave(false); }, false},
      {"opaque_panels", [](WexoGeneralPaneModel& m) { m.setOpaquePanels(true); }, true},
      // The switch shows the inverse of the stored "hidden".
      {"feedback_intro_hidden", [](WexoGeneralPaneModel& m) { m.setShowFeedbackIntro(false); }, true},
      {"lut_preview_preset", [](WexoGeneralPaneModel& m) { m.selectProof("look:bw"); }, "look:bw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new model for each case over the same defaults, so the stored values pile up and can be
    // read back together at the end.
    WexoGeneralPaneModel model = make();
    c.act(model);
    EXPECT_EQ(stored()[c.key], c.value);
  }
  // This model made none of the changes, so its answers can come only from what was stored.
  WexoGeneralPaneModel model = make();
  EXPECT_FALSE(model.bakeOnSave());
  EXPECT_TRUE(model.opaquePanels());
  EXPECT_FALSE(model.showFeedbackIntro());
}

TEST_F(GeneralPane, stored_changes_trigger_their_reactions_whoever_makes_them) {
  // Notifications earlier tests left queued are not this one's.
  platform::drain_main_queue();
  WexoGeneralPaneModel model = make();
  std::vector<std::string> posted;
  platform::ObserverToken token = platform::NotificationCenter::shared().add_observer(
      "WexoOpaquePanelsChanged", [&](const platform::Notification&) { posted.push_back("opaque"); });

  // Zoom was absent and read as true, so false is a real change. The reaction is counted only
  // after the queue is drained.
  model.setRealtimeZoom(false);
  platform::drain_main_queue();
  EXPECT_EQ(view_preference_passes, 1);
  // Writing the same value again is no change.
  model.setRealtimeZoom(false);
  platform::drain_main_queue();
  EXPECT_EQ(view_preference_passes, 1);

  model.setOpaquePanels(true);
  platform::drain_main_queue();
  EXPECT_EQ(posted.size(), 1u);

  // Another writer (the Color Proof menu, the save panel) is watched too.
  utilities::CRSettings elsewhere = prefs.settings();
  // Starts from a copy of the current settings and turns both values round, so a single write must
  // set off each reaction exactly once more.
  elsewhere.opaque_panels = false;
  elsewhere.realtime_zoom = true;
  prefs.set_settings(elsewhere);
  platform::drain_main_queue();
  EXPECT_EQ(posted.size(), 2u);
  EXPECT_EQ(view_preference_passes, 2);

  // The save panel's remembered choice goes, even when the rule is set to
  // the value it had.
  defaults.set("WexoDivuzBakeLUTPreview", false);
  model.setBakeOnSave(true);
  EXPECT_FALSE(defaults.contains("WexoDivuzBakeLUTPreview"));
  defaults.set("WexoDivuzBakeLUTPreview", false);
  model.setBakeOnSave(true);
  EXPECT_FALSE(defaults.contains("WexoDivuzBakeLUTPreview"));
  // Zoom, panel and bake changes leave the proof alone, so none of them may broadcast.
  EXPECT_EQ(broadcasts, 0);
}

TEST_F(GeneralPane, proof_choices_are_the_installed_looks_in_group_order) {
  WexoGeneralPaneModel model = make();
  std::vector<std::string> tags;
  for (const WexoGeneralPaneModel::ProofChoice& c : model.proofChoices()) tags.push_back(c.tag);
  // The empty tag is Off. The sys and lut tags take the file name without its extension, even for
  // a look in a subfolder. The order is not alphabetical: sRGB Profile comes before ITU-2020.
  EXPECT_EQ(tags, (std::vector<std::string>{"", "film-daylight", "sys:sRGB Profile", "sys:ITU-2020", "look:bw",
                                            "lut:Kodak Portra 400"}));
  EXPECT_EQ(model.proofChoices().front().label, "Off");
  // Index 4 is look:bw, whose label is fuller than its short tag.
  EXPECT_EQ(model.proofChoices()[4].label, "Black & White");
}

TEST_F(GeneralPane, choosing_off_keeps_the_preset_and_a_preset_turns_the_proof_on) {
  WexoGeneralPaneModel model = make();
  model.selectProof("film-daylight");
  EXPECT_EQ(model.proofSelection(), "film-daylight");
  // Off is kept as a separate flag: lut_preview turns false while the preset name stays behind,
  // ready for the proof to come back on.
  model.selectProof("");
  EXPECT_EQ(model.proofSelection(), "");
  EXPECT_EQ(stored()["lut_preview_preset"], "film-daylight");
  EXPECT_EQ(stored()["lut_preview"], false);
  model.selectProof("sys:ITU-2020");
  EXPECT_EQ(model.proofSelection(), "sys:ITU-2020");
  // Three selections, three broadcasts, Off included, and no draining of the queue is needed to
  // see them.
  EXPECT_EQ(broadcasts, 3);
}

TEST_F(GeneralPane, a_custom_look_is_offered_last_and_clear_falls_back_to_film_daylight) {
  WexoGeneralPaneModel model = make();
  model.customLUTChosen("/looks/My Grade.cube");
  model.selectProof("custom");
  EXPECT_EQ(model.proofChoices().back().tag, "custom");
  // The label is the file name with its extension; the full path is left to the help text.
  EXPECT_EQ(model.proofChoices().back().label, "My Grade.cube");
  EXPECT_EQ(model.proofSelection(), "custom");
  EXPECT_EQ(model.customLUTHelp(), "/looks/My Grade.cube");
  // Clearing the look in use removes its path and moves the preset to film-daylight, and the proof
  // stays on, as the selection below shows.
  model.clearCustomLUT();
  EXPECT_FALSE(model.hasCustomLUT());
  EXPECT_NE(model.proofChoices().back().tag, "custom");
  EXPECT_EQ(stored()["lut_preview_preset"], "film-daylight");
  EXPECT_FALSE(stored().contains("lut_preview_path"));
  EXPECT_EQ(model.proofSelection(), "film-daylight");
  // Choosing the file, selecting it and clearing it add up to three.
  EXPECT_EQ(broadcasts, 3);
  // Nothing to clear: no write, no broadcast.
  model.clearCustomLUT();
  EXPECT_EQ(broadcasts, 3);
}

TEST(GeneralPaneEDR, status_lines_clamp_the_headroom_and_name_the_monitor) {
  struct Case {
    const char* monitor;
    double now;
    double potential;
    const char* line;
  };
  // Both figures are held to 1 to 64: 0.5 shows as 1.0 and 100 as 64.0. That second case still
  // counts as EDR with no headroom at the moment, because its potential is above 1. With no
  // potential above 1 the line says SDR only, and an empty name becomes "display".
  const Case cases[] = {
      {"DELL U2720Q", 2.5, 4.0, "Monitor: DELL U2720Q \u2014 EDR \u00d72.5 (potential \u00d74.0)"},
      {"HDR", 0.5, 100.0, "Monitor: HDR \u2014 EDR \u00d71.0 (potential \u00d764.0)"},
      {"Plain", 1.0, 1.0, "Monitor: Plain \u2014 SDR only (no EDR headroom)"},
      {"", 1.0, 0.0, "Monitor: display \u2014 SDR only (no EDR headroom)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WexoGeneralPaneModel::edrStatusLine(c.monitor, c.now, c.potential), c.line);
}

TEST_F(GeneralPane, outside_check_jq_reads_each_stored_value_from_the_defaults_file) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  WexoGeneralPaneModel model = make();
  model.setRealtimeZoom(false);
  model.setBakeOnSave(false);
  model.setOpaquePanels(true);
  model.setShowFeedbackIntro(false);
  // The quotes and the space test that the path is escaped in the file and comes back unchanged.
  model.customLUTChosen("/looks/\"odd\" grade.cube");
  // Selecting another look changes the preset but leaves the custom path stored, so both turn up
  // in the output below.
  model.selectProof("look:bw");
  // jq is a separate process and sees only the file, so the values have to be on disk before it
  // starts.
  ASSERT_TRUE(defaults.flush());
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-c",
       ".settings | [.realtime_zoom, .bake_lut_preview_on_save, .opaque_panels, .feedback_intro_hidden, "
       ".lut_preview_path, .lut_preview_preset, .lut_preview]",
       defaults.file().string()},
      &output));
  // Both sides are parsed, so spacing and the final newline do not matter, but the order of the
  // array does. The closing true is the proof that selectProof turned on.
  EXPECT_EQ(nlohmann::json::parse(output),
            nlohmann::json::parse(R"([false,false,true,true,"/looks/\"odd\" grade.cube","look:bw",true])"));
}

}  // namespace
}  // namespace brenlow
