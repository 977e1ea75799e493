// The Bitmap, Bitmap to Gray Scale and Indexed Color dialogs' rules, and the
// number texts the mode dialogs share.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoBitmapConversionDialog.h"
#include "Brenlow/models/dialogs/WexoBitmapToGrayDialog.h"
#include "Brenlow/models/dialogs/WexoIndexedColorDialog.h"
#include "Brenlow/models/dialogs/mode_dialog_text.h"

namespace brenlow {
namespace {

// Checks how the mode dialogs turn typed text and choices into the values they hand over. The
// number helpers are tested first, since the resolution texts follow the same forms. The dialog
// tests then set fields, call ok() and look at one of two outcomes: a validation text with nothing
// applied, or exactly one set of values. Conversion of pixels is not part of it.
TEST(ModeDialogText, numbers_and_colours_read_and_write_as_the_dialogs_show_them) {
  EXPECT_EQ(formatNumber2(72.0), "72");
  EXPECT_EQ(formatNumber2(300.0), "300");
  EXPECT_EQ(formatNumber2(72.5), "72.50");
  EXPECT_EQ(formatNumber2(-3.0), "-3");
  EXPECT_EQ(formatNumber2(std::numeric_limits<double>::infinity()), "0") << "no failure for a value without digits";
  // Components are clamped to 0 to 1 and scaled by 255: 0.5 gives 127.5, rounded to 128 or 80 in
  // hex, and 2 counts as 1.
  EXPECT_EQ(hexString(1, 1, 1), "#ffffff");
  EXPECT_EQ(hexString(0.5, 0, 2), "#8000ff");
  struct Reading {
    const char* text;
    std::optional<double> value;
  };
  // One comma may stand for the decimal point. The whole text must be a finite number, so a unit
  // after it, "nan" and the overflowing "1e999" are all refused.
  const Reading readings[] = {{"300,5", 300.5}, {"  72 ", 72.0}, {"72dpi", std::nullopt}, {"", std::nullopt},
                              {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
                              {"-15", -15.0}, {"1,2,3", std::nullopt}};
  for (const Reading& r : readings) EXPECT_EQ(readModeDialogNumber(r.text), r.value) << r.text;
}

// The closure given to the dialog captures this, so a run must stay where it was built and not be
// copied or moved. The list stands before the dialog so that it exists first and is destroyed
// last.
struct BitmapRun {
  std::vector<WexoBitmapConversionValues> applied;
  WexoBitmapConversionDialog dialog;
  explicit BitmapRun(double dpi, bool pattern = false)
      : dialog(dpi, pattern, [this](const WexoBitmapConversionValues& v) { applied.push_back(v); }, nullptr) {}
};

TEST(BitmapConversionDialog, checks_resolutions_then_the_screen_then_the_pattern) {
  struct Case {
    const char* input;
    const char* output;
    std::int64_t method;
    const char* frequency;
    const char* angle;
    const char* message;  // null: applies
  };
  // The first failing check decides the message: with "0" and "x" both resolutions are wrong, but
  // only the input is reported. Frequency and angle count for method 3 alone, which is why "junk"
  // passes with method 2.
  const Case cases[] = {
      {"300,5", "72", 0, "53", "45", nullptr},
      {"72dpi", "72", 0, "53", "45", "Input resolution must be a positive number."},
      {"0", "x", 0, "53", "45", "Input resolution must be a positive number."},
      {"inf", "72", 0, "53", "45", "Input resolution must be a positive number."},
      {"72", "-1", 0, "53", "45", "Output resolution must be a positive number."},
      {"72", "72", 3, "0", "45", "Frequency must be a positive number."},
      {"72", "72", 3, "60", "left", "Angle must be a number."},
      {"72", "72", 2, "junk", "junk", nullptr},
  };
  for (const Case& c : cases) {
    BitmapRun run(144);
    run.dialog.setInputText(c.input);
    run.dialog.setOutputText(c.output);
    run.dialog.setMethod(c.method);
    run.dialog.setFrequencyText(c.frequency);
    run.dialog.setAngleText(c.angle);
    run.dialog.ok();
    if (c.message) {
      EXPECT_EQ(run.dialog.validation(), std::optional<std::string>(c.message)) << c.input;
      EXPECT_TRUE(run.applied.empty());
      continue;
    }
    ASSERT_EQ(run.applied.size(), 1u) << c.input;
    EXPECT_FALSE(run.dialog.validation());
    // With "junk" typed, the values handed over are the defaults 53 and 45.
    EXPECT_EQ(run.applied[0].frequency, 53) << "only the halftone screen reads its entries";
    EXPECT_EQ(run.applied[0].angle, 45);
  }

  // A document resolution of 0 is no usable start, so the field opens at 72.
  BitmapRun halftone(0);
  EXPECT_EQ(halftone.dialog.inputText(), "72");
  halftone.dialog.setMethod(3);
  halftone.dialog.setFrequencyText("60");
  halftone.dialog.setAngleText("-15");
  halftone.dialog.setShape(2);
  halftone.dialog.ok();
  ASSERT_EQ(halftone.applied.size(), 1u);
  // In order: input, output, method, frequency, angle and shape. The angle may be negative, while
  // the frequency must be above 0.
  EXPECT_EQ(halftone.applied[0], (WexoBitmapConversionValues{72, 72, 3, 60, -15, 2}));

  BitmapRun no_pattern(72.5);
  EXPECT_EQ(no_pattern.dialog.outputText(), "72.50");
  EXPECT_FALSE(no_pattern.dialog.methodEnabled(4));
  // Method 4 needs a pattern. Without one the call is ignored and the method keeps its opening
  // value 0.
  no_pattern.dialog.setMethod(4);
  EXPECT_EQ(no_pattern.dialog.method(), 0) << "a disabled row cannot be chosen";
  BitmapRun pattern(72, true);
  pattern.dialog.setMethod(4);
  pattern.dialog.ok();
  ASSERT_EQ(pattern.applied.size(), 1u);
  EXPECT_EQ(pattern.applied[0].method, 4);
}

TEST(BitmapToGrayDialog, size_ratio_is_a_whole_number_up_to_the_maximum) {
  struct Case {
    const char* text;
    // 0 can mark a refusal because 0 is itself no valid ratio.
    std::int64_t ratio;  // 0: refused
  };
  // A plus sign and spaces around the number are accepted. 17 is one above the maximum of 16 given
  // to the dialog, which also appears in the message.
  const Case cases[] = {{"16", 16}, {"+4", 4}, {" 2 ", 2}, {"17", 0}, {"0", 0}, {"-2", 0}, {"1.5", 0}, {"", 0}};
  for (const Case& c : cases) {
    std::vector<std::int64_t> applied;
    WexoBitmapToGrayDialog dialog(16, [&](std::int64_t r) { applied.push_back(r); }, nullptr);
    EXPECT_EQ(dialog.ratioText(), "1");
    dialog.setRatioText(c.text);
    dialog.ok();
    if (c.ratio == 0) {
      EXPECT_TRUE(applied.empty()) << c.text;
      EXPECT_EQ(dialog.validation(), std::optional<std::string>("Size Ratio must be a whole number from 1 to 16."));
    } else {
      EXPECT_EQ(applied, std::vector<std::int64_t>{c.ratio}) << c.text;
    }
  }
}

TEST(IndexedColorDialog, opening_state_and_depth_choices) {
  struct Case {
    std::int64_t count, depth;
    std::vector<std::pair<char, std::int64_t>> choices;  // 'd' depth, 'p' palette, 't' dither
    // Bits, palette and dither, in that order.
    WexoIndexedColorValues expected;
    std::string line;
  };
  // A count of -1 means no colour count: the line stays empty, palette 3 is the opening choice and
  // choosing palette 0 does nothing. With a count, palette 0 is the opening choice. The middle
  // palette row is one choice with two values, 1 below 8 bits and 2 at 8 bits, so a later depth
  // change turns one into the other.
  const Case cases[] = {
      {200, 8, {}, {8, 0, 2}, "The image uses 200 colors."},
      {-1, -1, {}, {8, 3, 2}, ""},
      {20, 5, {}, {5, 0, 2}, "The image uses 20 colors."},
      {20, 5, {{'d', 7}}, {7, 0, 2}, "The image uses 20 colors."},
      {-1, -1, {{'p', 0}}, {8, 3, 2}, ""},
      {-1, -1, {{'d', 5}, {'p', 1}}, {5, 1, 2}, ""},
      {-1, -1, {{'p', 1}}, {8, 2, 2}, ""},
      // Chosen as Uniform at 5 bits, then 8 bits: the row reads System and
      // passes System.
      {-1, -1, {{'d', 5}, {'p', 1}, {'d', 8}, {'t', 0}}, {8, 2, 0}, ""},
      {-1, -1, {{'p', 2}, {'d', 4}}, {4, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    std::vector<WexoIndexedColorValues> applied;
    WexoIndexedColorDialog dialog(c.count, c.depth, [&](const WexoIndexedColorValues& v) { applied.push_back(v); },
                                  nullptr);
    // Applied in the order listed, which matters because a depth change after the palette choice
    // can alter the palette value.
    for (auto [kind, value] : c.choices) {
      if (kind == 'd') dialog.chooseDepth(value);
      if (kind == 'p') dialog.choosePalette(value);
      if (kind == 't') dialog.chooseDither(value);
    }
    EXPECT_EQ(dialog.colorCountLine(), c.line);
    // The title has to follow the current depth, so that the row's name agrees with the value it
    // passes on.
    EXPECT_EQ(dialog.middlePaletteTitle(), dialog.bits() < 8 ? "Uniform" : "System");
    dialog.ok();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], c.expected) << c.count << " " << c.choices.size();
  }
}

}  // namespace
}  // namespace brenlow
