// The Filter Gallery's preview view: where the picture goes, what too few
// bytes do, the busy bar's timer, and what the checkerboard and the bar
// look like when the view is grabbed.
#include "Brenlow/dialogs/WexoFilterGalleryPreviewView.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <vector>

#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Checks the preview view in two ways: the static pictureRectFor as plain arithmetic, and live
// views through their state and a grabbed image. The picture's rectangle follows from bounds,
// pixel size, zoom and screen scale, where zoom 0 means fit. The busy state runs on a timer, so
// those tests have to let events pass before they look.
TEST(FilterGalleryPreviewView, the_picture_is_fitted_inside_a_margin_or_shown_at_a_fixed_zoom) {
  struct Case {
    QRectF bounds;
    QSize picture;
    double zoom, scale;
    QRectF expected;
  };
  // In the first case 1000 x 750 pixels at scale 2 are 500 x 375 points, so x is (516 - 500) / 2 =
  // 8. At zoom 2 the size doubles to 1000 x 750 points and x becomes (516 - 1000) / 2 = -242. A
  // picture without width gives an empty rectangle.
  const Case cases[] = {
      {{0, 0, 516, 400}, {1000, 750}, 0, 2, {8, 13, 500, 375}},         // y 12.5 goes to 13
      {{0, 0, 516, 400}, {1000, 750}, 2, 2, {-242, -175, 1000, 750}},  // centred, clipped by the view
      {{0, 0, 516, 400}, {100, 50}, 0, 1, {208, 175, 100, 50}},         // never enlarged past 1:1
      {{0, 0, 516, 400}, {0, 50}, 0, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WexoFilterGalleryPreviewView::pictureRectFor(c.bounds, c.picture, c.zoom, c.scale), c.expected)
        << c.picture.width() << " zoom " << c.zoom;
}

TEST(FilterGalleryPreviewView, too_few_bytes_clear_the_picture_and_negative_zoom_fits) {
  ensure_qt_test_application();
  WexoFilterGalleryPreviewView view;
  // 24 bytes are enough for 3 x 2 pixels at four bytes each, but only half of what 4 x 3 needs.
  std::vector<std::uint8_t> rgba(4 * 3 * 2, 200);
  view.setRGBA(rgba.data(), rgba.size(), 4, 3);
  EXPECT_EQ(view.pictureSize(), std::make_pair(0, 0));
  view.setRGBA(rgba.data(), rgba.size(), 3, 2);
  EXPECT_EQ(view.pictureSize(), std::make_pair(3, 2));
  view.setRGBA(nullptr, 0, 0);
  EXPECT_EQ(view.pictureSize(), std::make_pair(0, 0));
  EXPECT_TRUE(view.pictureRect().isEmpty());
  view.setZoom(-3);
  EXPECT_EQ(view.zoom(), 0);
}

TEST(FilterGalleryPreviewView, busy_runs_one_timer_that_moves_the_bar_and_stops_when_idle) {
  ensure_qt_test_application();
  WexoFilterGalleryPreviewView view;
  view.setBusy(true);
  // Calls are not counted: after two starts, the single stop below must end the animation.
  view.setBusy(true);
  EXPECT_TRUE(view.animating());
  run_events_for(std::chrono::milliseconds(200));
  const double phase = view.phase();
  EXPECT_GT(phase, 0);
  view.setBusy(false);
  EXPECT_FALSE(view.animating());
  run_events_for(std::chrono::milliseconds(100));
  // Stopping freezes the phase where it is and does not set it back to 0.
  EXPECT_EQ(view.phase(), phase);
}

TEST(FilterGalleryPreviewView, transparent_pixels_show_the_checkerboard_and_the_busy_bar_runs_along_the_bottom) {
  ensure_qt_test_application();
  for (bool dark : {false, true}) {
    WexoFilterGalleryPreviewView view;
    QPalette colours = view.palette();
    colours.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
    colours.setColor(QPalette::Highlight, QColor(0, 122, 255));
    view.setPalette(colours);
    view.resize(200, 160);
    // Left half opaque red, right half fully transparent.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool left = x < 32;
        rgba.insert(rgba.end(), {255, 0, 0, static_cast<std::uint8_t>(left ? 255 : 0)});
      }
    view.setRGBA(rgba.data(), rgba.size(), 64, 64);
    view.setCheckerboard(true);
    view.setBusy(true);
    // Gives the bar time to move into view before the grab.
    run_events_for(std::chrono::milliseconds(400));
    const QImage shot = view.grab().toImage();
    const QRectF at = view.pictureRect();
    ASSERT_FALSE(at.isEmpty());
    auto [light, darkSquare] = WexoFilterGalleryPreviewView::checkerColours(colours.color(QPalette::Window));
    // Samples 4 units into the opaque half, where red must hide the checkerboard. The sample
    // points treat view units as image pixels, which holds at a device pixel ratio of 1.
    EXPECT_EQ(QColor(shot.pixel(at.x() + 4, at.y() + 4)), QColor(255, 0, 0));
    // With squares of 8 units, offset 36 falls in square 4, 44 in square 5, and a y offset of 12
    // in the second row.
    EXPECT_EQ(QColor(shot.pixel(at.x() + 36, at.y() + 4)), darkSquare) << "even squares of the first row are dark";
    EXPECT_EQ(QColor(shot.pixel(at.x() + 44, at.y() + 4)), light);
    EXPECT_EQ(QColor(shot.pixel(at.x() + 36, at.y() + 12)), light) << "the next row is offset by one square";
    EXPECT_EQ(light, dark ? QColor(90, 90, 90) : QColor(236, 236, 236));
    bool bar = false;
    // Scans the whole row because the bar's position depends on the phase reached; one pixel in
    // the highlight colour is enough.
    for (int x = 0; x < shot.width(); ++x) bar |= QColor(shot.pixel(x, shot.height() - 2)) == QColor(0, 122, 255);
    EXPECT_TRUE(bar) << "the accent bar sweeps the bottom edge";
  }
}

}  // namespace
}  // namespace brenlow
