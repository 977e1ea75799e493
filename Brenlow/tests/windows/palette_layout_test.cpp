// The palettes as a set: default places in their slots, repair after a
// display change, the start-up restore, Tab and Shift-Tab, and workspaces.
#include <QCheckBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Brenlow/WexoMenuBarWindow.h"
#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/palettes/palette_workspaces.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {

namespace {

class PaletteLayout : public PaletteFixture {
 protected:
  // Placement runs over a few main-queue turns, and a Layers palette that
  // binds a window reads that window's layers once more a while later.
  void settle_placement() {
    settle();
    run_events_until(
        [this] {
          for (const QPointer<Document>& doc : docs_) {
            if (doc && doc->doc_gui->palettes().svg_layers_vm()->refresh_pending()) return false;
          }
          return true;
        },
        std::chrono::seconds(3));
    settle();
  }
  WexoRect frame_of(const std::string& name) { return window_frame(manager_->panel(name)); }
  // Where the window's content starts under its menus and tab strip.
  static double content_top_of(QMainWindow* window) {
    const ViewController* content = ViewController::of(window);
    const QWidget* strip = content && content->tab_bar ? content->tab_bar->bar() : nullptr;
    return strip && strip->isVisible() ? design_point_from_qt(strip->mapToGlobal(QPoint(0, strip->height()))).y
                                       : design_point_from_qt(window->centralWidget()->mapToGlobal(QPoint(0, 0))).y;
  }
  WexoRect visible() { return wexo_screens().front().visible; }

  // A palette manager made anew over the same defaults: what a later launch,
  // or a later window set, starts from.
  void remake_manager(QWidget* window) {
    manager_.reset();
    manager_ = std::make_unique<WexoPaletteManager>(*defaults_);
    make_key(window);
  }

  // The Character palette shown over `window`, after its first fit.
  WexoPalettePanel* show_character(QWidget* window) {
    manager_->showPalette("Character", window);
    settle_placement();
    return manager_->panel("Character");
  }

  // The window is as wide as the palette's fixed-width view needs and no row
  // is cut: every label's text fits the label, and every label lies inside
  // the window.
  static void expect_whole_character_palette(WexoPalettePanel* panel) {
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->width(), kCharacterWindowWidth);
    const QWidget* view = panel->findChild<QWidget*>("WexoCharacterPalette");
    ASSERT_TRUE(view);
    int labels = 0;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
      if (label->text().isEmpty() || !label->isVisibleTo(panel)) continue;
      SCOPED_TRACE(label->text().toStdString());
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << "text cut";
      const QRect inside(label->mapTo(panel, QPoint(0, 0)), label->size());
      EXPECT_TRUE(panel->rect().contains(inside)) << "outside the window";
      ++labels;
    }
    EXPECT_GE(labels, 5);
  }

  // The view's fixed 300 points and the window's 16.
  static constexpr int kCharacterWindowWidth = 316;

  std::vector<std::string> shown() {
    std::vector<std::string> names;
    for (const std::string& name : WexoPaletteManager::paletteNames()) {
      if (manager_->isPaletteVisible(name)) names.push_back(name);
    }
    return names;
  }

  // A key press delivered as the window system would, to the window's focus.
  bool press_tab(QWidget* window, Qt::KeyboardModifiers modifiers) {
    const int key = modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return manager_->handleTabKey(&event, window);
  }
};

TEST_F(PaletteLayout, swatches_and_layers_shown_together_stack_in_the_right_column) {
  manager_->showPalette("Swatches");
  manager_->showPalette("Layers");
  settle_placement();
  const WexoRect v = visible();
  const WexoRect swatches = frame_of("Swatches");
  const WexoRect layers = frame_of("Layers");
  EXPECT_DOUBLE_EQ(swatches.maxX(), v.maxX() - 16);
  EXPECT_DOUBLE_EQ(swatches.maxY(), v.maxY() - 16);
  EXPECT_DOUBLE_EQ(layers.maxX(), v.maxX() - 16);
  EXPECT_DOUBLE_EQ(layers.maxY(), swatches.minY());
  // Placement stores the frames, never the user-placed flag.
  EXPECT_EQ(rect_from_string(defaults_->get_string(palette_frame_key("Layers"), "")), layers);
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Layers")));
}

// The Character palette's rows fit its fixed-width column: every text label
// and check box is in one size and shows its whole text, and the panel lies
// whole on the screen.
TEST_F(PaletteLayout, the_character_palette_shows_whole_rows_in_one_label_size) {
  Document* doc = open_document(QRect(100, 100, 900, 600));
  manager_->showPalette("Character", doc->windowController());
  settle_placement();
  WexoPalettePanel* panel = manager_->panel("Character");
  ASSERT_TRUE(panel && panel->isVisible());
  // The content holds the ligature boxes (the chrome's title is apart).
  QWidget* content = nullptr;
  for (QCheckBox* box : panel->findChildren<QCheckBox*>())
    if (box->text() == "Standard Ligatures") content = box->parentWidget();
  ASSERT_TRUE(content);
  std::vector<QWidget*> texts;
  for (QLabel* label : content->findChildren<QLabel*>())
    if (!label->text().isEmpty() && label->pixmap().isNull() && label->isVisibleTo(panel) &&
        label->parentWidget() == content)  // a number box's own unit is part of the field
      texts.push_back(label);
  for (QCheckBox* box : content->findChildren<QCheckBox*>())
    if (box->isVisibleTo(panel)) texts.push_back(box);
  ASSERT_GE(texts.size(), 5u);
  const qreal size = QFontInfo(texts.front()->font()).pointSizeF();
  for (QWidget* text : texts) {
    const QString shown = qobject_cast<QLabel*>(text) ? qobject_cast<QLabel*>(text)->text()
                                                      : qobject_cast<QCheckBox*>(text)->text();
    SCOPED_TRACE(shown.toStdString());
    EXPECT_DOUBLE_EQ(QFontInfo(text->font()).pointSizeF(), size);
    EXPECT_GE(text->width(), text->sizeHint().width()) << "clipped";
    const QRect inside = QRect(text->mapTo(panel, QPoint(0, 0)), text->size());
    EXPECT_TRUE(panel->rect().contains(inside)) << "outside the panel";
  }
  const QRect screen = panel->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(panel->frameGeometry())) << "not whole on the screen";
}

// The first Character palette of a process and every later one open at the
// same width, also when their frame comes back from the defaults.
TEST_F(PaletteLayout, every_character_palette_opens_at_its_fixed_width) {
  QMainWindow* window = open_document(QRect(100, 100, 900, 600))->windowController();
  {
    SCOPED_TRACE("first");
    expect_whole_character_palette(show_character(window));
  }
  remake_manager(window);
  {
    SCOPED_TRACE("again, from its saved frame");
    expect_whole_character_palette(show_character(window));
  }
}

// The column palettes share the narrowest width, but a narrower neighbour made
// before or after the Character palette never cuts its rows, and keeps its own
// width.
TEST_F(PaletteLayout, a_narrower_column_neighbour_leaves_the_character_palette_whole) {
  struct Case {
    const char* neighbour;
    bool neighbour_first;
  };
  const Case cases[] = {{"Swatches", true}, {"Swatches", false}, {"Paragraph", true}, {"Layers", false}};
  QMainWindow* window = open_document(QRect(100, 100, 900, 600))->windowController();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.neighbour) + (c.neighbour_first ? " first" : " after"));
    remake_manager(window);
    double neighbour_width = 0;
    if (c.neighbour_first) {
      manager_->showPalette(c.neighbour, window);
      settle_placement();
      neighbour_width = frame_of(c.neighbour).width;
      ASSERT_LT(neighbour_width, kCharacterWindowWidth);
    }
    WexoPalettePanel* character = show_character(window);
    if (!c.neighbour_first) {
      manager_->showPalette(c.neighbour, window);
      settle_placement();
    }
    expect_whole_character_palette(character);
    if (c.neighbour_first) {
      EXPECT_EQ(frame_of(c.neighbour).width, neighbour_width);
    }
    EXPECT_LT(frame_of(c.neighbour).width, kCharacterWindowWidth);
  }
}

// The Paragraph palette's view is fixed too: beside the narrower Swatches it
// keeps its own width while Swatches keeps the shared one.
TEST_F(PaletteLayout, the_paragraph_palette_keeps_its_fixed_width_beside_swatches) {
  QMainWindow* window = open_document(QRect(100, 100, 900, 600))->windowController();
  manager_->showPalette("Paragraph", window);
  manager_->showPalette("Swatches", window);
  settle_placement();
  const double swatches = frame_of("Swatches").width;
  EXPECT_EQ(frame_of("Paragraph").width, 250 + 16);
  EXPECT_LT(swatches, 250 + 16);
  EXPECT_EQ(manager_->panel("Paragraph")->minimumWidth(), 250 + 16);
}

TEST_F(PaletteLayout, tools_goes_to_the_top_left_and_column_palettes_share_the_narrowest_width) {
  manager_->showPalette("Tools");
  manager_->showPalette("Swatches");
  manager_->showPalette("Layers");
  settle_placement();
  const WexoRect v = visible();
  EXPECT_DOUBLE_EQ(frame_of("Tools").minX(), v.minX() + 16);
  EXPECT_DOUBLE_EQ(frame_of("Tools").maxY(), v.maxY() - 16);
  EXPECT_EQ(frame_of("Swatches").width, frame_of("Layers").width);
}

// The start-up restore places palettes before any window opens; a document
// window at the top of the screen then has its menus and tabs under Tools and
// Swatches unless they step down under its chrome.
TEST_F(PaletteLayout, palettes_step_under_the_menus_and_tabs_of_a_document_window_at_the_top) {
  manager_->showPalette("Tools");
  manager_->showPalette("Swatches");
  manager_->showPalette("Info");
  settle_placement();
  const WexoRect v = visible();
  ASSERT_DOUBLE_EQ(frame_of("Tools").maxY(), v.maxY() - 16);
  // Info, dragged by the user between them over where the window's menus
  // will be, stays.
  set_window_origin(manager_->panel("Info"), {frame_of("Tools").maxX() + 20, v.maxY() - 8 - frame_of("Info").height});
  manager_->markUserPlaced(manager_->panel("Info"));
  const WexoRect info = frame_of("Info");

  // A window low on the screen leaves them where they are.
  const QRect available = qt_rect_from_design(v);
  open_document(QRect(available.x() + 100, available.y() + available.height() - 300, 600, 250));
  settle_placement();
  EXPECT_DOUBLE_EQ(frame_of("Tools").maxY(), v.maxY() - 16);

  Document* doc = open_document(QRect(available.x(), available.y(), available.width() - 40, available.height() - 80));
  settle_placement();
  QMainWindow* window = doc->windowController();
  const double content_top = content_top_of(window);
  ASSERT_LT(content_top, window_frame(window).maxY());
  EXPECT_DOUBLE_EQ(frame_of("Tools").maxY(), content_top - 16);
  EXPECT_DOUBLE_EQ(frame_of("Tools").minX(), v.minX() + 16);
  EXPECT_DOUBLE_EQ(frame_of("Swatches").maxY(), frame_of("Tools").maxY());
  EXPECT_DOUBLE_EQ(frame_of("Swatches").maxX(), v.maxX() - 16);
  EXPECT_EQ(frame_of("Info"), info);
  // The new places are stored, still not as placed by the user.
  EXPECT_EQ(rect_from_string(defaults_->get_string(palette_frame_key("Tools"), "")), frame_of("Tools"));
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Swatches")));
}

// Palettes stacked in the right column before any document opens keep their
// order when a document window at the top sends them under its menus.
TEST_F(PaletteLayout, a_column_stepping_under_a_new_windows_menus_keeps_its_order) {
  for (const char* name : {"Layers", "History"}) {
    manager_->showPalette(name);
    settle_placement();
  }
  const WexoRect v = visible();
  ASSERT_DOUBLE_EQ(frame_of("Layers").maxY(), v.maxY() - 16);
  ASSERT_DOUBLE_EQ(frame_of("History").maxY(), frame_of("Layers").minY());
  const QRect available = qt_rect_from_design(v);
  Document* doc = open_document(QRect(available.x(), available.y(), available.width() - 40, available.height() - 80));
  settle_placement();
  const double content_top = content_top_of(doc->windowController());
  EXPECT_DOUBLE_EQ(frame_of("Layers").maxY(), content_top - 16);
  EXPECT_DOUBLE_EQ(frame_of("History").maxY(), frame_of("Layers").minY());
}

TEST_F(PaletteLayout, one_step_off_pass_stores_the_frames_it_moves_in_one_write) {
  manager_->showPalette("Tools");
  manager_->showPalette("Swatches");
  settle_placement();
  const WexoRect v = visible();
  const QRect available = qt_rect_from_design(v);
  Document* doc = open_document(QRect(available.x(), available.y(), available.width() - 40, available.height() - 80));
  settle_placement();
  QMainWindow* window = doc->windowController();
  // Both back over the window's menus, as the start-up restore leaves them.
  for (const char* name : {"Tools", "Swatches"}) {
    QWidget* p = manager_->panel(name);
    set_window_origin(p, {window_frame(p).minX(), v.maxY() - 16 - window_frame(p).height});
  }
  settle();
  const WexoRect over = frame_of("Tools");

  const std::uint64_t before = defaults_->file_writes();
  manager_->stepOffWindowChrome(window);
  EXPECT_EQ(defaults_->file_writes(), before + 1);
  ASSERT_NE(frame_of("Tools"), over);
  platform::UserDefaults on_disk(defaults_->file());
  for (const char* name : {"Tools", "Swatches"}) {
    EXPECT_EQ(rect_from_string(on_disk.get_string(palette_frame_key(name), "")), frame_of(name)) << name;
  }
}

TEST_F(PaletteLayout, a_saved_frame_is_kept_and_a_user_placed_palette_is_not_tiled) {
  const WexoRect v = visible();
  const WexoRect saved{v.minX() + 200, v.minY() + 100, 216, 300};
  defaults_->set(palette_frame_key("History"), rect_string(saved));
  defaults_->set(palette_user_placed_key("History"), true);
  manager_->showPalette("Layers");
  settle_placement();
  // History dropped right on top of Layers stays where the user put it.
  defaults_->set(palette_frame_key("History"), rect_string(frame_of("Layers").with_origin(frame_of("Layers").origin())));
  manager_->showPalette("History");
  settle_placement();
  // Its first fit may widen it and pull it back on screen, but it is not
  // tiled away: it still sits over Layers, top edges level.
  EXPECT_DOUBLE_EQ(frame_of("History").maxY(), frame_of("Layers").maxY());
  EXPECT_LT(std::abs(frame_of("History").minX() - frame_of("Layers").minX()), 20);
}

TEST_F(PaletteLayout, a_display_change_sends_a_heaped_palette_home_and_drops_its_flag) {
  manager_->showPalette("Swatches");
  manager_->showPalette("Layers");
  settle_placement();
  WexoPalettePanel* layers = manager_->panel("Layers");
  set_window_origin(layers, frame_of("Swatches").origin());
  defaults_->set(palette_user_placed_key("Layers"), true);
  manager_->screenParametersDidChange();
  settle_placement();
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Layers")));
  EXPECT_DOUBLE_EQ(frame_of("Layers").maxY(), frame_of("Swatches").minY());
}

TEST_F(PaletteLayout, the_start_up_restore_shows_tools_when_nothing_else_is_stored) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> stored;
    std::vector<std::string> shown;
  } cases[] = {
      {"first launch", {}, {"Tools"}},
      {"everything hidden by the user", {{"Tools", false}, {"Layers", false}}, {"Tools"}},
      {"Color Wheels never comes back by itself", {{"Tools", false}, {"Color Wheels", true}}, {"Tools"}},
      {"stored palettes in list order", {{"Tools", false}, {"Swatches", true}, {"Layers", true}}, {"Layers", "Swatches"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : WexoPaletteManager::paletteNames()) {
      if (manager_->panel(name)) manager_->hidePalette(name);
      defaults_->remove(palette_visible_key(name));
    }
    for (const auto& [name, visible] : c.stored) defaults_->set(palette_visible_key(name), visible);
    manager_->restoreVisibility(nullptr);
    settle_placement();
    EXPECT_EQ(shown(), c.shown);
  }
}

// A first start: only Tools, at the top-left of the screen, whatever the
// window that carries the menus before any document opens; Layers and then
// History opened from its menu each take a place of their own on screen.
TEST_F(PaletteLayout, a_first_start_shows_tools_at_the_top_left_and_later_palettes_beside_the_others) {
  const WexoRect v = visible();
  const QRect available = qt_rect_from_design(v);
  WexoMenuBarWindow menus;
  menus.setGeometry(QRect(available.center() - QPoint(240, 140), QSize(480, 280)));
  menus.show();
  make_key(&menus);
  manager_->restoreVisibility(&menus);
  settle_placement();
  EXPECT_EQ(shown(), std::vector<std::string>{"Tools"});
  EXPECT_DOUBLE_EQ(frame_of("Tools").minX(), v.minX() + 16);
  EXPECT_DOUBLE_EQ(frame_of("Tools").maxY(), v.maxY() - 16);

  for (const char* name : {"Layers", "History"}) {
    manager_->showPalette(name, &menus);
    settle_placement();
  }
  const std::vector<std::string> names{"Tools", "Layers", "History"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const WexoRect frame = frame_of(names[i]);
    EXPECT_EQ(frame.intersection(v), frame) << "off the screen";
    for (std::size_t j = 0; j < i; ++j) {
      const WexoRect common = frame.intersection(frame_of(names[j]));
      EXPECT_FALSE(common.width > 0 && common.height > 0) << "covers " << names[j];
    }
  }
  EXPECT_DOUBLE_EQ(frame_of("Layers").maxY(), v.maxY() - 16);
  EXPECT_DOUBLE_EQ(frame_of("History").maxY(), frame_of("Layers").minY());
}

TEST_F(PaletteLayout, tab_hides_and_brings_back_and_shift_tab_never_touches_tools) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  for (const char* name : {"Tools", "Layers", "Swatches"}) manager_->showPalette(name, window);
  settle_placement();
  make_key(window);

  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(manager_->tabSnapshot(), (std::vector<std::string>{"Tools", "Layers", "Swatches"}));
  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools", "Layers", "Swatches"}));

  ASSERT_TRUE(press_tab(window, Qt::ShiftModifier));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools"}));
  ASSERT_TRUE(press_tab(window, Qt::ShiftModifier));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools", "Layers", "Swatches"}));

  // With only Tools left and nothing remembered, Shift-Tab does nothing.
  manager_->hidePalette("Layers");
  manager_->hidePalette("Swatches");
  ASSERT_TRUE(press_tab(window, Qt::ShiftModifier));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools"}));

  // Chords with Ctrl, Alt or Meta pass through untouched.
  for (Qt::KeyboardModifiers chord : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
                                      Qt::KeyboardModifiers(Qt::MetaModifier),
                                      Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
    EXPECT_FALSE(press_tab(window, chord));
  }
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools"}));
}

// Bringing the palettes back raises each one for its own show only: the
// others keep their places instead of being raised again for every later
// show, so the first one back is raised no more often than the last. The
// attachment to the document window stays.
TEST_F(PaletteLayout, tab_brings_the_palettes_back_raising_each_for_its_own_show_only) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  const std::vector<std::string> names{"Tools", "Layers", "Swatches", "Info", "Navigator", "Character"};
  for (const std::string& name : names) manager_->showPalette(name, window);
  settle_placement();
  make_key(window);

  struct RaiseCounter : QObject {
    std::map<QObject*, int> raises;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::ZOrderChange) ++raises[watched];
      return false;
    }
  } counter;
  for (const std::string& name : names) manager_->panel(name)->installEventFilter(&counter);
  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  ASSERT_TRUE(shown().empty());
  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  settle_placement();
  EXPECT_EQ(shown().size(), names.size());
  const int last = counter.raises[manager_->panel(names.back())];
  EXPECT_GE(last, 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    WexoPalettePanel* panel = manager_->panel(names[i]);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(counter.raises[panel], last);
    EXPECT_EQ(WexoChildWindows::shared().parent_of(panel), window);
  }
}

// A Tab round trip over palettes whose contents did not change while hidden
// does no work of its own on them: Qt repaints a window it shows again, but
// no palette sets its style sheets again (which repolishes and paints its
// buttons a second time), no widget of the Character palette paints twice,
// and the keyboard goes back to the document once per Tab, not once for
// each palette that took it while shown.
TEST_F(PaletteLayout, tab_brings_the_palettes_back_without_restyling_them_or_raising_the_document_for_each) {
  Document* doc = open_document(QRect(100, 100, 700, 500));
  QWidget* window = doc->windowController();
  const std::vector<std::string> names{"Tools", "Swatches", "Layers",    "Channels", "Paths", "History",
                                       "Info",  "Colors",   "Stroke",    "Navigator", "Align", "Character"};
  for (const std::string& name : names) manager_->showPalette(name, window);
  settle_placement();
  make_key(window);

  struct Counter : QObject {
    QWidget* document = nullptr;
    std::map<std::string, int> restyled;
    std::map<QWidget*, int> paints;
    int document_raises = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (!watched->isWidgetType()) return false;
      auto* widget = static_cast<QWidget*>(watched);
      auto* panel = dynamic_cast<WexoPalettePanel*>(widget->window());
      if (event->type() == QEvent::ZOrderChange && widget == document) ++document_raises;
      if (panel && event->type() == QEvent::StyleChange)
        ++restyled[panel->title() + " " + widget->metaObject()->className() + " " + widget->objectName().toStdString()];
      if (panel && event->type() == QEvent::Paint && panel->title() == "Character") ++paints[widget];
      return false;
    }
  } counter;
  counter.document = window;
  qApp->installEventFilter(&counter);
  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  settle();
  ASSERT_TRUE(shown().empty());
  make_key(window);
  counter.document_raises = 0;  // the test's own activation
  ASSERT_TRUE(press_tab(window, Qt::NoModifier));
  settle_placement();
  qApp->removeEventFilter(&counter);

  EXPECT_EQ(shown().size(), names.size());
  EXPECT_TRUE(counter.restyled.empty()) << counter.restyled.begin()->first << " set its style sheets again";
  EXPECT_FALSE(counter.paints.empty()) << "the Character palette was not shown again";
  for (const auto& [widget, count] : counter.paints) {
    EXPECT_EQ(count, 1) << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
  EXPECT_LE(counter.document_raises, 1);
}

TEST_F(PaletteLayout, tab_passes_while_a_palette_or_a_text_editor_has_the_keyboard) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  manager_->showPalette("Layers", window);
  settle_placement();
  make_key(window);
  // Another window's key press is not the document's.
  EXPECT_FALSE(press_tab(manager_->panel("Layers"), Qt::NoModifier));
  sharedTextEditState().is_text_editing.set(true);
  EXPECT_FALSE(press_tab(window, Qt::NoModifier));
  sharedTextEditState().is_text_editing.set(false);
  EXPECT_TRUE(manager_->isPaletteVisible("Layers"));
}

TEST_F(PaletteLayout, a_workspace_saved_while_tab_hides_the_palettes_brings_them_back) {
  Document* doc = open_document();
  QWidget* window = doc->windowController();
  for (const char* name : {"Layers", "Info", "Color Wheels"}) manager_->showPalette(name, window);
  settle_placement();
  manager_->toggleAllPalettes();
  ASSERT_TRUE(shown().empty());
  const WexoPaletteWorkspace captured = manager_->captureWorkspace("Hidden");
  EXPECT_TRUE(captured.palettes.at("Layers").visible);
  EXPECT_TRUE(captured.palettes.at("Info").visible);
  // Recorded with its frame but never as shown.
  EXPECT_FALSE(captured.palettes.at("Color Wheels").visible);
  EXPECT_TRUE(captured.palettes.at("Color Wheels").frame);
  EXPECT_FALSE(captured.palettes.count("Paths"));

  manager_->applyWorkspace(captured);
  settle_placement();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Layers", "Info"}));
  EXPECT_TRUE(manager_->tabSnapshot().empty());
  EXPECT_EQ(defaults_->get_string(kActiveWorkspaceKey, ""), "Hidden");
}

TEST_F(PaletteLayout, applying_a_workspace_stores_moves_or_forgets_each_frame) {
  manager_->showPalette("Info");
  manager_->showPalette("History");
  settle_placement();
  const WexoRect v = visible();
  const WexoRect info_before = frame_of("Info");
  const WexoRect history_before = frame_of("History");
  const WexoRect info_target{v.minX() + 300, v.minY() + 200, 500, 500};
  const WexoRect history_target{v.minX() + 40, v.minY() + 40, history_before.width, 320};
  const WexoRect off_screen{v.maxX() + 2000, v.minY() + 40, 200, 200};
  defaults_->set(palette_frame_key("Paths"), "{{1, 2}, {200, 300}}");
  defaults_->set(palette_user_placed_key("Paths"), true);

  WexoPaletteWorkspace w;
  w.name = "Mixed";
  w.palettes["Info"] = {rect_string(info_target), true};
  w.palettes["History"] = {rect_string(history_target), true};
  w.palettes["Levels"] = {rect_string(off_screen), false};
  w.palettes["Paths"] = {std::string("{{10, 10}, {10, 300}}"), false};
  manager_->applyWorkspace(w);
  settle_placement();

  // Info only moves: its size stays, its top-left goes to the saved top-left.
  EXPECT_EQ(frame_of("Info").size(), info_before.size());
  EXPECT_DOUBLE_EQ(frame_of("Info").minX(), info_target.minX());
  EXPECT_DOUBLE_EQ(frame_of("Info").maxY(), info_target.maxY());
  // History is resizable: its whole frame comes back.
  EXPECT_EQ(frame_of("History"), history_target);
  EXPECT_TRUE(defaults_->get_bool(palette_user_placed_key("History"), false));
  // A frame mostly off the screens is stored but moves nothing.
  EXPECT_EQ(rect_from_string(defaults_->get_string(palette_frame_key("Levels"), "")), off_screen);
  EXPECT_TRUE(defaults_->get_bool(palette_user_placed_key("Levels"), false));
  // A frame 10 points wide forgets the saved frame and the flag.
  EXPECT_FALSE(defaults_->contains(palette_frame_key("Paths")));
  EXPECT_FALSE(defaults_->contains(palette_user_placed_key("Paths")));
  EXPECT_FALSE(defaults_->get_bool(palette_visible_key("Levels"), true));
}

TEST_F(PaletteLayout, saving_under_an_existing_name_replaces_it_only_when_confirmed) {
  manager_->showPalette("Layers");
  settle_placement();
  ASSERT_TRUE(manager_->saveWorkspaceNamed("  Paint \n", nullptr));
  ASSERT_TRUE(manager_->saveWorkspaceNamed("Type", nullptr));
  EXPECT_FALSE(manager_->saveWorkspaceNamed(" \t ", nullptr));
  EXPECT_FALSE(manager_->saveWorkspaceNamed("Paint", [](const std::string&) { return false; }));
  auto names = [this] {
    std::vector<std::string> list;
    for (const WexoPaletteWorkspace& w : manager_->loadWorkspaces()) list.push_back(w.name);
    return list;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Paint", "Type"}));
  ASSERT_TRUE(manager_->saveWorkspaceNamed("Paint", [](const std::string&) { return true; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Type", "Paint"}));
  EXPECT_EQ(defaults_->get_string(kActiveWorkspaceKey, ""), "Paint");

  ASSERT_TRUE(manager_->deleteWorkspaceNamed("Type"));
  EXPECT_EQ(defaults_->get_string(kActiveWorkspaceKey, ""), "Paint");
  ASSERT_TRUE(manager_->deleteWorkspaceNamed("Paint"));
  EXPECT_FALSE(defaults_->contains(kActiveWorkspaceKey));
  EXPECT_FALSE(manager_->applyWorkspaceNamed("Paint"));
}

TEST_F(PaletteLayout, reset_all_palettes_leaves_the_five_defaults_and_no_active_workspace) {
  manager_->showPalette("Info");
  manager_->showPalette("Layers");
  settle_placement();
  ASSERT_TRUE(manager_->saveWorkspaceNamed("Mine", nullptr));
  manager_->toggleAllPalettes();
  manager_->resetAllPalettes(nullptr);
  settle_placement();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Tools", "Control Palette", "Layers", "Channels", "Swatches"}));
  EXPECT_FALSE(defaults_->contains(kActiveWorkspaceKey));
  EXPECT_TRUE(manager_->tabSnapshot().empty());
  EXPECT_FALSE(defaults_->contains(palette_visible_key("Info")));
}

// A palette opened for the first time takes the place a reset of its
// placement gives it, whole on the screen.
TEST_F(PaletteLayout, a_palette_opened_fresh_takes_its_reset_place) {
  const WexoRect v = visible();
  const QRect available = qt_rect_from_design(v);
  Document* doc = open_document(QRect(available.x() + available.width() / 2 - 150,
                                      available.y() + available.height() - 320, 300, 270));
  QMainWindow* window = doc->windowController();
  settle_placement();
  for (const char* name : {"Character", "Info", "Spray"}) {
    SCOPED_TRACE(name);
    manager_->showPalette(name, window);
    settle_placement();
    const WexoRect fresh = frame_of(name);
    EXPECT_EQ(fresh.intersection(v), fresh) << "not whole on the screen";
    manager_->resetPlacement(manager_->panel(name));
    settle_placement();
    EXPECT_EQ(frame_of(name), fresh);
    manager_->hidePalette(name);
  }
}

}  // namespace

}  // namespace brenlow
