// The raster face of the canvas: binding, unbinding, the refresh each kind
// of change asks of the compositor, and the frame of a bound document.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/page_on_drawable.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

using photodoc::IRect;

class Host : public WexoSkiaViewHost {
 public:
  double width = 120;
  double height = 80;
  int frames = 0;
  double hostBoundsWidth() const override { return width; }
  double hostBoundsHeight() const override { return height; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override { ++frames; }
};

std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

std::unique_ptr<photodoc::DivuzDocument> red_document(int width, int height) {
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, height, width, false);
  auto& planes = document->background_layer()->planes;
  planes[0].fill(255);
  planes[1].fill(0);
  planes[2].fill(0);
  return document;
}

class RasterFace : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = WexoSkiaView::create(&host_);
    platform::drain_main_queue();
    host_.frames = 0;
  }

  int frames_after_drain() {
    platform::drain_main_queue();
    return host_.frames;
  }

  Host host_;
  std::shared_ptr<WexoSkiaView> canvas_;
};

TEST_F(RasterFace, binding_null_without_a_document_changes_nothing) {
  canvas_->bindDivuzDocument(nullptr);
  EXPECT_FALSE(canvas_->isDivuzDocument());
  EXPECT_EQ(canvas_->divuzCompositor(), nullptr);
  EXPECT_EQ(frames_after_drain(), 0);
}

TEST_F(RasterFace, binding_fits_the_page_of_the_document) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  EXPECT_TRUE(canvas_->hasDocument());
  EXPECT_EQ(canvas_->divuzDocument(), document.get());
  EXPECT_EQ(canvas_->rasterHost().rtOpacityFirstDigit(), -1);
  EXPECT_EQ(canvas_->divuzEpoch(), 0u);
  EXPECT_DOUBLE_EQ(canvas_->zoom(), 0.9);
  // Fit scale min(80 / 20, 120 / 40) = 3 device pixels per document pixel.
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit(), 3);

  photodoc::DivuzDocument empty;
  canvas_->bindDivuzDocument(&empty);
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit(), 80) << "a page is at least 1 x 1";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, a_pixel_change_redoes_only_the_tiles_it_touches) {
  // 600 x 600 pixels: three by three tiles of 256.
  auto document = red_document(600, 600);
  canvas_->bindDivuzDocument(document.get());
  canvas_->renderNow();
  photodoc::RasterCompositor& compositor = *canvas_->divuzCompositor();
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 9u) << "binding redoes everything";

  std::uint64_t generation = compositor.generation();
  canvas_->divuzDocumentDidChange(10.5, 20.2, 3.0, 0.9);
  EXPECT_GT(compositor.generation(), generation);
  canvas_->renderNow();
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 1u);

  // (10.5, 20.2, 3, 0.9) covers rows 20 to 21 and columns 10 to 13: across a tile edge it is two tiles.
  canvas_->divuzDocumentDidChange(254.5, 20.2, 3.0, 0.9);
  canvas_->renderNow();
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 2u);

  canvas_->divuzDocumentDidChange(5, 5, 0, 3);
  canvas_->renderNow();
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 9u) << "an empty rectangle is the whole surface";

  canvas_->divuzDocumentDidChangeStructure();
  canvas_->renderNow();
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 9u);

  generation = compositor.generation();
  canvas_->divuzSelectionOnlyDidChange();
  canvas_->renderNow();
  EXPECT_GT(compositor.generation(), generation);
  EXPECT_EQ(compositor.last_frame_stats().composite_tiles, 0u) << "the selection leaves the composite alone";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, refreshes_of_one_turn_share_one_frame) {
  auto document = red_document(30, 30);
  canvas_->bindDivuzDocument(document.get());
  frames_after_drain();
  host_.frames = 0;
  canvas_->divuzDocumentDidChange(0, 0, 4, 4);
  canvas_->divuzSelectionOnlyDidChange();
  canvas_->divuzLayerPropsDidChange();
  canvas_->divuzLayerBoundsDidChange();
  canvas_->divuzDocumentDidChangeStructure();
  EXPECT_EQ(frames_after_drain(), 1);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, unbinding_destroys_the_compositor_and_silences_refreshes) {
  auto first = red_document(8, 8);
  auto second = photodoc::DivuzDocument::create(photodoc::Mode::Grayscale, 8, 8, false);
  canvas_->bindDivuzDocument(first.get());
  photodoc::RasterCompositor* compositor = canvas_->divuzCompositor();
  ASSERT_NE(compositor, nullptr);
  canvas_->bindDivuzDocument(second.get());
  EXPECT_EQ(canvas_->divuzCompositor(), compositor) << "another document keeps the compositor";
  canvas_->unbindDivuzDocument();
  EXPECT_EQ(canvas_->divuzCompositor(), nullptr);
  EXPECT_EQ(canvas_->divuzDocument(), nullptr);
  frames_after_drain();
  host_.frames = 0;
  canvas_->divuzDocumentDidChange(0, 0, 4, 4);
  canvas_->divuzSelectionOnlyDidChange();
  canvas_->divuzLayerPropsDidChange();
  canvas_->divuzLayerBoundsDidChange();
  canvas_->divuzDocumentDidChangeStructure();
  EXPECT_EQ(frames_after_drain(), 0) << "no refresh without a document";
  canvas_->bindDivuzDocument(first.get());
  EXPECT_NE(canvas_->divuzCompositor(), nullptr) << "the next bind makes a new compositor";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, the_frame_draws_the_document_under_the_camera_on_dark_grey) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  canvas_->setZoom(1, {0, 0});
  canvas_->renderNow();
  cairo_surface_t* frame = canvas_->presentedFrame();
  ASSERT_NE(frame, nullptr);
  // The 40 x 20 page at 3 device pixels per pixel fills 120 x 60, centred in 120 x 80.
  EXPECT_EQ(pixel(frame, 60, 40), 0xFFFF0000u);
  EXPECT_EQ(pixel(frame, 0, 11), 0xFFFF0000u);
  EXPECT_EQ(pixel(frame, 60, 5), 0xFF282828u);
  EXPECT_EQ(pixel(frame, 60, 75), 0xFF282828u);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, a_resize_keeps_the_on_screen_scale_of_a_raster_document) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  canvas_->setZoom(1, {0, 0});
  double points_per_pixel = canvas_->fitPointsPerUnit() * canvas_->zoom();
  host_.width = 240;
  host_.height = 200;
  canvas_->setFrameSize();
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit() * canvas_->zoom(), points_per_pixel);
  EXPECT_DOUBLE_EQ(canvas_->zoom(), 0.5);
  // The zoom stays within 0.1 .. 256 of the fitted page.
  host_.width = 12000;
  host_.height = 6000;
  canvas_->setFrameSize();
  EXPECT_DOUBLE_EQ(canvas_->zoom(), 0.1);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, a_fitted_page_stays_whole_when_the_drawable_shrinks_until_the_camera_moves) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  ASSERT_TRUE(canvas_->fitHeld()) << "binding fits the page";
  // The window settles smaller than the frame it asked for (a menu bar, the
  // window manager's decorations): the page still fits, at 0.9 of the fit.
  host_.height = 50;
  canvas_->setFrameSize();
  EXPECT_DOUBLE_EQ(canvas_->zoom(), 0.9);
  auto page = page_on_drawable(*canvas_, 40, 20);
  EXPECT_GE(page[1], 0);
  EXPECT_LE(page[3], canvas_->drawableHeight());
  EXPECT_NEAR(page[3] - page[1], 0.9 * 50, 1e-9);
  // A live resize of a fitted page refits it too.
  canvas_->viewWillStartLiveResize();
  host_.width = 300;
  host_.height = 300;
  canvas_->setFrameSize();
  canvas_->viewDidEndLiveResize();
  page = page_on_drawable(*canvas_, 40, 20);
  EXPECT_NEAR(page[2] - page[0], 0.9 * 300, 1e-9);

  // A zoom of the user's own ends the hold: a resize keeps points per pixel.
  canvas_->setZoom(2, {0, 0});
  EXPECT_FALSE(canvas_->fitHeld());
  const double points_per_pixel = canvas_->fitPointsPerUnit() * canvas_->zoom();
  host_.height = 150;
  canvas_->setFrameSize();
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit() * canvas_->zoom(), points_per_pixel);
  // The window's fit holds the same way.
  canvas_->setFitZoom(1);
  EXPECT_TRUE(canvas_->fitHeld());
  host_.height = 60;
  canvas_->setFrameSize();
  page = page_on_drawable(*canvas_, 40, 20);
  EXPECT_NEAR(page[2] - page[0], 60 * 2, 1e-9);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, the_opening_fit_never_enlarges_a_picture_past_100_percent) {
  // The view is 120 x 80 points at one device pixel per point.
  struct Case {
    const char* what;
    int width, height;
    double percent;
  } cases[] = {
      {"smaller on both sides", 40, 20, 100},
      {"equal to the view", 120, 80, 100},
      {"larger, fitted by its height", 100, 160, 50},
      {"larger, fitted by its width", 240, 40, 50},
      {"very wide, fitted by its width", 1200, 10, 10},
      // The zoom range is 0.1 to 256 times the fit: a tiny picture shows as
      // close to 100 % as that allows.
      {"tiny", 1, 1, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.width = 120;
    host_.height = 80;
    auto document = red_document(c.width, c.height);
    canvas_->bindDivuzDocument(document.get());
    canvas_->setFrameSize();
    canvas_->setZoom(3, {15, -7});
    canvas_->setFitZoomAtMostActualSize();
    EXPECT_TRUE(canvas_->fitHeld());
    EXPECT_NEAR(canvas_->navigation().zoomPercent(), c.percent, 1e-9);
    // Centred on the view, within the device pixel the picture's pixels are
    // rounded to.
    const auto page = page_on_drawable(*canvas_, c.width, c.height);
    EXPECT_NEAR(page[0] + page[2], 120, 1);
    EXPECT_NEAR(page[1] + page[3], 80, 1);
    canvas_->unbindDivuzDocument();
  }
}

TEST_F(RasterFace, the_opening_fit_holds_while_the_view_settles_until_the_camera_moves) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  canvas_->setFitZoomAtMostActualSize();
  ASSERT_NEAR(canvas_->navigation().zoomPercent(), 100, 1e-9);
  // The window settles smaller than the picture: now it is fitted.
  host_.width = 30;
  host_.height = 60;
  canvas_->setFrameSize();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 75, 1e-9);
  // And larger again: back at 100 %, never above.
  host_.width = 400;
  host_.height = 300;
  canvas_->setFrameSize();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 100, 1e-9);
  // The user's own zoom ends the hold; Fit On Screen's fit enlarges.
  canvas_->setZoom(canvas_->zoom() * 2, {0, 0});
  EXPECT_FALSE(canvas_->fitHeld());
  host_.width = 200;
  canvas_->setFrameSize();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 200, 1e-9);
  canvas_->setFitZoom(1);
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 500, 1e-9);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, a_live_resize_keeps_the_scale_it_started_with_through_any_size) {
  auto document = red_document(40, 20);
  canvas_->bindDivuzDocument(document.get());
  canvas_->setZoom(4, {0, 0});
  const double points_per_pixel = canvas_->fitPointsPerUnit() * canvas_->zoom();
  ASSERT_DOUBLE_EQ(points_per_pixel, 12);
  // Through a collapsed window (where 256 times the fit is less than the
  // anchor) and a huge one (where 0.1 times the fit is more): each step
  // outside the zoom range clamps, but none is carried over.
  canvas_->viewWillStartLiveResize();
  const std::pair<double, double> sizes[] = {{1, 1}, {12000, 6000}, {100, 3}, {240, 200}};
  for (auto [width, height] : sizes) {
    host_.width = width;
    host_.height = height;
    canvas_->setFrameSize();
  }
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit() * canvas_->zoom(), points_per_pixel);
  const int frames = frames_after_drain();
  canvas_->viewDidEndLiveResize();
  EXPECT_EQ(frames_after_drain(), frames + 1) << "the end of a live resize asks for a frame";
  // After it a resize steps from the current scale again.
  host_.width = 120;
  host_.height = 80;
  canvas_->setFrameSize();
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit() * canvas_->zoom(), points_per_pixel);
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, transparent_pixels_show_the_checkerboard) {
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 20, 40, true);
  canvas_->bindDivuzDocument(document.get());
  canvas_->setZoom(1, {0, 0});
  canvas_->renderNow();
  cairo_surface_t* frame = canvas_->presentedFrame();
  // Cells are 8 view points: the first cell of the page is light grey, the next white.
  EXPECT_EQ(pixel(frame, 2, 12), 0xFFCCCCCCu);
  EXPECT_EQ(pixel(frame, 10, 12), 0xFFFFFFFFu);
  canvas_->unbindDivuzDocument();
}

}  // namespace

}  // namespace skiabridge

namespace skiabridge {

TEST(RasterFaceRaster, pans_blit_the_kept_composite_and_a_change_composites_again) {
  Host host;
  auto canvas = WexoSkiaView::create(&host);
  auto document = red_document(40, 20);
  document->dpi = 300;
  canvas->bindDivuzDocument(document.get());
  EXPECT_DOUBLE_EQ(canvas->navigation().rulerDocumentDPI(), 300) << "rulers measure in the document's resolution";
  canvas->renderNow();
  EXPECT_EQ(canvas->docRaster().lastUse(), DocumentRasterCache::LastUse::drawn);
  const std::uint64_t epoch = canvas->docPictureEpoch();
  canvas->navigation().panByViewDelta({3, 2});
  canvas->renderNow();
  EXPECT_EQ(canvas->docRaster().lastUse(), DocumentRasterCache::LastUse::reused);
  EXPECT_EQ(canvas->docPictureEpoch(), epoch);
  auto& planes = document->background_layer()->planes;
  planes[0].fill(0);
  planes[1].fill(255);
  canvas->divuzDocumentDidChange(0, 0, 0, 0);
  canvas->renderNow();
  EXPECT_EQ(canvas->docRaster().lastUse(), DocumentRasterCache::LastUse::drawn);
  EXPECT_GT(canvas->docPictureEpoch(), epoch);
  EXPECT_EQ(pixel(canvas->presentedFrame(), static_cast<int>(host.width / 2), static_cast<int>(host.height / 2)),
            0xFF00FF00u);
  canvas->unbindDivuzDocument();
}

}  // namespace skiabridge
