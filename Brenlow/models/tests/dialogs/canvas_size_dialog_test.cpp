/*
 * Drives the Canvas Size dialog without a window, through a harness that records what its closures
 * receive. Typed width and height, unit, and relative mode together yield a new size in pixels, or
 * none when a limit is passed. OK hands that size on with the anchor and the extension colour, or
 * leaves a sentence if there is no size. The shared Cancel button resets while Option is held and
 * cancels otherwise.
 */
#include "Brenlow/models/dialogs/WexoCanvasSizeDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace brenlow {
namespace {

// The closures capture this harness by address, so it must stay where it was built for as long as
// the dialog is used.
struct Harness {
  std::vector<WexoCanvasSizeValues> applied;
  int cancels = 0;
  WexoCanvasSizeDialog dialog;

  explicit Harness(double dpi = 300, std::int64_t rows = 200, std::int64_t cols = 300)
      : dialog(rows, cols, dpi, 0x123456,
               {[](std::int64_t r, std::int64_t c, double) {
                  return std::make_pair(static_cast<std::uint64_t>(r * c * 3), std::uint64_t{0});
                },
                [this](const WexoCanvasSizeValues& v) { applied.push_back(v); }, [this] { ++cancels; }}) {}

  // The texts go in before the unit and the mode, and the expected sizes read them in the unit set
  // last, so switching units does not rewrite an entry. The result is rows first, then columns; -1
  // for both means the dialog had no size to offer.
  std::pair<std::int64_t, std::int64_t> size(const char* width, const char* height, int unit, bool relative) {
    dialog.setWidthText(width);
    dialog.setHeightText(height);
    dialog.setUnit(unit);
    dialog.setRelative(relative);
    return dialog.newSize().value_or(std::pair<std::int64_t, std::int64_t>{-1, -1});
  }
};

TEST(CanvasSizeDialog, entries_convert_by_unit_and_mode_and_never_fall_below_one_pixel) {
  struct Case {
    const char* width;
    const char* height;
    int unit;
    bool relative;
    std::int64_t cols, rows;
  };
  // Units 0, 1 and 2 work as pixels, inches and centimetres: 0.5 in unit 2 at 300 dpi is 0.5 /
  // 2.54 * 300 = 59.06, so 59 rows. A relative entry is rounded before it is added: -1.5 becomes
  // -2, and 200 - 2 is 198. Text that is not a number, such as "8,5", keeps the current side.
  const Case cases[] = {
      {"0", "-50", 0, false, 1, 1},        {" 800 ", "8,5", 0, false, 800, 200},
      {"0", "0", 0, true, 300, 200},       {"2.54", "0.5", 2, false, 300, 59},
      {"1.5", "-1.5", 0, false, 2, 1},     {"0", "-1.5", 0, true, 300, 198},
      {"-500", "1", 1, true, 1, 500},      {"1", "0.5", 1, false, 300, 150},
      {"1e300", "1", 0, false, -1, -1},    {"30721", "1", 0, false, -1, -1},
      {"1", "32768", 0, false, -1, -1},    {"30720", "32767", 0, false, 30720, 32767},
  };
  for (const Case& c : cases) {
    Harness h;
    const auto [rows, cols] = h.size(c.width, c.height, c.unit, c.relative);
    EXPECT_EQ(cols, c.cols) << c.width << " x " << c.height << " unit " << c.unit << " relative " << c.relative;
    EXPECT_EQ(rows, c.rows) << c.width << " x " << c.height << " unit " << c.unit << " relative " << c.relative;
  }
  // At zero dpi an entry in inches comes to no pixels, so an absolute size falls to the one-pixel
  // minimum and a relative one changes nothing.
  Harness no_resolution(0);
  using Size = std::pair<std::int64_t, std::int64_t>;
  EXPECT_EQ(no_resolution.size("5", "5", 1, false), (Size{1, 1}));
  EXPECT_EQ(no_resolution.size("5", "5", 1, true), (Size{200, 300}));
}

TEST(CanvasSizeDialog, the_warning_shows_when_either_side_is_cut) {
  Harness h;
  // The width shrinks from 300 to 200 while the height grows, so one cut side is enough.
  h.size("200", "300", 0, false);
  EXPECT_TRUE(h.dialog.clipsCanvas());
  h.size("0", "0", 0, true);
  EXPECT_FALSE(h.dialog.clipsCanvas());
}

TEST(CanvasSizeDialog, extension_colours_and_ok) {
  Harness h;
  EXPECT_EQ(h.dialog.backgroundRGB(), 0x123456u);
  h.dialog.setExtensionChoice(2);
  EXPECT_EQ(h.dialog.backgroundRGB(), 0u);
  h.dialog.setOtherColor({1, 0, 0});
  EXPECT_EQ(h.dialog.extensionChoice(), 3);
  EXPECT_EQ(h.dialog.backgroundRGB(), 0xFF0000u);
  // Components are scaled by 255 and rounded: 0.5 gives 127.5 and so 0x80, and 0.002 gives 0.51
  // and so 0x01.
  h.dialog.setOtherColor({0.5, 0.002, 1});
  EXPECT_EQ(h.dialog.backgroundRGB(), 0x8001FFu);
  h.dialog.setExtensionChoice(0);
  EXPECT_EQ(h.dialog.backgroundRGB(), 0x123456u);
  h.dialog.setAnchor(8);
  h.dialog.setWidthText("310");
  h.dialog.ok();
  ASSERT_EQ(h.applied.size(), 1u);
  EXPECT_EQ(h.applied[0], (WexoCanvasSizeValues{200, 310, 8, 0x123456}));
}

TEST(CanvasSizeDialog, a_size_beyond_the_limits_is_refused_with_a_sentence) {
  Harness h;
  h.dialog.setWidthText("1e300");
  h.dialog.ok();
  EXPECT_TRUE(h.applied.empty());
  EXPECT_EQ(h.dialog.newSizeLine(), "New Size: —");
  ASSERT_TRUE(h.dialog.validationMessage().has_value());
  h.dialog.setWidthText("300");
  EXPECT_FALSE(h.dialog.validationMessage().has_value());
}

TEST(CanvasSizeDialog, reset_restores_the_starting_state_and_calls_nothing) {
  Harness h;
  h.size("12", "13", 3, true);
  h.dialog.setAnchor(0);
  h.dialog.setOtherColor({0, 1, 0});
  h.dialog.setOptionHeld(true);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.dialog.widthText(), "300");
  EXPECT_EQ(h.dialog.heightText(), "200");
  EXPECT_EQ(h.dialog.unit(), 0);
  EXPECT_FALSE(h.dialog.relative());
  EXPECT_EQ(h.dialog.anchor(), 4);
  EXPECT_EQ(h.dialog.extensionChoice(), 0);
  // The reset puts the choice back to 0 but keeps the last other colour, here green.
  EXPECT_EQ(h.dialog.otherColor()[1], 1);
  EXPECT_EQ(h.cancels, 0);
  EXPECT_TRUE(h.applied.empty());
  h.dialog.setOptionHeld(false);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.cancels, 1);
}

}  // namespace
}  // namespace brenlow
