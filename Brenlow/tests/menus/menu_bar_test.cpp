// The menu bar every window shows: its menus in product order, raster rows
// enabled against the window's snapshot and validated again before a
// shortcut fires, check marks of the Mode menu, and the document snapshot's
// memo.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/main_queue.h"
#include "raster-engine/history/pixel_tx.h"

namespace brenlow {
namespace {

// An undo step that changes nothing: apply and unapply are empty and no pixels, rectangles or
// layers are reported. commit_step uses it to make the history grow by one step without altering
// the document, so a test that undoes it sees the history move and nothing else.
class NoteChange : public photodoc::RasterChange {
 public:
  void apply(photodoc::DivuzDocument&) override {}
  void unapply(photodoc::DivuzDocument&) override {}
  std::uint64_t payload_bytes() const override { return 0; }
  void dirty_rects(photodoc::DirtyList&) const override {}
  const char* kind() const override { return "Note"; }
  // Agrees with properties_only below: the step claims no pixel change, matching the empty
  // dirty_rects and touched_layers.
  bool changes_pixels() const override { return false; }
  bool properties_only() const override { return true; }
  void touched_layers(std::vector<std::uint64_t>&) const override {}
  bool pure_translation() const override { return false; }
};

// Each test starts from a freshly built main menu and installs it on windows of its own. States of
// rows are refreshed when a menu is about to show, so a test changes the document first, then
// emits aboutToShow, then reads enabled states and ticks.
class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // A builder that is already current is used as it is; builder_ then stays null and the fixture
    // destroys nothing it did not create.
    if (!WexoMenuBuilder::current()) {
      builder_ = std::make_unique<WexoMenuBuilder>();
    }
    WexoMenuBuilder::current()->build_main_menu();
  }
  void TearDown() override {
    // Runs after the test body's windows and documents are gone but before builder_ is destroyed,
    // so work a test left queued does not spill into the next one.
    platform::drain_main_queue();
  }

  // Walks the bar one title per level and returns null as soon as a level has no match, or for an
  // empty path. It opens no menu, so the states it exposes are those of the last aboutToShow. The
  // English title is tried beside the shown text: "Reveal in Finder" finds the row that reads
  // "Show in File Manager".
  static QAction* find(QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* a : actions) {
        // There is no break, so among rows of equal title in one menu the last one is returned.
        if (a->property("wexo_english_title").toString() == title || a->text() == title) found = a;
      }
      if (!found) return nullptr;
      if (found->menu()) actions = found->menu()->actions();
    }
    return found;
  }

  // Opens a top-level menu as far as its rows are concerned: the signal is emitted but nothing
  // pops up on screen. Submenus are not reached and need their own aboutToShow. A failed assertion
  // leaves this helper, not the test that called it.
  static void open_menu(QMenuBar* bar, const QString& title) {
    QAction* top = find(bar, {title});
    ASSERT_TRUE(top && top->menu());
    emit top->menu()->aboutToShow();
  }

  // Gives the document a 10 by 10 raster at 72 dpi. Mode 1 ticks Grayscale in the Mode menu and
  // mode 3 ticks RGB Color. Call it before anything that dereferences divuz_model(). As in
  // open_menu, a failed assertion returns to the calling test, which goes on.
  void make_raster(Document& document, int mode) {
    std::string error;
    ASSERT_TRUE(
        document.doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, mode, 0, 0, &error))
        << error;
  }

  // Adds one undoable step straight to the model's history, past the menu and past any change
  // hook. The document must already have its raster from make_raster, since the model pointer is
  // dereferenced unchecked.
  void commit_step(Document& document) {
    skiabridge::RasterSession& model = *document.doc_gui->raster().divuz_model();
    std::string error;
    // The transaction can fail to open, in which case the reason is in error and nothing is added
    // or committed.
    photodoc::PixelTx tx(model.history(), *model.divuzDocument(), "Note", &error);
    ASSERT_TRUE(tx.is_open()) << error;
    tx.add(std::make_unique<NoteChange>());
    tx.commit();
  }

  // Null when SetUp found a current builder. Otherwise it lives as long as the fixture and so
  // outlives the windows local to a test body.
  std::unique_ptr<WexoMenuBuilder> builder_;
};

TEST_F(MenuBar, every_window_shows_the_menus_in_product_order) {
  QMainWindow window;
  WexoMenuBuilder::current()->install_menu_bar(&window);
  QStringList titles;
  for (QAction* top : window.menuBar()->actions()) titles << top->text();
  // Comparing whole lists fixes the order and also rules out an extra or a missing menu.
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "Mode", "Image", "Layer", "Select", "Filter", "View", "Object",
                                 "Type", "Effect", "Window", "Help"}));
  QAction* via_copy = find(window.menuBar(), {"Layer", "New", "Layer Via Copy"});
  ASSERT_TRUE(via_copy);
  EXPECT_EQ(via_copy->shortcut(), QKeySequence("Ctrl+J"));
  QAction* posterize = find(window.menuBar(), {"Image", "Posterize…"});
  ASSERT_TRUE(posterize);
  EXPECT_TRUE(posterize->shortcut().isEmpty());
  EXPECT_EQ(find(window.menuBar(), {"Edit", "Clear"})->shortcut(), QKeySequence(Qt::Key_Backspace));
  EXPECT_EQ(find(window.menuBar(), {"Edit", "Fill…"})->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Backspace));
  EXPECT_EQ(find(window.menuBar(), {"Window", "Swatches"})->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(find(window.menuBar(), {"Select", "Reselect"})->shortcut(), QKeySequence("Ctrl+Shift+D"));
  // All three modifiers with S must be on this row, which sits in the Select submenu of Edit and
  // not in the top-level Select menu.
  EXPECT_EQ(find(window.menuBar(), {"Edit", "Select", "Same Style"})->shortcut(),
            QKeySequence(Qt::META | Qt::SHIFT | Qt::CTRL | Qt::Key_S));

  QAction* reveal = find(window.menuBar(), {"Layer", "Smart Objects", "Reveal in Finder"});
  ASSERT_TRUE(reveal) << "found by its English title";
  EXPECT_EQ(reveal->text(), "Show in File Manager");

  // A window without a raster document: raster rows and rows without a
  // command are disabled, Open… is not.
  open_menu(window.menuBar(), "File");
  // Read after the File menu's aboutToShow, so this is the validated state and not the one the
  // action was built with.
  EXPECT_TRUE(find(window.menuBar(), {"File", "Open…"})->isEnabled());
  open_menu(window.menuBar(), "Image");
  EXPECT_FALSE(find(window.menuBar(), {"Image", "Invert"})->isEnabled());
  // The action that carries the submenu is itself disabled, so the submenu cannot be entered at
  // all.
  EXPECT_FALSE(find(window.menuBar(), {"Image", "Adjust"})->isEnabled()) << "a raster submenu";
  open_menu(window.menuBar(), "View");
  EXPECT_FALSE(find(window.menuBar(), {"View", "Hide Template"})->isEnabled());
  EXPECT_FALSE(find(window.menuBar(), {"View", "New View…"})->isEnabled());
}

TEST_F(MenuBar, row_items_carry_theme_icons_and_the_audit_lists_the_rest) {
  QMainWindow window;
  WexoMenuBuilder::current()->install_menu_bar(&window);
  QAction* rotate = find(window.menuBar(), {"Image", "Rotate", "90° CW"});
  ASSERT_TRUE(rotate);
  // The icon is demanded only where the installed theme has one of the two names; on a machine
  // without them the test still runs and checks the audit list.
  if (QIcon::hasThemeIcon("object-rotate-right-symbolic") || QIcon::hasThemeIcon("object-rotate-right")) {
    EXPECT_FALSE(rotate->icon().isNull());
  }
  std::vector<std::string> missing = WexoMenuBuilder::collect_items_without_icon(&window);
  // This row has no icon under any theme the test runs with, so its path, joined with " > ", must
  // be in the list.
  EXPECT_NE(std::find(missing.begin(), missing.end(), "Window > Errors"), missing.end());
  // Tied to the icon the row really has and not to the theme check above: a row with a picture
  // must not be reported as missing one.
  if (!rotate->icon().isNull()) {
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "Image > Rotate > 90° CW"), missing.end());
  }
  // A separator has an empty title, so a listed one would give a path that ends right after the ">
  // ".
  for (const std::string& path : missing) EXPECT_FALSE(path.ends_with("> ")) << "no separators";
}

TEST_F(MenuBar, raster_rows_follow_the_document_and_the_mode_menu_marks_its_mode) {
  Document document;
  WexoDocWindowController window(&document);
  WexoMenuBuilder::current()->install_menu_bar(&window);
  // The raster arrives after the menu bar was installed, so the ticks below can only be right if
  // opening Mode reads the document as it is then.
  make_raster(document, 1);
  open_menu(window.menuBar(), "Mode");
  QAction* gray = find(window.menuBar(), {"Mode", "Grayscale"});
  QAction* rgb = find(window.menuBar(), {"Mode", "RGB Color"});
  QAction* depth8 = find(window.menuBar(), {"Mode", "8 Bits/Channel"});
  ASSERT_TRUE(gray && rgb && depth8);
  EXPECT_TRUE(gray->isChecked());
  EXPECT_FALSE(rgb->isChecked());
  EXPECT_TRUE(depth8->isChecked());
  // The row of the current mode is ticked and disabled at once; the tick does not depend on the
  // row being enabled.
  EXPECT_FALSE(gray->isEnabled()) << "Grayscale is no conversion from Grayscale";
  open_menu(window.menuBar(), "Image");
  EXPECT_TRUE(find(window.menuBar(), {"Image", "Adjust"})->isEnabled());
  window.detachDocument();
}

TEST_F(MenuBar, color_table_rows_apply_a_built_in_table_and_check_the_one_the_document_holds) {
  Document document;
  WexoDocWindowController window(&document);
  WexoMenuBuilder::current()->install_menu_bar(&window);
  make_raster(document, 3);
  skiabridge::RasterSession& model = *document.doc_gui->raster().divuz_model();
  open_menu(window.menuBar(), "Mode");
  EXPECT_FALSE(find(window.menuBar(), {"Mode", "Color Table"})->isEnabled()) << "RGB has no colour table";

  std::string error;
  // The conversion goes to the model directly and not through the Mode menu, so the test itself
  // reports the change on the next line. Mode 2 is the one that holds a colour table, which is
  // what enables the submenu.
  ASSERT_TRUE(model.modes().convertToMode(2, skiabridge::WexoDivuzConvertOptions{}, &error)) << error;
  document.doc_gui->raster().divuz_document_did_change();
  open_menu(window.menuBar(), "Mode");
  ASSERT_TRUE(find(window.menuBar(), {"Mode", "Color Table"})->isEnabled());
  QAction* spectrum = find(window.menuBar(), {"Mode", "Color Table", "Spectrum"});
  QAction* black_body = find(window.menuBar(), {"Mode", "Color Table", "Black Body"});
  QAction* gray = find(window.menuBar(), {"Mode", "Color Table", "Gray Scale"});
  QAction* edit = find(window.menuBar(), {"Mode", "Color Table", "Color Table…"});
  ASSERT_TRUE(spectrum && black_body && gray && edit);
  // open_menu reaches top-level menus only, so the submenu gets its own aboutToShow before the
  // states of its rows are read.
  emit find(window.menuBar(), {"Mode", "Color Table"})->menu()->aboutToShow();
  EXPECT_FALSE(edit->isEnabled()) << "the table dialog is not built";
  ASSERT_TRUE(spectrum->isEnabled());
  spectrum->trigger();
  // The trigger must reach the model: the document now holds the Spectrum table, and the undo
  // label shows that the change went in as a step that can be undone.
  EXPECT_EQ(model.modes().matchingPresetTableName(), "Spectrum");
  EXPECT_EQ(model.undoLabel(), "Color Table");

  // Ticks are read again only after reopening. Picking Gray Scale next must move the tick, so that
  // the three presets never show two at once.
  emit find(window.menuBar(), {"Mode", "Color Table"})->menu()->aboutToShow();
  EXPECT_TRUE(spectrum->isChecked());
  EXPECT_FALSE(black_body->isChecked());
  EXPECT_FALSE(gray->isChecked());
  gray->trigger();
  emit find(window.menuBar(), {"Mode", "Color Table"})->menu()->aboutToShow();
  EXPECT_TRUE(gray->isChecked());
  EXPECT_FALSE(spectrum->isChecked());
  window.detachDocument();
}

TEST_F(MenuBar, channel_menu_lists_the_channels_with_the_alpha_ones_apart_and_targets_the_picked_one) {
  QMainWindow empty;
  WexoMenuBuilder::current()->install_menu_bar(&empty);
  QMenu* none = find(empty.menuBar(), {"Mode", "Channel"})->menu();
  ASSERT_TRUE(none);
  emit none->aboutToShow();
  // Without a document the menu still holds one disabled row, so it does not open empty.
  ASSERT_EQ(none->actions().size(), 1);
  QAction* placeholder = none->actions().front();
  EXPECT_EQ(placeholder->property("wexo_english_title").toString(), "Composite");
  EXPECT_FALSE(placeholder->isEnabled());
  emit none->aboutToShow();
  EXPECT_EQ(none->actions().front(), placeholder) << "not rebuilt while there is no document";

  Document document;
  WexoDocWindowController window(&document);
  WexoMenuBuilder::current()->install_menu_bar(&window);
  make_raster(document, 3);
  skiabridge::RasterSession& model = *document.doc_gui->raster().divuz_model();
  std::string error;
  ASSERT_TRUE(model.channelsAndMasks().newAlphaChannel("Mask A", &error)) << error;
  ASSERT_TRUE(model.channelsAndMasks().newAlphaChannel("Mask B", &error)) << error;
  // Targets the composite explicitly, so the tick expected on the first row does not rest on which
  // channel newAlphaChannel leaves active.
  model.channelsAndMasks().setActiveChannel(-1);
  QMenu* menu = find(window.menuBar(), {"Mode", "Channel"})->menu();
  ASSERT_TRUE(menu);
  emit menu->aboutToShow();
  QStringList shown;
  // Separators are turned into a dash so that their position can be compared along with the names.
  for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QString("—") : a->text());
  QStringList expected;
  // The expected list comes from the model's own channels, with a dash before the first alpha
  // channel only, so it ends in "—", "Mask A", "Mask B".
  for (const skiabridge::WexoDivuzChannelInfo& c : model.channelsAndMasks().channels()) {
    if (c.name == "Mask A") expected << "—";
    expected << QString::fromStdString(c.name);
  }
  EXPECT_EQ(shown, expected);
  // Guards the comparison above: if "Mask A" were absent from the model, both lists would lack the
  // dash and still be equal.
  EXPECT_EQ(shown.count("—"), 1);
  EXPECT_TRUE(shown.endsWith("Mask B"));
  EXPECT_TRUE(menu->actions().front()->isChecked()) << "the composite is the target";

  QAction* mask_b = menu->actions().back();
  ASSERT_TRUE(mask_b->isEnabled());
  mask_b->trigger();
  const auto channels = model.channelsAndMasks().channels();
  EXPECT_TRUE(channels.back().isActive);
  EXPECT_FALSE(channels.front().isActive);
  // The rows are fetched from the menu again after it opens, because a rebuild may have replaced
  // the action that mask_b points to.
  emit menu->aboutToShow();
  EXPECT_TRUE(menu->actions().back()->isChecked());
  EXPECT_FALSE(menu->actions().front()->isChecked());
  window.detachDocument();
}

TEST_F(MenuBar, rows_whose_kernel_hook_or_dialog_is_missing_stay_disabled) {
  // One row of the menu bar, the mode of the document it is tried on and whether it must be
  // enabled there.
  struct Case {
    int mode;
    QStringList path;
    bool enabled;
  };
  // Several rows appear under more than one mode to pin where they stop working: Hue/Saturation…
  // is enabled in mode 3 and disabled in mode 1, while Curves… stays enabled in both 3 and 4. Each
  // expectation assumes a document of a single pixel layer.
  const Case cases[] = {
      {3, {"Filter", "Blur", "Gaussian Blur…"}, true},
      {3, {"Filter", "Render", "Clouds…"}, true},
      {3, {"Filter", "Render", "Lens Flare…"}, true},
      {3, {"Filter", "Render", "Light Leak…"}, true},
      {3, {"Filter", "Render", "Glitch / VHS / CRT…"}, true},
      {3, {"Filter", "Render", "Lighting Effects…"}, true},
      {3, {"Filter", "Distort", "Twirl…"}, true},
      {3, {"Filter", "Distort", "Displace…"}, true},
      {3, {"Filter", "Blur", "Radial Blur…"}, true},
      {3, {"Filter", "Blur", "Lens Blur…"}, true},
      {3, {"Filter", "Stylize", "Cartoon…"}, true},
      {3, {"Filter", "Stylize", "Line Art…"}, true},
      {3, {"Filter", "Stylize", "Watercolor…"}, true},
      {3, {"Filter", "Retouch", "Skin Smoothing…"}, true},
      {3, {"Filter", "Retouch", "Red Eye…"}, true},
      {1, {"Filter", "Retouch", "Red Eye…"}, false},
      {1, {"Filter", "Retouch", "Skin Smoothing…"}, true},
      {3, {"Filter", "Retouch", "Frequency Separation…"}, true},
      // A lone layer has nothing below it to blend into.
      {3, {"Filter", "Retouch", "Seamless Clone…"}, false},
      {3, {"Filter", "Distort", "Liquify…"}, true},
      {3, {"Filter", "Distort", "Pin Warp…"}, true},
      {3, {"Filter", "Stylize", "Emboss…"}, true},
      {3, {"Select", "All Layers"}, true},
      {3, {"Select", "All"}, true},
      {3, {"Mode", "Indexed Color…"}, true},
      {3, {"Mode", "CMYK Color"}, true},
      {1, {"Mode", "Bitmap…"}, true},
      {3, {"File", "Separation", "Separation Setup…"}, true},
      {3, {"File", "Separation", "Halftone Screen…"}, true},
      {3, {"File", "Separation", "Transfer…"}, true},
      {3, {"File", "Print…"}, true},
      {3, {"File", "Page Setup…"}, true},
      {1, {"Mode", "RGB Color"}, true},
      {3, {"View", "Fit In Window"}, true},
      {3, {"Image", "Adjust", "Brightness/Contrast…"}, true},
      {3, {"Image", "Adjust", "Hue/Saturation…"}, true},
      {3, {"Image", "Adjust", "Curves…"}, true},
      {4, {"Image", "Adjust", "Curves…"}, true},
      {3, {"Image", "Adjust", "Levels…"}, true},
      {5, {"Image", "Adjust", "Levels…"}, true},
      {1, {"Image", "Adjust", "Hue/Saturation…"}, false},
      {3, {"Image", "Adjust", "Color Balance…"}, true},
      {1, {"Image", "Adjust", "Color Balance…"}, false},
      {3, {"Image", "Adjust", "Selective Color…"}, true},
      {4, {"Image", "Adjust", "Selective Color…"}, false},
      {1, {"Image", "Posterize…"}, true},
      {3, {"Image", "Threshold…"}, true},
      {3, {"Image", "Invert"}, true},
      {3, {"Image", "Auto White Balance"}, true},
      {1, {"Image", "Auto White Balance"}, false},
      {3, {"Image", "Equalize"}, true},
      {3, {"Image", "Arbitrary Map…"}, true},
      {1, {"Image", "Arbitrary Map…"}, true},
      {3, {"Image", "Histogram…"}, true},
      {5, {"Image", "Histogram…"}, true},
      {3, {"Layer", "New Adjustment Layer", "Levels…"}, true},
      {1, {"Layer", "New Adjustment Layer", "Curves…"}, true},
      {3, {"Layer", "New Adjustment Layer", "Invert"}, true},
      {1, {"Layer", "New Adjustment Layer", "Hue/Saturation…"}, false},
      {4, {"Layer", "New Adjustment Layer", "Levels…"}, true},
      {4, {"Layer", "New Adjustment Layer", "Hue/Saturation…"}, false},
      {3, {"Layer", "New Adjustment Layer", "Color Balance…"}, true},
      {3, {"Layer", "New Adjustment Layer", "Selective Color…"}, true},
      {1, {"Layer", "New Adjustment Layer", "Selective Color…"}, false},
      {3, {"Layer", "New Adjustment Layer", "Color Lookup…"}, true},
      {1, {"Layer", "New Adjustment Layer", "Color Lookup…"}, false},
      {3, {"Layer", "New Adjustment Layer", "HSL Curves…"}, true},
      // The active layer is a pixel layer: nothing to reopen.
      {3, {"Layer", "Layer Content Options…"}, false},
  };
  for (const Case& c : cases) {
    // Document, window and menu bar are new for each case, so no enabled state or snapshot carries
    // over from the case before.
    Document document;
    WexoDocWindowController window(&document);
    WexoMenuBuilder::current()->install_menu_bar(&window);
    // A transparent layer, which is no background: All Layers has rows to select.
    std::string error;
    // make_raster is not used because it passes 0 where this call passes 2. Asserting here also
    // ends the whole test when the document cannot be made.
    ASSERT_TRUE(
        document.doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(10, 10, 72, c.mode, 2, 0, &error))
        << error;
    auto canvas = std::make_unique<skiabridge::WexoSkiaViewWidget>();
    // Only a raw pointer is handed over; the canvas stays owned by this loop. It is destroyed
    // before the window and the document, so the pointer is set back to null below while all three
    // are alive.
    document.doc_gui->document().set_main_skia_view(canvas.get());
    // Inside one input event the document's state is memoised, so every level of the path is
    // validated against the same snapshot. The event begins after the document and canvas are in
    // place, so the snapshot cannot predate them.
    WexoInputEvent::begin_next();
    QAction* row = nullptr;
    // Opens the path level by level as a user would. For Image, Adjust, Curves… the first pass
    // opens Image, the second opens Adjust and the third finds the leaf, which has no menu to
    // open. Each pass searches from the bar again, so rows that were rebuilt on opening are still
    // found.
    for (int depth = 1; depth <= c.path.size(); ++depth) {
      row = find(window.menuBar(), c.path.mid(0, depth));
      ASSERT_TRUE(row) << c.path.join(" > ").toStdString();
      if (row->menu()) emit row->menu()->aboutToShow();
    }
    // Compares the last row alone; whether the menus above it are enabled is not checked.
    EXPECT_EQ(row->isEnabled(), c.enabled) << c.path.join(" > ").toStdString();
    WexoInputEvent::end();
    document.doc_gui->document().set_main_skia_view(nullptr);
    window.detachDocument();
  }
}

TEST_F(MenuBar, a_shortcut_is_validated_before_it_fires) {
  Document document;
  WexoDocWindowController window(&document);
  WexoMenuBuilder::current()->install_menu_bar(&window);
  make_raster(document, 3);
  window.show();
  // Qt fires a window's shortcuts only while that window is active, so showing it is not enough.
  QApplication::setActiveWindow(&window);
  QAction* undo = find(window.menuBar(), {"Edit", "Undo"});
  ASSERT_TRUE(undo);
  open_menu(window.menuBar(), "Edit");
  EXPECT_FALSE(undo->isEnabled()) << "nothing to undo when the menu opened";
  // Committed after the Edit menu opened, so the Undo action is still disabled from that earlier
  // validation. Qt does not fire the shortcut of a disabled action, so the key press below works
  // only if the row is validated again first.
  commit_step(document);
  // The argument picks the direction: false asks whether a step can be undone, true whether one
  // can be redone. After Ctrl+Z the single step has moved from the first to the second.
  ASSERT_TRUE(document.doc_gui->document().history_can_step(false));
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(document.doc_gui->document().history_can_step(false)) << "Ctrl+Z undid the step the menu never saw";
  EXPECT_TRUE(document.doc_gui->document().history_can_step(true));

  // A key that types text goes to the focused field, not to Clear.
  auto* field = new QLineEdit(&window);
  window.setCentralWidget(field);
  field->setFocus();
  // setText leaves the cursor at the end, so the typed letter is appended and "ab" becomes "abm".
  field->setText("ab");
  QTest::keyClick(field, Qt::Key_M);
  EXPECT_EQ(field->text(), "abm");
  window.detachDocument();
}

TEST_F(MenuBar, one_snapshot_serves_one_input_event) {
  Document document;
  WexoDocWindowController window(&document);
  make_raster(document, 3);
  WexoDocManager& controller = *document.doc_gui;
  WexoInputEvent::begin_next();
  // Held by value, so the comparison below is against the state as it was and not against the memo
  // itself.
  WexoDocState first = controller.document().doc_state_memo().current();
  EXPECT_TRUE(first.isDivuz);
  // Writes the resolution, 72 until now, without calling the change hook. The memo still answers
  // 72 in this event, gives 300 once the hook has run, and after the event ends a further write of
  // 150 is seen at once with no hook.
  controller.raster().divuz_model()->divuzDocument()->dpi = 300;
  EXPECT_EQ(controller.document().doc_state_memo().current(), first) << "the same event, no change hook";
  controller.raster().divuz_document_did_change();
  EXPECT_EQ(controller.document().doc_state_memo().current().dpi, 300) << "the hook clears the memo";
  WexoInputEvent::end();
  controller.raster().divuz_model()->divuzDocument()->dpi = 150;
  EXPECT_EQ(controller.document().doc_state_memo().current().dpi, 150) << "outside an event nothing is memoised";
  window.detachDocument();
}

// The mode and the depth of the document are ticked alike, the tick in
// the place of an icon.
TEST_F(MenuBar, the_mode_menu_ticks_the_mode_and_the_depth_alike) {
  Document document;
  WexoDocWindowController window(&document);
  WexoMenuBuilder::current()->install_menu_bar(&window);
  make_raster(document, 3);
  open_menu(window.menuBar(), "Mode");
  // Two rows that must be ticked and two that must not, a mode and a depth in each pair. All four
  // have to be checkable and without an icon, ticked or not.
  for (const QStringList& path : {QStringList{"Mode", "RGB Color"}, QStringList{"Mode", "8 Bits/Channel"},
                                  QStringList{"Mode", "16 Bits/Channel"}, QStringList{"Mode", "Grayscale"}}) {
    SCOPED_TRACE(path.last().toStdString());
    QAction* row = find(window.menuBar(), path);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isCheckable());
    EXPECT_EQ(row->isChecked(), path.last() == "RGB Color" || path.last() == "8 Bits/Channel");
    EXPECT_TRUE(row->icon().isNull()) << "an icon hides the tick";
  }
  window.detachDocument();
}

// Show Rulers and Image ▸ Rotate ▸ 90° CW both ask for Ctrl+R, Character and
// Free Transform for Ctrl+T: a raster window gives them to its raster rows, a
// vector window, where those rows do nothing, to the rows that yielded
// them; no window binds one chord twice.
TEST_F(MenuBar, a_chord_the_raster_rows_hold_goes_back_to_its_own_row_in_a_vector_window) {
  Document vector_document;
  WexoDocWindowController vector_window(&vector_document);
  WexoMenuBuilder::current()->install_menu_bar(&vector_window);
  // A tiny drawing is enough to make this a vector document, which the next line confirms before
  // any chord is judged.
  ASSERT_TRUE(vector_document.doc_gui->vector().native_engine().bootMaster(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="5" height="5"/></svg>)"));
  ASSERT_TRUE(vector_document.doc_gui->has_vector_document());
  Document raster_document;
  WexoDocWindowController raster_window(&raster_document);
  WexoMenuBuilder::current()->install_menu_bar(&raster_window);
  // Both windows are set up before either is checked, so giving the raster rows their chords here
  // must not take them away from the vector window's own menu bar.
  make_raster(raster_document, 3);

  // Two rows that ask for the same chord: yielding has it in a vector window, raster_owner in a
  // raster one.
  struct Case {
    QStringList yielding;
    QStringList raster_owner;
    const char* chord;
  };
  const Case cases[] = {
      {{"View", "Show Rulers"}, {"Image", "Rotate", "90° CW"}, "Ctrl+R"},
      {{"Window", "Character"}, {"Edit", "Free Transform"}, "Ctrl+T"},
  };
  for (QMainWindow* window : {static_cast<QMainWindow*>(&vector_window), static_cast<QMainWindow*>(&raster_window)}) {
    const bool vector = window == &vector_window;
    SCOPED_TRACE(vector ? "vector window" : "raster window");
    // Only View is opened, yet the rows checked also lie in Image, Window and Edit, so the chords
    // must be settled across the whole bar and not just in the menu being shown.
    open_menu(window->menuBar(), "View");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.chord);
      QAction* yielding = find(window->menuBar(), c.yielding);
      QAction* owner = find(window->menuBar(), c.raster_owner);
      ASSERT_TRUE(yielding && owner);
      // Exactly one of the pair holds the chord. In the vector window Ctrl+R is on Show Rulers and
      // 90° CW has none; in the raster window it is the other way round.
      EXPECT_EQ(yielding->shortcut(), vector ? QKeySequence(c.chord) : QKeySequence());
      EXPECT_EQ(owner->shortcut(), vector ? QKeySequence() : QKeySequence(c.chord));
    }
    // Maps each chord to the text of the first row found with it. It starts empty for each window,
    // since the same chord in two windows is no clash.
    std::map<QString, QString> bound;
    std::vector<QMenu*> menus;
    for (QAction* top : window->menuBar()->actions()) {
      if (top->menu()) menus.push_back(top->menu());
    }
    // Visits every submenu at any depth with an explicit stack; the order does not matter for
    // finding duplicates.
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* a : menu->actions()) {
        if (a->menu()) menus.push_back(a->menu());
        // Reads the full list of shortcuts and not just the primary one, so a clash with an
        // alternate chord is caught too.
        for (const QKeySequence& k : a->shortcuts()) {
          // emplace leaves an existing entry alone, so on a duplicate added is false and at still
          // names the first holder for the message.
          const auto [at, added] = bound.emplace(k.toString(), a->text());
          EXPECT_TRUE(added) << k.toString().toStdString() << " on " << at->second.toStdString() << " and "
                             << a->text().toStdString();
        }
      }
    }
  }
  vector_window.detachDocument();
  raster_window.detachDocument();
}

}  // namespace
}  // namespace brenlow
