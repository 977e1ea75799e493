// The canvas core without a toolkit: frame coalescing, dropped frames, the
// CPU frame surface and the camera.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/main_queue.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

class FakeHost : public WexoSkiaViewHost {
 public:
  double width = 200;
  double height = 100;
  double scale = 1;
  bool in_window = true;
  bool visible = true;
  int frames_shown = 0;

  double hostBoundsWidth() const override { return width; }
  double hostBoundsHeight() const override { return height; }
  double hostWindowBackingScale() const override { return in_window ? scale : 0; }
  bool hostIsInWindow() const override { return in_window; }
  bool hostWindowIsVisible() const override { return visible; }
  void hostShowFrame() override { ++frames_shown; }
};

std::uint32_t pixel_at(cairo_surface_t* surface, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

TEST(CanvasCore, fresh_canvas_has_no_document_and_the_select_tool) {
  FakeHost host;
  host.in_window = false;
  auto canvas = WexoSkiaView::create(&host);
  EXPECT_FALSE(canvas->hasDocument());
  EXPECT_EQ(canvas->activeTool(), "select");
  EXPECT_FALSE(canvas->sceneMode());
  EXPECT_EQ(canvas->renderBackendName(), "CPU (raster)");
  // Without a window the backing scale is 2 and the drawable is never below 1 x 1.
  EXPECT_DOUBLE_EQ(canvas->backingScale(), 2.0);
  host.width = 0;
  host.height = 0;
  canvas->updateDrawableSize();
  EXPECT_DOUBLE_EQ(canvas->drawableWidth(), 1);
  EXPECT_DOUBLE_EQ(canvas->drawableHeight(), 1);
}

TEST(CanvasCore, render_requests_in_one_turn_draw_one_frame) {
  FakeHost host;
  auto canvas = WexoSkiaView::create(&host);
  platform::drain_main_queue();
  for (int i = 0; i < 10; ++i) canvas->setNeedsRender();
  EXPECT_TRUE(canvas->painter().renderScheduled());
  platform::drain_main_queue();
  EXPECT_EQ(host.frames_shown, 1);
  EXPECT_FALSE(canvas->painter().renderScheduled());
  // A request after the frame ran draws another.
  canvas->setNeedsRender();
  platform::drain_main_queue();
  EXPECT_EQ(host.frames_shown, 2);
}

TEST(CanvasCore, presented_frame_is_the_drawable_in_device_pixels) {
  FakeHost host;
  host.scale = 2;
  auto canvas = WexoSkiaView::create(&host);
  canvas->renderNow();
  cairo_surface_t* frame = canvas->presentedFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(cairo_image_surface_get_format(frame), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(cairo_image_surface_get_width(frame), 400);
  EXPECT_EQ(cairo_image_surface_get_height(frame), 200);
  // An empty canvas is cleared to opaque white.
  EXPECT_EQ(pixel_at(frame, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixel_at(frame, 399, 199), 0xFFFFFFFFu);
  // The same surface is reused while the size holds; a resize makes a new one.
  canvas->renderNow();
  EXPECT_EQ(canvas->presentedFrame(), frame);
  host.width = 100;
  canvas->setFrameSize();
  EXPECT_EQ(cairo_image_surface_get_width(canvas->presentedFrame()), 200);
}

TEST(CanvasCore, a_detached_canvas_draws_nothing) {
  FakeHost host;
  auto canvas = WexoSkiaView::create(&host);
  canvas->setNeedsRender();
  canvas->detachHost();
  platform::drain_main_queue();
  EXPECT_EQ(host.frames_shown, 0);
  EXPECT_FALSE(canvas->painter().canPresentFrame());
}

TEST(CanvasCore, a_host_that_goes_away_detaches_its_canvas_while_a_render_is_pending) {
  for (bool drop_canvas_first : {false, true}) {
    auto host = std::make_unique<FakeHost>();
    auto canvas = WexoSkiaView::create(host.get());
    std::weak_ptr<WexoSkiaView> weak = canvas;
    canvas->setNeedsRender();
    // The posted render may hold the last reference to the canvas.
    if (drop_canvas_first) canvas.reset();
    host.reset();
    if (canvas) {
      EXPECT_FALSE(canvas->painter().canPresentFrame());
      canvas->renderNow();
      canvas->canvasMayBeStale();
    }
    platform::drain_main_queue();
    canvas.reset();
    EXPECT_TRUE(weak.expired());
  }
}

TEST(CanvasCore, a_host_shows_one_canvas_and_detaches_the_one_before) {
  FakeHost host;
  auto first = WexoSkiaView::create(&host);
  auto second = WexoSkiaView::create(&host);
  EXPECT_FALSE(first->painter().canPresentFrame());
  EXPECT_TRUE(second->painter().canPresentFrame());
  first->renderNow();
  second->renderNow();
  EXPECT_EQ(host.frames_shown, 1);
  // Detaching by hand lets the host go without touching the canvas again.
  second->detachHost();
  EXPECT_FALSE(second->painter().canPresentFrame());
}

TEST(CanvasCore, dropped_frames_retry_with_a_growing_delay_until_one_is_presented) {
  FakeHost host;
  // Wider than any image surface Cairo makes: every frame is dropped.
  host.width = 40000;
  auto canvas = WexoSkiaView::create(&host);
  canvas->renderNow();
  EXPECT_EQ(host.frames_shown, 0);
  EXPECT_EQ(canvas->painter().renderRetryCount(), 1);
  EXPECT_DOUBLE_EQ(canvas->painter().renderRetryDelay(), 0.033);
  // The retry comes back through the main queue and drops again.
  platform::run_main_queue_until([&] { return canvas->painter().renderRetryCount() == 2; }, std::chrono::milliseconds(2000));
  EXPECT_EQ(canvas->painter().renderRetryCount(), 2);
  EXPECT_DOUBLE_EQ(canvas->painter().renderRetryDelay(), 0.066);
  // A presented frame starts the count again.
  host.width = 50;
  canvas->updateDrawableSize();
  platform::run_main_queue_until([&] { return host.frames_shown > 0; }, std::chrono::milliseconds(2000));
  EXPECT_EQ(canvas->painter().renderRetryCount(), 0);
  EXPECT_DOUBLE_EQ(canvas->painter().renderRetryDelay(), 0);
}

TEST(CanvasCore, hidden_windows_get_no_retry) {
  FakeHost host;
  host.width = 40000;
  host.visible = false;
  auto canvas = WexoSkiaView::create(&host);
  canvas->renderNow();
  EXPECT_EQ(canvas->painter().renderRetryCount(), 0);
}

TEST(CanvasCore, camera_puts_the_page_centre_in_the_middle_of_the_drawable) {
  FakeHost host;
  host.width = 400;
  host.height = 300;
  host.scale = 2;
  auto canvas = WexoSkiaView::create(&host);
  canvas->setPageRect(0, 0, 100, 50);
  canvas->fitPage();
  EXPECT_DOUBLE_EQ(canvas->zoom(), 0.9);
  // Fit scale: min(600 / 50, 800 / 100) = 8 device pixels per unit, 4 points per unit.
  EXPECT_DOUBLE_EQ(canvas->fitPointsPerUnit(), 4);
  cairo_matrix_t m = canvas->cameraMatrix();
  double x = 50, y = 25;
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_DOUBLE_EQ(x, 400);
  EXPECT_DOUBLE_EQ(y, 300);
  EXPECT_DOUBLE_EQ(m.xx, 0.9 * 8);
  // The pan moves the page in view points; the view-to-world map inverts the camera.
  canvas->setZoom(1, {10, -5});
  WexoPoint world = canvas->worldFromView({200 + 10, 150 - 5});
  EXPECT_NEAR(world.x, 50, 1e-9);
  EXPECT_NEAR(world.y, 25, 1e-9);
  // Zoom is clamped to 0.1 .. 256.
  canvas->setZoom(1000, {0, 0});
  EXPECT_DOUBLE_EQ(canvas->zoom(), 256);
  canvas->setZoom(0.01, {0, 0});
  EXPECT_DOUBLE_EQ(canvas->zoom(), 0.1);
}

TEST(CanvasCore, camera_changes_reach_the_camera_block) {
  FakeHost host;
  auto canvas = WexoSkiaView::create(&host);
  int calls = 0;
  canvas->onCameraChanged = [&] { ++calls; };
  canvas->setZoom(2, {0, 0});
  canvas->setFrameSize();
  EXPECT_EQ(calls, 2);
  canvas->onCameraChanged = nullptr;
  canvas->setZoom(3, {0, 0});
  EXPECT_EQ(calls, 2);
}

// A picture of odd size whose every pixel has a colour of its own, as PNG
// bytes: cairo writes them.
std::string odd_picture_png(int width, int height) {
  svgscene::cairo::Surface image = svgscene::cairo::image_surface(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(image.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image.get()) +
                                                 y * cairo_image_surface_get_stride(image.get()));
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (40u + 3 * x) << 16 | (30u + 5 * y) << 8 | (x * 7 + y * 13) % 256;
  }
  cairo_surface_mark_dirty(image.get());
  std::string bytes;
  cairo_surface_write_to_png_stream(
      image.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

bool near_colour(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

TEST(CanvasCore, every_document_pixel_shows_its_own_colour_inside_the_page_border) {
  constexpr int kWidth = 63, kHeight = 41;
  std::string error;
  const std::string png = odd_picture_png(kWidth, kHeight);
  struct Case {
    double scale;    // device pixels per view point
    double percent;  // the zoom the status bar shows
  };
  for (const Case& c : {Case{1, 100}, Case{1, 200}, Case{1, 300}, Case{2, 100}, Case{1, 50}, Case{1, 66.7}, Case{2, 150}}) {
    SCOPED_TRACE("backing " + std::to_string(c.scale) + " at " + std::to_string(c.percent) + " %");
    FakeHost host;
    host.width = 240;
    host.height = 160;
    host.scale = c.scale;
    auto canvas = WexoSkiaView::create(&host);
    auto model = WexoDivuzModel::create();
    ASSERT_TRUE(model->files().openImageData(png, "picture.png", false, &error)) << error;
    model->bindToSkiaView(canvas);
    canvas->setZoom(c.percent / 100 / canvas->fitPointsPerUnit(), {0, 0});
    ASSERT_NEAR(canvas->navigation().zoomPercent(), c.percent, 1e-6);
    canvas->renderNow();
    cairo_surface_t* frame = canvas->presentedFrame();
    ASSERT_NE(frame, nullptr);
    cairo_surface_flush(frame);
    const cairo_matrix_t m = canvas->cameraMatrix();
    const double s = m.xx;
    ASSERT_GE(m.x0, 2);
    ASSERT_GE(m.y0, 2);
    ASSERT_LE(m.x0 + s * kWidth, cairo_image_surface_get_width(frame) - 2) << "the page fits the frame";
    ASSERT_LE(m.y0 + s * kHeight, cairo_image_surface_get_height(frame) - 2);
    // Where the picture's pixels cover whole device pixels, each shows its
    // own colour, the last row and column included.
    if (s >= 1) {
      int wrong = 0;
      std::string first;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int px = static_cast<int>(std::floor(m.x0 + s * (x + 0.5)));
          const int py = static_cast<int>(std::floor(m.y0 + s * (y + 0.5)));
          const std::uint32_t want = (40u + 3 * x) << 16 | (30u + 5 * y) << 8 | (x * 7 + y * 13) % 256;
          const std::uint32_t got = pixel_at(frame, px, py);
          if (!near_colour(got, want)) {
            if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "first at document pixel " << first;
    }
    // The border lies on the device pixels just outside the picture.
    const int left = static_cast<int>(std::floor(m.x0)), top = static_cast<int>(std::floor(m.y0));
    const int right = static_cast<int>(std::ceil(m.x0 + s * kWidth)), bottom = static_cast<int>(std::ceil(m.y0 + s * kHeight));
    const int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
    EXPECT_EQ(pixel_at(frame, left - 1, mid_y), 0xFF000000u);
    EXPECT_EQ(pixel_at(frame, right, mid_y), 0xFF000000u);
    EXPECT_EQ(pixel_at(frame, mid_x, top - 1), 0xFF000000u);
    EXPECT_EQ(pixel_at(frame, mid_x, bottom), 0xFF000000u);
    // Inside the border the picture's edge pixels are not the border's black.
    EXPECT_NE(pixel_at(frame, right - 1, mid_y), 0xFF000000u);
    EXPECT_NE(pixel_at(frame, mid_x, bottom - 1), 0xFF000000u);
    model->unbindFromSkiaView();
    platform::drain_main_queue();
  }
}

}  // namespace

}  // namespace skiabridge
