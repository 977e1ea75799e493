/*
 * Drives the colour picker's view model without any widget and checks both its state and the
 * callbacks it makes. Edits come in as typed fields, hex text or picks on the field and slider. An
 * accepted one changes the current colour and reports it, while a dropped one does neither. Exact
 * CMYK or Lab values are held beside the RGB colour as overrides, and an edit of another kind
 * clears them. OK and cancel end the session, and only OK takes in text still being typed.
 */
#include "Brenlow/models/controls/WexoColorPickerVM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brenlow {

namespace {

// Every callback the picker makes, in order.
struct Recorder {
  std::vector<std::string> log;
  // The callbacks hold a pointer to this recorder, so it is declared before the view model in each
  // test and outlives it. With withCMYK false the two CMYK callbacks stay empty, which is how a
  // host that handles only hex looks to the picker.
  WexoPickerCallbacks callbacks(bool withCMYK = true) {
    WexoPickerCallbacks c;
    c.onCancel = [this] { log.push_back("cancel"); };
    c.onChange = [this](const std::string& hex) { log.push_back("change " + hex); };
    c.onOK = [this](const std::string& hex) { log.push_back("ok " + hex); };
    if (withCMYK) {
      c.onOKCMYK = [this](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
        log.push_back("okcmyk " + hex + (cmyk ? " pinned" : " none"));
      };
      c.onChangeCMYK = [this](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
        log.push_back("changecmyk " + hex + (cmyk ? " pinned" : " none"));
      };
    }
    return c;
  }
};

TEST(ColorPickerVM, rows_follow_tab_order_with_their_ranges_and_radio_help) {
  ASSERT_EQ(WexoColorPickerVM::rows().size(), 13u);
  // A row's index must equal its field's enum value; a row added out of order would break this.
  for (std::size_t i = 0; i < WexoColorPickerVM::rows().size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(WexoColorPickerVM::rows()[i].field), i);
  EXPECT_EQ(WexoColorPickerVM::radioHelp(WexoColorPickerVM::row(WexoColorTabField::bBlue)),
            "Preview the color model along B");
  EXPECT_EQ(WexoColorPickerVM::radioHelp(WexoColorPickerVM::row(WexoColorTabField::labA)),
            "Preview the color model along a");
  // A field without an axis has nothing to preview, so code that reads axis has to allow for its
  // absence.
  EXPECT_FALSE(WexoColorPickerVM::row(WexoColorTabField::k).axis.has_value());
  EXPECT_EQ(WexoColorPickerVM::row(WexoColorTabField::labB).lower, -128);
}

TEST(ColorPickerVM, starts_from_the_initial_colour) {
  Recorder rec;
  WexoColorPickerVM vm({1, 0, 128.0 / 255}, rec.callbacks());
  // With red full, green 0 and blue 128/255, the hue is 360 - 60 * 128/255, about 329.9.
  EXPECT_NEAR(vm.hue(), 330, 0.2);
  EXPECT_EQ(vm.currentHex(), "#FF0080");
  EXPECT_EQ(vm.hexDigits(), "FF0080");
  EXPECT_EQ(vm.axis(), WexoColorAxis::hue);
  EXPECT_FALSE(vm.cmykOverride() || vm.labOverride());
  EXPECT_TRUE(rec.log.empty());
}

// Edits that round to what the field shows are dropped: nothing is called
// and a held override stays.
TEST(ColorPickerVM, unchanged_entries_are_dropped_and_keep_overrides) {
  Recorder rec;
  WexoColorPickerVM vm(hsbToRgb(200, 0.5, 0.8), rec.callbacks());
  vm.pinCMYK(WexoCMYKPercent{10, 20, 30, 40});
  // Each value rounds to the whole number already shown: 50.4 to 50, 199.6 to 200, and 10.3 and
  // 39.5 to the pinned 10 and 40. NaN and infinity are dropped too.
  struct Case {
    WexoColorTabField field;
    double value;
  } dropped[] = {{WexoColorTabField::s, 50.4},
                 {WexoColorTabField::h, 199.6},
                 {WexoColorTabField::r, vm.rowValue(WexoColorTabField::r)},
                 {WexoColorTabField::c, 10.3},
                 {WexoColorTabField::k, 39.5},
                 {WexoColorTabField::b, NAN},
                 {WexoColorTabField::h, INFINITY}};
  for (const Case& c : dropped) EXPECT_FALSE(vm.commit(c.field, c.value)) << static_cast<int>(c.field);
  EXPECT_FALSE(vm.commitHex(vm.hexDigits()));
  std::string lower = vm.hexDigits();
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_FALSE(vm.commitHex(lower)) << "either letter case";
  EXPECT_FALSE(vm.commitHex("12345")) << "not six digits";
  EXPECT_FALSE(vm.commitHex("12345g"));
  EXPECT_TRUE(rec.log.empty());
  EXPECT_TRUE(vm.cmykOverride().has_value());

  EXPECT_TRUE(vm.commit(WexoColorTabField::r, 10));
  EXPECT_FALSE(vm.cmykOverride().has_value()) << "another R clears the pin";
  // With both change callbacks set, one accepted edit makes two log entries, and the CMYK one
  // comes second.
  ASSERT_EQ(rec.log.size(), 2u);
  EXPECT_EQ(rec.log[1].substr(rec.log[1].size() - 4), "none");
  vm.ok();
  EXPECT_EQ(rec.log.back(), "okcmyk " + vm.currentHex() + " none");
}

TEST(ColorPickerVM, typed_cmyk_stays_exact_and_lab_overrides_its_fields) {
  Recorder rec;
  WexoColorPickerVM vm({0.2, 0.4, 0.6}, rec.callbacks());
  const WexoCMYKPercent computed = rgbToCMYK(0.2, 0.4, 0.6);
  // Typing one ink starts an override from the computed values of the other three. For this colour
  // M is about 33.3, and it must stay so and not become the 33 a rounded field would give.
  EXPECT_TRUE(vm.commit(WexoColorTabField::c, 10));
  ASSERT_TRUE(vm.cmykOverride());
  EXPECT_EQ(vm.cmykOverride()->c, 10);
  EXPECT_EQ(vm.cmykOverride()->m, computed.m) << "others unrounded";
  EXPECT_EQ(vm.cmykOverride()->k, computed.k);
  EXPECT_EQ(vm.rowValue(WexoColorTabField::c), 10);
  EXPECT_EQ(rec.log.back(), "changecmyk " + vm.currentHex() + " pinned");
  EXPECT_TRUE(vm.commit(WexoColorTabField::c, 150)) << "clamped to 100";
  EXPECT_EQ(vm.cmykOverride()->c, 100);
  vm.ok();
  EXPECT_EQ(rec.log.back(), "okcmyk " + vm.currentHex() + " pinned");

  EXPECT_TRUE(vm.commit(WexoColorTabField::labL, 70));
  EXPECT_FALSE(vm.cmykOverride());
  ASSERT_TRUE(vm.labOverride());
  EXPECT_EQ(vm.rowValue(WexoColorTabField::labL), 70);
  // The field answers with the exact 70 held in the override. The colour is RGB, so it is
  // converted back and compared with a tolerance.
  EXPECT_NEAR(rgbToLab(vm.currentRGB().r, vm.currentRGB().g, vm.currentRGB().b).l, 70, 0.5);
  EXPECT_TRUE(vm.commit(WexoColorTabField::h, 10));
  EXPECT_FALSE(vm.labOverride());
}

TEST(ColorPickerVM, greys_keep_the_hue_and_hue_360_is_red) {
  Recorder rec;
  WexoColorPickerVM vm(hsbToRgb(120, 1, 1), rec.callbacks());
  vm.commit(WexoColorTabField::r, 255);  // yellow, hue 60
  // Yellow plus full blue is white, which has no hue of its own. The model must keep the 60 it
  // had, or the hue control would jump to 0 when a colour passes through grey.
  vm.commit(WexoColorTabField::bBlue, 255);
  EXPECT_EQ(vm.currentHex(), "#FFFFFF");
  EXPECT_NEAR(vm.rowValue(WexoColorTabField::h), 60, 1e-9) << "grey keeps the earlier hue";
  EXPECT_EQ(vm.rowValue(WexoColorTabField::s), 0);
  EXPECT_TRUE(vm.commitHex("808080"));
  EXPECT_NEAR(vm.hue(), 60, 1e-9);

  WexoColorPickerVM red(hsbToRgb(200, 1, 1), rec.callbacks());
  EXPECT_TRUE(red.commit(WexoColorTabField::h, 360));
  // Hue 360 and hue 0 are the same red, but the field keeps the 360 that was entered and does not
  // wrap it.
  EXPECT_EQ(red.rowValue(WexoColorTabField::h), 360);
  EXPECT_EQ(red.currentHex(), "#FF0000");
}

TEST(ColorPickerVM, picks_set_the_colour_and_the_lab_override_on_lab_axes) {
  Recorder rec;
  WexoColorPickerVM vm({0.5, 0.5, 0.5}, rec.callbacks(false));
  vm.pinCMYK(WexoCMYKPercent{1, 2, 3, 4});
  // On the starting hue axis the field sets saturation and brightness and the slider sets the hue
  // in degrees. On the labL axis the same two calls set a with b, and L.
  vm.pickField(0.25, 2.0);
  EXPECT_EQ(vm.saturation(), 0.25);
  EXPECT_EQ(vm.brightness(), 1) << "clamped";
  EXPECT_FALSE(vm.cmykOverride());
  vm.pickSlider(240);
  EXPECT_EQ(vm.hue(), 240);
  vm.selectAxis(WexoColorAxis::labL);
  vm.pickField(20, -30);
  ASSERT_TRUE(vm.labOverride());
  EXPECT_EQ(vm.labOverride()->a, 20);
  EXPECT_EQ(vm.labOverride()->b, -30);
  vm.pickSlider(66);
  EXPECT_EQ(vm.rowValue(WexoColorTabField::labL), 66);
  vm.selectAxis(WexoColorAxis::green);
  vm.pickSlider(0.2);
  EXPECT_FALSE(vm.labOverride());
  // Three slider picks and two field picks make the five entries; pinning CMYK and choosing an
  // axis report nothing.
  EXPECT_EQ(rec.log.size(), 5u) << "one change a pick";
  vm.ok();
  EXPECT_EQ(rec.log.back(), "ok " + vm.currentHex()) << "plain OK without a CMYK callback";
}

TEST(ColorPickerVM, tab_wraps_and_passes_through_without_focus) {
  Recorder rec;
  WexoColorPickerVM vm({0, 0, 0}, rec.callbacks());
  // False tells the caller that the key was not used. Once a field has focus, the order is a ring
  // in which hex is the last stop, h the first, and k comes just before hex.
  EXPECT_FALSE(vm.tab(false));
  vm.setTabFocus(WexoColorTabField::hex);
  EXPECT_TRUE(vm.tab(false));
  EXPECT_EQ(vm.tabFocus(), WexoColorTabField::h);
  EXPECT_TRUE(vm.tab(true));
  EXPECT_EQ(vm.tabFocus(), WexoColorTabField::hex);
  vm.tab(true);
  EXPECT_EQ(vm.tabFocus(), WexoColorTabField::k);
}

TEST(ColorPickerVM, ok_commits_typed_text_first_and_cancel_drops_it) {
  Recorder rec;
  WexoColorPickerVM vm({0, 0, 0}, rec.callbacks(false));
  // A focused text field leaves its pending commit in this hook. ok() must run it before it
  // reports, or the black from before the typing would be sent in place of #FF0000.
  vm.focusedCommit()->flush = [&vm] { vm.commit(WexoColorTabField::r, 255); };
  vm.ok();
  ASSERT_EQ(rec.log.size(), 2u);
  EXPECT_EQ(rec.log[0], "change #FF0000");
  EXPECT_EQ(rec.log[1], "ok #FF0000");

  rec.log.clear();
  WexoColorPickerVM cancelled({0, 0, 0}, rec.callbacks(false));
  // If cancel ran the hook, the log would open with a change entry and the colour would no longer
  // be black.
  cancelled.focusedCommit()->flush = [&cancelled] { cancelled.commit(WexoColorTabField::g, 255); };
  cancelled.cancel();
  ASSERT_EQ(rec.log.size(), 1u);
  EXPECT_EQ(rec.log[0], "cancel");
  EXPECT_EQ(cancelled.currentHex(), "#000000");
}

}  // namespace

}  // namespace brenlow
