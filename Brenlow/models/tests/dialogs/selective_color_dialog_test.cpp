// The Selective Color dialog headless: the ink table through cells, the
// family shown, the method, presets, the ink field's text rules and the
// drawn slider's values, the closure orders of Preview, Reset, Cancel and
// OK; and Image ▸ Adjust ▸ Selective Color over a real facade as one step.
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/tests/adjust_commands_bench.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {
namespace {

// Turns values into one comparable line: the non-zero cells as row.column=value in table order,
// then the method. Row 0, column 0 at 12 with Relative gives "f0.0=12 rel", and a table of zeros
// gives just "rel".
std::string text_of(const WexoSelectiveColorValues& v) {
  std::string out;
  for (std::size_t i = 0; i < v.adjust.size(); ++i)
    for (std::size_t j = 0; j < v.adjust[i].size(); ++j)
      if (v.adjust[i][j] != 0) out += "f" + std::to_string(i) + "." + std::to_string(j) + "=" + std::to_string(v.adjust[i][j]) + " ";
  return out + (v.relative ? "rel" : "abs");
}

// Writes the four closures into one list, so a test can compare their order as well as their
// arguments. The closures hold this, so a Heard has to outlive the dialog it serves and must not
// move.
struct Heard {
  std::vector<std::string> calls;
  WexoSelectiveColorDialog::Closures closures() {
    return {[this](const WexoSelectiveColorValues& v) { calls.push_back("preview " + text_of(v)); },
            [this] { calls.push_back("reset"); },
            [this](const WexoSelectiveColorValues& v) { calls.push_back("apply " + text_of(v)); },
            [this] { calls.push_back("cancel"); }};
  }
};

TEST(SelectiveColorDialog, ink_field_reads_shows_and_steps_values) {
  struct Parse {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // The literals are split after the escapes because a hex escape takes in every hex digit that
  // follows: \x92 directly before 25 would be read as one escape. Plus signs in front are skipped,
  // yet a minus after a plus gives no value. Numbers out of range are clamped, so 250 reads as
  // 100, whereas a fraction is refused.
  const Parse parses[] = {{"\xE2\x88\x92" "25", -25}, {" 30 %", 30}, {"+7", 7},     {"250", 100},
                          {"-250", -100},             {"abc", std::nullopt},        {"", std::nullopt},
                          {"\xC2\xA0" "12\xC2\xA0", 12}, {"++3", 3}, {"+-+3", std::nullopt}, {"1.5", std::nullopt}};
  for (const Parse& p : parses) EXPECT_EQ(WexoSelectiveColorInkField::parseEntry(p.text), p.value) << p.text;
  EXPECT_EQ(WexoSelectiveColorInkField::shownText(30), "+30");
  EXPECT_EQ(WexoSelectiveColorInkField::shownText(0), "0");
  EXPECT_EQ(WexoSelectiveColorInkField::shownText(-7), "-7");
  struct Step {
    std::int64_t base;
    bool up, shift, alt;
    std::int64_t result;
  };
  // Shift steps by 10 and the result is clamped: 95 + 10 ends at 100. Alt steps by 1 and wins over
  // Shift, so 5 with both gives 6.
  const Step steps[] = {{95, true, true, false, 100}, {-95, false, true, false, -100}, {5, true, false, true, 6},
                        {5, true, true, true, 6},     {5, false, false, false, 4}};
  for (const Step& s : steps)
    EXPECT_EQ(WexoSelectiveColorInkField::step(s.base, s.up, s.shift, s.alt), s.result) << s.base;
  EXPECT_EQ(selectiveColorSliderValue(0, 200), -100);
  EXPECT_EQ(selectiveColorSliderValue(200, 200), 100);
  EXPECT_EQ(selectiveColorSliderValue(100, 200), 0);
  // The track is inset by 8 at both ends, which leaves 200 − 16 = 184 of travel. Three quarters of
  // it is 0.75 × 200 − 100 = 50. Position 0 lies before the track and clamps to −100.
  EXPECT_EQ(selectiveColorSliderValue(8 + 184 * 0.75, 200), 50);
}

TEST(SelectiveColorDialog, edits_preview_at_once_and_closures_keep_their_order) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  Heard heard;
  WexoSelectiveColorDialog dialog(heard.closures());
  dialog.seedAdjust(WexoSelectiveColorValues{}.adjust);
  dialog.seedRelative(true);
  dialog.appear(defaults);
  EXPECT_TRUE(heard.calls.empty()) << "nothing stored: no preview on appearance";
  EXPECT_EQ(dialog.family(), 0);
  dialog.setCell(0, 1);
  dialog.setCell(0, 12);
  EXPECT_FALSE(dialog.setCell(0, 12)) << "the same value calls nothing";
  // Changing the family adds no entry to the calls: it selects the row that cell and setCell work
  // on and leaves the values alone.
  dialog.setFamily(4);
  EXPECT_EQ(dialog.cell(0), 0) << "Blues shows its own row";
  // Clamped before it is stored, which is why the preview below reports f4.3=100.
  dialog.setCell(3, 400);
  EXPECT_EQ(dialog.cell(3), 100);
  dialog.setRelative(false);
  dialog.setRelative(false);
  dialog.setRelative(false);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview f0.0=1 rel", "preview f0.0=12 rel",
                                                   "preview f0.0=12 f4.3=100 rel", "preview f0.0=12 f4.3=100 abs"}))
      << "choosing Absolute twice previews once";
  heard.calls.clear();
  // Unticking reports reset. The cell edit that follows is kept but stays silent, and ticking the
  // box again previews the whole table, including that 9.
  dialog.setPreviewEnabled(false);
  dialog.setCell(1, 9);
  dialog.setPreviewEnabled(true);
  dialog.setOptionHeld(true);
  // With Option held this is Reset. It brings no preview of the zeroed table; "preview rel" comes
  // later, when the box is ticked again.
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.values(), WexoSelectiveColorValues{}) << "Reset: nine zero rows and Relative";
  EXPECT_EQ(dialog.family(), 4) << "the family stays";
  dialog.setPreviewEnabled(false);
  dialog.cancelOrReset();
  dialog.setOptionHeld(false);
  dialog.setPreviewEnabled(true);
  // With Option released this is Cancel, which reports reset before cancel so the preview is gone
  // by the time the dialog ends. OK reports apply with no reset in front of it.
  dialog.cancelOrReset();
  dialog.ok();
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"reset", "preview f0.0=12 f4.1=9 f4.3=100 abs", "reset", "reset", "preview rel",
                                      "reset", "cancel", "apply rel"}));
}

TEST(SelectiveColorDialog, presets_round_halves_away_and_a_stored_default_previews_once) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  // The key names a row and an ink: c is column 0, y column 2 and k column 3. A relative of 0.0
  // means Absolute, and a number stored as text, as "40" is here, is read too.
  ASSERT_TRUE(storePresetValues({{"relative", 0.0}, {"f2.y", 12.5}, {"f3.c", -12.5}, {"f8.k", "40"}},
                                WexoSelectiveColorDialog::kPresetControl, kDefaultPresetName, defaults));
  Heard heard;
  WexoSelectiveColorDialog dialog(heard.closures());
  // Gives each of the nine rows a 5 in its first column, so a key the preset lacks can be told
  // from one that was zeroed.
  dialog.seedAdjust(WexoSelectiveColorTable(9, {5, 0, 0, 0}));
  dialog.appear(defaults);
  // The preset is applied as a whole and previewed once, not once per key.
  EXPECT_EQ(heard.calls.size(), 1u);
  EXPECT_FALSE(dialog.relative());
  EXPECT_EQ(dialog.adjust()[2][2], 13);
  EXPECT_EQ(dialog.adjust()[3][0], -13);
  EXPECT_EQ(dialog.adjust()[8][3], 40);
  EXPECT_EQ(dialog.adjust()[0][0], 5) << "keys absent from the preset keep their values";
  const WexoPresetValues captured = dialog.presetValues();
  // Nine rows of four inks make 36 keys, and relative is the 37th. What is captured is the rounded
  // 13, not the 12.5 that was stored.
  EXPECT_EQ(captured.size(), 37u);
  EXPECT_EQ(captured.at("f2.y"), WexoPresetValue(13.0));
  WexoSelectiveColorTable blacks(9, std::vector<std::int64_t>(4, 0));
  blacks[8][3] = 55;
  // The table is flattened row by row, so row 8, column 3 lands at index 8 × 4 + 3 = 35, the last
  // of 36.
  const std::vector<std::int32_t> rows = int32Rows(blacks);
  ASSERT_EQ(rows.size(), 36u);
  EXPECT_EQ(rows.back(), 55);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), 35);
}

TEST(SelectiveColorCommand, ok_corrects_the_layer_in_one_step_and_cancel_leaves_it) {
  AdjustCommandsBench bench(8, 2, 3, 0xC03020);
  auto& model = bench.model;
  // A reference, so later checks see the bench's current state rather than a copy from before the
  // dialog opened.
  const bool& open = bench.open;
  std::shared_ptr<WexoSelectiveColorDialog> shown;
  bench.hooks.presentSelectiveColor = bench.keep(shown);
  auto commands = bench.commands();
  // Looks the pixel up through the model at each call, so no plane pointer is held across a
  // preview, a cancel or an applied step.
  const auto red = [&] { return model->divuzDocument()->background_layer()->planes[0].row(0)[3]; };
  const std::uint8_t opening = red();
  commands->dispatch("selective-color");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title(), "Selective Color");
  shown->setCell(0, 100);
  // The edit alone arms a preview on the model; no OK is needed for that.
  EXPECT_TRUE(model->tonal().previewArmed());
  shown->cancelOrReset();
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(red(), opening);
  // Emptied so that the next ASSERT_TRUE proves a second dialog was presented, not that the first
  // is still held.
  shown.reset();
  // Read after the cancelled round and before the edit. A cursor exactly one higher at the end
  // shows that the preview of the cell added no step of its own.
  const std::int64_t cursor = model->undoCursor();
  commands->dispatch("selective-color");
  ASSERT_TRUE(shown);
  shown->setCell(0, 100);
  shown->ok();
  EXPECT_FALSE(open);
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Selective Color");
  EXPECT_LT(red(), opening) << "more cyan in the reds takes red away";
}

}  // namespace
}  // namespace brenlow
