// Color Proof states: the default behind a window that recorded none, the
// restore of stored values and the chosen look file's title.
#include <gtest/gtest.h>

#include <optional>

#include "Brenlow/models/window-controller/WexoProofState.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Holds one look folder with a single film look in it. The active proof state is reached through a
// static call and shared between tests, so it is reset on the way in and on the way out.
class ProofStates : public ::testing::Test {
 protected:
  ProofStates() : folders_{dir_.path(), dir_ / "system"} {
    // The folder is made before the file goes into it. Fuji C200 is the only look written here,
    // which is why the Kodak Gold 200 case below counts as missing.
    std::filesystem::create_directories(dir_ / "resourcex/luts/film");
    EXPECT_TRUE(platform::write_file_atomically(dir_ / "resourcex/luts/film/Fuji C200.cube", "look"));
    WexoProofState::active().reset();
  }
  // Without this reset a state assigned to active() by one test would still be in force in the
  // next.
  ~ProofStates() override { WexoProofState::active().reset(); }

  // Must stay above folders_: members are initialised in declaration order, and folders_ is built
  // from this directory's path.
  korvi::testing::TempDir dir_;
  WexoLookFolders folders_;
};

// A stored preset only holds if its look can be found. Otherwise the answer is sRGB, while a path
// without any preset counts as a custom look.
TEST_F(ProofStates, the_default_preset_needs_an_existing_look) {
  struct Case {
    // An empty optional stands for a setting that was not recorded, which is not the same as an
    // empty string.
    std::optional<std::string> preset, path;
    WexoLUTPreset expected;
  } cases[] = {
      {std::nullopt, std::nullopt, WexoLUTPreset::sysSRGB},
      {std::nullopt, "/looks/mine.cube", WexoLUTPreset::custom},
      {"lut:Fuji C200", std::nullopt, WexoLUTPreset::stockFujiC200},
      {"lut:Kodak Gold 200", "/looks/mine.cube", WexoLUTPreset::sysSRGB},  // its look is missing
      {"film-daylight", std::nullopt, WexoLUTPreset::sysSRGB},                // no film profile ships
      {"custom", std::nullopt, WexoLUTPreset::sysSRGB},
      {"custom", "/looks/mine.cube", WexoLUTPreset::custom},
      {"nonsense", std::nullopt, WexoLUTPreset::sysSRGB},
  };
  for (const Case& c : cases) {
    utilities::CRSettings settings;
    settings.lut_preview_preset = c.preset;
    settings.lut_preview_path = c.path;
    EXPECT_EQ(WexoProofState::default_preset(settings, folders_), c.expected)
        << c.preset.value_or("-") << " / " << c.path.value_or("-");
  }
  utilities::CRSettings unset;
  EXPECT_FALSE(WexoProofState::current(unset, folders_).on) << "an absent lut_preview counts as off";
}

// restore() takes the stored id, path and switch. The settings only step in for an id it does not
// know or for a custom look without a path.
TEST_F(ProofStates, restoring_stored_values_falls_back_where_a_look_is_missing) {
  utilities::CRSettings settings;
  settings.lut_preview = true;
  // Taken from the settings alone, before the table, as the answer expected for unknown ids.
  // "Custom" with a capital is such an id, and with "not a preset" the passed path "/x" is dropped
  // as well.
  const WexoProofState current = WexoProofState::current(settings, folders_);
  struct Case {
    const char* id;
    const char* path;
    bool on;
    WexoProofState expected;
  } cases[] = {
      {"lut:Fuji C200", "", false, {WexoLUTPreset::stockFujiC200, false, ""}},
      {"custom", "/looks/press.cube", true, {WexoLUTPreset::custom, true, "/looks/press.cube"}},
      {"custom", "", false, {WexoLUTPreset::sysSRGB, false, ""}},
      {"sys:Display P3", "/kept", true, {WexoLUTPreset::sysSRGB, true, "/kept"}},
      {"Custom", "", false, current},
      {"not a preset", "/x", false, current},
  };
  // The "sys:Display P3" row shows that a fallback replaces the preset only: it becomes sRGB, but
  // the switch stays on and "/kept" survives.
  for (const Case& c : cases) {
    EXPECT_EQ(WexoProofState::restore(c.id, c.path, c.on, settings, folders_), c.expected) << c.id;
  }
  // The same call that gave sRGB in the table now gives the custom preset, because the settings
  // have a path to fill the empty one.
  settings.lut_preview_path = "/looks/chosen.cube";
  EXPECT_EQ(WexoProofState::restore("custom", "", false, settings, folders_),
            (WexoProofState{WexoLUTPreset::custom, false, "/looks/chosen.cube"}));
}

TEST_F(ProofStates, the_chosen_look_files_title_is_its_name_whichever_preset_is_active) {
  utilities::CRSettings settings;
  EXPECT_EQ(custom_lut_title(settings, folders_), "No LUT selected");
  settings.lut_preview_path = "/looks/press.cube";
  // The active state has no path of its own here, so the title comes from the settings:
  // "/looks/press.cube" gives "press.cube".
  WexoProofState::active() = WexoProofState{WexoLUTPreset::stockFujiC200, false, ""};
  EXPECT_EQ(custom_lut_title(settings, folders_), "press.cube");
  EXPECT_FALSE(proof_preview_on(settings, folders_)) << "the active window's state wins";
  // With a path in the active state the title follows that one, while lut_preset_path, given an
  // empty path, still answers the path from the settings.
  WexoProofState::active() = WexoProofState{WexoLUTPreset::custom, true, "/other/film.cube"};
  EXPECT_EQ(custom_lut_title(settings, folders_), "film.cube");
  EXPECT_EQ(lut_preset_path(WexoLUTPreset::custom, "", settings, folders_), "/looks/press.cube");
  EXPECT_EQ(lut_preset_path(WexoLUTPreset::stockFujiC200, "", settings, folders_),
            (dir_ / "resourcex/luts/film/Fuji C200.cube").string());
  // This preset has no file to answer, and the path passed in is not used in its place.
  EXPECT_FALSE(lut_preset_path(WexoLUTPreset::lookBW, "/ignored", settings, folders_));
}

TEST(ProofSync, the_interface_follows_a_change_of_state_or_of_window) {
  // Only the addresses matter: they stand for two windows, and the equal values show that identity
  // is what is compared.
  const int first = 0, second = 0;
  const WexoProofState p3{WexoLUTPreset::sysDisplayP3, true, ""};
  WexoProofState p3_off = p3;
  p3_off.on = false;
  WexoProofState custom{WexoLUTPreset::custom, true, "/a.cube"};
  WexoProofState other_file = custom;
  other_file.customPath = "/b.cube";
  struct Step {
    const void* window;
    std::optional<WexoProofState> state;
    bool changed;
    const char* what;
  } steps[] = {
      {nullptr, std::nullopt, false, "none against none"},
      {&first, p3, true, "a window appears"},
      {&first, p3, false, "the same window unchanged"},
      {&second, p3, true, "another window with the same proof"},
      {&second, p3_off, true, "switched off"},
      {&second, custom, true, "another preset"},
      {&second, other_file, true, "another custom file"},
      {&second, std::nullopt, true, "the state goes"},
      {&first, std::nullopt, true, "no state either, but another window"},
      {&first, std::nullopt, false, "nothing moved"},
  };
  // One object runs through the whole table, so a row is judged against the row before it and the
  // order of the rows is part of the test.
  WexoProofSync sync;
  for (const Step& step : steps) EXPECT_EQ(sync.observe(step.window, step.state), step.changed) << step.what;

  // A window that went counts as none: none after it is no change.
  sync.observe(&first, std::nullopt);
  sync.forget(&first);
  EXPECT_FALSE(sync.observe(nullptr, std::nullopt));
  sync.observe(&second, p3);
  sync.forget(&first);
  EXPECT_FALSE(sync.observe(&second, p3)) << "forgetting another window changes nothing";
}

}  // namespace

}  // namespace brenlow
