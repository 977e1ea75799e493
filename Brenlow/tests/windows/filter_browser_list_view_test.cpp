// The Filters palette's self-drawn list: row layout under section headers,
// hit testing of rows and stars, the selection keys, clicks and double
// clicks, Ctrl+D, typing into the search, and the palette's row and options
// menus over the favourites and recents in the user defaults.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "Brenlow/palettes/WexoFilterBrowserListView.h"
#include "Brenlow/palettes/WexoFilterBrowserPanel.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Checks the filter list first by itself, in a small host window with a search field, and then
// inside the Filters palette. Rows made here go in through setItems, mouse and key events go to
// the list, and its callbacks write into Told, which the tests compare with exact lists. A row
// uses its id as its title too, and a header is simply a row with a section title. The palette
// test works on the shared user defaults instead, so the favourites and recents are removed again
// after each test.
WexoFilterBrowserItem row(const char* id, bool header = false, bool favourite = false) {
  WexoFilterBrowserItem item;
  item.filterId = id;
  item.title = id;
  item.subtitle = "Blur";
  if (header) item.sectionTitle = "Section";
  item.favourite = favourite;
  return item;
}

// What the list's callbacks reported, in order. Tests assign {} to it to start counting afresh.
struct Told {
  std::vector<std::string> selected, activated, starred;
  int cancelled = 0;
};

// The search field stands beside the list because unhandled typing is expected to end up there.
// Keys are sent by key(), clicks by QTest.
class FilterListFixture : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    host = std::make_unique<QWidget>();
    // The layout hands both widgets to host, which deletes them; search and list are plain
    // borrowed pointers.
    auto* column = new QVBoxLayout(host.get());
    search = new QLineEdit;
    search->setAccessibleName("wexo.filters.search");
    list = new WexoFilterBrowserListView;
    column->addWidget(search);
    column->addWidget(list);
    host->resize(240, 400);
    list->callbacks.didSelect = [this](const std::string& id) { told.selected.push_back(id); };
    list->callbacks.didActivate = [this](const std::string& id) { told.activated.push_back(id); };
    list->callbacks.didToggleFavourite = [this](const std::string& id) { told.starred.push_back(id); };
    list->callbacks.didCancel = [this] { ++told.cancelled; };
    host->show();
    settle();
  }
  void TearDown() override {
    // These keys live in the process-wide defaults, and left there they would reach the next test.
    for (const char* k : {WexoFilterBrowserVM::kFavouritesKey, WexoFilterBrowserVM::kRecentsKey})
      platform::UserDefaults::shared().remove(k);
    host.reset();
    PaletteFixture::TearDown();
  }

  // Sends a key press straight to the list, so it need not hold the focus. The event is handled
  // before this returns, and callers can check told at once.
  void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(list, &press);
  }

  std::unique_ptr<QWidget> host;
  QLineEdit* search = nullptr;
  WexoFilterBrowserListView* list = nullptr;
  Told told;
};

}  // namespace

TEST_F(FilterListFixture, rows_lay_out_under_their_headers_and_hits_tell_rows_stars_and_gaps_apart) {
  list->setItems({row("a", true), row("b"), row("c", true)});
  // A header band is 22 high and a row 46: a starts at 22, b at 22 + 46 = 68, and c at 68 + 46 +
  // 22 = 136, which puts the end at 182.
  EXPECT_EQ(list->rowTops(), (std::vector<double>{22, 68, 136}));
  EXPECT_EQ(list->contentHeight(), 182);
  EXPECT_GE(list->height(), 182);

  const QRectF star = list->starRectAt(1);
  // The star is a square of 24, 5 in from the right edge and centred on the row: its top is 68 +
  // 23 - 12 = 79.
  EXPECT_EQ(star, QRectF(list->width() - 5 - 24, 68 + 23 - 12, 24, 24));
  // Neither a row nor the -1 that stands for no row, so the checks show that hitAt really writes
  // it.
  int index = -2;
  EXPECT_EQ(list->hitAt(star.center(), &index), WexoFilterBrowserListView::Hit::star);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list->hitAt(QPointF(60, 80), &index), WexoFilterBrowserListView::Hit::row);
  EXPECT_EQ(list->hitAt(QPointF(60, 10), &index), WexoFilterBrowserListView::Hit::none) << "a header band";
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list->hitAt(QPointF(60, 190)), WexoFilterBrowserListView::Hit::none) << "below the last row";
  // Three rows have the indexes 0 to 2, so 3 is just past the end and gives a null rectangle.
  EXPECT_TRUE(list->rowRectAt(3).isNull());

  // A click on a header selects nothing; on the star it toggles without
  // selecting; on the text it selects; again on it tells nothing new.
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(60, 10));
  QTest::mouseClick(list, Qt::LeftButton, {}, star.center().toPoint());
  EXPECT_TRUE(told.selected.empty());
  EXPECT_EQ(told.starred, std::vector<std::string>{"b"});
  EXPECT_TRUE(list->selectedFilterId().empty());
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(60, 80));
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(60, 80));
  EXPECT_EQ(told.selected, std::vector<std::string>{"b"});
  EXPECT_EQ(list->selectedFilterId(), "b");

  // A double click on another row selects it once, then activates it.
  QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(60, 150));
  EXPECT_EQ(told.selected, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(told.activated, std::vector<std::string>{"c"});

  // The pointer's row is the hover row until it leaves; new rows forget it.
  QTest::mouseMove(list, QPoint(60, 30));
  EXPECT_EQ(list->hoverRow(), 0);
  // The old hover index could point at a different filter among the new rows, so it goes back to
  // -1.
  list->setItems({row("a"), row("b")});
  EXPECT_EQ(list->hoverRow(), -1);
}

TEST_F(FilterListFixture, keys_move_the_selection_within_the_rows_and_send_the_rest_on) {
  // One key press: the selection before it, the key, and the selection expected after it.
  struct Case {
    const char* start;
    int key;
    const char* expected;
  };
  // Ten rows r0..r9; "zz" is a selection no row has.
  const Case cases[] = {
      {"zz", Qt::Key_Down, "r0"},  {"zz", Qt::Key_Up, "r9"},     {"r3", Qt::Key_Down, "r4"},
      {"r3", Qt::Key_Up, "r2"},    {"r5", Qt::Key_PageDown, "r9"}, {"r2", Qt::Key_PageUp, "r0"},
      {"r5", Qt::Key_Home, "r0"},  {"r5", Qt::Key_End, "r9"},
  };
  std::vector<WexoFilterBrowserItem> rows;
  std::vector<std::string> ids;
  for (int k = 0; k < 10; ++k) ids.push_back("r" + std::to_string(k));
  for (const std::string& id : ids) rows.push_back(row(id.c_str()));
  list->setItems(rows);
  for (const Case& c : cases) {
    list->setSelectedFilterId(c.start);
    // Cleared after the selection is set, so that just the key's own report is counted.
    told = {};
    key(c.key);
    EXPECT_EQ(list->selectedFilterId(), c.expected) << c.start << " key " << c.key;
    // One report for each press, also where a page step is stopped at the first or last row.
    EXPECT_EQ(told.selected, std::vector<std::string>{c.expected}) << c.start << " key " << c.key;
  }

  list->setSelectedFilterId("r4");
  told = {};
  key(Qt::Key_Return);
  // "\x04" is the control character that Ctrl+D carries as its text; the list must take it as a
  // command, not as typing.
  key(Qt::Key_D, Qt::ControlModifier, "\x04");
  key(Qt::Key_Escape);
  EXPECT_EQ(told.activated, std::vector<std::string>{"r4"});
  EXPECT_EQ(told.starred, std::vector<std::string>{"r4"});
  EXPECT_EQ(told.cancelled, 1);

  // A plain "d" is typing: it goes to the search field.
  key(Qt::Key_D, Qt::NoModifier, "d");
  EXPECT_EQ(search->text(), "d");
  EXPECT_EQ(told.starred.size(), 1u);

  // No rows: nothing moves, activates or toggles.
  list->setItems({});
  told = {};
  // The keys are cast to int so that the braces hold the type key() takes.
  for (int code : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_Return)})
    key(code);
  key(Qt::Key_D, Qt::ControlModifier, "\x04");
  EXPECT_EQ(list->contentHeight(), 0);
  EXPECT_TRUE(told.selected.empty() && told.activated.empty() && told.starred.empty());
}

TEST_F(FilterListFixture, row_menu_and_options_menu_change_the_stored_favourites_and_recents) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  defaults.remove(WexoFilterBrowserVM::kFavouritesKey);
  // Stored before the palette is shown, with the favourites emptied, so the menu starts from a
  // known state: one recent filter, not yet a favourite.
  defaults.set(WexoFilterBrowserVM::kRecentsKey, nlohmann::json::array({"motion_blur"}));
  manager_->showPalette("Filters", nullptr);
  settle();
  QWidget* frame = manager_->ensurePanel("Filters");
  auto* panel = frame->findChild<WexoFilterBrowserPanel*>("WexoFilterBrowserPanel");
  ASSERT_TRUE(panel);

  // The caller owns the menu that row_menu returns.
  std::unique_ptr<QMenu> menu(panel->row_menu("motion_blur"));
  QStringList titles;
  for (QAction* a : menu->actions()) titles << (a->isSeparator() ? "—" : a->text());
  EXPECT_EQ(titles, (QStringList{"Add to Favourites", "—", "Apply Filter"}));
  EXPECT_FALSE(menu->actions().back()->isEnabled()) << "no document takes the filter";
  menu->actions().front()->trigger();
  EXPECT_EQ(WexoFilterBrowserVM::loadFavourites(), std::vector<std::string>{"motion_blur"});
  // The menu is built anew because its first title depends on whether the filter is a favourite at
  // that moment.
  menu.reset(panel->row_menu("motion_blur"));
  EXPECT_EQ(menu->actions().front()->text(), "Remove from Favourites");

  auto* chrome = frame->findChild<WexoPaletteChromeView*>();
  // findChild looks only at descendants, so the frame itself is tried when none of them is the
  // chrome.
  if (!chrome) chrome = dynamic_cast<WexoPaletteChromeView*>(frame);
  ASSERT_TRUE(chrome && chrome->options_menu());
  QAction* clear_recents = nullptr;
  QAction* clear_favourites = nullptr;
  for (QAction* a : chrome->options_menu()->actions()) {
    if (a->text() == "Clear Recent Filters") clear_recents = a;
    if (a->text() == "Clear Favourites") clear_favourites = a;
  }
  ASSERT_TRUE(clear_recents && clear_favourites);
  clear_recents->trigger();
  EXPECT_TRUE(WexoFilterBrowserVM::loadRecents().empty());
  EXPECT_EQ(WexoFilterBrowserVM::loadFavourites().size(), 1u) << "the other list stays";
  clear_favourites->trigger();
  EXPECT_TRUE(WexoFilterBrowserVM::loadFavourites().empty());
  // Clearing has to reach the rows in the shared model as well as the stored list, or their stars
  // would stay lit.
  for (const WexoFilterBrowserItem& item : WexoFilterBrowserVM::shared().items()) EXPECT_FALSE(item.favourite);
}

}  // namespace brenlow
