// The camera-raw window's develop road headless: the progress panel's
// forward-only bar, a cancel while the develop runs (one call without
// pixels, the late develop dropped), a refused develop that leaves the
// window open, and an accepted one.
#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/camera-raw/WexoOpeningProgressPanel.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(OpeningProgressPanel, the_bar_only_moves_forward_and_cancel_runs_once) {
  ensure_qt_test_application();
  WexoOpeningProgressPanel::setProgress(0.5, "before");
  EXPECT_FALSE(WexoOpeningProgressPanel::shown());
  int cancels = 0;
  WexoOpeningProgressPanel::showForFilename("IMG_1.CR2", [&] {
    ++cancels;
    WexoOpeningProgressPanel::cancelPressed();  // pressed again while the block runs
  });
  EXPECT_EQ(WexoOpeningProgressPanel::title(), "Opening “IMG_1.CR2”…");
  EXPECT_TRUE(WexoOpeningProgressPanel::cancelEnabled());
  struct Step {
    double fraction;
    std::string status;
    double bar;
    std::string line;
  };
  const Step steps[] = {{0.72, "Preparing document…", 0.72, "Preparing document…"},
                        {0.5, "Opening document…", 0.72, "Opening document…"},
                        {-1, "", 0.72, "Opening document…"},
                        {1.5, "", 1.0, "Opening document…"}};
  for (const Step& s : steps) {
    WexoOpeningProgressPanel::setProgress(s.fraction, s.status);
    EXPECT_DOUBLE_EQ(WexoOpeningProgressPanel::progress(), s.bar) << s.fraction;
    EXPECT_EQ(WexoOpeningProgressPanel::status(), s.line) << s.fraction;
  }
  WexoOpeningProgressPanel::cancelPressed();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(WexoOpeningProgressPanel::shown());
  WexoOpeningProgressPanel::showForFilename("x.dng", nullptr);
  EXPECT_FALSE(WexoOpeningProgressPanel::cancelEnabled());
  EXPECT_DOUBLE_EQ(WexoOpeningProgressPanel::progress(), 0.0);
  WexoOpeningProgressPanel::dismiss();
}

struct Calls {
  int with_pixels = 0, without = 0;
  bool answer = true;
};

// A window over a file that is no camera file, with a develop the test
// finishes by hand.
WexoCameraRawWindowController* window_for(const std::filesystem::path& file, std::shared_ptr<Calls> calls,
                                          std::function<void(HeskDevelopedPixels)>* finish) {
  WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
      file, "Open TIFF 16 bit",
      [calls](std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t, std::int64_t, std::int64_t,
              const std::vector<std::uint8_t>&) {
        if (!pixels) {
          ++calls->without;
          return true;
        }
        ++calls->with_pixels;
        return calls->answer;
      });
  window->setDeveloper([finish](std::function<void(float)>, std::function<void(HeskDevelopedPixels)> done) {
    *finish = std::move(done);
  });
  return window;
}

HeskDevelopedPixels some_pixels() {
  return hesk_pixels16(std::vector<std::uint16_t>(2 * 2 * 4, 0x3800), 2, 2);
}

TEST(CameraRawWindow, cancel_mid_develop_calls_once_without_pixels_and_drops_the_late_develop) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto calls = std::make_shared<Calls>();
  std::function<void(HeskDevelopedPixels)> finish;
  EXPECT_EQ(WexoCameraRawWindowController::developURL({}, "", [](auto...) { return true; }), nullptr);
  QPointer<WexoCameraRawWindowController> window = window_for(dir / "shot.dng", calls, &finish);
  window->show();
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  EXPECT_TRUE(window->developInFlight());
  EXPECT_TRUE(WexoOpeningProgressPanel::shown());
  window->confirmDevelop();  // a second confirm while developing does nothing
  WexoOpeningProgressPanel::cancelPressed();
  EXPECT_EQ(calls->without, 1);
  EXPECT_FALSE(WexoOpeningProgressPanel::shown());
  run_events_until([&] { return !window; }, 2s);
  EXPECT_FALSE(window);
  // The view is gone with the window; a develop that still lands reaches no one.
  EXPECT_EQ(calls->with_pixels, 0);
  EXPECT_EQ(calls->without, 1);
}

TEST(CameraRawWindow, a_refused_develop_keeps_the_window_and_an_accepted_one_closes_it) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto calls = std::make_shared<Calls>();
  calls->answer = false;
  std::function<void(HeskDevelopedPixels)> finish;
  QPointer<WexoCameraRawWindowController> window = window_for(dir / "shot.dng", calls, &finish);
  window->show();
  window->confirmDevelop();
  finish(some_pixels());
  EXPECT_EQ(calls->with_pixels, 1);
  EXPECT_TRUE(window && window->isVisible());
  EXPECT_TRUE(window->doneButton()->isEnabled());
  EXPECT_FALSE(window->developSettled());
  calls->answer = true;
  finish = nullptr;
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  finish(some_pixels());
  EXPECT_EQ(calls->with_pixels, 2);
  run_events_until([&] { return !window; }, 2s);
  EXPECT_FALSE(window);
  EXPECT_EQ(calls->without, 0);  // accepted: no cancel call at the close
}

TEST(CameraRawWindow, developed_halves_become_16_bit_rows) {
  const std::vector<std::uint16_t> halves = {0x3C00, 0x3800, 0x0000, 0x3C00,   // 1, 0.5, 0, alpha
                                             0x4000, 0xBC00, 0x7E00, 0x0000};  // 2, -1, NaN, alpha 0
  const HeskDevelopedPixels p = hesk_pixels16(halves, 2, 1);
  ASSERT_TRUE(p.pixels);
  EXPECT_EQ(p.rowBytes, 16);
  const auto* s = reinterpret_cast<const std::uint16_t*>(p.pixels->data());
  const std::uint16_t expected[8] = {65535, 32768, 0, 65535, 65535, 0, 0, 65535};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s[i], expected[i]) << i;
  EXPECT_FALSE(hesk_pixels16(halves, 3, 1).pixels);
}

}  // namespace
}  // namespace brenlow
