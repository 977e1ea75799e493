// A gradient end dragged with the Gradient tool inside a transformed group,
// sampled where rsvg-convert draws it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// The inner group maps a local point (u, v) to (2u + 10, 2v + 10) on the page. The gradient has no
// gradientUnits, so its ends are fractions of the rectangle's box: 0 falls at page x 10 and 1 at x
// 170.
constexpr const char* kArt =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)~"
    R"~(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff0000"/>)~"
    R"~(<stop offset="1" stop-color="#0000ff"/></linearGradient></defs>)~"
    R"~(<g id="layer1"><title>Art</title><g transform="translate(10,10) scale(2)">)~"
    R"~(<rect data-wexo-nid="1" id="r" x="0" y="0" width="80" height="20" fill="url(#g)"/></g></g></svg>)~";

// (red, blue) of a pixel of a PNG at a point of the page drawn at zoom 2.
std::pair<int, int> red_blue(cairo_surface_t* png, double x, double y) {
  // The stride is in bytes, so the row is added before the cast and the column after it, in whole
  // 32-bit pixels. Point (50, 30) reads row 60, column 100. The point must lie on the page, as no
  // range is checked here.
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(y * 2) * stride) +
                   static_cast<int>(x * 2);
  // Cairo stores such a pixel as one native-endian word with red in bits 16 to 23 and blue in bits
  // 0 to 7.
  return {static_cast<int>((*px >> 16) & 0xFF), static_cast<int>(*px & 0xFF)};
}

}  // namespace

// The gesture goes through the view, the edited model is saved as SVG, and rsvg-convert draws that
// file, so the colours come from the saved gradient and not from the canvas's own drawing.
TEST(CanvasGradientOutsideCheck, a_dragged_end_lands_where_rsvg_draws_it) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  korvi::testing::TempDir dir;
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  model.loadMasterSVG(kArt);
  model.masterSeedUnmarkedNids();
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  view->setMasterModel(&model);
  view->setFitZoom(1);
  platform::drain_main_queue();
  view->applySelectionNids({"1"});
  view->setActiveTool("gradienttool");
  const cairo_matrix_t m = view->cameraMatrix();
  const double s = view->backingScale();
  // Turns a page point into the view point the pointer calls take: through the camera matrix, then
  // divided by the backing scale.
  auto at = [&](double x, double y) {
    return WexoPoint{(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  };
  // The rect draws at 10..170 x 10..50; its gradient's end from x 170 to 90.
  view->pointerDown(at(170, 10));
  view->pointerDragged(at(130, 10));
  view->pointerDragged(at(90, 10));
  view->pointerUp(at(90, 10));
  ASSERT_EQ(model.undoLabel(), "Gradient Tool");
  const auto file = dir / "gradient.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, *model.serializeMasterForSave()));
  const auto png = dir / "gradient.png";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", png.string(), file.string()}, {}, &error))
      << error;
  // Cairo returns an error surface instead of null when it can't read a file, so the status check
  // below is what catches a bad PNG.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
      cairo_image_surface_create_from_png(png.c_str()), &cairo_surface_destroy);
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  const auto start = red_blue(image.get(), 11, 30);
  EXPECT_GT(start.first, 240) << "red at the start";
  EXPECT_LT(start.second, 15);
  // With the end at 90, x 50 is (50 - 10) / (90 - 10) = 0.5 of the way, about 128 of each colour.
  // Had the end stayed at 170 it would be 0.25, about 191 red and 64 blue, well outside the
  // tolerance.
  const auto middle = red_blue(image.get(), 50, 30);
  EXPECT_NEAR(middle.first, 128, 12) << "half way at x 50";
  EXPECT_NEAR(middle.second, 128, 12);
  const auto end = red_blue(image.get(), 120, 30);
  EXPECT_LT(end.first, 15) << "past the dragged end the last stop pads";
  EXPECT_GT(end.second, 240);
  view->setMasterModel(nullptr);
}

}  // namespace skiabridge
