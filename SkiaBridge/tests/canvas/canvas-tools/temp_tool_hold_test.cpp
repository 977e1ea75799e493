// Temporary tool holds on their own: which keys swap which tool, and the
// tool coming back when the keys come up, at once or after a drag.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SkiaBridge/canvas-tools/temp_tool_hold.h"

namespace skiabridge {

// Feeds TempToolHold the modifier keys and the tool in use, and checks which tool it asks for.
// reconcile answers with the tool to switch to, or nothing when the current one stays; its last
// two arguments say that the button is down and that a pen path is being drawn. The first test
// asks a fresh hold once per row, while the second carries one hold through whole sequences,
// passing in the tool that the hold last handed out.
TEST(TempToolHold, keys_choose_the_guest_tool_for_the_base_tool) {
  struct Case {
    const char* what;
    bool command, control, option;
    const char* base;
    const char* lastArrow;
    std::optional<std::string> tool;
  };
  // The Ctrl rows set the command flag and the Meta rows the control flag. The last arrow matters
  // only over a shape: Ctrl over the pen gives direct selection although the last arrow was
  // select.
  const Case cases[] = {
      {"Ctrl over select swaps to direct selection", true, false, false, "select", "select", "directselect"},
      {"Ctrl over direct selection swaps back", true, false, false, "directselect", "select", "select"},
      {"Ctrl over the pen is direct selection", true, false, false, "path", "select", "directselect"},
      {"Ctrl over a shape is the last arrow", true, false, false, "rect", "directselect", "directselect"},
      {"Meta over a shape is the last arrow", false, true, false, "ellipse", "select", "select"},
      {"Meta over an arrow does nothing", false, true, false, "select", "select", std::nullopt},
      {"Alt with Ctrl is the zoom", true, false, true, "rect", "select", "zoom"},
      {"Alt with Meta is the zoom", false, true, true, "path", "select", "zoom"},
      {"Alt alone does nothing", false, false, true, "rect", "select", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new hold for each row, because a hold remembers its base tool between calls.
    TempToolHold hold;
    EXPECT_EQ(hold.reconcile(c.command, c.control, c.option, c.base, c.lastArrow, false, false), c.tool);
  }
}

TEST(TempToolHold, the_tool_comes_back_when_the_keys_come_up_or_after_the_drag) {
  TempToolHold hold;
  EXPECT_EQ(hold.reconcile(true, false, false, "rect", "select", false, false), "select");
  // The tool in use is now the guest, but the base stays rect, which is why the release below
  // returns to rect and not to select.
  EXPECT_EQ(hold.reconcile(true, false, true, "select", "select", false, false), "zoom") << "handed over";
  EXPECT_EQ(hold.reconcile(false, false, false, "zoom", "select", false, false), "rect") << "the base tool";
  EXPECT_FALSE(hold.holding());

  EXPECT_EQ(hold.reconcile(true, false, false, "rect", "select", false, false), "select");
  EXPECT_EQ(hold.reconcile(false, false, false, "select", "select", true, false), std::nullopt)
      << "nothing switches while the button is down";
  // The keys came up during the drag, so the return waited for the button. It is handed out once,
  // and asking again gives nothing.
  EXPECT_EQ(hold.buttonReleased(), "rect");
  EXPECT_EQ(hold.buttonReleased(), std::nullopt);

  EXPECT_EQ(hold.reconcile(true, false, false, "path", "select", false, true), std::nullopt)
      << "a pen path being drawn keeps its pen";
  // A hold is started over the line tool first, so that drop has a base tool to forget.
  EXPECT_EQ(hold.reconcile(false, true, false, "line", "select", false, false), "select");
  hold.drop();
  EXPECT_EQ(hold.restore(), std::nullopt) << "a tool chosen by hand ends the hold without going back";
}

}  // namespace skiabridge
