/*
 * Drives the rotate dialog without a window and checks what reaches its closures. Text goes in
 * through setAngleText, then ok, the preview box or cancelOrReset acts on it, and the recording
 * closures of the harness show which angle, if any, came out. The angle is read loosely: text
 * without a usable number counts as 0, which OK refuses. Option decides whether cancelOrReset
 * resets the text or cancels.
 */
#include "Brenlow/models/dialogs/WexoRotateDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brenlow {
namespace {

// The closures capture this, so a Harness must stay where it was built. The vectors and counters
// come before the dialog because members are initialised in declaration order and the closures
// write to them.
struct Harness {
  std::vector<double> previews, applied, asked;
  int resets = 0, cancels = 0;
  // The size closure gives no size for 0 degrees and otherwise the unequal pair 100, 200, so
  // swapped sides would show up in the canvas line.
  WexoRotateDialog dialog{{[this](double degrees) -> std::optional<std::pair<long long, long long>> {
                             asked.push_back(degrees);
                             if (degrees == 0) return std::nullopt;
                             return std::make_pair(100LL, 200LL);
                           },
                           [this](const WexoRotateValues& v) { previews.push_back(v.degrees); },
                           [this] { ++resets; }, [this](const WexoRotateValues& v) { applied.push_back(v.degrees); },
                           [this] { ++cancels; }}};
};

TEST(RotateDialog, ok_checks_the_angle_and_passes_it_unchanged) {
  struct Case {
    const char* text;
    const char* message;  // empty: accepted
    double angle;
  };
  // Spaces around a number are dropped, but a leading newline or a trailing degree sign makes the
  // text read as 0. Hexadecimal floats count: 0x1p4 is 1 × 2^4 = 16.
  const Case cases[] = {
      {"0", "An angle of 0° would not rotate anything.", 0},
      {"", "An angle of 0° would not rotate anything.", 0},
      {"abc", "An angle of 0° would not rotate anything.", 0},
      {"45°", "An angle of 0° would not rotate anything.", 0},
      {"\n45", "An angle of 0° would not rotate anything.", 0},
      {"inf", "An angle of 0° would not rotate anything.", 0},
      {" 45 ", "", 45},
      {"-90", "", -90},
      {"359.995", "", 359.995},
      {"0x1p4", "", 16},
      {"360", "The angle must be a number from -359.99 to 359.99.", 0},
      {"-360", "The angle must be a number from -359.99 to 359.99.", 0},
      {"1e3", "The angle must be a number from -359.99 to 359.99.", 0},
  };
  for (const Case& c : cases) {
    Harness h;
    h.dialog.setAngleText(c.text);
    h.dialog.ok();
    if (*c.message == '\0') {
      ASSERT_EQ(h.applied.size(), 1u) << c.text;
      EXPECT_EQ(h.applied[0], c.angle);
      EXPECT_FALSE(h.dialog.validationMessage().has_value());
    } else {
      EXPECT_TRUE(h.applied.empty()) << c.text;
      EXPECT_EQ(h.dialog.validationMessage(), c.message) << c.text;
    }
  }
}

TEST(RotateDialog, preview_follows_the_box_and_typing_takes_it_back_once) {
  Harness h;
  h.dialog.setPreviewEnabled(true);
  EXPECT_FALSE(h.dialog.previewEnabled());
  EXPECT_TRUE(h.previews.empty());
  h.dialog.setAngleText("10");
  h.dialog.setPreviewEnabled(true);
  EXPECT_TRUE(h.dialog.previewEnabled());
  EXPECT_EQ(h.previews, (std::vector<double>{10}));
  // The first change takes the preview back and unticks the box; the second finds it off, so
  // resets stays at 1.
  h.dialog.setAngleText("105");
  h.dialog.setAngleText("10");
  EXPECT_EQ(h.resets, 1);
  EXPECT_FALSE(h.dialog.previewEnabled());
  h.dialog.setPreviewEnabled(true);
  h.dialog.setPreviewEnabled(false);
  EXPECT_EQ(h.resets, 2);
}

TEST(RotateDialog, reset_unticks_the_preview_and_cancel_calls_back) {
  Harness h;
  h.dialog.setAngleText("17");
  h.dialog.setPreviewEnabled(true);
  h.dialog.setOptionHeld(true);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.dialog.angleText(), "0");
  EXPECT_FALSE(h.dialog.previewEnabled());
  EXPECT_EQ(h.resets, 1);
  // A second Reset has no preview to take back, so the reset closure stays silent.
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.resets, 1);
  EXPECT_EQ(h.cancels, 0);
  h.dialog.setOptionHeld(false);
  h.dialog.cancelOrReset();
  EXPECT_EQ(h.cancels, 1);
}

TEST(RotateDialog, the_canvas_line_shows_width_first_and_never_asks_for_turns_of_360_or_more) {
  Harness h;
  EXPECT_EQ(h.dialog.canvasLine(), "");
  h.dialog.setAngleText("30");
  EXPECT_EQ(h.dialog.canvasLine(), "New canvas: 200 px × 100 px");
  // Forgets the question asked for 30, so that the final check counts just what 720 and 1e400
  // cause.
  h.asked.clear();
  h.dialog.setAngleText("720");
  EXPECT_EQ(h.dialog.canvasLine(), "");
  h.dialog.setAngleText("1e400");
  EXPECT_EQ(h.dialog.canvasLine(), "");
  EXPECT_TRUE(h.asked.size() == 1 && h.asked[0] == 0) << "1e400 reads as 0; 720 is never asked";
}

}  // namespace
}  // namespace brenlow
