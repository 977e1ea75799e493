// The vector canvas's right-click menu: its entries, when each is enabled
// and the request each sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_context_menu.h"

namespace skiabridge {

TEST(CanvasContextMenu, entries_are_enabled_only_when_their_command_can_run) {
  // The states differ by position: the first flag is false only in raster, the number is 0 in none
  // and pasteable, the third flag goes with paste, and the last two are set in group and raster.
  CanvasMenuState none{true, 0, false, false, false};
  CanvasMenuState pasteable{true, 0, true, false, false};
  CanvasMenuState paths{true, 2, false, false, false};
  CanvasMenuState group{true, 1, false, true, true};
  CanvasMenuState raster{false, 1, true, true, true};
  // The state is held by reference, so the named states above have to outlive the table. Raster
  // has one selected and every later flag set, yet copy is off, which shows that the first flag
  // alone can block it.
  struct Case {
    const char* command;
    const CanvasMenuState& state;
    bool enabled;
  };
  const Case cases[] = {
      {"paste", none, false},           {"paste", pasteable, true},       {"copy", pasteable, false},
      {"cut", paths, true},             {"delete", paths, true},          {"group", paths, true},
      {"ungroup", paths, false},        {"ungroup", group, true},         {"reset_transform", paths, false},
      {"reset_transform", group, true}, {"move_top", paths, true},        {"move_bottom", paths, true},
      {"move_up", none, false},         {"opacity", paths, true},         {"opacity", none, false},
      {"reset_pivot", group, true},    {"reset_pivot", none, false},    {"fit_rect", group, false},       {"copy", raster, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(canvas_menu_enabled(c.command, c.state), c.enabled);
  }
}

TEST(CanvasContextMenu, entries_send_editor_or_window_requests) {
  struct Case {
    const char* command;
    int value;
    bool window;
    const char* name;
  };
  // Editor requests keep the command's name, with a value joined on where there is one: opacity
  // with 30 becomes "opacity:30". Window requests get a different name, so move_top is sent as
  // x_bring_to_front.
  const Case cases[] = {
      {"cut", 0, false, "cut"},           {"reset_transform", 0, false, "reset_transform"},
      {"opacity", 30, false, "opacity:30"}, {"group", 0, true, "x_group"},
      {"move_top", 0, true, "x_bring_to_front"}, {"move_down", 0, true, "x_send_backward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CanvasMenuRequest request;
    ASSERT_TRUE(canvas_menu_request(c.command, c.value, &request));
    EXPECT_EQ(request.window, c.window);
    EXPECT_EQ(request.name, c.name);
  }
  CanvasMenuRequest request;
  ASSERT_TRUE(canvas_menu_request("reset_pivot", 0, &request));
  EXPECT_TRUE(request.canvas) << "the canvas runs it itself";
  std::vector<std::string> titles;
  for (const CanvasMenuEntry& e : canvas_menu_entries()) titles.push_back(e.title);
  // Only the two ends of the menu are pinned, so entries between them can change without touching
  // this test, while the opacity list below has to match in full and in order.
  EXPECT_EQ(titles.front(), "Cut");
  EXPECT_EQ(titles.back(), "Fit Frame to Text");
  EXPECT_EQ(canvas_menu_opacities(), (std::vector<int>{100, 90, 75, 50, 30, 25, 10, 0}));
}

}  // namespace skiabridge
