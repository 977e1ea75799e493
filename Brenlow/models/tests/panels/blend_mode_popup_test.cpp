/*
 * Checks the blend mode menu as plain data: which keys it offers, in what order, when it has to be
 * rebuilt and what it writes back. Each popup is built from a Config whose selection is a binding,
 * so a test can change the mode through the popup or straight through the binding. The tests call
 * sync() to let the popup catch up with the binding before they look at its current keys or bound
 * index. Highlighting travels through a separate callback and leaves the bound key as it was.
 */
#include "Brenlow/models/controls/WexoBlendModePopup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brenlow {

namespace {

using Keys = std::vector<std::string>;

TEST(BlendModePopup, the_lists_follow_the_blend_table_in_menu_order) {
  const Keys standard = {"normal",     "multiply",   "screen",     "overlay",    "darken",   "lighten",
                         "color-dodge", "color-burn", "hard-light", "soft-light", "difference", "exclusion",
                         "hue",        "saturation", "color",      "luminosity"};
  EXPECT_EQ(WexoBlendModePopup::standardKeys(), standard);
  const Keys extended = {"normal",     "multiply",     "screen",    "overlay",    "darken",     "lighten",
                         "color-dodge", "linear-dodge", "color-burn", "linear-burn", "hard-light", "soft-light",
                         "vivid-light", "linear-light", "pin-light", "hard-mix",   "difference", "exclusion",
                         "hue",        "saturation",   "color",     "luminosity"};
  EXPECT_EQ(WexoBlendModePopup::extendedKeys(), extended);
  // Titles cover more than the two lists: "dissolve" has its own title though neither list holds
  // it, while an unknown key falls back to the title of "normal".
  EXPECT_EQ(WexoBlendModePopup::title("linear-dodge"), "Linear Dodge (Add)");
  EXPECT_EQ(WexoBlendModePopup::title("dissolve"), "Dissolve");
  EXPECT_EQ(WexoBlendModePopup::title("no-such-mode"), "Normal");
}

// The counts come from the 16 standard or 22 extended keys, plus one for a leading "pass-through"
// on groups or for a bound key that the list lacks. "hard-mix" shows both sides: listed among the
// extended keys it adds nothing (22), but with standard keys it is appended (17).
TEST(BlendModePopup, groups_lead_with_pass_through_and_unlisted_keys_come_last) {
  struct Case {
    bool group, extended;
    const char* bound;
    const char* first;
    const char* last;
    std::size_t count;
  } cases[] = {
      {true, false, "pass-through", "pass-through", "luminosity", 17},
      {true, true, "pass-through", "pass-through", "luminosity", 23},
      {false, false, "pass-through", "normal", "pass-through", 17},
      {false, false, "dissolve", "normal", "dissolve", 17},
      {false, true, "hard-mix", "normal", "luminosity", 22},
      {false, false, "hard-mix", "normal", "hard-mix", 17},
      {false, false, "made-up", "normal", "made-up", 17},
      {false, false, "", "normal", "luminosity", 16},
  };
  for (const Case& c : cases) {
    WexoBlendModePopup::Config config;
    config.selection = WexoBinding<std::string>::stored(c.bound);
    config.isGroup = c.group;
    config.photoshopModes = c.extended;
    WexoBlendModePopup popup(config);
    Keys keys = popup.menuKeys();
    ASSERT_EQ(keys.size(), c.count) << c.bound;
    EXPECT_EQ(keys.front(), c.first) << c.bound;
    EXPECT_EQ(keys.back(), c.last) << c.bound;
    popup.sync();
    // An empty key adds no entry and has no index, so the optional must be tested before it is
    // dereferenced.
    if (*c.bound) {
      ASSERT_TRUE(popup.boundIndex());
      EXPECT_EQ(keys[static_cast<std::size_t>(*popup.boundIndex())], c.bound);
    } else {
      EXPECT_FALSE(popup.boundIndex());
    }
  }
}

TEST(BlendModePopup, the_menu_is_rebuilt_only_when_its_keys_change) {
  auto bound = WexoBinding<std::string>::stored("dissolve");
  WexoBlendModePopup::Config config;
  config.selection = bound;
  WexoBlendModePopup popup(config);
  EXPECT_TRUE(popup.sync());
  EXPECT_EQ(popup.currentKeys().back(), "dissolve");
  EXPECT_FALSE(popup.sync());
  // Picking another mode drops the extra entry on the next evaluation.
  popup.picked("screen");
  // The config got a copy of the binding, yet the pick is visible through the test's own one:
  // copies share the stored value.
  EXPECT_EQ(bound(), "screen");
  EXPECT_TRUE(popup.sync());
  EXPECT_EQ(popup.currentKeys().size(), 16u);
  bound("multiply");
  // "multiply" is already among the 16 keys, so only the index moves, to 1, and the menu stays as
  // built.
  EXPECT_FALSE(popup.sync());
  EXPECT_EQ(popup.boundIndex(), 1);
}

TEST(BlendModePopup, picks_write_only_changes_and_highlights_end_with_none) {
  int writes = 0;
  std::string key = "normal";
  std::vector<std::optional<std::string>> highlights;
  WexoBlendModePopup::Config config;
  config.selection = {[&] { return key; }, [&](std::string k) {
                        key = k;
                        ++writes;
                      }};
  config.onHighlight = [&](const std::optional<std::string>& k) { highlights.push_back(k); };
  WexoBlendModePopup popup(config);
  // Picking the key that is already bound must not reach the setter, or the count would rise to 1
  // here.
  popup.picked("normal");
  EXPECT_EQ(writes, 0);
  popup.highlighted("multiply");
  popup.highlighted("screen");
  popup.menuClosed();
  EXPECT_EQ(highlights, (std::vector<std::optional<std::string>>{"multiply", "screen", std::nullopt}));
  EXPECT_EQ(key, "normal");
  popup.picked("overlay");
  EXPECT_EQ(writes, 1);
  // Without a highlight callback nothing is told.
  WexoBlendModePopup::Config plain;
  plain.selection = WexoBinding<std::string>::stored("normal");
  WexoBlendModePopup quiet(plain);
  // There is nothing to compare afterwards; the two calls pass by returning normally with no
  // callback set.
  quiet.highlighted("multiply");
  quiet.menuClosed();
}

}  // namespace

}  // namespace brenlow
