// Settings ▸ Quick Save's model: what absent settings read as, what each
// control writes, the folder rows, and the chord recorder (Escape, Ctrl
// alone, accepted chords, keys it lets through). jq reads the written values
// from the defaults file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/settings/WexoQuickSavePaneModel.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

// Checks a settings model whose controls write to the shared defaults store, by comparing the
// model's answers with the raw keys. The shortcut is also read through free functions outside the
// model, so the fixture both removes the keys below and resets the chord around each test.
// Recording takes two steps: toggleRecording() starts it, and key() then takes, refuses or passes
// on each press until a chord is accepted or Escape ends it. A second toggle also ends it.
constexpr const char* kKeys[] = {"WexoQuickSaveFormat",         "WexoQuickSaveAskForFolder", "WexoQuickSaveJPEGQuality",
                                 "WexoQuickSaveFolderBookmark", "WexoQuickSaveFolderPath",   "WexoQuickSaveShortcutKey",
                                 "WexoQuickSaveShortcutModifiers"};

class QuickSavePane : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    clean();
  }
  void TearDown() override { clean(); }
  static void clean() {
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
    reset_quick_save_chord();
  }
  platform::UserDefaults& store() { return platform::UserDefaults::shared(); }
};

TEST_F(QuickSavePane, a_fresh_installation_reads_png_85_no_asking_the_default_folder_and_chord) {
  WexoQuickSavePaneModel model;
  EXPECT_EQ(model.format(), WexoQuickSaveFormat::png);
  EXPECT_FALSE(model.showsQuality());
  EXPECT_EQ(model.quality(), 85);
  EXPECT_FALSE(model.askForFolder());
  EXPECT_FALSE(model.folderPath().has_value());
  EXPECT_EQ(model.folderText(), "The document's folder, or Pictures");
  EXPECT_EQ(model.folderHelp(), "The document's own folder, or your Pictures folder.");
  // There is no chosen folder to give up, so the button that restores the default has nothing to
  // do.
  EXPECT_FALSE(model.canUseDefault());
  EXPECT_EQ(model.shortcut(), "Ctrl+Alt+Shift+S");
  EXPECT_FALSE(model.recording());
}

TEST_F(QuickSavePane, the_slider_stores_rounded_values_within_range) {
  struct Case {
    double slider;
    std::int64_t stored;
  };
  // Halves round up, so 49.5 becomes 50, while 72.4 becomes 72. Values beyond the ends are held to
  // the range: 130 is stored as 100 and -3 as 0.
  const Case cases[] = {{0.0, 0}, {49.5, 50}, {72.4, 72}, {100.0, 100}, {130.0, 100}, {-3.0, 0}};
  WexoQuickSavePaneModel model;
  model.setFormat(WexoQuickSaveFormat::jpeg);
  EXPECT_TRUE(model.showsQuality());
  for (const Case& c : cases) {
    model.setQuality(c.slider);
    // The fallback of -1 lies outside the range, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(store().get_int("WexoQuickSaveJPEGQuality", -1), c.stored) << c.slider;
  }
  model.setFormat(WexoQuickSaveFormat::png);
  EXPECT_FALSE(model.showsQuality());
  model.setFormat(WexoQuickSaveFormat::jpeg);
  // The loop ended by storing 0. Switching to PNG only hides the quality, so it must still be
  // there on return, and a stored 0 must not be mistaken for an absent value and read as 85.
  EXPECT_EQ(model.quality(), 0);
}

TEST_F(QuickSavePane, a_chosen_folder_shows_with_a_tilde_and_use_default_removes_it) {
  const std::string home = std::getenv("HOME");
  WexoQuickSavePaneModel model;
  model.folderChosen(home + "/Quick Saves");
  EXPECT_EQ(model.folderText(), "~/Quick Saves");
  // The help keeps the full path where the row shortens it, and the stored value is the full path
  // too.
  EXPECT_EQ(model.folderHelp(), home + "/Quick Saves");
  EXPECT_EQ(store().get_string("WexoQuickSaveFolderPath", ""), home + "/Quick Saves");
  EXPECT_TRUE(model.canUseDefault());
  // Asking for the folder every time leaves the row unusable, still shown.
  model.setAskForFolder(true);
  EXPECT_FALSE(model.folderRowEnabled());
  EXPECT_FALSE(model.canUseDefault());
  EXPECT_EQ(model.folderText(), "~/Quick Saves");
  // The row cannot be used while asking is on, so asking is turned off before the default is
  // restored.
  model.setAskForFolder(false);
  model.useDefault();
  // The folder is held under two keys, and going back to the default has to leave neither behind.
  EXPECT_FALSE(store().contains("WexoQuickSaveFolderPath"));
  EXPECT_FALSE(store().contains("WexoQuickSaveFolderBookmark"));
  EXPECT_FALSE(model.folderPath().has_value());
  // A folder outside home is shown as it is.
  model.folderChosen("/srv/shots");
  EXPECT_EQ(model.folderText(), "/srv/shots");
}

TEST_F(QuickSavePane, the_recorder_takes_ctrl_with_another_modifier_and_nothing_less) {
  using Key = WexoQuickSavePaneModel::Key;
  // The constants' names do not line up with the keys in the labels: kQuickSaveCommand is shown as
  // Ctrl and kQuickSaveControl as Meta. The local names follow the labels.
  const std::uint32_t ctrl = kQuickSaveCommand, alt = kQuickSaveOption, shift = kQuickSaveShift,
                      meta = kQuickSaveControl;
  struct Case {
    const char* what;
    bool escape;
    std::string characters;
    std::uint32_t modifiers;
    // A swallowed key stops at the recorder, while a passed one goes on to the application. Either
    // can happen with the recording still running.
    Key outcome;
    bool still_recording;
    // The label expected afterwards. The default one means that nothing was recorded, except in
    // the row that records the default chord itself.
    const char* label;
  };
  // A single character with too few modifiers is swallowed and the recorder keeps waiting. No
  // character, or two, is passed on. Escape and an accepted chord both end the recording, but only
  // the chord changes the label. The é counts as one character although UTF-8 needs two bytes for
  // it, and labels list the modifiers in a fixed order with a plain letter in upper case.
  const Case cases[] = {
      {"Ctrl+S alone", false, "s", ctrl, Key::swallowed, true, "Ctrl+Alt+Shift+S"},
      {"Ctrl+W alone", false, "w", ctrl, Key::swallowed, true, "Ctrl+Alt+Shift+S"},
      {"no Ctrl", false, "k", alt | shift, Key::swallowed, true, "Ctrl+Alt+Shift+S"},
      {"a dead key", false, "", ctrl | alt, Key::passed, true, "Ctrl+Alt+Shift+S"},
      {"two characters", false, "ab", ctrl | alt, Key::passed, true, "Ctrl+Alt+Shift+S"},
      {"Escape", true, "", 0, Key::swallowed, false, "Ctrl+Alt+Shift+S"},
      {"Meta+Ctrl+K", false, "K", ctrl | meta, Key::swallowed, false, "Ctrl+Meta+K"},
      {"Shift+Alt+Ctrl+S", false, "s", shift | alt | ctrl, Key::swallowed, false, "Ctrl+Alt+Shift+S"},
      {"Ctrl+Alt+\u00e9", false, "\u00e9", ctrl | alt, Key::swallowed, false, "Ctrl+Alt+\u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted chord is kept beyond the model's life, so each case starts from the default and
    // does not depend on the order of the rows.
    reset_quick_save_chord();
    WexoQuickSavePaneModel model;
    model.toggleRecording();
    ASSERT_TRUE(model.recording());
    EXPECT_EQ(model.key(c.escape, c.characters, c.modifiers), c.outcome);
    EXPECT_EQ(model.recording(), c.still_recording);
    EXPECT_EQ(model.shortcut(), c.label);
    // The label outside the model has to agree, which shows that an accepted chord was really set
    // and a refused one was not.
    EXPECT_EQ(quick_save_chord_label(), c.label);
  }
  // Not recording: every key goes on to the application.
  reset_quick_save_chord();
  WexoQuickSavePaneModel idle;
  // Ctrl with Shift and a letter would be accepted during recording, so passing it on shows that
  // the recorder is idle.
  EXPECT_EQ(idle.key(false, "q", kQuickSaveCommand | kQuickSaveShift), Key::passed);
  EXPECT_EQ(idle.shortcut(), "Ctrl+Alt+Shift+S");
  // Cancel stops without a change.
  idle.toggleRecording();
  idle.toggleRecording();
  EXPECT_FALSE(idle.recording());
}

TEST_F(QuickSavePane, clear_and_reset_set_the_label_from_the_stored_chord) {
  WexoQuickSavePaneModel model;
  model.clear();
  EXPECT_EQ(model.shortcut(), "None");
  // Cleared is a state of its own: an empty key text reads as "None", whereas reset brings back
  // the default chord.
  EXPECT_EQ(quick_save_chord().first, "");
  model.reset();
  EXPECT_EQ(model.shortcut(), "Ctrl+Alt+Shift+S");
}

TEST_F(QuickSavePane, outside_check_jq_reads_each_written_value) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  WexoQuickSavePaneModel model;
  model.setFormat(WexoQuickSaveFormat::jpeg);
  // Rounded on the way in, so the file holds the whole number 64.
  model.setQuality(63.6);
  model.setAskForFolder(true);
  // The quotes in the path test that the defaults file escapes its strings, since jq has to read
  // them back unchanged.
  model.folderChosen("/srv/quick \"saves\"");
  model.toggleRecording();
  // Meta with Ctrl is enough for the chord to be accepted. The two flags together are stored as
  // one number, 1310720, which is 0x140000 and has one bit set for each.
  model.key(false, "k", kQuickSaveCommand | kQuickSaveControl);
  // Without this the values might not be in the file yet when jq opens it.
  ASSERT_TRUE(store().flush());
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-c",
       "[.WexoQuickSaveFormat, .WexoQuickSaveJPEGQuality, .WexoQuickSaveAskForFolder, .WexoQuickSaveFolderPath, "
       ".WexoQuickSaveShortcutKey, .WexoQuickSaveShortcutModifiers]",
       platform::user_defaults_file().string()},
      &output));
  EXPECT_EQ(nlohmann::json::parse(output),
            nlohmann::json::parse(R"(["jpeg",64,true,"/srv/quick \"saves\"","k",1310720])"));
}

}  // namespace
}  // namespace brenlow
