// The layer dialogs headless: opacity between percent and byte, the percent
// fields' text, the label colours, the Layer Properties and Blending Options
// values and previews, and the Blend If slider's grabbing, dragging and sync.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBlendIfSkiaBar.h"
#include "Brenlow/models/controls/WexoBlendIfSliderView.h"
#include "Brenlow/models/dialogs/WexoBlendingOptionsDialog.h"
#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"
#include "Brenlow/models/dialogs/WexoLayerPropertiesDialog.h"
#include "Brenlow/models/dialogs/layer_dialog_numbers.h"

namespace brenlow {
namespace {

TEST(LayerDialogNumbers, percent_and_byte_round_half_away_from_zero) {
  struct Case {
    double percent;
    std::int64_t byte;
  };
  // Percent times 255 / 100, rounded: 50 gives 127.5 and so 128, 33 gives 84.15 and so 84. Input
  // outside 0 to 100 is held to the ends.
  for (const Case& c : {Case{50, 128}, {33, 84}, {0, 0}, {100, 255}, {150, 255}, {-5, 0}, {1, 3}, {99, 252}}) {
    EXPECT_EQ(opacityByteFromPercent(c.percent), c.byte) << c.percent;
  }
  struct Back {
    std::int64_t byte;
    std::int64_t percent;
  };
  // The way back is byte times 100 / 255: 127 gives 49.8 and 128 gives 50.2, so both read 50,
  // while 1 gives 0.39 and reads 0. Bytes therefore do not always survive a round trip through
  // percent.
  for (const Back& c : {Back{128, 50}, {1, 0}, {2, 1}, {255, 100}, {0, 0}, {300, 100}, {-4, 0}, {127, 50}}) {
    EXPECT_EQ(opacityPercentFromByte(c.byte), c.percent) << c.byte;
  }
}

TEST(LayerDialogNumbers, percent_text_takes_whole_numbers_only) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Refused text gives nullopt, while a readable number out of range is clamped, so -5 becomes 0
  // and the long row of nines becomes 100. A lone minus sign has no digits and is refused.
  for (const Case& c : {Case{"42", 42.0}, {" \t42 ", 42.0}, {"150", 100.0}, {"-5", 0.0}, {"+7", 7.0}, {"", std::nullopt},
                        {"4.5", std::nullopt}, {"40%", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
                        {"99999999999999", 100.0}}) {
    EXPECT_EQ(parsePercentFieldText(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(percentFieldText(49.5), "50");
  // -0.4 rounds to zero and must print without a minus sign.
  EXPECT_EQ(percentFieldText(-0.4), "0");
}

TEST(LayerLabelColor, names_and_colours_look_each_other_up) {
  EXPECT_EQ(WexoLayerLabelColor::color("Red").hex, "#E03B3B");
  EXPECT_EQ(WexoLayerLabelColor::color("Gray").hex, "#8E8E8E");
  // Lookup is exact, including case, and unknown names fall back to None, which has an empty hex
  // and no colour value.
  for (const char* other : {"red", "", "Purple", "None"}) {
    EXPECT_EQ(WexoLayerLabelColor::color(other).name, "None") << other;
    EXPECT_EQ(WexoLayerLabelColor::color(other).hex, "");
  }
  ASSERT_EQ(WexoLayerLabelColor::all().size(), 8u);
  for (const WexoLayerLabelColor& colour : WexoLayerLabelColor::all()) {
    EXPECT_EQ(WexoLayerLabelColor::forRGB(colour.rgb()).name, colour.name);
  }
  EXPECT_EQ(WexoLayerLabelColor::color("Blue").rgb(), 0x4F80FFu);
  EXPECT_EQ(WexoLayerLabelColor::color("None").rgb(), std::nullopt);
  EXPECT_EQ(WexoLayerLabelColor::forRGB(0x123456).name, "None");
}

TEST(LayerPropertiesDialog, ok_needs_a_name_and_hands_the_rounded_opacity) {
  std::vector<std::string> got;
  WexoLayerPropertiesDialog dialog(
      "Layer Properties", false, std::nullopt,
      [&](const std::string& name, const std::string& key, std::int64_t opacity, const std::string& label) {
        got.push_back(name + "|" + key + "|" + std::to_string(opacity) + "|" + label);
      },
      nullptr, " \t ", "multiply", 49.6, "Red");
  EXPECT_FALSE(dialog.okEnabled());
  // commit() checks the name itself, so a blank one is refused even when the caller ignores
  // okEnabled().
  dialog.commit();
  EXPECT_TRUE(got.empty());
  // Blanks matter only to the emptiness check; the name is handed on with its leading spaces.
  dialog.setName("  Sky");
  // Unreadable text leaves the stored 49.6 alone, and the field then shows it rounded as 50.
  dialog.setOpacityText("letters");
  EXPECT_EQ(dialog.opacityText(), "50");
  dialog.commit();
  dialog.setOpacityText(" 42 ");
  dialog.commit();
  EXPECT_EQ(got, (std::vector<std::string>{"  Sky|multiply|50|Red", "  Sky|multiply|42|Red"}));
}

struct PreviewLog {
  std::vector<std::string> lines;
  // The returned callback holds this log's address, so the log must not move and must outlive the
  // dialog's use of it.
  WexoBlendingOptionsDialog::Values sink() {
    // Each line holds the blend key, opacity and fill, then the nine numbers of the Blend If list:
    // the channel, four stops for this layer and four for the underlying one.
    return [this](const std::string& key, std::int64_t opacity, std::int64_t fill, const std::vector<std::int64_t>& b) {
      std::string line = key + " " + std::to_string(opacity) + " " + std::to_string(fill);
      for (std::int64_t v : b) line += " " + std::to_string(v);
      lines.push_back(line);
    };
  }
};

TEST(BlendingOptionsDialog, every_watched_change_previews_once_and_the_advanced_switches_do_not) {
  PreviewLog preview, ok;
  WexoBlendingOptionsDialog dialog("Layer 1", false, ok.sink(), nullptr, preview.sink(), "normal", 100, 100, {});
  EXPECT_EQ(dialog.blendIfArray(), WexoBlendingOptionsDialog::defaultBlendIf());
  EXPECT_EQ(dialog.blendIfChannel(), "Gray");
  dialog.setBlendIfChannel("Red");
  dialog.setThisLayer({30, 30, 255, 255});
  dialog.setFillOpacityText("40");
  dialog.setOpacity(55.4);
  dialog.setBlendKey("multiply");
  dialog.setBlendKey("multiply");  // unchanged: no preview
  // These two members are assigned directly and announce nothing. With the repeated blend key also
  // silent, the six setter calls above leave five lines.
  dialog.knockout = "Deep";
  dialog.chanG = false;
  EXPECT_EQ(preview.lines, (std::vector<std::string>{
                               "normal 100 100 1 0 0 255 255 0 0 255 255",
                               "normal 100 100 1 30 30 255 255 0 0 255 255",
                               "normal 100 40 1 30 30 255 255 0 0 255 255",
                               "normal 55 40 1 30 30 255 255 0 0 255 255",
                               "multiply 55 40 1 30 30 255 255 0 0 255 255",
                           }));
  dialog.commit();
  EXPECT_EQ(ok.lines, (std::vector<std::string>{"multiply 55 40 1 30 30 255 255 0 0 255 255"}));
}

TEST(BlendingOptionsDialog, a_layer_list_opens_clamped_and_a_short_one_as_the_default) {
  PreviewLog log;
  // Channel 9 is past the last one and is held to Blue. The next four numbers go to this layer and
  // the last four to the underlying one.
  WexoBlendingOptionsDialog blue("L", true, nullptr, nullptr, nullptr, "pass-through", 50, 30,
                                 {9, 10, 20, 200, 220, 1, 2, 3, 4});
  EXPECT_EQ(blue.blendIfChannel(), "Blue");
  EXPECT_EQ(blue.thisLayer(), (WexoBlendIfValues{10, 20, 200, 220}));
  EXPECT_EQ(blue.underlying(), (WexoBlendIfValues{1, 2, 3, 4}));
  // A list that is too short is dropped whole: even its leading 2 is not used as a channel.
  WexoBlendingOptionsDialog short_list("L", false, nullptr, nullptr, nullptr, "normal", 50, 30, {2, 3});
  EXPECT_EQ(short_list.blendIfArray(), WexoBlendingOptionsDialog::defaultBlendIf());
}

TEST(BlendIfSliderView, grabbing_and_dragging_follow_the_handles) {
  // grab is the index of the stop half the press took: 0 for lowA, 1 for lowB, 3 for highB and -1
  // for none. When both low halves sit together, the press takes lowB.
  struct Step {
    const char* what;
    double press;   // x of the press, then the drag to `to`
    double to;
    bool option;
    WexoBlendIfValues start;
    WexoBlendIfValues end;
    std::int64_t grab;
  };
  // A 269-point view: the ramp is 255 points wide, level v sits at x = 7 + v.
  const Step steps[] = {
      {"a press far from every half grabs nothing", 7 + 100, 7 + 100, false, {0, 0, 255, 255}, {0, 0, 255, 255}, -1},
      {"a plain drag moves the whole low stop", 7, 7 + 30, false, {0, 0, 255, 255}, {30, 30, 255, 255}, 1},
      {"Option moves the right half alone", 7 + 30, 7 + 60, true, {30, 30, 255, 255}, {30, 60, 255, 255}, 1},
      {"a split low stop joins at the pointer, never past highA", 7 + 60, 7 + 250, false, {30, 60, 200, 255},
       {200, 200, 200, 255}, 1},
      {"Option-dragging lowA past lowB stops at lowB", 7 + 10, 7 + 90, true, {10, 50, 200, 255}, {50, 50, 200, 255}, 0},
      {"dragging highB below highA stops at highA", 7 + 255, 7 + 100, true, {0, 0, 180, 255}, {0, 0, 180, 180}, 3},
  };
  for (const Step& s : steps) {
    WexoBlendIfSliderView view;
    view.setWidth(269);
    WexoBlendIfSkiaBar::sync(s.start, view);
    int changes = 0;
    view.onChange = [&] { ++changes; };
    view.mouseDown(s.press, s.option);
    EXPECT_EQ(view.grabbedStop(), s.grab) << s.what;
    view.mouseDragged(s.to, s.option);
    view.mouseUp();
    EXPECT_EQ((WexoBlendIfValues{view.lowA(), view.lowB(), view.highA(), view.highB()}), s.end) << s.what;
    // A grab gives two changes over press, drag and release, even when the press lands on the
    // stop's current level; a miss gives none.
    EXPECT_EQ(changes, s.grab < 0 ? 0 : 2) << s.what;
  }
}

TEST(BlendIfSliderView, setters_clamp_without_the_change_block_and_a_narrow_view_still_maps) {
  WexoBlendIfSliderView view;
  int changes = 0;
  view.onChange = [&] { ++changes; };
  view.setLowA(300);
  // The setters clamp to 0 and 255 but do not keep the stops in order: lowA ends at 255 with highB
  // at 0. Dragging does keep the order.
  view.setHighB(-3);
  EXPECT_EQ(view.lowA(), 255);
  EXPECT_EQ(view.highB(), 0);
  EXPECT_EQ(changes, 0);
  view.setWidth(10);
  // The two 7-point margins would leave 10 - 14 = -4 points, so the ramp is held at 1 point, from
  // x = 7 to 8. Then 6 lies before it and reads 0, and 9 lies past it and reads 255.
  EXPECT_EQ(view.barW(), 1);
  EXPECT_EQ(view.valueForX(6), 0);
  EXPECT_EQ(view.valueForX(9), 255);
}

TEST(BlendIfSkiaBar, sync_sets_only_what_differs_and_pointer_changes_reach_the_binding) {
  WexoBlendIfSliderView view;
  int redraws = 0;
  view.redraw = [&] { ++redraws; };
  WexoBlendIfSkiaBar::sync({0, 0, 255, 255}, view);
  // The view already starts at these stops, so no redraw is asked for.
  EXPECT_EQ(redraws, 0);
  WexoBlendIfSkiaBar::sync({0, 0, 255, 240}, view);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(view.highB(), 240);

  WexoBlendIfValues bound{10, 20, 200, 210};
  WexoBlendIfSkiaBar bar({[&] { return bound; }, [&](WexoBlendIfValues v) { bound = v; }});
  EXPECT_EQ(bar.view().lowB(), 20);
  bar.view().setWidth(269);
  // Both high halves move together in a plain drag, so highA leaves 200 and joins highB at 230,
  // and the binding's setter writes the result to bound.
  bar.view().mouseDown(7 + 210, false);
  bar.view().mouseDragged(7 + 230, false);
  EXPECT_EQ(bound, (WexoBlendIfValues{10, 20, 230, 230}));
}

}  // namespace
}  // namespace brenlow
