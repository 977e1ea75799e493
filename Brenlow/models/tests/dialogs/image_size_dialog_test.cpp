/*
 * Drives the image size dialog's model through text edits and switches, then looks at the accepted
 * numbers, the displayed texts and what ok() hands to its callback. Field text and accepted value
 * are separate state: a refused entry stays visible while the last good number remains in force.
 * Constrained edits change width and height together, and turning resampling off returns both to
 * the document's pixels. A small harness supplies the size and resolution rules and records
 * confirmations and cancels.
 */
#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace brenlow {
namespace {

struct Harness {
  std::vector<WexoImageSizeValues> applied;
  int cancels = 0;
  // Declared last so that applied and cancels exist before the dialog gets callbacks that write to
  // them. Those callbacks hold this harness's address, so a harness must not be copied or moved.
  WexoImageSizeDialog dialog;

  Harness(std::int64_t rows = 2000, std::int64_t cols = 3000, double dpi = 300)
      : dialog(rows, cols, dpi,
               {[](std::int64_t r, std::int64_t c, double) {
                  // Three bytes per pixel: 2000 × 3000 × 3 is 18,000,000 bytes, or 17.2M, and the
                  // doubled second value gives the 34.3M with layers.
                  const std::uint64_t flat = static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(c) * 3;
                  return std::make_pair(flat, flat * 2);
                },
                [](double lpi, std::int64_t quality) {
                  if (lpi <= 0) return 0.0;
                  return quality == 0 ? std::min(lpi, 72.0) : quality == 2 ? 2 * lpi : 1.5 * lpi;
                },
                [this](const WexoImageSizeValues& v) { applied.push_back(v); }, [this] { ++cancels; }}) {}
};

TEST(ImageSizeDialog, opens_on_the_documents_size_with_print_size_in_inches) {
  Harness h;
  EXPECT_EQ(h.dialog.currentDetailLine(), "Width: 3000 px    Height: 2000 px    Resolution: 300 ppi");
  EXPECT_EQ(h.dialog.printSizeText(), "10 × 6.67");
  EXPECT_EQ(h.dialog.currentSizeLine(), "Current Size: 17.2M (34.3M with layers)");
  h.dialog.setUnit(0);
  EXPECT_EQ(h.dialog.printSizeText(), "3000 × 2000");
  EXPECT_EQ(WexoImageSizeDialog::interpolationItems()[0].code, 3);
}

TEST(ImageSizeDialog, proportions_follow_the_documents_own_size) {
  Harness h;
  h.dialog.editWidth(" 1500 ");
  EXPECT_EQ(h.dialog.newCols(), 1500);
  EXPECT_EQ(h.dialog.newRows(), 1000);
  EXPECT_EQ(h.dialog.rowsText(), "1000");
  // 999 × 3000 / 2000 is 1498.5, which rounds up to 1499.
  h.dialog.editHeight("999");
  EXPECT_EQ(h.dialog.newCols(), 1499);
  h.dialog.setConstrain(false);
  h.dialog.editWidth("10");
  EXPECT_EQ(h.dialog.newRows(), 999);
  EXPECT_EQ(h.dialog.newCols(), 10);
}

TEST(ImageSizeDialog, unreadable_or_out_of_range_sizes_keep_the_last_accepted_values) {
  Harness h;
  for (const char* text : {"", "12.5", "0", "-4", "30721", "abc"}) {
    h.dialog.editWidth(text);
    EXPECT_EQ(h.dialog.colsText(), text);
    EXPECT_EQ(h.dialog.newCols(), 3000) << text;
    EXPECT_EQ(h.dialog.newRows(), 2000) << text;
  }
  // 30000 wide would make the constrained height 20000: fine; 2 rows high
  // would make the width 3: fine; a height over 32767 is refused.
  h.dialog.editHeight("32768");
  EXPECT_EQ(h.dialog.newRows(), 2000);
  // A tall document whose proportional width would pass 30720.
  Harness tall(100, 1000);
  // 3100 × 1000 / 100 asks for a width of 31000, so the whole edit is refused and the height stays
  // at 100 too.
  tall.dialog.editHeight("3100");
  EXPECT_EQ(tall.dialog.newRows(), 100);
  EXPECT_EQ(tall.dialog.newCols(), 1000);
  h.dialog.ok();
  ASSERT_EQ(h.applied.size(), 1u);
  EXPECT_EQ(h.applied[0], (WexoImageSizeValues{2000, 3000, 300, true, 3}));
}

TEST(ImageSizeDialog, resolution_changes_print_size_only_and_resample_off_restores_the_pixels) {
  Harness h;
  h.dialog.editWidth("1500");
  h.dialog.editResolution("72.5");
  EXPECT_EQ(h.dialog.newDPI(), 72.5);
  EXPECT_EQ(h.dialog.newCols(), 1500);
  h.dialog.editResolution("0");
  h.dialog.editResolution("inf");
  EXPECT_EQ(h.dialog.newDPI(), 72.5);
  // The typed 1500 is dropped here for good: switching resampling on again starts from 3000. The
  // 72.5 resolution survives, as the applied values show.
  h.dialog.setResample(false);
  EXPECT_EQ(h.dialog.newCols(), 3000);
  EXPECT_EQ(h.dialog.colsText(), "3000");
  h.dialog.setResample(true);
  EXPECT_EQ(h.dialog.newCols(), 3000);
  h.dialog.setResample(false);
  h.dialog.ok();
  ASSERT_EQ(h.applied.size(), 1u);
  EXPECT_EQ(h.applied[0], (WexoImageSizeValues{2000, 3000, 72.5, false, 3}));
}

TEST(ImageSizeDialog, auto_resolution_goes_through_the_resolution_rule) {
  struct Case {
    const char* lpi;
    std::int64_t quality;
    double dpi;
    const char* text;
  };
  // 133 × 1.5 is 199.5 and arrives as 200. Unreadable "abc" leaves 133 in force, hence 2 × 133 =
  // 266. An entry of 0 makes the harness rule return 0, which the resolution field shows but the
  // dialog does not accept, so 300 stays.
  for (const Case& c : {Case{"133", 0, 72, "72"}, Case{"133", 1, 200, "200"}, Case{"133", 2, 266, "266"},
                        Case{"abc", 2, 266, "266"}, Case{"0", 1, 300, "0"}}) {
    Harness h;
    h.dialog.setShowAuto(true);
    h.dialog.setAutoLPIText(c.lpi);
    h.dialog.setAutoQuality(c.quality);
    h.dialog.applyAuto();
    EXPECT_FALSE(h.dialog.showAuto());
    EXPECT_EQ(h.dialog.newDPI(), c.dpi) << c.lpi << " " << c.quality;
    EXPECT_EQ(h.dialog.dpiText(), c.text);
  }
}

TEST(ImageSizeDialog, reset_restores_sizes_and_boxes_but_keeps_unit_and_popover_settings) {
  Harness h;
  h.dialog.editWidth("100");
  h.dialog.setConstrain(false);
  h.dialog.setInterpRaw(4);
  h.dialog.setUnit(2);
  h.dialog.setAutoLPIText("150");
  // With Option held, cancelOrReset() resets and does not call the cancel callback; once it is
  // released, the same call cancels.
  h.dialog.setOptionHeld(true);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.cancels, 0);
  EXPECT_EQ(h.dialog.newCols(), 3000);
  EXPECT_TRUE(h.dialog.constrain());
  EXPECT_EQ(h.dialog.interpRaw(), 3);
  EXPECT_EQ(h.dialog.unit(), 2);
  EXPECT_EQ(h.dialog.autoLPIText(), "150");
  h.dialog.setOptionHeld(false);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.cancels, 1);
}

TEST(ImageSizeDialog, a_document_without_size_cannot_be_confirmed) {
  Harness h(0, 0, 0);
  h.dialog.ok();
  EXPECT_TRUE(h.applied.empty());
  EXPECT_EQ(h.dialog.validationMessage(), "Width, height and resolution must be greater than zero.");
  h.dialog.editResolution("72");
  EXPECT_FALSE(h.dialog.validationMessage().has_value());
}

}  // namespace
}  // namespace brenlow
