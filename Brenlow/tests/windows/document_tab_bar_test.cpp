// The document tab bar: the shared order across windows, layout and
// overflow, middle truncation, clicks, drags with tear-off and Escape, the
// settle animation, the Document Tab menu and the thumbnail cache.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/tests/list_view_fixtures.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/views/document_tab_order.h"
#include "Brenlow/views/document_tab_thumbnails.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace brenlow {
namespace {

// Drives a tab bar through direct calls with coordinates, so the tests need no real mouse, and
// checks it through geometry, item order and recorded delegate calls. The fixture builds a 500 by
// 26 bar whose delegate appends a word and an identifier to one list, which lets a test compare
// which calls came and in what order. Tab order is shared by the bars of the process, so each
// fixture starts by emptying it. Geometry is read after a layout, and a drag is a press, one or
// more moves, then a release or a cancel.
WexoDocumentTabItem item(std::string id, std::string title, bool selected = false) {
  WexoDocumentTabItem it;
  it.identifier = std::move(id);
  it.title = std::move(title);
  it.selected = selected;
  return it;
}

class TabBar : public ::testing::Test {
 protected:
  TabBar() {
    bar_ = std::make_unique<WexoDocumentTabBarView>();
    bar_->resize(500, 26);
    WexoDocumentTabBarDelegate d;
    d.didSelectIdentifier = [this](const std::string& id) { calls_.push_back("select " + id); };
    d.didCloseIdentifier = [this](const std::string& id) { calls_.push_back("close " + id); };
    d.didTearOffIdentifier = [this](const std::string& id, double, double) { calls_.push_back("tear " + id); };
    // Only "b" has a file path, which lets the menu test see the file entry appear. The fixture
    // never creates the file itself.
    d.fileURLForIdentifier = [this](const std::string& id) { return id == "b" ? files_ / "b.png" : std::filesystem::path(); };
    bar_->setDelegate(d);
    // With no other bar alive, an empty list empties the shared order, so
    // earlier tests' documents do not order this test's.
    bar_->setItems({});
  }

  // Four documents with titles wide enough that they share the bar.
  std::vector<WexoDocumentTabItem> four() {
    return {item("a", "Alpha document.png", true), item("b", "Beta document.png"), item("c", "Gamma document.png"),
            item("d", "Delta document.png")};
  }
  std::vector<std::string> ids(const WexoDocumentTabBarView& bar) {
    std::vector<std::string> out;
    for (const auto& it : bar.items()) out.push_back(it.identifier);
    return out;
  }
  // Takes a position in the current layout, not an identifier. Layout runs again on each call, so
  // once a drag has reordered the tabs the same index can mean another document.
  double centreOf(std::size_t i) {
    bar_->computeLayout();
    const PanelRect& r = bar_->geometry()[i].tabRect;
    return r.x + r.w / 2;
  }

  // Members are initialised in declaration order, so the Qt application exists before the
  // constructor body builds the widget, which cannot be created without one.
  bool app_ = (ensure_qt_test_application(), true);
  korvi::testing::TempDir files_;
  std::unique_ptr<WexoDocumentTabBarView> bar_;
  std::vector<std::string> calls_;
};

TEST_F(TabBar, tabs_share_the_bar_then_overflow_at_minimum_width) {
  std::vector<WexoDocumentTabItem> items;
  for (int i = 0; i < 4; ++i) items.push_back(item(std::to_string(i), std::string(40, 'W')));
  bar_->setItems(items);
  bar_->computeLayout();
  // Four tabs of 120 points take 480 of the 500, so nothing needs to scroll.
  for (const TabGeom& g : bar_->geometry()) EXPECT_EQ(g.tabRect.w, 120);
  EXPECT_FALSE(bar_->overflow());
  EXPECT_EQ(bar_->maxScroll(), 0);
  items.clear();
  for (int i = 0; i < 10; ++i) items.push_back(item(std::to_string(i), std::string(40, 'W')));
  bar_->setItems(items);
  bar_->computeLayout();
  // Ten tabs at the 93 point minimum take 930 points before any spacing, so they cannot fit in 500
  // and the bar scrolls instead of narrowing them further.
  for (const TabGeom& g : bar_->geometry()) EXPECT_EQ(g.tabRect.w, 93);
  EXPECT_TRUE(bar_->overflow());
  EXPECT_EQ(bar_->maxScroll(), 462);
  // Narrow tabs have no thumbnail and the title starts 9 points in.
  EXPECT_TRUE(bar_->geometry()[0].thumbRect.empty());
  EXPECT_EQ(bar_->geometry()[0].titleRect.x, bar_->geometry()[0].tabRect.x + 9);
  // The sign is reversed: a negative delta moves the scroll offset forward.
  bar_->scrollBy(-10);
  EXPECT_EQ(bar_->scroll(), 10);
}

TEST_F(TabBar, empty_title_measures_empty_but_shows_untitled) {
  bar_->setItems({item("a", "")});
  bar_->computeLayout();
  EXPECT_EQ(bar_->geometry()[0].tabRect.w, 93);
  // The width comes from the empty title, so the tab stays at the minimum and the placeholder may
  // itself be shortened. Either outcome passes.
  EXPECT_EQ(bar_->geometry()[0].titleText.rfind("Untitled", 0) == 0 || bar_->geometry()[0].titleTruncated, true);
}

TEST_F(TabBar, middle_truncation_tries_shorter_heads_and_tails) {
  std::vector<std::string> tried;
  // Reports every candidate as too wide for the limit of 5, so the whole search runs and its order
  // is recorded.
  auto width = [&tried](std::string_view t) {
    tried.emplace_back(t);
    return 1000.0;
  };
  EXPECT_EQ(middleTruncated("abcdefghijkl", 5, width), "a\xE2\x80\xA6");
  // The head loses two characters for each one the tail gains, up to three (11+0, 9+1, 7+2, 5+3).
  // Then head and tail shrink in turn down to 2+0. The final "a…" is returned without being
  // measured, so it is missing from this list.
  std::vector<std::string> expected = {"abcdefghijkl", "abcdefghijk…", "abcdefghi…l", "abcdefg…kl", "abcde…jkl", "abcd…jkl",
                                       "abcd…kl",      "abc…kl",       "abc…l",       "ab…l",       "ab…"};
  EXPECT_EQ(tried, expected);
  // Counts bytes, so the ellipsis costs 3. For "abcdefgh" at 7, "abc…gh" is 8 bytes and fails,
  // while "abc…h" is exactly 7 and fits. For "ab" at 1 even the last resort is too wide, yet it is
  // still returned.
  auto count = [](std::string_view t) { return static_cast<double>(t.size()); };
  EXPECT_EQ(middleTruncated("short", 10, count), "short");
  EXPECT_EQ(middleTruncated("ab", 1, count), "a\xE2\x80\xA6");
  EXPECT_EQ(middleTruncated("abcdefgh", 7, count), "abc\xE2\x80\xA6h");
  // A character and its combining mark stay together.
  EXPECT_EQ(middleTruncated("e\xCC\x81xyz", 0, count), "e\xCC\x81\xE2\x80\xA6");
}

TEST_F(TabBar, detail_shows_only_when_the_full_title_fits_beside_it) {
  auto it = item("a", "T");
  // The first step is too wide for the tab and the second is empty, so the third is the one shown.
  // The tooltip still uses the first, full step.
  it.detailSteps = {std::string(200, 'x'), "", "detail"};
  bar_->setItems({it});
  bar_->computeLayout();
  EXPECT_EQ(bar_->geometry()[0].detailText, "detail");
  EXPECT_EQ(bar_->geometry()[0].titleText, "T");
  EXPECT_EQ(bar_->toolTipText().toStdString(), "");
  // The tooltip belongs to the hovered tab, so it is empty until the pointer is over one.
  bar_->updateHover(bar_->geometry()[0].tabRect.x + 3, 10);
  EXPECT_EQ(bar_->toolTipText().toStdString(), "T " + std::string(200, 'x'));
}

TEST_F(TabBar, order_is_shared_between_windows) {
  WexoDocumentTabBarView other;
  other.resize(500, 26);
  auto items = four();
  bar_->setItems(items);
  // The second bar selects another document, which shows that the selection may differ per window
  // while the order is common.
  for (auto& it : items) it.selected = it.identifier == "c";
  other.setItems(items);
  bar_->pressAt(centreOf(0), 10);
  // Ten points is past the drag threshold, so this move starts the drag and the next one carries
  // the tab past "b" and "c".
  bar_->dragTo(centreOf(0) + 10, 10);
  bar_->dragTo(centreOf(2) + 30, 10);
  EXPECT_EQ(ids(*bar_), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(ids(other), (std::vector<std::string>{"a", "b", "c", "d"})) << "others follow only the committed order";
  // The release commits the order, and only then does the other bar change.
  bar_->releaseAt(centreOf(2), 10, 0, 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"select a"}));
  EXPECT_EQ(ids(other), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(WexoDocumentTabBarView::sharedTabOrder(), (std::vector<std::string>{"b", "c", "a", "d"}));
  // A new document is appended at the end of the shared order.
  items.push_back(item("e", "Epsilon"));
  // Only the second bar is given "e". It joins the end of the dragged order, not the order of the
  // list passed in.
  other.setItems(items);
  EXPECT_EQ(ids(other), (std::vector<std::string>{"b", "c", "a", "d", "e"}));
}

TEST_F(TabBar, clicks_select_on_the_same_tab_and_close_only_in_the_close_box) {
  bar_->setItems(four());
  bar_->pressAt(centreOf(1), 10);
  bar_->releaseAt(centreOf(1) + 2, 10, 0, 0);
  // Pressed on one tab and released on another without a drag: neither is selected.
  bar_->pressAt(centreOf(1), 10);
  bar_->releaseAt(centreOf(2), 10, 0, 0);
  const PanelRect close = bar_->geometry()[2].closeRect;
  bar_->updateHover(close.x + 8, close.y + 8);
  bar_->pressAt(close.x + 8, close.y + 8);
  bar_->releaseAt(close.x + 8, close.y + 8, 0, 0);
  // Pressed in the close box but released 20 points left of it, so nothing closes. The middle
  // click below closes its tab without a press and release pair.
  bar_->pressAt(close.x + 8, close.y + 8);
  bar_->releaseAt(close.x - 20, close.y + 8, 0, 0);
  bar_->middleClickAt(centreOf(3), 10);
  EXPECT_EQ(calls_, (std::vector<std::string>{"select b", "close c", "close d"}));
}

TEST_F(TabBar, drags_start_at_four_points) {
  bar_->setItems(four());
  bar_->pressAt(centreOf(1), 10);
  // Moving 3.9 on both axes is about 5.5 points in a straight line, yet no drag starts, so the
  // threshold is not the diagonal distance. Exactly 4 points sideways is enough.
  bar_->dragTo(centreOf(1) + 3.9, 13.9);
  EXPECT_FALSE(bar_->dragging());
  bar_->dragTo(centreOf(1) + 4, 10);
  EXPECT_TRUE(bar_->dragging());
  bar_->cancelDrag();
}

TEST_F(TabBar, drops_far_from_the_bar_and_escape_restore_the_order) {
  for (int variant = 0; variant < 3; ++variant) {
    // The old bar is destroyed by this assignment, before the empty list is set below. Were it
    // still alive, the shared order would not be emptied between variants.
    bar_ = std::make_unique<WexoDocumentTabBarView>();
    bar_->resize(500, 26);
    WexoDocumentTabBarDelegate d;
    d.didSelectIdentifier = [this](const std::string& id) { calls_.push_back("select " + id); };
    if (variant == 2) d.didTearOffIdentifier = [this](const std::string& id, double, double) { calls_.push_back("tear " + id); };
    bar_->setDelegate(d);
    bar_->setItems({});
    bar_->setItems(four());
    // The recorded calls outlive each pass of the loop, so they are cleared for the next variant.
    calls_.clear();
    std::vector<std::string> before = ids(*bar_);
    bar_->pressAt(centreOf(0), 10);
    bar_->dragTo(centreOf(3) + 60, 10);
    // Proves the drag really reordered the tabs, otherwise the final comparison with the old order
    // would show nothing.
    EXPECT_NE(ids(*bar_), before);
    if (variant == 0) {
      // This variant has no tear-off handler, so a release 30 points above the bar only puts the
      // order back.
      bar_->releaseAt(centreOf(3), -30, 0, 0);
      EXPECT_TRUE(calls_.empty());
    } else if (variant == 1) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(bar_.get(), &escape);
      EXPECT_FALSE(bar_->dragging());
    } else {
      // 29 points below the bar's lower edge, with a handler set, turns the drag into a tear-off
      // before the button is released.
      bar_->dragTo(centreOf(3), 26 + 29);
      EXPECT_TRUE(bar_->tearing());
      bar_->releaseAt(centreOf(3), 26 + 29, 0, 0);
      EXPECT_EQ(calls_, (std::vector<std::string>{"tear a"}));
    }
    EXPECT_EQ(ids(*bar_), before) << variant;
  }
}

TEST_F(TabBar, settle_covers_seven_eighths_at_half_time) {
  bar_->setItems(four());
  bar_->pressAt(centreOf(0), 10);
  bar_->dragTo(centreOf(0) + 30, 10);
  double from = bar_->dragX();
  bar_->releaseAt(centreOf(0) + 30, 10, 0, 0);
  ASSERT_TRUE(bar_->settling());
  // Passing the start time in keeps the animation independent of the real clock.
  bar_->startSettleAt(0, 100.0);
  // startSettleAt started from the last drag position again.
  double to = bar_->geometry()[0].tabRect.x;
  bar_->stepSettle(100.06);
  // A cubic ease-out leaves (1 - 0.5) cubed, or 0.125, of the way at half time, so 0.875 is
  // covered.
  EXPECT_NEAR(bar_->dragX(), from + (to - from) * 0.875, 1e-9);
  bar_->stepSettle(100.2);
  EXPECT_FALSE(bar_->settling());
}

TEST_F(TabBar, setting_items_during_a_drag_keeps_the_screen_order_or_cancels) {
  bar_->setItems(four());
  bar_->pressAt(centreOf(0), 10);
  bar_->dragTo(centreOf(1) + 40, 10);
  std::vector<std::string> onScreen = ids(*bar_);
  auto items = four();
  // A new title with the same identifiers keeps the drag, and the order on screen wins over the
  // order of the list passed in.
  items[3].title = "Renamed";
  bar_->setItems(items);
  EXPECT_TRUE(bar_->dragging());
  EXPECT_EQ(ids(*bar_), onScreen);
  // Removing "d", which is not the dragged tab, still cancels: a changed set of documents ends the
  // drag.
  items.pop_back();
  bar_->setItems(items);
  EXPECT_FALSE(bar_->dragging());
}

TEST_F(TabBar, document_tab_menu_lists_requests_in_tab_order) {
  bar_->setItems({item("a", "A"), item("b", "B", true), item("c", "C")});
  bar_->computeLayout();
  auto menu = bar_->menuItemsAt(centreOf(1), 10);
  // Captures the menu by reference, so after the reassignment below it searches the new menu.
  // Pointers it returned earlier must not be used past that point.
  auto find = [&menu](const std::string& title) -> const TabMenuItem* {
    for (const auto& m : menu) {
      if (m.title == title) return &m;
    }
    return nullptr;
  };
  ASSERT_NE(find("Close All"), nullptr);
  // The selected tab "b" is put last and the others keep their tab order. The menu opened over
  // empty space below gives the same list, so it is the selection that counts, not the clicked
  // tab.
  EXPECT_EQ(std::get<std::vector<std::string>>(find("Close All")->represented), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(std::get<std::vector<std::string>>(find("Close Others")->represented), (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(find("New Document\xE2\x80\xA6")->enabled);
  EXPECT_FALSE(find("Move to New Window")->enabled) << "window groups are not available";
  EXPECT_NE(find("Show in File Manager"), nullptr);
  EXPECT_EQ(bar_->menuTab(), 1);
  bar_->performMenuItem(*find("Close All"));
  EXPECT_EQ(calls_, (std::vector<std::string>{"close a", "close c", "close b"}));
  bar_->menuDidClose();
  EXPECT_EQ(bar_->menuTab(), -1);

  // Right of the three short tabs, so no tab is under the pointer: entries about one tab are
  // disabled, and the file entry is left out.
  menu = bar_->menuItemsAt(490, 10);
  EXPECT_FALSE(find("Close")->enabled);
  EXPECT_FALSE(find("Close Others")->enabled);
  EXPECT_TRUE(find("Close All")->enabled);
  EXPECT_EQ(std::get<std::vector<std::string>>(find("Close All")->represented), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(find("Show in File Manager"), nullptr);
}

TEST_F(TabBar, thumbnail_keys_and_the_48_entry_cache) {
  EXPECT_EQ(DocumentTabThumbnails::pixelsFor(16, 2), 32);
  // 16 times 0.25 would be 4, but the result is held at 8.
  EXPECT_EQ(DocumentTabThumbnails::pixelsFor(16, 0.25), 8);
  // The time in the key is whole seconds after subtracting 978307200, so 12.4 becomes 12. A
  // missing time gives 0.
  EXPECT_EQ(DocumentTabThumbnails::key("/x/a.png", 978307200 + 12.4, 32), "/x/a.png|12|32");
  EXPECT_EQ(DocumentTabThumbnails::key("/x/a.png", std::nullopt, 32), "/x/a.png|0|32");
  DocumentTabThumbnails& cache = DocumentTabThumbnails::shared();
  auto image = [] {
    return TabThumbnail(svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, 2, 2));
  };
  // Storing 49 images in 48 places drops the oldest. The cache is shared by the process, but this
  // many new keys pushes out whatever was there before.
  for (int i = 0; i < 49; ++i) cache.store("test-key-" + std::to_string(i), image());
  EXPECT_FALSE(cache.cached("test-key-0"));
  EXPECT_TRUE(cache.cached("test-key-1"));
  EXPECT_TRUE(cache.cached("test-key-48"));
  cache.fail("failed-key");
  cache.request("/nonexistent", "failed-key", 32);
  EXPECT_FALSE(cache.pending("failed-key")) << "a failed key is never asked again";
}

TEST_F(TabBar, thumbnail_of_a_real_file_arrives_from_the_worker) {
  korvi::testing::TempDir dir;
  std::filesystem::path png = dir / "pic.png";
  const svgscene::cairo::Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 32));
  ASSERT_EQ(cairo_surface_write_to_png(s.get(), png.c_str()), CAIRO_STATUS_SUCCESS);
  TabThumbnail direct = loadTabThumbnail(png, 32);
  ASSERT_NE(direct, nullptr);
  // The longer side is fitted to 32 and the shape kept, so 64 by 32 becomes 32 by 16.
  EXPECT_EQ(cairo_image_surface_get_width(direct.get()), 32);
  EXPECT_EQ(cairo_image_surface_get_height(direct.get()), 16);
  DocumentTabThumbnails& cache = DocumentTabThumbnails::shared();
  // The first request returns nothing and starts the load. The image shows up in the cache only
  // while events run, hence the wait below.
  EXPECT_EQ(cache.thumbnail(png, std::nullopt, 32), nullptr);
  std::string key = DocumentTabThumbnails::key(png, std::nullopt, 32);
  EXPECT_TRUE(run_events_until([&] { return cache.cached(key); }, std::chrono::seconds(10)));
  EXPECT_EQ(loadTabThumbnail(dir / "missing.png", 32), nullptr);
}

TEST_F(TabBar, paints_background_hairline_and_tabs_light_and_dark) {
  struct Case {
    PanelColours colours;
    std::uint32_t background, hairline;
  };
  const Case cases[] = {{testing::lightColours(), 0xFFDADADA, 0xFFBDBDBD}, {testing::darkColours(), 0xFF2C2C2C, 0xFF464646}};
  for (const Case& c : cases) {
    // Needed on the second pass too, since the bar still holds the four tabs of the first.
    bar_->setItems({});
    PanelSurface empty(500, 26, 1);
    bar_->paintBar(empty.cr(), c.colours);
    EXPECT_EQ(empty.pixel(250, 10), c.background);
    EXPECT_EQ(empty.pixel(250, 25), c.hairline);
    bar_->setItems(four());
    PanelSurface full(500, 26, 2);
    bar_->paintBar(full.cr(), c.colours);
    // This surface has scale 2, so positions in points are doubled to reach pixels.
    EXPECT_EQ(full.pixel(2 * 497, 2 * 10), c.background) << "right of the tabs";
    EXPECT_NE(full.pixel(2 * 20, 2 * 13), c.background) << "the selected tab is filled";
  }
}

}  // namespace
}  // namespace brenlow
