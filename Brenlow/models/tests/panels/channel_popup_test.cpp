/*
 * Checks the channel menu without a widget: its Alt+digit shortcuts, the step that matches the
 * shown entry to the bound index, and the colour stripes belonging to channel titles. A key press
 * only yields an answer saying whether it was handled and which entry to select, whereas picked()
 * writes to the binding. The swatch functions are independent of the popup and work from the title
 * alone.
 */
#include "Brenlow/models/controls/WexoChannelPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenlow {

namespace {

WexoChannelPopup seven_channels(int selected) {
  WexoChannelPopup::Config config;
  config.titles = {"RGB", "Red", "Green", "Blue", "Alpha 1", "Alpha 2", "Alpha 3"};
  config.selectionIndex = WexoBinding<int>::stored(selected);
  return WexoChannelPopup(config);
}

// The digit minus 2 is the entry's index, so "8" gives the last of the seven entries, 6, and "9"
// would give 7, which does not exist and stays unhandled. Alt must be the sole modifier. Pressing
// the shortcut of the entry already selected is handled but selects nothing, so the key is still
// consumed.
TEST(ChannelPopup, alt_digits_select_the_first_eight_entries) {
  struct Case {
    WexoKeyModifiers mods;
    const char* characters;
    int selected;
    bool handled;
    std::optional<int> select;
  } cases[] = {
      {{false, false, true, false}, "9", 0, false, std::nullopt},
      {{false, false, true, false}, "8", 0, true, 6},
      {{false, false, true, false}, "2", 3, true, 0},
      {{false, false, true, false}, "1", 0, false, std::nullopt},
      {{true, false, true, false}, "3", 0, false, std::nullopt},
      {{false, false, true, false}, "3", 1, true, std::nullopt},
      {{false, false, false, false}, "3", 0, false, std::nullopt},
      {{false, false, true, true}, "3", 0, false, std::nullopt},
      {{false, true, true, false}, "3", 0, false, std::nullopt},
      {{false, false, true, false}, "+4", 0, true, 2},
      {{false, false, true, false}, "a", 0, false, std::nullopt},
      {{false, false, true, false}, "", 0, false, std::nullopt},
      {{false, false, true, false}, "-3", 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    WexoChannelPopup popup = seven_channels(c.selected);
    WexoChannelPopup::KeyAnswer answer = popup.keyEquivalentPressed(true, c.mods, c.characters, c.selected);
    EXPECT_EQ(answer.handled, c.handled) << c.characters;
    EXPECT_EQ(answer.select, c.select) << c.characters;
  }
  EXPECT_FALSE(seven_channels(0).keyEquivalentPressed(false, {false, false, true, false}, "3", 0).handled);
  EXPECT_EQ(WexoChannelPopup::keyEquivalent(0), "2");
  EXPECT_EQ(WexoChannelPopup::keyEquivalent(7), "9");
  // Index 7 takes "9", the last single digit, so later entries have no shortcut.
  EXPECT_EQ(WexoChannelPopup::keyEquivalent(8), std::nullopt);
}

TEST(ChannelPopup, bound_indexes_outside_the_list_change_nothing) {
  // The argument is the entry currently shown. A result comes back only if the bound index is
  // inside the list and differs from it.
  for (int bound : {-1, 7, 99}) EXPECT_EQ(seven_channels(bound).indexToSelect(2), std::nullopt) << bound;
  EXPECT_EQ(seven_channels(2).indexToSelect(2), std::nullopt);
  EXPECT_EQ(seven_channels(4).indexToSelect(2), 4);
  WexoChannelPopup popup = seven_channels(0);
  popup.picked(5);
  EXPECT_EQ(popup.config().selectionIndex(), 5);
}

// Titles are matched whole after lower-casing and trimming spaces and tabs. A line break is not
// trimmed, so "Red\n" has no stripes, and "Gray 2" does not pass for "gray".
TEST(ChannelSwatch, titles_map_to_their_stripes_in_any_case_and_padding) {
  struct Case {
    const char* title;
    std::size_t stripes;
  } cases[] = {{"Red", 1},    {" RGB\t", 3}, {"rGb", 3},      {"CMYK", 4},   {"Cyans", 1}, {"a", 2},
               {"b", 2},      {"Neutrals", 1}, {"grey", 1},   {"Lightness", 3}, {"Master", 3},
               {"Alpha 1", 0}, {"Gray 2", 0}, {"", 0},        {"Red\n", 0}};
  for (const Case& c : cases) EXPECT_EQ(channelSwatchColors(c.title).size(), c.stripes) << '"' << c.title << '"';
  EXPECT_EQ(channelSwatchColors("a")[1], (WexoSwatchColor{0.84, 0.25, 0.71}));
  EXPECT_EQ(channelSwatchColors("cmyk").back(), (WexoSwatchColor{0.10, 0.10, 0.10}));
  EXPECT_EQ(channel_swatch_key("  RgB "), "rgb");
}

}  // namespace

}  // namespace brenlow
