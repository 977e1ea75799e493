// The font family picker, its button and the style pop-up on screen, over a
// native vector document with a selected text: the list opens from the
// button, searches, previews the active row live, commits on Return or a
// click as one undo step and restores on Escape; the button's menu, the
// font menu helpers and the style pop-up's rebuilds.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoFontFamilyButton.h"
#include "Brenlow/controls/WexoFontFamilyListWidget.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/controls/WexoFontPopUpButton.h"
#include "Brenlow/controls/WexoFontStylePopUp.h"
#include "Brenlow/palettes/font_menus.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/text/WexoFontFamilyList.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The tests rely on three values here: family_attr() finds the text by its id "t", SetUp() selects
// it by nid 1, and its family equals the initial `selection`, so a preview shows as a difference
// from "DejaVu Sans".
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"12\">Hello</text>"
    "</g></svg>";

// Each test gets its own defaults file, engine and document with the text selected. The pickers
// write to `selection` and `commits` through callbacks, so a test can compare three things after
// each step: what the document shows, what was chosen and what was reported.
class FontPickerWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // The preview is one object shared by the process. Cancelling it here and in TearDown() keeps
    // a session that one test left armed from reaching the next.
    WexoFontPreview::shared().cancel();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
    // Node ids belong to the scene that bootMaster() has just built, so the selection can be
    // looked up only after it.
    engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  }
  void TearDown() override { WexoFontPreview::shared().cancel(); }

  // Walks the master scene with a stack of its own and returns the family of the element with id
  // "t". A live preview changes this attribute too, so the answer is what the text shows now,
  // committed or not. "<missing>" tells a lost element from an empty attribute.
  std::string family_attr() {
    std::vector<const svgscene::Node*> stack{&engine->native_model->masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == "t") return n->attr("font-family");
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return "<missing>";
  }
  // Previews must leave this at 0, while a commit adds one label. That is how the tests tell a
  // family that is merely shown from one that can be undone.
  std::size_t steps() { return engine->native_model->undoStackLabels().size(); }

  // The callbacks capture the fixture, and the config points at its recents and defaults, so a
  // picker must be gone before the fixture is. The tests see to that by parenting it to a window
  // local to the test body.
  WexoFontFamilyPicker::Config picker_config() {
    WexoFontFamilyPicker::Config config;
    config.families = fontFamilyPickerEntries({"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}, selection,
                                              false, recents.families());
    config.selection = {[this] { return selection; }, [this](std::string s) { selection = std::move(s); }};
    // This is a second owner of the engine: resetting the fixture's pointer alone would leave the
    // picker with a working one.
    config.bridge = engine;
    config.previewText = "Hello";
    config.onCommit = [this](const std::string& f, bool mustApply) { commits.push_back({f, mustApply}); };
    config.recents = &recents;
    config.defaults = &defaults;
    return config;
  }
  void open(WexoFontFamilyPicker& picker) {
    QTest::mouseClick(picker.familyButton()->button(), Qt::LeftButton);
    // The keys of the tests are sent to the search field, so the helper waits up to two seconds
    // until the list exists and that field has the focus.
    ASSERT_TRUE(run_events_until([&] { return picker.list() && picker.list()->searchField()->hasFocus(); }, 2s));
  }
  void key(WexoFontFamilyPicker& picker, Qt::Key k) {
    QTest::keyClick(picker.list()->searchField(), k);
    // Lets the event loop run, so that a preview started by the key has reached the document
    // before the test reads family_attr().
    run_events_for(80ms);
  }

  // The order of these members matters. Each is built from the one before it: the defaults file
  // lies in `dir`, `prefs` reads `defaults`, and `recents` reads `prefs`. Destruction runs the
  // other way, so the engine goes before the settings it was given pointers to.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoFontRecents recents{prefs};
  std::shared_ptr<WexoSkiaEngine> engine;
  std::string selection = "DejaVu Sans";
  // The family of each commit and whether the caller still has to apply it: false once the engine
  // has written it to the document, true when there was no engine to do so.
  std::vector<std::pair<std::string, bool>> commits;
};

TEST_F(FontPickerWidgets, the_list_searches_previews_live_and_commits_on_return_as_one_step) {
  QWidget window;
  // The parent window deletes the picker, so the test never does.
  auto* picker = new WexoFontFamilyPicker(picker_config(), &window);
  window.show();
  EXPECT_EQ(picker->familyButton()->button()->shownTitle(), "DejaVu Sans");
  open(*picker);
  EXPECT_TRUE(fontFamilyListOpen);
  EXPECT_EQ(picker->list()->viewModel().active(), "DejaVu Sans");
  // Capitals find "DejaVu Serif" as well, so the search ignores case. It is the one family of the
  // three that contains the word.
  QTest::keyClicks(picker->list()->searchField(), "SERIF");
  ASSERT_EQ(picker->list()->rowCount(), 1);
  EXPECT_EQ(picker->list()->rowKey(0), "a:DejaVu Serif");
  EXPECT_TRUE(picker->list()->clearButton()->isVisible());
  // The search made the one visible row active without previewing it.
  EXPECT_EQ(picker->list()->viewModel().active(), "DejaVu Serif");
  EXPECT_EQ(family_attr(), "DejaVu Sans");
  // With a single row there is nowhere to move, so the key must not start a preview of the row
  // that is already active.
  key(*picker, Qt::Key_Up);
  EXPECT_EQ(family_attr(), "DejaVu Sans");
  // Selecting everything and deleting it empties the search, which brings all three rows back.
  QTest::keyClick(picker->list()->searchField(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(picker->list()->searchField(), Qt::Key_Backspace);
  ASSERT_EQ(picker->list()->rowCount(), 3);
  // Serif is still active from the search, so Up lands on Sans Mono and Down returns to Serif. In
  // the order picker_config() gives, Up from Serif would have met DejaVu Sans, so the list keeps
  // an order of its own.
  key(*picker, Qt::Key_Up);
  EXPECT_EQ(family_attr(), "DejaVu Sans Mono") << "the active row shows on the selected text";
  key(*picker, Qt::Key_Down);
  EXPECT_EQ(family_attr(), "DejaVu Serif");
  // Two families have been shown on the text by now, and neither has left an undo step.
  EXPECT_EQ(steps(), 0u);
  key(*picker, Qt::Key_Return);
  // The step can arrive a little after the key, so it is waited for. The result is not checked
  // here, since the count is compared below.
  run_events_until([&] { return steps() == 1; }, 1s);
  EXPECT_EQ(picker->list(), nullptr);
  EXPECT_FALSE(picker->listOpen());
  EXPECT_FALSE(fontFamilyListOpen);
  EXPECT_EQ(selection, "DejaVu Serif");
  EXPECT_EQ(family_attr(), "DejaVu Serif");
  EXPECT_EQ(steps(), 1u);
  EXPECT_FALSE(engine->native_model->hasPreview());
  EXPECT_EQ(recents.families(), (std::vector<std::string>{"DejaVu Serif"}));
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0], (std::pair<std::string, bool>{"DejaVu Serif", false}));
  EXPECT_EQ(picker->familyButton()->button()->shownTitle(), "DejaVu Serif");
}

TEST_F(FontPickerWidgets, escape_after_hovering_rows_restores_the_text_and_commits_nothing) {
  QWidget window;
  auto* picker = new WexoFontFamilyPicker(picker_config(), &window);
  window.show();
  open(*picker);
  key(*picker, Qt::Key_Down);
  key(*picker, Qt::Key_Down);
  // The picker opened on DejaVu Sans, so two steps down must have changed the text. Without this
  // check, finding the old family after Escape would prove nothing.
  EXPECT_NE(family_attr(), "DejaVu Sans");
  EXPECT_TRUE(engine->native_model->hasPreview());
  key(*picker, Qt::Key_Escape);
  run_events_for(50ms);
  EXPECT_EQ(picker->list(), nullptr);
  EXPECT_FALSE(fontFamilyListOpen);
  EXPECT_EQ(family_attr(), "DejaVu Sans");
  EXPECT_FALSE(engine->native_model->hasPreview());
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(commits.empty());
  // A family enters the recents when it is committed, not when it is previewed.
  EXPECT_TRUE(recents.families().empty());
  EXPECT_EQ(selection, "DejaVu Sans");
}

TEST_F(FontPickerWidgets, a_click_chooses_only_when_pressed_and_released_on_the_row) {
  QWidget window;
  auto* picker = new WexoFontFamilyPicker(picker_config(), &window);
  window.show();
  open(*picker);
  WexoFontFamilyListView* view = picker->list()->rowsView();
  // These rectangles are in the viewport's coordinates, which is why the mouse events below go to
  // the viewport and not to the view.
  const QRect mono = view->visualRect(picker->list()->rowOf("a:DejaVu Sans Mono"));
  const QRect serif = view->visualRect(picker->list()->rowOf("a:DejaVu Serif"));
  // A row that is not there has an empty rectangle, and the clicks would then land on some
  // unrelated spot.
  ASSERT_FALSE(mono.isEmpty());
  // Hovering makes the row active and previews it.
  QTest::mouseMove(view->viewport(), mono.center());
  run_events_for(80ms);
  EXPECT_EQ(picker->list()->viewModel().active(), "DejaVu Sans Mono");
  EXPECT_EQ(family_attr(), "DejaVu Sans Mono");
  // A right click, and a press dragged off its row, choose nothing.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, mono.center());
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, mono.center());
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, serif.center());
  run_events_for(20ms);
  // The list must still be open for the real click that follows.
  ASSERT_NE(picker->list(), nullptr);
  EXPECT_TRUE(commits.empty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mono.center());
  run_events_until([&] { return steps() == 1; }, 1s);
  EXPECT_EQ(selection, "DejaVu Sans Mono");
  EXPECT_EQ(family_attr(), "DejaVu Sans Mono");
  EXPECT_EQ(steps(), 1u);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_FALSE(commits[0].second);
}

TEST_F(FontPickerWidgets, without_an_engine_a_commit_asks_the_caller_to_apply_the_family) {
  QWidget window;
  WexoFontFamilyPicker::Config config = picker_config();
  config.bridge.reset();
  // Both owners have to let go, the config's above and the fixture's here, for the engine to be
  // gone before the picker is made.
  engine.reset();
  auto* picker = new WexoFontFamilyPicker(std::move(config), &window);
  window.show();
  open(*picker);
  key(*picker, Qt::Key_Down);
  key(*picker, Qt::Key_Return);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_TRUE(commits[0].second);
  // Which family the Down key reached does not matter. The recents and the commit must name the
  // same one, so the choice is remembered even when the caller has to apply it.
  EXPECT_EQ(recents.families().front(), commits[0].first);
}

TEST_F(FontPickerWidgets, the_family_button_reports_presses_and_chooses_only_families) {
  bool open = false;
  // Six entries make five menu rows, because the header for recent families gets none. The row
  // indices used below follow from that: 0 is the mixed row, 2 the separator and 3 DejaVu Sans.
  // Inter is in twice, as a recent family and in the full list.
  std::vector<std::string> families = {std::string(kMixedFamilyEntry), std::string(kRecentHeaderEntry), "Inter",
                                       std::string(kRecentSeparatorEntry), "DejaVu Sans", "Inter"};
  selection = std::string(kMixedFamilyEntry);
  WexoFontFamilyButton::Config config;
  config.families = families;
  config.selection = {[this] { return selection; }, [this](std::string s) { selection = std::move(s); }};
  config.list_open = {[&] { return open; }, [&](bool o) { open = o; }};
  config.onCommit = [this](const std::string& f, bool mustApply) { commits.push_back({f, mustApply}); };
  QWidget window;
  auto* button = new WexoFontFamilyButton(config, &window);
  window.show();
  WexoFontPopUpButton* popup = button->button();
  QMenu* menu = popup->popUpMenu();
  ASSERT_NE(menu, nullptr);
  // Mixed (empty title), Inter, a separator, DejaVu Sans, Inter.
  ASSERT_EQ(menu->actions().size(), 5);
  EXPECT_TRUE(menu->actions()[2]->isSeparator());
  EXPECT_EQ(popup->shownTitle(), "") << "a mixed selection shows an empty title";
  // Giving the same families again keeps the menu.
  button->reconfigure(config);
  // The same pointer means the menu was not rebuilt, so the actions looked up through `menu`
  // remain valid for the rest of the test.
  EXPECT_EQ(popup->popUpMenu(), menu);

  button->setEnabled(false);
  QTest::mouseClick(popup, Qt::LeftButton);
  EXPECT_FALSE(open);
  button->setEnabled(true);
  QTest::keyClick(popup, Qt::Key_Space);
  EXPECT_TRUE(open);
  EXPECT_TRUE(fontFamilyListOpen);
  // There is no list here to close and clear the flag, so the test does it between presses.
  // Otherwise the next check would pass on the old value.
  open = false;
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_TRUE(open);
  open = false;
  QTest::mouseClick(popup, Qt::LeftButton);
  EXPECT_TRUE(open);
  EXPECT_EQ(menu->isVisible(), false) << "a press never opens the menu";
  // This flag is shared by the process, and with no list to close nothing here would clear it for
  // the tests that follow.
  fontFamilyListOpen = false;

  // Choosing the mixed row changes nothing; choosing a family commits it.
  menu->actions()[0]->trigger();
  EXPECT_EQ(selection, std::string(kMixedFamilyEntry));
  EXPECT_TRUE(commits.empty());
  menu->actions()[3]->trigger();
  EXPECT_EQ(selection, "DejaVu Sans");
  EXPECT_EQ(popup->shownTitle(), "DejaVu Sans");
  ASSERT_EQ(commits.size(), 1u);
  // The button was configured without an engine, so it reports that the caller must apply the
  // family.
  EXPECT_EQ(commits[0], (std::pair<std::string, bool>{"DejaVu Sans", true}));
  // A selection that is not among the families keeps the shown row.
  selection = "Zapfino";
  button->reconfigure(config);
  EXPECT_EQ(popup->shownTitle(), "DejaVu Sans");
}

TEST_F(FontPickerWidgets, variable_families_carry_exactly_one_badge_and_other_icons_stay) {
  QMenu menu;
  auto row = [&](const char* family) {
    QAction* a = menu.addAction(QString::fromUtf8(family));
    // The family travels as the action's data, and the row "No data" below goes without it on
    // purpose.
    a->setData(QString::fromUtf8(family));
    return a;
  };
  QAction* inter = row("Inter");
  QAction* sans = row("DejaVu Sans");
  QAction* marked = row("Noto Sans");
  QAction* mixed = row("\u2014 mixed \u2014");
  QAction* plain = menu.addAction("No data");
  const QIcon other = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  marked->setIcon(other);
  // The mixed label is listed as variable on purpose: its row must stay without a badge even when
  // the predicate says yes.
  std::set<std::string> variable = {"Inter", "Noto Sans", "\u2014 mixed \u2014"};
  auto is_variable = [&](std::string_view f) { return variable.count(std::string(f)) > 0; };
  // DejaVu Sans is not in the set, so this badge is out of date from the start and has to be
  // removed.
  sans->setIcon(variableFontBadgeIcon());
  badgeVariableFamilies(&menu, is_variable);
  // The second run has to recognise the badges of the first and leave them, instead of taking them
  // for icons of another kind.
  badgeVariableFamilies(&menu, is_variable);
  EXPECT_TRUE(isVariableFontBadge(inter->icon()));
  EXPECT_TRUE(sans->icon().isNull()) << "a stale badge is taken away";
  // Noto Sans counts as variable but already has an icon, and that one wins. Equal cache keys show
  // that it is the same icon and not a lookalike.
  EXPECT_EQ(marked->icon().cacheKey(), other.cacheKey());
  EXPECT_TRUE(mixed->icon().isNull());
  EXPECT_TRUE(plain->icon().isNull());
  // The predicate refers to this set, so emptying it turns every family into a fixed one for the
  // next run.
  variable = {};
  badgeVariableFamilies(&menu, is_variable);
  EXPECT_TRUE(inter->icon().isNull());
  EXPECT_EQ(marked->icon().cacheKey(), other.cacheKey());
}

TEST_F(FontPickerWidgets, menu_rows_name_their_family_and_the_deepest_active_row_is_found) {
  QMenu top;
  QMenu* first = top.addMenu("Sans");
  QMenu* second = first->addMenu("More");
  QAction* deep = second->addAction("Inter");
  // Data and title differ here to show which of them counts: the data "Inter Variable" wins, while
  // "Georgia", which has no data, is named by its title.
  deep->setData(QString("Inter Variable"));
  QAction* separator = top.addSeparator();
  QAction* disabled = top.addAction("Gone");
  disabled->setEnabled(false);
  QAction* titled = top.addAction("Georgia");
  struct Case {
    const QAction* row;
    std::optional<std::string> family;
  } cases[] = {{nullptr, std::nullopt}, {first->menuAction(), std::nullopt}, {separator, std::nullopt},
               {disabled, std::nullopt}, {titled, "Georgia"}, {deep, "Inter Variable"}};
  for (const Case& c : cases) EXPECT_EQ(fontFamily(c.row), c.family);

  EXPECT_EQ(deepestHighlightedItem(&top), nullptr);
  // The search follows the active action from menu to submenu, so the levels are made active from
  // the outside in. It stops at the last active one, here the entry of the submenu "More", until
  // `deep` is made active too.
  top.setActiveAction(first->menuAction());
  first->setActiveAction(second->menuAction());
  EXPECT_EQ(deepestHighlightedItem(&top), second->menuAction()) << "a submenu with nothing active is the row";
  second->setActiveAction(deep);
  EXPECT_EQ(deepestHighlightedItem(&top), deep);
}

TEST_F(FontPickerWidgets, the_style_pop_up_rebuilds_only_for_new_entries_and_writes_the_chosen_face) {
  using Member = WexoFontStyleCatalog::Member;
  std::string chosen = "Inter-Regular";
  WexoFontStylePopUp::Config config;
  // The second value is what gets written to the selection and the first is what the user reads.
  // The two Bold faces differ in the second alone, so a lookup by the shown name could not tell
  // them apart.
  config.members = {{"Regular", "Inter-Regular", false, false},
                    {"Bold", "Inter-Bold", true, false},
                    {"Bold", "Inter-BoldDisplay", true, false}};
  config.selection = WexoBinding<std::string>{[&] { return chosen; }, [&](std::string s) { chosen = std::move(s); }};
  config.fixedHeight = 16;
  QWidget window;
  auto* popup = new WexoFontStylePopUp(config, &window);
  window.show();
  EXPECT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->currentIndex(), 0);
  EXPECT_EQ(popup->sizeHint().height(), 16);
  EXPECT_EQ(popup->toolTip(), "Font style");
  // Two faces named alike write their own PostScript names.
  popup->activated(2);
  EXPECT_EQ(chosen, "Inter-BoldDisplay");
  // Emitting the signal stands in for the user's choice. It carries the index but does not itself
  // move the current entry.
  popup->activated(1);
  EXPECT_EQ(chosen, "Inter-Bold");
  // A new selection alone moves the shown face without a rebuild.
  chosen = "Inter-BoldDisplay";
  popup->reconfigure(config);
  EXPECT_EQ(popup->builds(), 1);
  EXPECT_EQ(popup->currentIndex(), 2);
  // A mixed selection adds the empty entry, which writes the empty text.
  config.mixed = true;
  // Mixed puts one more entry in front, so three faces make four entries and each face moves down
  // by one. The empty selection then matches entry 0.
  chosen = "";
  popup->reconfigure(config);
  EXPECT_EQ(popup->builds(), 2);
  ASSERT_EQ(popup->count(), 4);
  EXPECT_EQ(popup->itemText(0), "");
  EXPECT_EQ(popup->currentIndex(), 0);
  chosen = "Other-Face";
  // The entries are the same as before, so this must not rebuild: the count goes from 2 to 3 only
  // with the new members below.
  popup->reconfigure(config);
  EXPECT_EQ(popup->currentIndex(), 0) << "an unknown face keeps the shown entry";
  config.members = {Member{"Book", "Other-Book", false, false}};
  config.mixed = false;
  popup->reconfigure(config);
  EXPECT_EQ(popup->builds(), 3);
  EXPECT_EQ(popup->count(), 1);
}

// The dark pixels of a picture, cut to their bounding box, on white.
QImage ink(const QImage& picture) {
  // One byte per pixel lets the loops here and in ink_difference() index a scan line directly by
  // x.
  const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
  // The bounds start inside out, so the first dark pixel sets all four. If `right` is still -1
  // after the loops there was no dark pixel, and the result is a null image.
  int left = gray.width(), right = -1, top = gray.height(), bottom = -1;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* row = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x) {
      if (row[x] < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return {};
  // Both edges are inclusive, hence the added 1: dark pixels from column 10 to column 14 make a
  // width of 5.
  return gray.copy(left, top, right - left + 1, bottom - top + 1);
}

// Mean absolute difference of two ink pictures laid over each other from
// their top-left corners, over the larger box (what one lacks is white).
double ink_difference(const QImage& a, const QImage& b) {
  // Takes pictures as ink() returns them, 8-bit gray, and at least one must not be null, or the
  // area to divide by is zero. The result runs from 0 for equal pictures to 255. A black picture
  // of 2x1 against a black one of 1x1 differs by 0 and 255, so the mean is 127.5.
  const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int pa = x < a.width() && y < a.height() ? a.constScanLine(y)[x] : 255;
      const int pb = x < b.width() && y < b.height() ? b.constScanLine(y)[x] : 255;
      sum += std::abs(pa - pb);
    }
  }
  return sum / (static_cast<double>(w) * h);
}

TEST_F(FontPickerWidgets, a_committed_family_draws_like_hb_view_of_its_font_file) {
  if (!korvi::testing::program_on_path("hb-view") || !korvi::testing::program_on_path("fc-match")) {
    GTEST_SKIP() << "hb-view or fc-match is not installed";
  }
  const std::string words = "Hamburgefonstiv";
  // The white rectangle gives ink() the light ground it needs. The document is 480 by 100, the
  // size the widget gets below, and its font size of 48 is the one passed to hb-view.
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"100\">"
                                 "<rect width=\"480\" height=\"100\" fill=\"#ffffff\"/>"
                                 "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"70\" font-family=\"DejaVu Sans\" "
                                 "font-size=\"48\" fill=\"#000000\">" +
                                 words + "</text></svg>"));
  // Booting a new document replaced the scene, so the selection made in SetUp() has to be made
  // again.
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});
  ASSERT_TRUE(WexoFontPreview::shared().armSession(engine));
  // The previewed family differs from the committed one, so the drawing also shows that nothing of
  // the preview remains.
  WexoFontPreview::shared().preview("DejaVu Sans Mono");
  ASSERT_TRUE(WexoFontPreview::shared().commit("DejaVu Serif"));
  ASSERT_TRUE(run_events_until([&] { return steps() == 1; }, 2s));
  ASSERT_EQ(family_attr(), "DejaVu Serif");

  // Marks drawn around a selected text would count as ink and widen the bounding box.
  engine->native_model->masterScene()->selection.clear();
  // The canvas goes, and the tasks it queued run, while its master lives.
  struct Canvas {
    skiabridge::WexoSkiaViewWidget widget;
    // A destructor's body runs before its members are destroyed, so the queued tasks still find
    // the widget. The canvas is local to the test and so goes before the fixture's engine, whose
    // model it uses through a plain pointer.
    ~Canvas() {
      widget.hide();
      run_events_for(std::chrono::milliseconds(20));
    }
  };
  auto canvas = std::make_unique<Canvas>();
  skiabridge::WexoSkiaViewWidget& widget = canvas->widget;
  widget.canvas().setMasterModel(engine->native_model.get());
  widget.resize(480, 100);
  widget.show();
  run_events_for(20ms);
  skiabridge::WexoCanvasViewOptions options = widget.canvas().options().values();
  // Whatever the view draws besides the text could be taken for ink. The options are read, changed
  // and written back, so the others keep their values.
  options.artboard_hidden = true;
  options.page_tiling_hidden = true;
  widget.canvas().options().setValues(options);
  widget.canvas().setFitZoom(1);
  widget.canvas().renderNow();
  // The sizes compare in pixels, so any other zoom would make the text larger or smaller than
  // hb-view's 48.
  ASSERT_NEAR(widget.canvas().navigation().zoomPercent(), 100, 1e-6);
  const QImage ours = ink(widget.grab().toImage());
  ASSERT_FALSE(ours.isNull());

  // Draws the same words with hb-view from the font file that fc-match names for the family, and
  // cuts the picture to its ink, so that the margins of the two programs do not matter. fc-match
  // names its nearest font even for a family that is not installed.
  auto theirs = [&](const char* family) {
    std::string file;
    EXPECT_TRUE(korvi::testing::run_program_output({"fc-match", "-f", "%{file}", family}, &file));
    const std::string png = (dir / (std::string(family) + ".png")).string();
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({"hb-view", "--font-file=" + file, "--font-size=48", "--margin=0",
                                             "--background=#ffffff", "--foreground=#000000",
                                             "--output-format=png", "--output-file=" + png, words},
                                            {}, &error))
        << error;
    return ink(QImage(QString::fromStdString(png)));
  };
  const QImage serif = theirs("DejaVu Serif");
  const QImage sans = theirs("DejaVu Sans");
  ASSERT_FALSE(serif.isNull());
  EXPECT_NEAR(ours.width(), serif.width(), 3);
  EXPECT_NEAR(ours.height(), serif.height(), 3);
  const double same = ink_difference(ours, serif), other = ink_difference(ours, sans);
  EXPECT_LT(same, 15) << "other family " << other;
  // A small difference alone could mean that the measure hardly reacts to shapes. If the right
  // family scores 10, the wrong one must score above 30.
  EXPECT_GT(other, 3 * same) << "the check tells the families apart";
}

}  // namespace
}  // namespace brenlow
