/*
 * Drives a pin warp editing session through pointer events and checks the pins, history, preview
 * and filter arguments that result. A session first needs begin() with an RGBA picture; after that
 * a pointerDown places or grabs a pin, pointerDrag moves its target and pointerUp ends the
 * gesture. Pins keep a source point p and a target q in picture pixels, and filterArguments()
 * turns both into percentages. Settings such as the mode live apart from the pins and outlast a
 * change of picture.
 */
#include "Brenlow/models/warps/WexoPinWarpSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brenlow {
namespace {

std::vector<std::uint8_t> picture(int cols, int rows) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(cols * rows * 4));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      std::uint8_t* px = &p[static_cast<std::size_t>((y * cols + x) * 4)];
      // The cast wraps past 255, so x = 52 gives 260 - 256 = 4. The three channels follow
      // different patterns, which makes a shifted pixel show up in a comparison.
      px[0] = static_cast<std::uint8_t>(x * 5);
      px[1] = static_cast<std::uint8_t>(y * 9);
      px[2] = static_cast<std::uint8_t>((x ^ y) * 3);
      px[3] = 255;
    }
  return p;
}

WexoPinWarpSession open(int cols, int rows) {
  WexoPinWarpSession s;
  const std::vector<std::uint8_t> p = picture(cols, rows);
  std::string error;
  // ASSERT_TRUE can't be used in a function that returns a value, hence EXPECT_TRUE. The pixel
  // buffer ends with this function, so the tests rely on the session not needing it after begin().
  EXPECT_TRUE(s.begin(p.data(), p.size(), cols, rows, 0, 0, cols, rows, &error)) << error;
  return s;
}

TEST(PinWarpSession, settings_clamp_and_report_only_real_changes) {
  WexoPinWarpSession s;
  EXPECT_TRUE(s.setMode(7));
  EXPECT_EQ(s.mode(), 2);
  EXPECT_TRUE(s.setMode(-1));
  EXPECT_EQ(s.mode(), 0);
  EXPECT_FALSE(s.setMode(0));
  EXPECT_TRUE(s.setAlpha(3));
  EXPECT_EQ(s.alpha(), 2);
  EXPECT_TRUE(s.setAlpha(0.1));
  EXPECT_EQ(s.alpha(), 0.5);
  // The return value compares the clamped value with the current one: 0.2 becomes 0.5, which is
  // already set, so nothing changed.
  EXPECT_FALSE(s.setAlpha(0.2));
  EXPECT_FALSE(s.setEdgeMode(1));
  EXPECT_TRUE(s.setEdgeMode(9));
  EXPECT_EQ(s.edgeMode(), 2);
}

TEST(PinWarpSession, a_placed_and_dragged_pin_is_exported_in_percent) {
  WexoPinWarpSession s = open(200, 100);
  // On a 200 by 100 picture, p at (50, 25) is 25 % on both axes, and the drag to (100, 50) puts q
  // at 50 % on both while p stays.
  ASSERT_TRUE(s.pointerDown(50, 25, false));
  s.pointerDrag(100, 50);
  s.pointerUp();
  const std::map<std::string, double> args = s.filterArguments();
  EXPECT_EQ(args.at("pin_count"), 1);
  EXPECT_EQ(args.at("pin0_px"), 25);
  EXPECT_EQ(args.at("pin0_py"), 25);
  EXPECT_EQ(args.at("pin0_qx"), 50);
  EXPECT_EQ(args.at("pin0_qy"), 50);
  EXPECT_EQ(args.at("pin0_fixed"), 0);
  EXPECT_EQ(args.at("mode"), 0);
  EXPECT_EQ(args.at("edge"), 1);

  // Option-click fixes it and sends it back; a drag frees it again.
  ASSERT_TRUE(s.pointerDown(100, 50, true));
  EXPECT_TRUE(s.pins()[0].fixed);
  EXPECT_EQ(s.pins()[0].qx, 50);
  // The pin is grabbed at (50, 25) because the Option-click moved its target back onto its source.
  s.pointerDown(50, 25, false);
  s.pointerDrag(60, 30);
  s.pointerUp();
  EXPECT_FALSE(s.pins()[0].fixed);
  EXPECT_EQ(s.pins()[0].qx, 60);
}

TEST(PinWarpSession, every_pin_change_is_undoable_and_the_history_keeps_256) {
  WexoPinWarpSession s = open(100, 100);
  s.pointerDown(10, 10, false);
  s.pointerUp();
  const auto placed = s.pins();
  s.pointerDown(10, 10, false);  // a click on the pin without moving it
  s.pointerUp();
  EXPECT_TRUE(s.canUndo());
  // The click counts as a step of its own although nothing moved. This undo therefore gives back
  // the same single pin, and the next one removes it.
  s.undoPinChange();
  EXPECT_EQ(s.pins().size(), placed.size());
  EXPECT_EQ(s.pins()[0].qx, placed[0].qx);
  s.undoPinChange();
  EXPECT_TRUE(s.pins().empty());
  s.redoPinChange();
  EXPECT_EQ(s.pins().size(), 1u);

  s.clearSelection();
  EXPECT_FALSE(s.deleteSelected());

  WexoPinWarpSession many = open(100, 100);
  many.pointerDown(50, 50, false);
  many.pointerUp();
  for (int k = 0; k < 299; ++k) {
    // Pressing exactly on the current target grabs the one pin instead of placing another. With
    // the first placement that makes 300 changes, of which the oldest 44 fall out of the history.
    many.pointerDown(many.pins()[0].qx, many.pins()[0].qy, false);
    many.pointerDrag(50 + k % 7, 50);
    many.pointerUp();
  }
  int undone = 0;
  while (many.canUndo()) {
    many.undoPinChange();
    ++undone;
  }
  EXPECT_EQ(undone, 256);
}

TEST(PinWarpSession, the_preview_is_live_up_to_24_pins_and_64_is_the_limit) {
  WexoPinWarpSession s = open(800, 800);
  for (int k = 0; k < 25; ++k) {
    ASSERT_TRUE(s.pointerDown(10 + 15 * k, 10 + 15 * k, false));
    s.pointerUp();
  }
  EXPECT_FALSE(s.previewIsLive());
  // A newly placed pin is the selected one, so this removes the 25th and brings the count back to
  // 24.
  EXPECT_TRUE(s.deleteSelected());
  EXPECT_TRUE(s.previewIsLive());
  for (int k = 24; k < 64; ++k) {
    // Forty more pins go into a grid of four rows, 30 pixels apart and well below the diagonal, so
    // that each press places a pin and doesn't grab one.
    ASSERT_TRUE(s.pointerDown(20 + 30 * ((k - 24) % 10), 600 + 30 * ((k - 24) / 10), false));
    s.pointerUp();
  }
  EXPECT_EQ(s.pins().size(), 64u);
  EXPECT_FALSE(s.pointerDown(700, 100, false));
  EXPECT_EQ(s.pins().size(), 64u);

  // A new picture keeps the settings and drops pins and history.
  s.setMode(2);
  const std::vector<std::uint8_t> p = picture(30, 20);
  std::string error;
  // One byte short of 30 * 20 * 4 = 2400. A refused picture must leave the running session as it
  // was, pins included.
  EXPECT_FALSE(s.begin(p.data(), p.size() - 1, 30, 20, 0, 0, 30, 20, &error));
  EXPECT_EQ(error, "The Pin Warp picture could not be created.");
  EXPECT_EQ(s.pins().size(), 64u);
  ASSERT_TRUE(s.begin(p.data(), p.size(), 30, 20, 0, 0, 30, 20, &error));
  EXPECT_TRUE(s.pins().empty());
  EXPECT_FALSE(s.canUndo());
  EXPECT_EQ(s.mode(), 2);
}

TEST(PinWarpSession, unmoved_pins_preview_the_reduced_picture_unchanged) {
  WexoPinWarpSession s = open(64, 48);
  std::vector<std::uint8_t> plain, pinned;
  std::int32_t w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(s.renderPreview(&plain, &w, &h, &error)) << error;
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 24);
  // Pins are given in full picture pixels, although the preview is half as wide and half as high.
  for (const auto& [x, y] : {std::pair{10.0, 10.0}, std::pair{50.0, 12.0}, std::pair{30.0, 40.0}}) {
    s.pointerDown(x, y, false);
    s.pointerUp();
  }
  ASSERT_TRUE(s.renderPreview(&pinned, &w, &h, &error)) << error;
  // With each target on its source the warp has nothing to move, so the bytes must match exactly
  // and not just roughly.
  EXPECT_EQ(pinned, plain);
  s.pointerDown(30, 40, false);
  s.pointerDrag(34, 36);
  s.pointerUp();
  ASSERT_TRUE(s.renderPreview(&pinned, &w, &h, &error)) << error;
  EXPECT_NE(pinned, plain);
}

TEST(PinWarpSession, the_pins_label_counts_in_the_singular_only_for_one_pin) {
  WexoPinWarpSession s = open(200, 200);
  EXPECT_EQ(s.pinsLabel(), "0 pins");
  ASSERT_TRUE(s.pointerDown(20, 20, false));
  s.pointerUp();
  EXPECT_EQ(s.pinsLabel(), "1 pin");
  ASSERT_TRUE(s.pointerDown(120, 120, false));
  s.pointerUp();
  EXPECT_EQ(s.pinsLabel(), "2 pins");
  EXPECT_TRUE(s.deleteSelected());
  EXPECT_EQ(s.pinsLabel(), "1 pin");
}

TEST(PinWarpSession, a_failed_commit_names_the_filter_before_the_message) {
  EXPECT_EQ(WexoPinWarpSession::commitFailureText("Out of memory."), "Pin Warp: Out of memory.");
  // An empty message gets a general text, so the user never sees a bare prefix.
  EXPECT_EQ(WexoPinWarpSession::commitFailureText(""), "Pin Warp: the filter could not be applied");
}

}  // namespace
}  // namespace brenlow
