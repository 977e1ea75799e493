// The Channels list: hit testing, selection and options, eye drags, and the
// scrolls it asks for when Quick Mask or new channels appear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/tests/list_view_fixtures.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoDivuzChannelsListView.h"

namespace brenlow {
namespace {

// Feeds rows and pointer events straight into the list view and reads back what it asks for. The
// fixture's delegate logs select, show, hide and options calls as text in calls_, and scroll
// requests leave their y in scrolls_, so order and repeats can be compared. Rows are 52 high: row
// n covers y from 52n up to 52(n + 1), and x tells the eye column from the rest of the row.
WexoDivuzChannelsRowData channel(std::int64_t key, std::string name, bool active = false) {
  WexoDivuzChannelsRowData r;
  r.row = key;
  r.name = std::move(name);
  r.isActive = active;
  return r;
}

class ChannelsList : public ::testing::Test {
 protected:
  ChannelsList() {
    view_.resize(240, 10);
    view_.setScrollRequest([this](const PanelRect& r) { scrolls_.push_back(r.y); });
    WexoDivuzChannelsListDelegate d;
    d.selectRow = [this](std::int64_t row) { calls_.push_back("select " + std::to_string(row)); };
    d.setVisible = [this](bool v, std::int64_t row) { calls_.push_back((v ? "show " : "hide ") + std::to_string(row)); };
    d.optionsForRow = [this](std::int64_t row) { calls_.push_back("options " + std::to_string(row)); };
    view_.setDelegate(d);
  }

  std::vector<WexoDivuzChannelsRowData> rgb() {
    return {channel(0, "RGB", true), channel(1, "Red", true), channel(2, "Green", true), channel(3, "Blue", true)};
  }

  // clickCount stays 1 unless given, so the view has to recognise a repeated click from row and
  // time.
  ListPointer at(double x, double y, double time = 0, int clicks = 1) {
    ListPointer p;
    p.x = x;
    p.y = y;
    p.time = time;
    p.clickCount = clicks;
    return p;
  }

  // Declared before view_, because members are built in order and a widget needs the application
  // to exist first.
  bool app_ = (ensure_qt_test_application(), true);
  WexoDivuzChannelsListView view_;
  std::vector<std::string> calls_;
  std::vector<double> scrolls_;
};

TEST_F(ChannelsList, hit_codes_and_rects) {
  view_.setRowData(rgb());
  // The 44-high thumbnail is centred in the row: 52 + (52 - 44) / 2 = 56.
  EXPECT_EQ(view_.chRectsForIndex(1).thumbRect, (PanelRect{30, 56, 54, 44}));
  EXPECT_EQ(view_.chRectsForIndex(1).nameRect, (PanelRect{89, 52, 145, 52}));
  // 2 is the eye column, 1 the rest of a row, 0 no row: y 208 is the first point below four rows.
  EXPECT_EQ(view_.chHitAt(10, 52 + 20), 2);
  EXPECT_EQ(view_.chHitAt(100, 52 + 20), 1);
  EXPECT_EQ(view_.chHitAt(100, 4 * 52), 0);
  EXPECT_EQ(view_.contentHeight(), 208);
}

// The first rows have nothing to be compared with, so nothing counts as added. The fifth row then
// arrives active and asks for its top, 4 * 52 = 208.
TEST_F(ChannelsList, first_update_scrolls_nothing_and_added_rows_scroll_to_the_active_one) {
  view_.setRowData(rgb());
  EXPECT_TRUE(scrolls_.empty());
  auto rows = rgb();
  for (auto& r : rows) r.isActive = false;
  rows.push_back(channel(4, "Alpha 1", true));
  view_.setRowData(rows);
  EXPECT_EQ(scrolls_, (std::vector<double>{4 * 52}));
}

TEST_F(ChannelsList, quick_mask_scrolls_into_view_once) {
  view_.setRowData(rgb());
  auto rows = rgb();
  rows.push_back(channel(9, "Quick Mask"));
  rows.back().isQuickMask = true;
  rows[0].isActive = false;
  view_.setRowData(rows);
  view_.setRowData(rows);
  // Quick Mask first appearing also adds a row: both scrolls ask for row 4 or the active one.
  ASSERT_FALSE(scrolls_.empty());
  // The scroll follows the row's position, 4, not its key, 9.
  EXPECT_EQ(scrolls_.front(), 4 * 52);
  std::size_t after = scrolls_.size();
  view_.setRowData(rows);
  EXPECT_EQ(scrolls_.size(), after);
}

TEST_F(ChannelsList, two_single_clicks_open_options_unless_another_row_came_between) {
  auto rows = rgb();
  for (auto& r : rows) r.isActive = false;
  view_.setRowData(rows);
  view_.mouseDownAt(at(100, 20, 5.0));
  view_.mouseDownAt(at(100, 20, 5.1));
  EXPECT_EQ(calls_, (std::vector<std::string>{"select 0", "select 0", "options 0"}));
  calls_.clear();
  view_.mouseDownAt(at(100, 20, 6.0));
  view_.mouseDownAt(at(100, 70, 6.1));
  // Only 0.2 after the first press on row 0, but the press at y 70 fell on row 1, so the pair is
  // broken and no options open.
  view_.mouseDownAt(at(100, 20, 6.2));
  EXPECT_EQ(calls_, (std::vector<std::string>{"select 0", "select 1", "select 0"}));
}

TEST_F(ChannelsList, eye_drag_switches_each_channel_once) {
  auto rows = rgb();
  rows[2].visible = false;
  view_.setRowData(rows);
  view_.mouseDownAt(at(10, 20));
  // The first press hides row 0 and makes the whole drag a hide. The points then cross rows 1, 2,
  // 3, 0 and 1: row 2 is hidden already and gives no call, and rows 0 and 1 are not switched back
  // on the way up.
  for (double y : {60.0, 110.0, 170.0, 20.0, 60.0}) view_.mouseDraggedAt(at(12, y));
  view_.mouseUpAt(at(12, 60));
  EXPECT_EQ(calls_, (std::vector<std::string>{"hide 0", "hide 1", "hide 3"}));
}

TEST_F(ChannelsList, right_click_on_the_active_row_does_not_select_again) {
  view_.setRowData(rgb());
  EXPECT_EQ(view_.menuAt(at(100, 20)), nullptr);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(view_.menuAt(at(100, 500)), nullptr);
}

TEST_F(ChannelsList, paints_rows_with_their_thumbnail_frames) {
  view_.setRowData(rgb());
  // The surface starts at row 1 with two pixels to the point, so the pixel read below is list
  // point (40, 78), inside the thumbnail's 30 to 84 by 56 to 100.
  PanelSurface surface(240, 52, 2, 0, 52);
  view_.paintRows(surface.cr(), {0, 52, 240, 52}, testing::darkColours());
  // Without a model the tile keeps its frame with a checkerboard inside.
  EXPECT_EQ(surface.pixel(2 * 40, 2 * 26) >> 24, 0xFFu);
}

}  // namespace
}  // namespace brenlow
