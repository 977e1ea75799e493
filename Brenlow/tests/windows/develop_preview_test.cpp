// The develop view's preview on a headless view: it develops at the size
// it is shown at while the camera measures the picture at the raster's own
// size, a zoom past that size develops again, a slider's drag develops at
// the coarse size until its release, the sharpening radius follows
// the developed size, and a lookup table not read yet is read off the main
// thread.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A gradient the system decoder reads.
std::filesystem::path gradient_picture(const korvi::testing::TempDir& dir, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
  const std::filesystem::path file = dir / "gradient.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

struct DevelopPreview : ::testing::Test {
  static constexpr int kWidth = 1600, kHeight = 1000;
  void SetUp() override {
    ensure_qt_test_application();
    view = std::make_unique<HeskZoriVedEditView>(gradient_picture(dir, kWidth, kHeight));
    view->setPanelRowsHidden(true);
    view->resize(1200, 900);
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 30s))
        << view->status();
  }
  // The fit scale of the whole picture in the preview, in points a pixel.
  double fit() const {
    const QRectF P = view->currentLayout().previewRect;
    return std::min(P.width() / kWidth, P.height() / kHeight) * 0.96;
  }
  int developedEdge() const {
    return std::max(view->develop().developedPreview().width(), view->develop().developedPreview().height());
  }
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
};

TEST_F(DevelopPreview, develops_at_the_shown_size_and_zooms_in_to_one_raster_pixel_a_point) {
  // The offscreen platform draws one pixel a point.
  const int shown = int(std::ceil(fit() * kWidth - 1e-6));
  ASSERT_LT(shown, kWidth);
  // Only a view on screen paints, and a paint asks for a larger develop.
  view->show();
  EXPECT_EQ(developedEdge(), shown);

  // A zoom-mode click in the preview zooms to one pixel of the raster a
  // point, not one of the smaller develop.
  const QPointF centre = view->currentLayout().previewRect.center();
  view->pointer().press(centre, 1, {});
  view->pointer().release(centre, {});
  EXPECT_NEAR(view->camera().zoom() * fit(), 1.0, 1e-3);
  // The picture now shows larger than it was developed: it develops again,
  // at most at the raster's own size.
  EXPECT_TRUE(run_events_until([&] { return developedEdge() == kWidth; }, 30s)) << developedEdge();

  // A slider change develops at the size shown now.
  HeskDevelopState brighter = view->controls().state();
  brighter.adjust[0] = 0.5f;
  const qint64 before = view->develop().developedPreview().cacheKey();
  view->controls().applyState(brighter, {});
  ASSERT_TRUE(run_events_until([&] { return view->develop().developedPreview().cacheKey() != before; }, 30s));
  EXPECT_EQ(developedEdge(), kWidth);
}

TEST_F(DevelopPreview, a_slider_drag_develops_on_the_coarse_road_and_its_release_at_the_shown_size) {
  view->setPanelRowsHidden(false);
  view->show();
  // Zoomed to one raster pixel a point, the settled develop is the whole
  // picture; a drag's frames are at most 1,024 pixels long.
  const QPointF centre = view->currentLayout().previewRect.center();
  view->pointer().press(centre, 1, {});
  view->pointer().release(centre, {});
  ASSERT_TRUE(run_events_until([&] { return developedEdge() == kWidth; }, 30s)) << developedEdge();
  const HeskRawLayout L = view->currentLayout();
  const QRectF track = L.sliderTracks[0];  // Exposure
  ASSERT_FALSE(track.isEmpty());
  const auto landed = [&](qint64 before) {
    return run_events_until([&] { return view->develop().developedPreview().cacheKey() != before; }, 30s);
  };
  qint64 before = view->develop().developedPreview().cacheKey();
  view->pointer().press(QPointF(track.left() + track.width() * 0.6, L.sliderRows[0].center().y()), 1, {});
  ASSERT_TRUE(landed(before));
  EXPECT_LE(developedEdge(), 1024) << "the press";
  before = view->develop().developedPreview().cacheKey();
  view->pointer().drag(QPointF(track.left() + track.width() * 0.7, 10));
  ASSERT_TRUE(landed(before));
  EXPECT_LE(developedEdge(), 1024) << "the drag";
  view->pointer().release(QPointF(track.left() + track.width() * 0.7, 10), {});
  EXPECT_TRUE(run_events_until([&] { return developedEdge() == kWidth; }, 30s)) << developedEdge();
  EXPECT_GT(view->controls().state().adjust[0], 1.0f);
}

TEST(DevelopPreviewSharpening, the_radius_scale_is_the_developed_edge_over_the_full_one) {
  struct Case {
    double ratio;
    float scale;
  };
  const Case cases[] = {
      {2048.0 / 6000.0, 0.34133f},  // a 2048-pixel preview of a 6000-pixel raster
      {1.0, 1.0f},
      {1.5, 1.0f},       // a preview larger than the raster
      {0.004, 0.01f},    // the radius never shrinks below a hundredth
      {0.0, 0.0f},       // no full raster: no sharpening at all
      {-1.0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    EXPECT_NEAR(skiabridge::CameraRawDevelopSession::sharpenScale(c.ratio), c.scale, 1e-5);
  }
}

TEST_F(DevelopPreview, a_table_not_read_yet_is_read_off_the_main_thread) {
  // A pipe blocks whoever opens it for reading until a writer comes: the
  // develop must be asked for and the main thread free before then.
  const std::filesystem::path pipe = dir / "slow.cube";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> applied{false}, appliedBeforeWriter{false}, opened{false}, stop{false};
  std::thread writer([&] {
    // A reader that closes between our open and write would raise SIGPIPE,
    // which is this thread's own: blocked, the write just fails.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (int i = 0; i < 500 && !applied.load(); ++i) std::this_thread::sleep_for(10ms);
    appliedBeforeWriter = applied.load();
    // Only a reader waiting lets a writer in without blocking; every reader
    // is let through until the test ends, so a fault fails rather than hangs.
    while (!stop.load()) {
      // The open succeeds only while a reader waits in its own: that is the
      // develop opening the table, whether or not it stays for the bytes.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        const std::string table = "LUT_3D_SIZE 2\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, table.data(), table.size());
        ::close(fd);
      }
      std::this_thread::sleep_for(10ms);
    }
  });
  HeskDevelopState graded = view->controls().state();
  graded.adjust[0] = 0.4f;
  graded.lutPath = graded.lutResolvedPath = pipe.string();
  graded.lutName = "slow";
  graded.lutEnabled = true;
  const qint64 before = view->develop().developedPreview().cacheKey();
  view->controls().applyState(graded, {});
  applied = true;
  // The picture on screen stays until the develop lands.
  EXPECT_EQ(view->develop().developedPreview().cacheKey(), before);
  EXPECT_TRUE(run_events_until([&] { return view->develop().developedPreview().cacheKey() != before; }, 30s));
  stop = true;
  writer.join();
  EXPECT_TRUE(appliedBeforeWriter) << "the table was read on the main thread";
  EXPECT_TRUE(opened) << "the develop never opened the table";
}

}  // namespace
}  // namespace brenlow
