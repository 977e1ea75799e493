// The recorded-actions library: editing, recording, the function-key lookup,
// import and export, and the library file it keeps under Application Support.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Gives each test its own data folder, counts the change notifications and collects the problem
// messages. Tests build their stores in the body, after this constructor has run, so a store looks
// for its library under the temporary folder. A second store built in the same test reads what the
// first one wrote, which is how saving is checked.
class ActionsStoreTest : public ::testing::Test {
 protected:
  ActionsStoreTest() {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string at once, because the setenv below may invalidate the text that getenv
    // points to.
    if (old != nullptr) savedHome_ = old;
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    token_ = platform::NotificationCenter::shared().add_observer(
        kWexoActionsStoreDidChange, [this](const platform::Notification&) { ++notes_; });
    // The reporter is set on the class rather than on one store, so it serves the stores a test
    // creates later, and it stays in place after they are gone.
    WexoActionsStore::setProblemReporter([this](const std::string& message) { problems_.push_back(message); });
  }
  ~ActionsStoreTest() override {
    // The installed reporter captures this fixture, so it has to be taken out before the fixture
    // is destroyed.
    WexoActionsStore::setProblemReporter(nullptr);
    if (savedHome_) setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
  }

  std::filesystem::path libraryFile() const { return home_ / "data" / "Korvi" / "Actions.bqactions.json"; }
  std::string libraryText() const {
    std::string text;
    platform::read_file(libraryFile(), &text);
    return text;
  }
  // Puts a library on disk before a store exists, so the folder must be created here first. A
  // failing ASSERT leaves only this helper, not the test that called it.
  void writeLibrary(const std::string& text) {
    std::filesystem::create_directories(libraryFile().parent_path());
    ASSERT_TRUE(platform::write_file_atomically(libraryFile(), text));
  }
  // A set "S" holding action "A" with steps "one" and "two".
  void fillOneAction(WexoActionsStore& store) {
    // Expects a store with no sets, since the calls below address set 0 and action 0 by fixed
    // index. The two steps differ on purpose: "one" has a label and cannot show a dialog, "two"
    // can show one and has no label. Recording is off again at the end.
    store.addSetNamed("S");
    store.addActionNamed("A", 0, 0, false, false, 0);
    store.beginRecordingAt(0, 0);
    store.recordStepTool("one", nlohmann::json::object(), "One", false);
    store.recordStepTool("two", {{"radius", 2}}, "", true);
    store.stopRecording();
  }

  korvi::testing::TempDir home_;
  // Stays empty when the variable was not set beforehand, which differs from it being set to an
  // empty text.
  std::optional<std::string> savedHome_;
  platform::ObserverToken token_;
  // Tests that start from a filled store take a snapshot of this count and compare against it,
  // because the set-up edits post notifications too.
  int notes_ = 0;
  std::vector<std::string> problems_;
};

TEST_F(ActionsStoreTest, fresh_start_is_empty_and_first_set_creates_folder_and_file) {
  WexoActionsStore store;
  EXPECT_EQ(store.setCount(), 0);
  EXPECT_FALSE(store.isRecording());
  EXPECT_EQ(store.recordingSet(), -1);
  // Checked before the first edit, to show that building a store and asking it questions leaves
  // the disk untouched.
  EXPECT_FALSE(std::filesystem::exists(libraryFile().parent_path()));
  EXPECT_EQ(store.addSetNamed("Default Actions"), 0);
  EXPECT_EQ(notes_, 1);
  // Compares the whole text, so the key order and the defaults of a new set (enabled, expanded, no
  // actions) are pinned along with the values.
  EXPECT_EQ(libraryText(),
            R"({"format":"bqactions","version":1,"sets":[{"name":"Default Actions","enabled":true,"expanded":true,"actions":[]}]})");
  WexoActionsStore again;
  EXPECT_EQ(again.setNameAt(0), "Default Actions");
}

// The one set has no actions, so even index 0, 0 is out of range for the action calls. Edits must
// neither change nor post anything, and queries answer with -1, an empty text, 0, false or an
// empty result.
TEST_F(ActionsStoreTest, invalid_indices_do_nothing_and_answer_the_missing_value) {
  WexoActionsStore store;
  store.addSetNamed("S");
  int before = notes_;
  EXPECT_EQ(store.addActionNamed("x", 3, 1, false, false, 1), -1);
  store.renameSetAt(-1, "x");
  store.deleteActionAt(0, 0);
  store.toggleStepExpandedAt(0, 0, 0);
  store.setStepDialogAt(0, 5, 0, true);
  store.insertStopAt(1, 0, "m", true);
  EXPECT_FALSE(store.beginRecordingAt(0, 0));
  EXPECT_EQ(notes_, before);
  EXPECT_EQ(store.setNameAt(9), "");
  EXPECT_EQ(store.actionCountAt(9), 0);
  EXPECT_FALSE(store.isSetEnabledAt(9));
  EXPECT_FALSE(store.actionInfoAt(0, 0).has_value());
  EXPECT_TRUE(store.stepsAt(0, 0).empty());
}

// Function keys are held to 0 to 12 and colours to 0 to 7. A key of 15 is stored as 12 and -2 as
// 0; a colour of -3 becomes 0 and 9 becomes 7, while 5 and 4 pass unchanged.
TEST_F(ActionsStoreTest, actions_clamp_keys_and_colours) {
  WexoActionsStore store;
  store.addSetNamed("S");
  struct Case {
    std::int64_t fkey, color;
    std::int32_t storedKey, storedColor;
  };
  const Case cases[] = {{15, -3, 12, 0}, {-2, 9, 0, 7}, {5, 4, 5, 4}};
  for (const Case& c : cases) {
    // The three actions pile up in the same set, so each one is read back through the index its
    // own call returned.
    std::int64_t index = store.addActionNamed("a", 0, c.fkey, true, false, c.color);
    auto info = store.actionInfoAt(0, index);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->fkey, c.storedKey);
    EXPECT_EQ(info->color, c.storedColor);
    EXPECT_TRUE(info->shift);
    EXPECT_TRUE(info->enabled);
  }
}

TEST_F(ActionsStoreTest, recording_appends_steps_with_object_text_and_sets_expanded) {
  WexoActionsStore store;
  fillOneAction(store);
  const auto& steps = store.library().sets[0].actions[0].steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].args, "{}");
  EXPECT_EQ(steps[1].args, R"({"radius":2})");
  EXPECT_TRUE(steps[1].dialog_capable);
  EXPECT_FALSE(steps[1].dialog);
  auto infos = store.stepsAt(0, 0);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[1].args["radius"], 2);
  EXPECT_EQ(infos[1].tool, "two");
  // Not recording: nothing is appended.
  store.recordStepTool("three", nullptr, "", false);
  EXPECT_EQ(store.library().sets[0].actions[0].steps.size(), 2u);
  // Step arguments are kept as the text of a JSON object, so a value of another kind, here an
  // array, turns into an empty object. The next check shows that keys come out sorted and that a
  // slash is not escaped.
  EXPECT_EQ(WexoActionsStore::jsonObjectText(nlohmann::json::array({1})), "{}");
  EXPECT_EQ(WexoActionsStore::jsonObjectText({{"b", 1}, {"a", "x/y"}}), R"({"a":"x/y","b":1})");
}

// Edits that copy, move or remove records end the recording even if they touch a different action:
// deleting a step of action 1 stops a recording into action 0. Changes in place and the appended
// set or stop step let it go on. The options case that names set 7 counts as no move, since only
// sets 0 and 1 exist.
TEST_F(ActionsStoreTest, moving_or_removing_records_ends_recording_and_other_edits_do_not) {
  struct Case {
    const char* name;
    std::function<void(WexoActionsStore&)> edit;
    bool ends;
  };
  const Case cases[] = {
      {"delete unrelated step", [](WexoActionsStore& s) { s.deleteStepAt(0, 1, 0); }, true},
      {"duplicate set", [](WexoActionsStore& s) { s.duplicateSetAt(0); }, true},
      {"duplicate action", [](WexoActionsStore& s) { s.duplicateActionAt(0, 1); }, true},
      {"duplicate step", [](WexoActionsStore& s) { s.duplicateStepAt(0, 0, 0); }, true},
      {"move action", [](WexoActionsStore& s) { s.setOptionsAt(0, 1, "B", 1, 0, false, false, 0); }, true},
      {"clear", [](WexoActionsStore& s) { s.clearAll(); }, true},
      {"options without move", [](WexoActionsStore& s) { s.setOptionsAt(0, 1, "B", 7, 2, false, false, 0); }, false},
      {"rename", [](WexoActionsStore& s) { s.renameSetAt(0, "R"); }, false},
      {"toggle", [](WexoActionsStore& s) { s.toggleActionExpandedAt(0, 0); }, false},
      {"stop step", [](WexoActionsStore& s) { s.insertStopAt(0, 0, "m", true); }, false},
      {"add set", [](WexoActionsStore& s) { s.addSetNamed("N"); }, false},
  };
  for (const Case& c : cases) {
    // The cases share one data folder. Without this removal the next store would load the sets of
    // the case before, and index 0, 0 would no longer mean the action just added.
    std::filesystem::remove(libraryFile());
    WexoActionsStore store;
    fillOneAction(store);
    store.addActionNamed("Other", 0, 0, false, false, 0);
    // Gives action 1 a step, so that the deletion case has something to delete. The second
    // beginRecordingAt further down then switches the target to action 0 without a stop in
    // between.
    store.beginRecordingAt(0, 1);
    store.recordStepTool("x", nullptr, "", false);
    store.addSetNamed("T");
    store.beginRecordingAt(0, 0);
    // Taken after the set-up, so just the edit under test is counted. An edit that also ends the
    // recording still posts one notification, not two.
    int before = notes_;
    c.edit(store);
    EXPECT_EQ(!store.isRecording(), c.ends) << c.name;
    EXPECT_EQ(notes_, before + 1) << c.name << ": one notification per change";
  }
}

TEST_F(ActionsStoreTest, a_vanished_recording_target_ends_recording_silently) {
  WexoActionsStore store;
  fillOneAction(store);
  store.beginRecordingAt(0, 0);
  // Only an outside edit of the library could make the target vanish while recording.
  const_cast<photodoc::actions::Library&>(store.library()).sets.clear();
  int before = notes_;
  // The store looks up its target when a step arrives. Finding no set there, it drops the step and
  // stops recording without posting, as the library itself was not changed by this call.
  store.recordStepTool("x", nullptr, "", false);
  EXPECT_FALSE(store.isRecording());
  EXPECT_EQ(notes_, before);
}

// Copies go to the end, so copying set 0 and then set 1 gives "S", "S copy" and "S copy copy". The
// colour is carried over but the function key is reset to 0, which leaves key 3 with the original
// alone.
TEST_F(ActionsStoreTest, duplicates_append_copy_and_drop_function_keys) {
  WexoActionsStore store;
  store.addSetNamed("S");
  store.addActionNamed("A", 0, 3, false, false, 2);
  store.duplicateSetAt(0);
  store.duplicateSetAt(1);
  EXPECT_EQ(store.setNameAt(1), "S copy");
  EXPECT_EQ(store.setNameAt(2), "S copy copy");
  EXPECT_EQ(store.actionInfoAt(1, 0)->fkey, 0);
  EXPECT_EQ(store.actionInfoAt(1, 0)->color, 2);
  EXPECT_EQ(store.actionInfoAt(0, 0)->fkey, 3);
  store.duplicateActionAt(0, 0);
  EXPECT_EQ(store.actionInfoAt(0, 1)->name, "A copy");
  EXPECT_EQ(store.actionInfoAt(0, 1)->fkey, 0);
}

TEST_F(ActionsStoreTest, dialog_switches_touch_only_capable_steps_and_post_only_on_change) {
  WexoActionsStore store;
  fillOneAction(store);
  int before = notes_;
  // Step 0 cannot show a dialog, so the request is refused and nothing is posted.
  store.setStepDialogAt(0, 0, 0, true);
  EXPECT_EQ(notes_, before);
  EXPECT_FALSE(store.library().sets[0].actions[0].steps[0].dialog);
  // The one capable step is already off, so this changes nothing and posts nothing. The call with
  // true below switches step 1 alone and posts once for the whole action.
  store.setAllStepDialogsAt(0, 0, false);
  EXPECT_EQ(notes_, before);
  store.setAllStepDialogsAt(0, 0, true);
  EXPECT_EQ(notes_, before + 1);
  EXPECT_TRUE(store.library().sets[0].actions[0].steps[1].dialog);
  EXPECT_FALSE(store.library().sets[0].actions[0].steps[0].dialog);
}

// The search goes through the sets in order and the actions within each, and the modifier flags
// must match exactly. Key 3 without modifiers therefore finds set 0, action 1, before the later
// match in set 1.
TEST_F(ActionsStoreTest, function_key_lookup_takes_the_first_enabled_match) {
  WexoActionsStore store;
  store.addSetNamed("First");
  store.addSetNamed("Second");
  store.addActionNamed("plain", 0, 2, false, false, 0);
  store.addActionNamed("f3", 0, 3, false, false, 0);
  store.addActionNamed("f3 later", 1, 3, false, false, 0);
  store.addActionNamed("shift f3", 1, 3, true, false, 0);
  std::int64_t set = -1, action = -1;
  ASSERT_TRUE(store.findActionForFKey(3, false, false, &set, &action));
  EXPECT_EQ(set, 0);
  EXPECT_EQ(action, 1);
  // Either result pointer may be null when the caller needs just the other index.
  ASSERT_TRUE(store.findActionForFKey(3, true, false, &set, nullptr));
  EXPECT_EQ(set, 1);
  // Disabling a set hides its actions from the lookup, so the same key now reaches action 0 of set
  // 1.
  store.setSetEnabledAt(0, false);
  ASSERT_TRUE(store.findActionForFKey(3, false, false, nullptr, &action));
  EXPECT_EQ(action, 0);
  // With this action off as well, "shift f3" is still enabled but does not answer to the plain
  // key.
  store.setActionEnabledAt(1, 0, false);
  EXPECT_FALSE(store.findActionForFKey(3, false, false, &set, &action));
  EXPECT_FALSE(store.findActionForFKey(3, false, true, &set, &action));
}

TEST_F(ActionsStoreTest, stop_step_holds_sorted_members) {
  WexoActionsStore store;
  fillOneAction(store);
  // Folds the action first, so the check below shows that inserting a stop step does not unfold
  // it.
  store.toggleActionExpandedAt(0, 0);
  // An empty message is stored as it is, and the label is "Stop" regardless. The arguments are
  // written with sorted keys, so allow_continue comes before message.
  store.insertStopAt(0, 0, "", false);
  const auto& action = store.library().sets[0].actions[0];
  EXPECT_FALSE(action.expanded);
  EXPECT_EQ(action.steps.back().tool, "stop");
  EXPECT_EQ(action.steps.back().label, "Stop");
  EXPECT_EQ(action.steps.back().args, R"({"allow_continue":false,"message":""})");
}

TEST_F(ActionsStoreTest, export_and_import_round_trip_and_refusals_leave_the_library) {
  WexoActionsStore store;
  fillOneAction(store);
  std::string error;
  EXPECT_FALSE(store.saveSetAt(4, home_ / "x.bqactions.json", &error));
  EXPECT_EQ(error, "No set is selected.");
  ASSERT_TRUE(store.saveSetAt(0, home_ / "S.bqactions.json", &error)) << error;

  // With false the loaded set is added behind the present ones, even though its name is already
  // taken. The comparison of both sets then covers every step that went through the file.
  ASSERT_TRUE(store.loadActionsFromURL(home_ / "S.bqactions.json", false, &error)) << error;
  ASSERT_EQ(store.setCount(), 2);
  EXPECT_EQ(store.setNameAt(1), "S");
  EXPECT_EQ(store.library().sets[1], store.library().sets[0]);

  platform::write_file_atomically(home_ / "bad.json", R"({"format":"bqactions","version":3})");
  // Recording is on and the loads below ask to replace the library, so a refusal that came after
  // the old sets were dropped would show in the set count or the recording state.
  store.beginRecordingAt(0, 0);
  EXPECT_FALSE(store.loadActionsFromURL(home_ / "bad.json", true, &error));
  EXPECT_EQ(error, "Not a .bqactions document: unsupported .bqactions version");
  EXPECT_FALSE(store.loadActionsFromURL(home_ / "missing.json", true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store.setCount(), 2);
  EXPECT_TRUE(store.isRecording());

  platform::write_file_atomically(home_ / "none.json", R"({"format":"bqactions","version":1,"sets":[]})");
  // A document with no sets is valid. Replacing with it empties the library and ends the
  // recording, unlike the two refused loads.
  ASSERT_TRUE(store.loadActionsFromURL(home_ / "none.json", true, &error));
  EXPECT_EQ(store.setCount(), 0);
  EXPECT_FALSE(store.isRecording());
}

TEST_F(ActionsStoreTest, damaged_library_is_set_aside_with_one_message_and_store_starts_empty) {
  struct Case {
    const char* name;
    std::string text;
    const char* why;
    const char* kept_as;  // a copy set aside before stays
  };
  // Both cases run in the same folder, so the second finds ".damaged" taken and moves on to
  // ".damaged-2". The offset 42 is the length of the cut text, the point where the parser runs out
  // of input.
  const Case cases[] = {
      {"cut mid-document", "{\"format\":\"bqactions\",\"version\":1,\"sets\":[", "malformed JSON near offset 42",
       ".damaged"},
      {"cut to 0 bytes", "", "the file is empty", ".damaged-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    problems_.clear();
    writeLibrary(c.text);
    // Must exist before the store, because the library is read and the warning logged while the
    // store is being constructed.
    korvi::testing::LogCapture log;
    WexoActionsStore store;
    EXPECT_EQ(store.setCount(), 0);
    EXPECT_TRUE(log.any_starts_with(std::string("WARN [actions] WexoActionsStore: persisted library refused (") + c.why +
                                    ")"));
    std::filesystem::path aside = libraryFile();
    // Appends to the file name itself; the operator /= would have added a path component instead.
    aside += c.kept_as;
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find(aside.string()), std::string::npos) << problems_[0];
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(std::filesystem::file_size(aside), c.text.size());
    EXPECT_FALSE(std::filesystem::exists(libraryFile()));
    // This edit writes a fresh library under the normal name. The copy set aside must survive
    // that, and no second message may appear.
    store.addSetNamed("New");
    EXPECT_TRUE(std::filesystem::exists(aside)) << "the damaged file is not overwritten";
    EXPECT_EQ(problems_.size(), 1u);
  }
}

TEST_F(ActionsStoreTest, failed_write_is_reported_once_and_retried_at_the_next_change) {
  WexoActionsStore store;
  store.addSetNamed("S");
  // A folder where the file should be refuses the write, for root as well.
  std::filesystem::remove(libraryFile());
  std::filesystem::create_directory(libraryFile());
  int before = notes_;
  store.addSetNamed("T");
  store.addSetNamed("U");
  EXPECT_EQ(notes_, before + 2) << "the change is still posted";
  // Both additions fail to save, but the user hears of it once. The sets stay in memory all the
  // same.
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find("could not be saved"), std::string::npos);
  EXPECT_EQ(store.setCount(), 3);
  std::filesystem::remove(libraryFile());
  // Saving writes the whole library, so one successful rename also brings the two sets to disk
  // that failed before. The second store reads all three.
  store.renameSetAt(0, "S2");
  WexoActionsStore reread;
  EXPECT_EQ(reread.setCount(), 3);
  EXPECT_EQ(reread.setNameAt(0), "S2");
}

// The byte 0xFF cannot occur in UTF-8. The accessor answers with an empty text for such a name,
// while the library keeps the original bytes.
TEST_F(ActionsStoreTest, names_that_are_not_utf8_read_as_empty) {
  WexoActionsStore store;
  store.addSetNamed("bad \xFF");
  EXPECT_EQ(store.setNameAt(0), "");
  EXPECT_EQ(store.library().sets[0].name, "bad \xFF");
}

}  // namespace
}  // namespace brenlow
