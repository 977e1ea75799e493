// A document window's chrome: the tab strip heading its content, the zoom
// field and readout of the status row, and the two scrollbars.
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "Brenlow/views/WexoScrollbarView.h"
#include "Brenlow/views/WexoStatusBarView.h"
#include "platform/notification_center.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {

namespace {

class DocumentWindowChrome : public PaletteFixture {
 protected:
  static ViewController* content(Document* doc) { return ViewController::of(doc->windowController()); }
  static WexoStatusBarView* status(Document* doc) { return content(doc)->status_bar; }
  static SVGBottomPanelVM& bottom(Document* doc) { return *doc->doc_gui->palettes().svg_bottom_panel_sui_vm(); }

  static void type_zoom(Document* doc, const QString& text) {
    QLineEdit* field = status(doc)->zoomField();
    field->setFocus();
    field->selectAll();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    for (int i = 0; i < 4; ++i) settle();
  }
};

TEST_F(DocumentWindowChrome, the_content_stacks_strip_canvas_scrollbars_and_status_row) {
  Document* doc = open_document(QRect(100, 100, 700, 500));
  settle();
  ViewController* vc = content(doc);
  ASSERT_TRUE(vc->status_bar && vc->vertical_scrollbar && vc->tab_bar);
  EXPECT_EQ(vc->status_bar->height(), 22);
  EXPECT_EQ(vc->vertical_scrollbar->width(), 16);
  EXPECT_EQ(vc->status_bar->scrollbar()->height(), 16);
  const QWidget* strip = vc->tab_bar->bar();
  const QWidget* canvas = vc->skia_container;
  QWidget* central = doc->windowController()->centralWidget();
  // The strip on top, the canvas under it, the status row at the bottom.
  EXPECT_EQ(strip->mapTo(central, QPoint(0, 0)).y(), 0);
  EXPECT_EQ(canvas->mapTo(central, QPoint(0, 0)).y(), strip->height());
  EXPECT_EQ(vc->status_bar->mapTo(central, QPoint(0, 0)).y() + 22, central->height());
  // The vertical bar runs beside the canvas, 1 point of divider between.
  EXPECT_EQ(vc->vertical_scrollbar->mapTo(central, QPoint(0, 0)).x(), canvas->width() + 1);
  EXPECT_TRUE(WexoDocTabGroup::hides_background_tabs);
}

TEST_F(DocumentWindowChrome, typed_zooms_apply_clamped_and_bad_text_shows_the_zoom_again) {
  Document* doc = open_document(QRect(100, 100, 700, 500));
  for (int i = 0; i < 4; ++i) settle();
  struct Case {
    const char* typed;
    float zoom;
    const char* shown;
  } cases[] = {
      {" 150 % ", 150, "150%"}, {"abc", 150, "150%"}, {"12,5", 150, "150%"}, {"nan", 150, "150%"},
      {"", 150, "150%"},        {"inf", 1600, "1600%"}, {"2", 6, "6%"},    {"66", 66, "66%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type_zoom(doc, c.typed);
    EXPECT_FLOAT_EQ(bottom(doc).svg_zoom(), c.zoom);
    EXPECT_EQ(status(doc)->zoomField()->text(), c.shown);
  }
  // The canvas itself followed: the camera's zoom is 66 %.
  EXPECT_NEAR(doc->doc_gui->canvas()->navigation().zoomPercent(), 66, 0.01);
}

TEST_F(DocumentWindowChrome, presets_give_their_exact_percentages_and_fit_on_screen_fits) {
  Document* doc = open_document(QRect(100, 100, 700, 500));
  for (int i = 0; i < 4; ++i) settle();
  QMenu* presets = status(doc)->zoomMenuButton()->menu();
  QStringList titles;
  for (QAction* action : presets->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"25%", "50%", "66%", "100%", "150%", "200%", "300%", "400%", "600%", "800%", "",
                                 "Fit On Screen"}));
  presets->actions()[2]->trigger();
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_FLOAT_EQ(bottom(doc).svg_zoom(), 66);
  presets->actions().back()->trigger();
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_NE(bottom(doc).svg_zoom(), 66);
  EXPECT_TRUE(bottom(doc).svg_workarea_scroll());
}

TEST_F(DocumentWindowChrome, each_window_keeps_its_own_readout_mode) {
  Document* first = open_document(QRect(100, 100, 700, 500));
  Document* second = open_document(QRect(150, 150, 700, 500));
  settle();
  status(first)->setStatusMode(WexoStatusMode::undo_count);
  EXPECT_EQ(status(first)->statusText(), "Undo Count: 0");
  EXPECT_EQ(status(second)->statusMode(), WexoStatusMode::current_tool);
  status(first)->setStatusMode(WexoStatusMode::document_profile);
  EXPECT_EQ(status(first)->statusText(), "\u2014");
  EXPECT_EQ(status(first)->statusMenuButton()->width(), WexoStatusBarView::statusLabelWidth());
}

TEST_F(DocumentWindowChrome, arrows_scroll_40_points_and_stop_at_the_end) {
  Document* doc = open_document(QRect(100, 100, 700, 500));
  for (int i = 0; i < 4; ++i) settle();
  type_zoom(doc, "800");
  ASSERT_TRUE(bottom(doc).svg_workarea_scroll());
  WexoScrollbarView* bar = content(doc)->vertical_scrollbar;
  const double before = bottom(doc).svg_workarea_scroll()->scroll_y;
  bar->step(1);
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_NEAR(bottom(doc).svg_workarea_scroll()->scroll_y, std::min(before + 40, bottom(doc).svg_workarea_scroll()->content_h -
                                                                                   bottom(doc).svg_workarea_scroll()->view_h),
              0.51);
  for (int i = 0; i < 400; ++i) bar->step(1);
  for (int i = 0; i < 4; ++i) settle();
  const WexoWorkareaScroll end = *bottom(doc).svg_workarea_scroll();
  EXPECT_NEAR(end.scroll_y, end.content_h - end.view_h, 0.51);
  // At the bottom the thumb touches the track's end.
  const QRectF thumb = bar->thumbRect();
  EXPECT_NEAR(thumb.bottom(), bar->trackRect().top() + bar->trackRect().height(), 0.51);
}

TEST_F(DocumentWindowChrome, the_strip_lists_the_group_and_rebuilds_once_per_turn) {
  // The tabs find documents among the open ones.
  WexoNewDocumentController documents;
  Document* first = open_document(QRect(100, 100, 700, 500));
  documents.addDocument(first);
  settle();
  Document* second = open_document(QRect(100, 100, 700, 500));
  documents.addDocument(second);
  settle();
  WexoDocumentTabBarController* bar = content(second)->tab_bar;
  const std::vector<Document*> members = WexoDocTabGroup::members(second);
  const int before = bar->refresh_count();
  for (int i = 0; i < 3; ++i) platform::NotificationCenter::shared().post("WexoDocumentTabsChanged");
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_EQ(bar->refresh_count(), before + 1);
  const WexoDocumentTabItem own = bar->make_item(second);
  EXPECT_TRUE(own.selected);
  EXPECT_FALSE(bar->make_item(first).selected);
  EXPECT_EQ(WexoDocumentTabBarController::tab_document(own.identifier), second);
  EXPECT_EQ(WexoDocumentTabBarController::tab_document("0"), nullptr);
  EXPECT_EQ(bar->can_consolidate_all(), members.size() < 2);
  for (Document* doc : {first, second}) {
    documents.removeDocument(doc);
    doc->on_close = nullptr;
  }
}

// A document taken out of the list keeps no callback into the controller, so
// closing it after the controller has gone calls into nothing (ASan sees a
// use after free otherwise); a document closed while listed leaves the list
// once.
TEST_F(DocumentWindowChrome, a_removed_document_keeps_no_callback_into_its_controller) {
  int changes = 0;
  Document* removed = open_document(QRect(100, 100, 500, 400));
  {
    auto documents = std::make_unique<WexoNewDocumentController>();
    documents->on_documents_changed = [&] { ++changes; };
    documents->addDocument(removed);
    documents->removeDocument(removed);
    EXPECT_FALSE(removed->on_close);
    EXPECT_TRUE(documents->documents().empty());
    documents->removeDocument(removed);  // not listed: nothing changes
    EXPECT_EQ(changes, 2);
  }
  removed->close();
  settle();
  EXPECT_EQ(changes, 2);

  WexoNewDocumentController documents;
  documents.on_documents_changed = [&] { ++changes; };
  Document* listed = open_document(QRect(120, 120, 500, 400));
  documents.addDocument(listed);
  listed->close();
  settle();
  EXPECT_TRUE(documents.documents().empty());
  EXPECT_EQ(changes, 4);
}

TEST_F(DocumentWindowChrome, a_tab_dropped_on_another_strip_joins_it_and_elsewhere_starts_a_window) {
  WexoNewDocumentController documents;
  std::vector<Document*> docs;
  for (int i = 0; i < 3; ++i) {
    docs.push_back(open_document(QRect(10, 10, 380, 300)));
    documents.addDocument(docs.back());
    settle();
  }
  Document* a = docs[0];
  Document* b = docs[1];
  Document* c = docs[2];
  ASSERT_EQ(WexoDocTabGroup::group_of(a), WexoDocTabGroup::group_of(c));
  // Released over empty screen: a window of its own there.
  WexoDocTabGroup::tear_off_or_join(c, QPoint(600, 450));
  for (int i = 0; i < 4; ++i) settle();
  ASSERT_NE(WexoDocTabGroup::group_of(c), WexoDocTabGroup::group_of(a));
  QWidget* c_window = c->windowController();
  EXPECT_TRUE(c_window->geometry().contains(QPoint(600, 450 + 20)));
  const QWidget* strip = content(c)->tab_bar->bar();
  ASSERT_TRUE(strip->isVisible());
  const QPoint on_strip = strip->mapToGlobal(strip->rect().center());
  const QPoint on_canvas = content(c)->skia_view->mapToGlobal(content(c)->skia_view->rect().center());
  ASSERT_FALSE(QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size()).contains(on_canvas));

  // Over that window's canvas rather than its strip: no join.
  EXPECT_EQ(WexoDocTabGroup::drop_target(WexoDocTabGroup::group_of(b), on_canvas), nullptr);
  // Over its strip: the tab joins that group and leaves its own.
  EXPECT_EQ(WexoDocTabGroup::drop_target(WexoDocTabGroup::group_of(b), on_strip), WexoDocTabGroup::group_of(c));
  WexoDocTabGroup::tear_off_or_join(b, on_strip);
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_EQ(WexoDocTabGroup::group_of(b), WexoDocTabGroup::group_of(c));
  EXPECT_EQ(WexoDocTabGroup::members(a), std::vector<Document*>{a});
  EXPECT_EQ(WexoDocTabGroup::group_of(c)->front, b);
  // Over its own group's strip: nothing to join, so a window of its own.
  EXPECT_EQ(WexoDocTabGroup::drop_target(WexoDocTabGroup::group_of(b), on_strip), nullptr);
  WexoDocTabGroup::tear_off_or_join(b, on_strip);
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_NE(WexoDocTabGroup::group_of(b), WexoDocTabGroup::group_of(c));
  EXPECT_NE(WexoDocTabGroup::group_of(b), WexoDocTabGroup::group_of(a));
  for (Document* doc : docs) {
    documents.removeDocument(doc);
    doc->on_close = nullptr;
  }
}

// The group's frame can be the one asked for before the window manager
// fitted the first, maximised window; a joining window taking it as its
// client area would put its title row off the screen.
TEST_F(DocumentWindowChrome, a_window_joining_a_maximised_group_is_maximised) {
  WexoNewDocumentController documents;
  Document* first = open_document(QRect(10, 10, 380, 300));
  documents.addDocument(first);
  auto join = [&] {
    auto* doc = new Document();
    doc->makeWindowControllers();
    docs_.emplace_back(doc);
    documents.addDocument(doc);
    EXPECT_TRUE(doc->tab_group_owns_frame);
    return doc;
  };
  first->windowController()->setWindowState(Qt::WindowMaximized);
  settle();
  Document* second = join();
  EXPECT_TRUE(second->windowController()->windowState() & Qt::WindowMaximized);
  // A window joining a group whose window is not maximised is not.
  first->windowController()->setWindowState(Qt::WindowNoState);
  second->windowController()->setWindowState(Qt::WindowNoState);
  settle();
  Document* third = join();
  EXPECT_FALSE(third->windowController()->windowState() & Qt::WindowMaximized);
  for (Document* doc : {first, second, third}) {
    documents.removeDocument(doc);
    doc->on_close = nullptr;
  }
}

}  // namespace

}  // namespace brenlow
