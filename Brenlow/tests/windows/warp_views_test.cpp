// The Liquify and Pin Warp windows' views: what their shared base does with
// the pending fit, the pinch, the wheel, Space panning and the window's Undo
// and Redo, and what the Liquify view draws (grid, backdrop) and keeps
// between paints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/warps/WexoLiquifyDialog.h"
#include "Brenlow/dialogs/warps/WexoPinWarpDialog.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "raster-engine/kernels/liquify_mesh.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Opens the Liquify and Pin Warp dialogs on a small striped picture made here and drives them with
// synthetic mouse, key, wheel and pinch events. Behaviour the two share is tested once in a typed
// fixture, with a face struct for each dialog that says how to build it and how to tell that it
// was edited. The session holds the zoom, the pan and the edits, so the tests act on the view and
// read the outcome from the session. The Liquify tests also grab frames and compare pixels, and
// layout or deferred work is awaited by running events.
skiabridge::WexoLiquifySource source_of(int cols, int rows, std::uint8_t alpha = 255) {
  skiabridge::WexoLiquifySource s;
  s.layerName = "Portrait";
  s.cols = cols;
  s.rows = rows;
  s.canvasW = cols;
  s.canvasH = rows;
  s.rgba.resize(static_cast<std::size_t>(cols * rows * 4));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      std::uint8_t* p = &s.rgba[static_cast<std::size_t>((y * cols + x) * 4)];
      // Stripes, so a warp shows.
      p[0] = static_cast<std::uint8_t>((x / 4) % 2 ? 230 : 20);
      p[1] = static_cast<std::uint8_t>(y * 255 / rows);
      p[2] = 90;
      p[3] = alpha;
    }
  return s;
}

// The two dialogs behind one face, so each base behaviour is one table.
struct LiquifyFace {
  using Dialog = WexoLiquifyDialog;
  static std::unique_ptr<Dialog> make(const skiabridge::WexoLiquifySource& s) {
    return std::make_unique<Dialog>(s, nullptr, nullptr, nullptr);
  }
  static WexoWarpViewSession& session(Dialog& d) { return d.session(); }
  // Whether the picture was edited (a stroke or a pin).
  static bool edited(Dialog& d) { return !photodoc::liquify::mesh_is_identity(d.session().mesh()); }
  static bool canUndo(Dialog& d) { return d.session().canUndo(); }
};

// The counterpart of LiquifyFace with the same static members, so the typed tests compile against
// either. An edit here means that a pin exists, whether or not it has moved the picture.
struct PinWarpFace {
  using Dialog = WexoPinWarpDialog;
  static std::unique_ptr<Dialog> make(const skiabridge::WexoLiquifySource& s) {
    return std::make_unique<Dialog>(s, nullptr, nullptr);
  }
  static WexoWarpViewSession& session(Dialog& d) { return d.session(); }
  static bool edited(Dialog& d) { return !d.session().pins().empty(); }
  static bool canUndo(Dialog& d) { return d.session().canUndo(); }
};

// The type parameter is a face, not a dialog. SetUp waits until the window is exposed, so that the
// view has its laid-out size before a test measures the zoom.
template <typename Face>
class WarpViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    dialog = Face::make(source_of(200, 120));
    ASSERT_TRUE(dialog->startError().empty()) << dialog->startError();
    dialog->resize(1100, 700);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  WexoWarpView& view() { return *dialog->view(); }
  const WexoWarpViewXform& xform() { return Face::session(*dialog).view(); }
  // Works out the fit afresh from the view's present size, so it can be compared with the
  // session's zoom after each resize. The 200 by 120 must match the picture made in SetUp.
  double fitZoom() {
    WexoWarpViewXform fit;
    fit.fit(200, 120, view().width(), view().height());
    return fit.zoom;
  }
  // A picture point p is shown at p * zoom + pan, and this is the inverse. With zoom 2 and pan 30,
  // the view's x = 80 gives (80 - 30) / 2 = 25.
  QPointF pictureUnder(const QPointF& v) { return {(v.x() - xform().panX) / xform().zoom, (v.y() - xform().panY) / xform().zoom}; }

  std::unique_ptr<typename Face::Dialog> dialog;
};

using Faces = ::testing::Types<LiquifyFace, PinWarpFace>;
TYPED_TEST_SUITE(WarpViews, Faces);

TYPED_TEST(WarpViews, the_fit_follows_resizes_until_the_user_zooms_by_pinch_or_wheel) {
  EXPECT_DOUBLE_EQ(this->xform().zoom, this->fitZoom());
  const int first = this->view().width();
  this->dialog->resize(1300, 820);
  // The new size reaches the view through the event loop, and comparing earlier would measure the
  // old width.
  ASSERT_TRUE(run_events_until([&] { return this->view().width() > first; }, 2s));
  EXPECT_DOUBLE_EQ(this->xform().zoom, this->fitZoom());

  // A pinch zooms by 1 + its value about the pointer, whose picture point stays put.
  const QPointF at(310, 205);
  const QPointF before = this->pictureUnder(at);
  const double zoom = this->xform().zoom;
  // The value 0.5 is the relative change in scale, so the zoom must become 1.5 times what it was.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                            this->view().mapToGlobal(at), 0.5, QPointF());
  QApplication::sendEvent(&this->view(), &pinch);
  EXPECT_DOUBLE_EQ(this->xform().zoom, zoom * 1.5);
  EXPECT_NEAR(this->pictureUnder(at).x(), before.x(), 1e-9);
  EXPECT_NEAR(this->pictureUnder(at).y(), before.y(), 1e-9);
  // The pinch ends the pending fit. The resize that follows must therefore leave the zoom alone,
  // where the one before it fitted the picture again.
  EXPECT_FALSE(this->view().fitPending());
  const int wide = this->view().width();
  this->dialog->resize(1000, 650);
  ASSERT_TRUE(run_events_until([&] { return this->view().width() < wide; }, 2s));
  EXPECT_DOUBLE_EQ(this->xform().zoom, zoom * 1.5);

  // Ctrl+wheel zooms by e^(0.01 * notch degrees) about the pointer; Ctrl+0 fits again.
  QWheelEvent wheel(at, this->view().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&this->view(), &wheel);
  EXPECT_NEAR(this->xform().zoom, zoom * 1.5 * std::exp(0.15), 1e-9);
  QTest::keyClick(&this->view(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(this->xform().zoom, this->fitZoom());
}

TYPED_TEST(WarpViews, the_option_column_fits_its_widest_row_when_buttons_fall_back_to_text) {
  QScrollArea* column = nullptr;
  for (QScrollArea* s : this->dialog->template findChildren<QScrollArea*>())
    if (s->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) column = s;
  ASSERT_NE(column, nullptr);
  QWidget* content = column->widget();
  ASSERT_NE(content, nullptr);
  // The minimum hint shows whether the content could fit, and the width whether it does now.
  // Either one alone could hold while the column is still cut off.
  const auto fits = [&] {
    return content->minimumSizeHint().width() <= column->viewport()->width() &&
           content->width() <= column->viewport()->width();
  };
  EXPECT_TRUE(fits());
  // Every icon button shows its name instead, as without a symbol.
  for (QToolButton* b : content->findChildren<QToolButton*>()) {
    // A button without an icon shows text already and is left as it is.
    if (b->icon().isNull()) continue;
    b->setIcon(QIcon());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setText(QStringLiteral("Fit on Screen wide"));
  }
  // The new texts reach the layout through posted events, so the width is checked until it fits or
  // 2 seconds pass.
  ASSERT_TRUE(run_events_until([&] { return fits(); }, 2s));
  // Nothing in the column reaches past its right edge.
  for (QWidget* w : content->findChildren<QWidget*>()) {
    // Hidden rows are skipped, because their geometry need not be up to date. The others have
    // their right edge mapped into the content's coordinates before the comparison.
    if (!w->isVisibleTo(content)) continue;
    EXPECT_LE(w->mapTo(content, QPoint(w->width(), 0)).x(), column->viewport()->width()) << w->metaObject()->className();
  }
}

TYPED_TEST(WarpViews, space_held_pans_instead_of_editing) {
  const QPoint from(300, 200), to(340, 230);
  const double panX = this->xform().panX, panY = this->xform().panY;
  QTest::keyPress(&this->view(), Qt::Key_Space);
  QTest::mousePress(&this->view(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&this->view(), to);
  QTest::mouseRelease(&this->view(), Qt::LeftButton, Qt::NoModifier, to);
  QTest::keyRelease(&this->view(), Qt::Key_Space);
  // The pan is counted in view pixels, so the drag from (300, 200) to (340, 230) adds 40 and 30
  // whatever the zoom.
  EXPECT_DOUBLE_EQ(this->xform().panX, panX + 40);
  EXPECT_DOUBLE_EQ(this->xform().panY, panY + 30);
  EXPECT_FALSE(TypeParam::edited(*this->dialog));
  // Panning counts as the user's own choice of view, so it ends the pending fit as zooming does.
  EXPECT_FALSE(this->view().fitPending());

  // Without Space the same drag edits.
  QTest::mousePress(&this->view(), Qt::LeftButton, Qt::NoModifier, from);
  // The drag goes in steps of 10 pixels, so the tool gets several moves rather than one jump.
  for (int k = 1; k <= 4; ++k) QTest::mouseMove(&this->view(), from + QPoint(10 * k, 0));
  QTest::mouseRelease(&this->view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
  EXPECT_TRUE(TypeParam::edited(*this->dialog));
  // The pan still holds only the 40 from the first drag, so the second one edited without also
  // panning.
  EXPECT_DOUBLE_EQ(this->xform().panX, panX + 40);
}

TYPED_TEST(WarpViews, the_windows_undo_and_redo_step_through_the_dialogs_own_history) {
  // The dialog as the window's one auxiliary dialog shows it.
  typename TypeParam::Dialog* content = this->dialog.release();
  WexoFloatingDialog::Options options;
  options.title = "Warp";
  options.resizable = true;
  // The router is what lets the window's undo and redo reach the dialog's own history. It has to
  // be in the options before they are moved into make().
  options.undoRouter = content->undoRouter();
  std::shared_ptr<WexoFloatingDialog> floating = WexoFloatingDialog::make(content, std::move(options));
  floating->show();
  WexoAuxDialogWindow* window = floating->window();
  WexoWarpView* canvas = content->view();
  // The drag below starts from the canvas's centre, which means nothing until the layout has given
  // the canvas a size.
  ASSERT_TRUE(run_events_until([&] { return canvas->width() > 100; }, 2s));
  QPushButton* undo = nullptr;
  QPushButton* redo = nullptr;
  // The search covers the dialog's own children, as these buttons must follow an undo made through
  // the window.
  for (QPushButton* b : content->template findChildren<QPushButton*>()) {
    if (b->text() == "Undo") undo = b;
    if (b->text() == "Redo") redo = b;
  }
  ASSERT_TRUE(undo && redo);
  EXPECT_FALSE(window->can_undo());

  const QPoint from = canvas->rect().center();
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
  for (int k = 1; k <= 4; ++k) QTest::mouseMove(canvas, from + QPoint(8 * k, 3 * k));
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(32, 12));
  ASSERT_TRUE(TypeParam::edited(*content));
  EXPECT_TRUE(window->can_undo());
  EXPECT_TRUE(undo->isEnabled());

  window->undo();
  EXPECT_FALSE(TypeParam::edited(*content));
  // One undo empties the history, so the press, four moves and release were recorded as a single
  // step.
  EXPECT_FALSE(window->can_undo());
  EXPECT_TRUE(window->can_redo());
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  window->redo();
  EXPECT_TRUE(TypeParam::edited(*content));
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  floating->close();
}

TYPED_TEST(WarpViews, the_focus_step_gives_the_canvas_the_keyboard_and_fits_on_the_next_turn) {
  this->dialog->activateWindow();
  // Zooming in first makes the zoom differ from the fit, otherwise the fit that follows could not
  // be seen.
  this->view().zoomIn();
  ASSERT_NE(this->xform().zoom, this->fitZoom());
  this->dialog->focusCanvas();
  // Deferred: nothing happens before the main queue turns.
  EXPECT_NE(this->xform().zoom, this->fitZoom());
  // The exact comparison works because both sides come from the same fit for the same sizes.
  ASSERT_TRUE(run_events_until([&] { return this->xform().zoom == this->fitZoom(); }, 2s));
  EXPECT_TRUE(run_events_until([&] { return this->view().hasFocus(); }, 2s));
  // A dialog closed before the turn comes is left alone.
  this->dialog->focusCanvas();
  // The step asked for just above is still waiting when the dialog goes. Running events for 20 ms
  // gives it the chance to come up, and it must then do nothing.
  this->dialog.reset();
  run_events_for(20ms);
}

// These tests concern only Liquify, and each opens a dialog of its own because the sources differ,
// for example in alpha.
class LiquifyView : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
  std::unique_ptr<WexoLiquifyDialog> open(const skiabridge::WexoLiquifySource& s) {
    auto d = std::make_unique<WexoLiquifyDialog>(s, nullptr, nullptr, nullptr);
    d->resize(1100, 700);
    d->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    return d;
  }
  // Finds a check box by its exact title and returns null if there is none, so callers assert the
  // result before using it.
  static QCheckBox* box(WexoLiquifyDialog& d, const QString& title) {
    for (QCheckBox* b : d.findChildren<QCheckBox*>())
      if (b->text() == title) return b;
    return nullptr;
  }
  // Grabbing makes the widget paint, so each call is also a paint, which the preview test relies
  // on. The fixed format lets two frames be compared with ==.
  static QImage frame(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST_F(LiquifyView, show_mesh_draws_the_grid_and_shows_its_spacing_row) {
  auto d = open(source_of(200, 120));
  QCheckBox* mesh = box(*d, "Show Mesh");
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->isEnabled());
  QWidget* spacing = d->findChild<QWidget*>("meshSpacingRow");
  ASSERT_NE(spacing, nullptr);
  EXPECT_FALSE(spacing->isVisibleTo(d.get()));
  const QImage bare = frame(*d->view());
  mesh->setChecked(true);
  EXPECT_TRUE(spacing->isVisibleTo(d.get()));
  const QImage grid = frame(*d->view());
  // A vertical line at picture x = 24 runs down the picture in the grid's whitish colour.
  const auto& x = d->session().view();
  // The picture's x = 24 goes to the view as zoom and pan have it: with zoom 4 and pan 50 that is
  // column 146.
  const int column = static_cast<int>(std::lround(24 * x.zoom + x.panX));
  int lighter = 0;
  // Nine rows are sampled, at picture heights 12 to 108, all inside the 120 rows. Eight hits are
  // enough.
  for (int k = 1; k < 10; ++k) {
    const int row = static_cast<int>(x.panY + k * 12 * x.zoom);
    bool whiter = false;
    // At 150/255 white over the pixel, a line covering half of it or more lifts it a quarter of the way to white.
    for (int c = column - 1; c <= column + 1; ++c) {
      const int under = qGray(bare.pixel(c, row)), over = qGray(grid.pixel(c, row));
      // Over a grey of 55 a full line adds about 117 and a half-covered pixel about 58, both above
      // the quarter, 50. The floor of 10 matters on bright pixels: over 235 the quarter is only 5.
      whiter = whiter || (over - under >= 10 && over - under >= (255 - under) / 4);
    }
    if (whiter) ++lighter;
  }
  EXPECT_GE(lighter, 8);
  mesh->setChecked(false);
  EXPECT_FALSE(spacing->isVisibleTo(d.get()));
  // With the mesh off again the frame must equal the first one pixel for pixel, so the grid leaves
  // nothing behind.
  EXPECT_EQ(frame(*d->view()), bare);
}

TEST_F(LiquifyView, a_tool_checked_without_a_click_becomes_the_brush) {
  auto d = open(source_of(200, 120));
  QToolButton* freeze = nullptr;
  for (QToolButton* b : d->findChildren<QToolButton*>())
    if (b->accessibleName() == "Freeze Mask") freeze = b;
  ASSERT_NE(freeze, nullptr);
  // As the accessibility toggle action does it.
  freeze->toggle();
  EXPECT_EQ(d->session().tool(), photodoc::liquify::kFreezeMask);
}

TEST_F(LiquifyView, show_backdrop_shows_the_composite_at_half_strength_under_the_picture) {
  // A clear layer over a red document.
  auto d = open(source_of(200, 120, 0));
  std::vector<std::uint8_t> red(200 * 120 * 4);
  for (std::size_t k = 0; k < red.size(); k += 4) {
    red[k] = 255;
    red[k + 3] = 255;
  }
  d->setBackdrop(red, 200, 120);
  QCheckBox* backdrop = box(*d, "Show Backdrop");
  ASSERT_NE(backdrop, nullptr);
  EXPECT_TRUE(backdrop->isEnabled());
  const auto& x = d->session().view();
  // Picture point (100, 60) is the middle of the 200 by 120 picture, well away from its edges.
  const QPoint inside(static_cast<int>(x.panX + 100 * x.zoom), static_cast<int>(x.panY + 60 * x.zoom));
  const QRgb off = frame(*d->view()).pixel(inside);
  EXPECT_EQ(qRed(off), qGreen(off));  // the grey checkerboard
  backdrop->setChecked(true);
  const QRgb on = frame(*d->view()).pixel(inside);
  // Half of pure red over the grey.
  EXPECT_NEAR(qRed(on), (255 + qRed(off)) / 2, 2);
  EXPECT_NEAR(qGreen(on), qGreen(off) / 2, 2);
}

TEST_F(LiquifyView, the_preview_is_kept_between_paints_and_a_dab_renders_only_its_part_again) {
  auto d = open(source_of(200, 120));
  WexoLiquifyView* view = d->view();
  // The first frame makes sure the preview has been rendered, so the count taken next is a settled
  // starting point.
  frame(*view);
  const std::int64_t renders = view->previewRenders();
  EXPECT_GE(renders, 1);
  frame(*view);
  // A repaint of just a part must use the kept preview too, so the count stays the same after a
  // full and a partial paint.
  view->repaint(QRect(40, 40, 200, 100));
  EXPECT_EQ(view->previewRenders(), renders);

  d->session().setBrushSize(60);
  const QPoint from = view->rect().center();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  for (int k = 1; k <= 3; ++k) QTest::mouseMove(view, from + QPoint(12 * k, 0));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(36, 0));
  // If the drag had not changed the mesh, no new render would be due and the checks below would
  // prove nothing.
  ASSERT_FALSE(photodoc::liquify::mesh_is_identity(d->session().mesh()));
  QEvent leave(QEvent::Leave);  // no brush cursor in the picture
  QApplication::sendEvent(view, &leave);
  const QImage kept = frame(*view);
  EXPECT_GT(view->previewRenders(), renders);
  // A second view of the same session renders everything afresh: the kept picture must match it.
  WexoLiquifyView fresh(d->session());
  // Both views need the same size, since frames of different sizes never compare equal.
  fresh.resize(view->size());
  EXPECT_EQ(frame(fresh), kept);
}

}  // namespace
}  // namespace brenlow
