// Settings ▸ Interface, Workspace and Tools: the appearance choice (stored,
// applied once per change), the palettes' text size rules, and the four
// switches with what a missing key reads as and what their readers see.
// jq reads the stored values from the defaults file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/settings/WexoInterfacePaneModel.h"
#include "Brenlow/models/settings/WexoStoredSwitch.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

// Checks settings that live in one process-wide defaults store, working from both ends: a test
// writes through a model or switch and reads the raw key back, or plants a raw value and looks at
// what the readers make of it. The fixture removes the six keys below around each test, because
// the tests count on starting from absent keys. The default appearance and the default text size
// are kept as no key at all, so going back to them is checked with contains() and not by comparing
// a stored word.
constexpr const char* kKeys[] = {"WexoPrefAppearance", "WexoPrefUITextSize", "WexoPrefTabbedDocuments",
                                 "WexoPrefShiftToolSwitch", "WexoPrefZoomWithScrollWheel", "WexoPrefEnableGestures"};

class InputPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    clean();
  }
  // The store outlives the fixture, so a value left behind would look like a user's choice to
  // whatever runs next in this process.
  void TearDown() override { clean(); }
  static void clean() {
    for (const char* key : kKeys) platform::UserDefaults::shared().remove(key);
  }
  platform::UserDefaults& store() { return platform::UserDefaults::shared(); }
};

TEST_F(InputPanes, an_appearance_is_stored_and_applied_once_per_change) {
  int applied = 0;
  WexoInterfacePaneModel model([&] { ++applied; });
  EXPECT_EQ(model.appearance(), utilities::WexoAppAppearance::system);
  // System is what the absent key already reads as, so choosing it is no change and must not reach
  // the callback.
  model.selectAppearance(utilities::WexoAppAppearance::system);
  EXPECT_EQ(applied, 0);
  model.selectAppearance(utilities::WexoAppAppearance::dark);
  EXPECT_EQ(store().get_string("WexoPrefAppearance", ""), "dark");
  EXPECT_EQ(applied, 1);
  model.selectAppearance(utilities::WexoAppAppearance::dark);
  EXPECT_EQ(applied, 1);
  // Going back to the default removes the key instead of writing "system", yet it is still a
  // change, so the count moves from 1 to 2.
  model.selectAppearance(utilities::WexoAppAppearance::system);
  EXPECT_FALSE(store().contains("WexoPrefAppearance"));
  EXPECT_EQ(applied, 2);
  // Changed elsewhere while hidden: shown when the pane comes back.
  store().set("WexoPrefAppearance", std::string("light"));
  model.reload();
  EXPECT_EQ(model.appearance(), utilities::WexoAppAppearance::light);
  EXPECT_EQ(wexo_app_appearance_title(utilities::WexoAppAppearance::system), "System");
}

TEST_F(InputPanes, the_text_size_reads_small_and_large_and_stores_only_changes) {
  struct Case {
    const char* stored;
    WexoUITextSize size;
  };
  // The match is exact. "Large" fails on case and " small" on its leading space, so both read as
  // medium, just like the empty text and an unknown word.
  const Case cases[] = {
      {"small", WexoUITextSize::small}, {"large", WexoUITextSize::large}, {"medium", WexoUITextSize::medium},
      {"Large", WexoUITextSize::medium}, {"", WexoUITextSize::medium}, {"huge", WexoUITextSize::medium},
      {" small", WexoUITextSize::medium},
  };
  for (const Case& c : cases) {
    store().set("WexoPrefUITextSize", std::string(c.stored));
    EXPECT_EQ(WexoUITextSizePref::stored(), c.size) << c.stored;
  }
  // The loop leaves " small" stored; removing it lets the writing half start from an absent key.
  store().remove("WexoPrefUITextSize");
  WexoUITextSizePref pref = WexoUITextSizePref::readNow();
  pref.setSize(WexoUITextSize::small);
  EXPECT_EQ(store().get_string("WexoPrefUITextSize", ""), "small");
  // Medium is the default and is stored by removing the key, so "small" must be gone afterwards.
  pref.setSize(WexoUITextSize::medium);
  EXPECT_FALSE(store().contains("WexoPrefUITextSize"));
  // The current value again writes nothing.
  store().set("WexoPrefUITextSize", std::string("odd"));
  // The object already holds medium, so the planted "odd" must survive. Both a write and a removal
  // would show up in the next check.
  pref.setSize(WexoUITextSize::medium);
  EXPECT_EQ(store().get_string("WexoPrefUITextSize", ""), "odd");
}

TEST_F(InputPanes, every_setting_of_the_text_size_is_told_with_its_scale) {
  WexoUITextSizePref pref = WexoUITextSizePref::readNow();
  std::vector<WexoUITextSize> told;
  const std::uint64_t id = pref.add_observer([&](WexoUITextSize size) {
    // Observers see the new value already in place.
    EXPECT_EQ(pref.size(), size);
    told.push_back(size);
  });
  pref.setSize(WexoUITextSize::large);
  // Observers hear of each call, not only of changes: large set twice gives two entries, although
  // the store is left alone when the value is the same.
  pref.setSize(WexoUITextSize::large);
  pref.setSize(WexoUITextSize::small);
  pref.remove_observer(id);
  // The observer is gone by now, so four calls leave three entries.
  pref.setSize(WexoUITextSize::medium);
  EXPECT_EQ(told, (std::vector<WexoUITextSize>{WexoUITextSize::large, WexoUITextSize::large, WexoUITextSize::small}));
  // The scales are fractions of 13: small is 11/13 and large is 15/13. The comparison allows for
  // the rounding of the division.
  EXPECT_DOUBLE_EQ(wexo_ui_text_scale(WexoUITextSize::small) * 13, 11);
  EXPECT_EQ(wexo_ui_text_scale(WexoUITextSize::medium), 1.0);
  EXPECT_DOUBLE_EQ(wexo_ui_text_scale(WexoUITextSize::large) * 13, 15);
}

TEST_F(InputPanes, switches_read_their_defaults_and_their_readers_agree) {
  struct Case {
    const WexoStoredSwitch* control;
    // What the switch reads while its key is absent.
    bool fresh;
  };
  const Case cases[] = {
      {&kTabbedDocumentsSwitch, true},
      {&kShiftToolSwitch, true},
      {&kZoomWithWheelSwitch, false},
      {&kGesturesSwitch, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->key);
    EXPECT_EQ(c.control->read(), c.fresh);
    // Reading must not write the default back, or a missing key would turn into a stored choice.
    EXPECT_FALSE(store().contains(c.control->key));
    // Writing the opposite of the default means a lost write cannot pass: both reads would fall
    // back to the default and fail.
    c.control->write(!c.fresh);
    EXPECT_EQ(c.control->read(), !c.fresh);
    EXPECT_EQ(store().get_bool(c.control->key, c.fresh), !c.fresh);
  }
  // The loop stored false for this key, so the separate accessor has to see the same value as the
  // switch.
  EXPECT_FALSE(utilities::tabbedDocumentsPreferred());
  // A stored value of another kind reads as the default.
  store().set("WexoPrefTabbedDocuments", std::string("no"));
  EXPECT_TRUE(kTabbedDocumentsSwitch.read());
  EXPECT_TRUE(utilities::tabbedDocumentsPreferred());
}

TEST_F(InputPanes, outside_check_jq_reads_each_stored_switch) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  // Each switch is set against its default, and jq gives null for a key that is not in the file,
  // so a value that was not written shows as a difference.
  kTabbedDocumentsSwitch.write(false);
  kShiftToolSwitch.write(false);
  kZoomWithWheelSwitch.write(true);
  kGesturesSwitch.write(false);
  WexoInterfacePaneModel model(nullptr);
  model.selectAppearance(utilities::WexoAppAppearance::dark);
  // jq runs as another process and reads the file, so the values must be on disk before it starts.
  ASSERT_TRUE(store().flush());
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-c",
       "[.WexoPrefTabbedDocuments, .WexoPrefShiftToolSwitch, .WexoPrefZoomWithScrollWheel, "
       ".WexoPrefEnableGestures, .WexoPrefAppearance]",
       platform::user_defaults_file().string()},
      &output));
  EXPECT_EQ(nlohmann::json::parse(output), nlohmann::json::parse(R"([false,false,true,false,"dark"])"));
}

}  // namespace
}  // namespace brenlow
