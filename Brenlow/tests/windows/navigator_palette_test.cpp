// The Navigator palette over real document windows: the page picture and
// the red rectangle in drawn pixels, for a vector and a raster document;
// the zoom buttons, slider and field; a press and drag in the picture
// moving the canvas; and the placeholder without a document.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <memory>

#include "Brenlow/models/palettes/WexoNavigatorZoom.h"
#include "Brenlow/palettes/WexoNavigatorPaletteView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Green left half, blue right half: no red but the rectangle's.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"0\" y=\"0\" width=\"200\" height=\"200\" fill=\"#00c000\"/>"
    "<rect id=\"b\" x=\"200\" y=\"0\" width=\"200\" height=\"200\" fill=\"#0000ff\"/>"
    "</g></svg>";

// Compares channel by channel, the limit included, and ignores alpha. With the default 40, a green
// of (0, 192, 0) accepts red from 0 to 40 and green from 152 to 232.
bool near_colour(QRgb c, int r, int g, int b, int tolerance = 40) {
  return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance && std::abs(qBlue(c) - b) <= tolerance;
}

class NavigatorPalette : public VectorPaletteFixture {
 protected:
  // Needs a document opened with open_vector_document first. It returns after the picture has
  // arrived, so tests can read the thumbnail at once; the caller owns the view.
  std::unique_ptr<WexoNavigatorPaletteView> shown_view() {
    auto view = std::make_unique<WexoNavigatorPaletteView>(*manager_, document_->doc_gui);
    view->show();
    EXPECT_TRUE(run_events_until([&] { return view->thumbnail().picture().has_value(); }, 5000ms));
    return view;
  }
  skiabridge::WexoSkiaView& canvas() { return controller().document().main_skia_view()->canvas(); }
  // Both repaint and grab ask the area to paint, yet the frame counts below rise by one for each
  // change, because the second paint copies the first. The fixed RGB32 format lets whole images be
  // compared with ==.
  QImage area_pixels(WexoNavigatorPaletteView& view) {
    view.area()->repaint();
    return view.area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(NavigatorPalette, the_vector_page_picture_and_the_visible_part_are_drawn) {
  open_vector_document(kDocument, "halves.svg");
  settle();
  std::unique_ptr<WexoNavigatorPaletteView> view = shown_view();
  const WexoNavigatorPicture& picture = *view->thumbnail().picture();
  EXPECT_EQ(picture.width, 360);
  EXPECT_EQ(picture.height, 180);

  const std::optional<WexoNavigatorGeometry> g = view->area()->geometry();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->hasCamera);
  // 400 × 200 in 208 × 156: scale 0.49, the page 196 × 98 at (6, 29).
  EXPECT_NEAR(g->pageRect.x, 6, 1e-9);
  // The page is centred: (208 − 196) / 2 = 6 at the sides and (156 − 98) / 2 = 29 above and below.
  EXPECT_NEAR(g->pageRect.y, 29, 1e-9);
  const QImage image = area_pixels(*view);
  // (2, 2) lies outside the page, so this is the grey around it.
  EXPECT_TRUE(near_colour(image.pixel(2, 2), 209, 209, 209, 3));
  // The halves meet at 6 + 98 = 104 in the area. Column 46 is page x 40 / 0.49 ≈ 82, in the green
  // half; column 166 is about 327, in the blue one.
  EXPECT_TRUE(near_colour(image.pixel(6 + 40, 29 + 60), 0, 192, 0)) << std::hex << image.pixel(46, 89);
  EXPECT_TRUE(near_colour(image.pixel(6 + 160, 29 + 60), 0, 0, 255)) << std::hex << image.pixel(166, 89);

  // The red rectangle follows the canvas: zoomed in, it is small and lies inside the page.
  canvas().navigation().setZoomPercent(400);
  // Centred after the zoom, so the point asked for is the one in the middle when the geometry is
  // read.
  canvas().navigation().centerViewOnContentPoint({300, 100});
  settle();
  const std::optional<WexoNavigatorGeometry> zoomed = view->area()->geometry();
  ASSERT_TRUE(zoomed);
  EXPECT_LT(zoomed->viewRect.width, g->pageRect.width / 2);
  // Page x 300 is drawn at 6 + 147 = 153, and the rectangle's middle has to lie there.
  EXPECT_NEAR(zoomed->viewRect.midX(), 6 + 300 * 0.49, 1.0);
  const QImage after = area_pixels(*view);
  // The top edge may fall on a fraction of a pixel, so this row and the next are both searched.
  // The wide tolerance of 90 accepts red mixed with the page behind it, and two columns at each
  // end are left out to keep clear of the corners.
  const int top = static_cast<int>(std::floor(zoomed->viewRect.y));
  int red = 0;
  for (int x = static_cast<int>(zoomed->viewRect.x) + 2; x < static_cast<int>(zoomed->viewRect.maxX()) - 2; ++x) {
    if (near_colour(after.pixel(x, top), 255, 0, 0, 90) || near_colour(after.pixel(x, top + 1), 255, 0, 0, 90)) ++red;
  }
  // More than half the width has to be red, so a few stray pixels do not pass for an edge.
  EXPECT_GT(red, static_cast<int>(zoomed->viewRect.width) / 2);
}

// Shown again and again (Tab over the palettes), the area copies the frame
// it drew; a new camera or a new picture draws it afresh.
TEST_F(NavigatorPalette, an_unchanged_area_is_copied_from_its_last_frame) {
  open_vector_document(kDocument, "halves.svg");
  settle();
  std::unique_ptr<WexoNavigatorPaletteView> view = shown_view();
  const QImage first = area_pixels(*view);
  // Read after the first picture was taken, so the drawing that produced it is not counted.
  const int drawn = view->area()->drawn_frames();
  for (int i = 0; i < 3; ++i) {
    view->hide();
    view->show();
    EXPECT_EQ(area_pixels(*view), first);
  }
  EXPECT_EQ(view->area()->drawn_frames(), drawn) << "an unchanged area was drawn again";

  canvas().navigation().setZoomPercent(400);
  settle();
  EXPECT_NE(area_pixels(*view), first) << "the red rectangle moved";
  // One frame more for the moved camera, although area_pixels has the area painted twice.
  EXPECT_EQ(view->area()->drawn_frames(), drawn + 1);
  // Calling the handler by hand announces a picture without changing any pixels in this test, so
  // the frame count has to show the redraw.
  view->thumbnail().on_picture();
  area_pixels(*view);
  EXPECT_EQ(view->area()->drawn_frames(), drawn + 2) << "a new picture is drawn";
}

TEST_F(NavigatorPalette, a_press_and_a_drag_centre_the_canvas_on_the_page_point) {
  open_vector_document(kDocument, "halves.svg");
  settle();
  std::unique_ptr<WexoNavigatorPaletteView> view = shown_view();
  canvas().navigation().setZoomPercent(400);
  settle();
  // Reads the camera from the window controller and not from the palette, so the checks see where
  // the canvas really went. It needs an open document, as the optional is read unchecked.
  auto centre = [&] {
    const std::optional<WexoNavigatorCamera> camera = controller().navigator_page_rect();
    return skiabridge::WexoPoint{camera->visible.midX(), camera->visible.midY()};
  };
  // Page point (100, 50) sits at (6 + 49, 29 + 24.5) in the area.
  QTest::mousePress(view->area(), Qt::LeftButton, {}, QPoint(55, 53));
  // One area pixel is 1 / 0.49 ≈ 2 page units, hence the tolerance of 3. Row 53 gives (53 − 29) /
  // 0.49 ≈ 49 where 50 is expected.
  EXPECT_NEAR(centre().x, 100, 3);
  EXPECT_NEAR(centre().y, 50, 3);
  QTest::mouseMove(view->area(), QPoint(153, 53));
  EXPECT_NEAR(centre().x, 300, 3);
  // Beside the area the point is clamped to the page's edge.
  QTest::mouseMove(view->area(), QPoint(250, 53));
  // Column 250 would be page x (250 − 6) / 0.49 ≈ 498, past the page's width of 400.
  EXPECT_NEAR(centre().x, 400, 3);
  QTest::mouseRelease(view->area(), Qt::LeftButton, {}, QPoint(250, 53));
  QTest::mouseMove(view->area(), QPoint(55, 53));
  // With the button up, the move back to column 55 must leave the canvas where the drag ended.
  EXPECT_NEAR(centre().x, 400, 3);
  EXPECT_EQ(view->area()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(NavigatorPalette, zoom_buttons_slider_and_field_set_the_canvas_zoom) {
  open_vector_document(kDocument, "halves.svg");
  settle();
  std::unique_ptr<WexoNavigatorPaletteView> view = shown_view();
  SVGBottomPanelVM& bottom = *controller().palettes().svg_bottom_panel_sui_vm();
  // A known starting zoom makes the steps below exact: out multiplies by 0.75 and in by 1.25, so
  // 100 goes to 75 and then to 93.75, not back to 100.
  view->applyZoom(100);
  settle();
  ASSERT_NEAR(bottom.svg_zoom(), 100, 0.01);
  view->zoomOutButton()->click();
  settle();
  EXPECT_NEAR(bottom.svg_zoom(), 75, 0.01);
  EXPECT_NEAR(canvas().navigation().zoomPercent(), 75, 0.01);
  EXPECT_EQ(view->zoomField()->text(), "75%");
  view->zoomInButton()->click();
  settle();
  EXPECT_NEAR(bottom.svg_zoom(), 93.75, 0.01);
  // The field rounds to whole percents while the model keeps 93.75.
  EXPECT_EQ(view->zoomField()->text(), "94%");

  view->zoomField()->setText(" 250 % ");
  view->commitZoomText();
  // Checked before settle: the commit itself rewrites the text in its plain form, without the
  // spaces.
  EXPECT_EQ(view->zoomField()->text(), "250%");
  settle();
  EXPECT_NEAR(canvas().navigation().zoomPercent(), 250, 0.01);
  // A decimal comma, letters and an infinity are all refused, and the field goes back to the zoom
  // in force.
  for (const char* refused : {"1,5", "abc", "inf"}) {
    view->zoomField()->setText(refused);
    view->commitZoomText();
    EXPECT_EQ(view->zoomField()->text(), "250%") << refused;
  }
  view->zoomField()->setText("5000");
  view->commitZoomText();
  settle();
  // 5000 is held to the upper limit of 1600, which is also the slider's right end. The slider's
  // other end gives the lower limit, 6.
  EXPECT_NEAR(bottom.svg_zoom(), 1600, 0.01);
  EXPECT_EQ(view->slider()->value(), view->slider()->maximum());

  view->slider()->setValue(view->slider()->minimum());
  settle();
  EXPECT_NEAR(bottom.svg_zoom(), 6, 0.01);
  EXPECT_EQ(view->zoomField()->text(), "6%");
  // The scroll record the palette stored is the canvas's own.
  ASSERT_TRUE(bottom.svg_workarea_scroll());
  EXPECT_GT(bottom.svg_workarea_scroll()->view_w, 0);
}

TEST_F(NavigatorPalette, the_root_shows_a_placeholder_without_a_document) {
  WexoNavigatorPaletteRoot root(*manager_);
  EXPECT_EQ(root.view(), nullptr);
  QLabel* text = nullptr;
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->text() == "No open document.") text = label;
  }
  EXPECT_TRUE(text);
  // The same root is kept while the document opens, so it has to replace its placeholder by
  // itself.
  open_vector_document(kDocument, "halves.svg");
  settle();
  ASSERT_TRUE(root.view());
  EXPECT_TRUE(root.view()->zoomField());
}

class NavigatorRasterPalette : public PaletteFixture {};

TEST_F(NavigatorRasterPalette, the_raster_picture_comes_from_the_composite) {
  auto* document = new Document();
  // Handed to the fixture before the first ASSERT, which could leave the test early.
  docs_.emplace_back(document);
  std::string error;
  ASSERT_TRUE(document->doc_gui->raster().ensure_divuz_model().files().newDocumentWithWidth(1200, 600, 72, 3, 1,
                                                                                            0xC00000, &error))
      << error;
  document->makeWindowControllers();
  document->showWindows();
  // The window loads its data while events run, and the palette is made after that has finished.
  ASSERT_TRUE(run_events_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, 5000ms));
  manager_->setActiveDoc(document->doc_gui);
  settle();
  WexoNavigatorPaletteView view(*manager_, document->doc_gui);
  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.thumbnail().picture().has_value(); }, 5000ms));
  // 1200 × 600 at 360 pixels wide is a scale of 0.3, hence 180 rows.
  EXPECT_EQ(view.thumbnail().picture()->width, 360);
  EXPECT_EQ(view.thumbnail().picture()->height, 180);
  view.area()->repaint();
  const QImage image = view.area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // (104, 78) is the middle of the 208 × 156 area. The tolerance of 20 tells the fill's red of 192
  // from the 255 of the visible-part rectangle, so the rectangle cannot pass for the page.
  EXPECT_TRUE(near_colour(image.pixel(104, 78), 0xC0, 0, 0, 20)) << std::hex << image.pixel(104, 78);
}

}  // namespace
}  // namespace brenlow
