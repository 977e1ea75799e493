// The develop view's status pill when nothing else speaks (the picture's
// size as the full develop frames it, the camera line, the probed pixel),
// and its keys that leave the view: Escape after crop and straighten mode,
// the arrows to the previous or next file.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskRawStatusLine.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Checks what the develop view's status pill says and which keys the view keeps for itself. Two
// tests need no view and feed statusSummary and HeskRawStatusLine directly from tables of cases.
// The others drive a real HeskZoriVedEditView, on a copy of a camera file or on a tiny generated
// PNG. Loading, developing and saving finish through the event loop, so these tests pump events
// until a condition holds before they assert on the result. View tests first wait for both the
// full-resolution picture and the developed preview.
std::filesystem::path small_picture(const korvi::testing::TempDir& dir) {
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(qRgb(90, 120, 150));
  const std::filesystem::path file = dir / "picture.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

// The full develop's own size, which the pill must name.
QSize developed_size(HeskZoriVedEditView& view) {
  HeskDevelopedPixels got;
  bool landed = false;
  // The pixels arrive through a completion that fills the locals above, so the size can be read
  // only after landed turns true. A result without pixels becomes an empty QSize, which callers
  // must rule out before they build the expected text from it.
  view.developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) { got = std::move(p), landed = true; });
  EXPECT_TRUE(run_events_until([&] { return landed; }, 90s));
  return got.pixels ? QSize(got.width, got.height) : QSize();
}

TEST(DevelopStatusPill, the_summary_names_the_size_then_each_present_part_after_a_bullet) {
  struct Case {
    int w, h;
    std::string camera, probe;
    bool deep, edr;
    std::string want;
  };
  // An absent part takes its bullet with it: with no camera line, the size and the probe are
  // joined by one bullet, not two.
  const Case cases[] = {
      {5472, 3648, "", "", false, false, "5472 × 3648"},
      {5472, 3648, "Canon EOS 6D · ƒ/8.0", "", false, false, "5472 × 3648   •   Canon EOS 6D · ƒ/8.0"},
      {8, 4, "", "R 1  G 20  B 255", false, false, "8 × 4   •   R 1  G 20  B 255"},
      {8, 4, "Cam", "R 0  G 0  B 0", false, false, "8 × 4   •   Cam   •   R 0  G 0  B 0"},
      {8, 4, "Cam", "", true, false, "8 × 4   •   Cam   •   10-bit P3"},
      {8, 4, "", "R 9  G 9  B 9", true, true, "8 × 4   •   R 9  G 9  B 9   •   10-bit P3 HDR"},
      // Extended range counts only on a deep-colour surface.
      {8, 4, "", "", false, true, "8 × 4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeskRawViewPainter::statusSummary(c.w, c.h, c.camera, c.probe, c.deep, c.edr), c.want);
}

// A transient sentence's clear, once its time is up, takes whatever a plain
// set put in its place, but neither a held sentence (the arrows while
// saving) nor a newer transient one.
TEST(DevelopStatusLine, a_transient_clear_takes_a_set_sentence_but_not_a_held_or_newer_one) {
  struct Case {
    const char* what;
    std::function<void(HeskRawStatusLine&)> then;
    bool cleared;
    std::string left;
  };
  const Case cases[] = {
      {"nothing", [](HeskRawStatusLine&) {}, true, ""},
      {"set", [](HeskRawStatusLine& s) { s.set("Developing preview…"); }, true, ""},
      {"held", [](HeskRawStatusLine& s) { s.hold("Saving…"); }, false, "Saving…"},
      {"newer transient", [](HeskRawStatusLine& s) { s.showTransient("Copied"); }, false, "Copied"},
  };
  for (const Case& c : cases) {
    // A fresh line for each case, so no held sentence or newer token carries over from the case
    // before.
    HeskRawStatusLine line;
    const std::uint64_t token = line.showTransient("Developing…");
    EXPECT_EQ(line.text(), "Developing…") << c.what;
    c.then(line);
    // The return value and the remaining text are checked as a pair: a refused clear must also
    // leave the later sentence standing.
    EXPECT_EQ(line.clearTransient(token), c.cleared) << c.what;
    EXPECT_EQ(line.text(), c.left) << c.what;
  }
}

TEST(DevelopStatusPill, a_camera_file_shows_its_framed_size_camera_line_and_probe_and_a_status_wins) {
  const std::filesystem::path shot = camera_file();
  if (shot.empty()) GTEST_SKIP() << "the camera files are not there";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "IMG.dng";
  std::filesystem::copy_file(shot, file);
  HeskZoriVedEditView view(file);
  view.resize(1200, 900);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 90s))
      << view.status();
  // Taken after the resize, since the pill, the preview and the panel rectangles below all come
  // from this one layout.
  const HeskRawLayout L = view.currentLayout();
  ASSERT_FALSE(view.session().cameraLine().empty());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(view.session().cameraLine().rfind("Canon", 0), 0u) << view.session().cameraLine();

  // The expected size is asked of the develop itself, not written down as a constant, so the pill
  // is held to what a full develop would deliver.
  const QSize whole = developed_size(view);
  ASSERT_FALSE(whole.isEmpty());
  const std::string sizeText = std::to_string(whole.width()) + " × " + std::to_string(whole.height());
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, sizeText + "   •   " + view.session().cameraLine());

  // The probed pixel follows the camera line, and leaves with the pointer.
  view.pointer().probe(L.previewRect.center());
  // An empty probe text would make the expected string below end in a dangling bullet.
  ASSERT_FALSE(view.pointer().probeText().empty());
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, sizeText + "   •   " + view.session().cameraLine() + "   •   " + view.pointer().probeText());
  // The panel's centre lies off the preview, so probing there drops the pixel's values from the
  // pill.
  view.pointer().probe(L.panelRect.center());
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, sizeText + "   •   " + view.session().cameraLine());

  // Drawn: the dark pill with light text at the preview's lower left.
  const HeskRawStatusPill pill = HeskRawViewPainter::statusPill(view, L);
  const QImage drawn = view.grab().toImage();
  // Three pixels in from the left edge at mid height, to sample the fill and not a glyph.
  const QColor fill = drawn.pixelColor(QPointF(pill.pill.left() + 3, pill.pill.center().y()).toPoint());
  EXPECT_LE(std::max({fill.red(), fill.green(), fill.blue()}), 0x41) << fill.name().toStdString();
  // Counts pixels with all three channels above 170. The fill just checked stays at or below 65
  // (0x41), so it cannot add to the count.
  int light = 0;
  for (int y = int(pill.pill.top()); y < int(pill.pill.bottom()); ++y)
    for (int x = int(pill.pill.left()); x < int(pill.pill.right()); ++x)
      if (QColor c = drawn.pixelColor(x, y); c.red() > 170 && c.green() > 170 && c.blue() > 170) ++light;
  EXPECT_GT(light, 40) << "no text in the pill";

  // A status speaks instead, until it clears.
  view.showTransientStatus("Developing…");
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, "Developing…");
  // Nothing here clears the sentence; the wait is for the transient status to run out by itself.
  ASSERT_TRUE(run_events_until([&] { return view.status().empty(); }, 5s));
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text.rfind(sizeText, 0), 0u);

  // In crop mode the hint; a committed 1:1 crop is the size the develop makes.
  view.toolModes().enterCropMode();
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, "Crop — drag the rect, Return applies, Esc cancels");
  // The crop rectangle may not be there as soon as the mode is entered, so the preset waits until
  // it has an area to work on.
  ASSERT_TRUE(run_events_until([&] { return !view.toolModes().cropRectInView(view.currentLayout()).isEmpty(); }, 30s));
  view.toolModes().applyCropPreset(3);
  // Choosing a preset only reshapes the rectangle; the mode lasts until commitCrop.
  ASSERT_TRUE(view.toolModes().cropMode());
  view.toolModes().commitCrop();
  ASSERT_FALSE(view.toolModes().cropMode());
  const QSize square = developed_size(view);
  ASSERT_FALSE(square.isEmpty());
  EXPECT_NEAR(square.width(), square.height(), 1);
  // A square cut from a landscape frame is narrower than the frame: from 5472 × 3648 it is at most
  // 3648 wide. Equal widths would mean the crop never reached the develop.
  EXPECT_LT(square.width(), whole.width());
  EXPECT_EQ(HeskRawViewPainter::statusPill(view, L).text, std::to_string(square.width()) + " × " + std::to_string(square.height()) +
                                         "   •   " + view.session().cameraLine());
}

// Gives each test its own loaded view and a count of the closes it asked for.
struct DevelopViewKeys : ::testing::Test {
  void SetUp() override {
    ensure_qt_test_application();
    view = std::make_unique<HeskZoriVedEditView>(small_picture(dir));
    view->resize(1200, 900);
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 30s))
        << view->status();
    view->onClose = [this] { ++closes; };
  }
  // Sends the key straight to the view and tells whether the view took it. The view has no parent
  // widget, so a key it ignores comes back with the accepted flag off.
  bool accepted(int key, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(view.get(), &event);
    return event.isAccepted();
  }
  // Declared before the view, so it is destroyed after it: the folder outlives the view that has a
  // file open from it.
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
  int closes = 0;
};

TEST_F(DevelopViewKeys, escape_leaves_crop_and_straighten_mode_first_and_then_asks_for_the_close) {
  struct Case {
    const char* what;
    std::function<void(HeskZoriVedEditView&)> arm;
    // 0 when the first Escape is spent on leaving a mode, 1 when it already asks for the close.
    int closesAfterFirst;
  };
  const Case cases[] = {
      {"nothing armed", [](HeskZoriVedEditView&) {}, 1},
      {"crop mode", [](HeskZoriVedEditView& v) { QTest::keyClick(&v, Qt::Key_C); }, 0},
      {"straighten mode", [](HeskZoriVedEditView& v) { QTest::keyClick(&v, Qt::Key_L); }, 0},
      // The hand tool is no mode of its own: Escape closes.
      {"the hand tool", [](HeskZoriVedEditView& v) { v.toolModes().armTool("pan"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one view and one counter, so the count starts again for each.
    closes = 0;
    c.arm(*view);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, c.closesAfterFirst);
    EXPECT_FALSE(view->toolModes().cropMode());
    EXPECT_FALSE(view->toolModes().straightenMode());
    if (c.closesAfterFirst == 0) {
      QTest::keyClick(view.get(), Qt::Key_Escape);
      EXPECT_EQ(closes, 1) << "the second Escape closes";
    }
    // Puts the tool away, so an armed hand tool does not reach whatever runs next on this view.
    view->toolModes().armTool("");
  }
  EXPECT_TRUE(view->controls().atRest()) << "Escape edits nothing";

  // With nobody to take the close, the view's window closes itself.
  view->onClose = nullptr;
  // The view must be visible first, or the check after Escape would pass without anything having
  // closed.
  view->show();
  ASSERT_TRUE(view->isVisible());
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(view->isVisible());
}

TEST_F(DevelopViewKeys, the_arrows_step_files_through_the_host_but_not_while_a_save_runs) {
  // Nobody navigates: the arrows go on to the window.
  EXPECT_FALSE(accepted(Qt::Key_Left));
  EXPECT_FALSE(accepted(Qt::Key_Right));
  std::vector<int> steps;
  view->onNavigate = [&](int step) { steps.push_back(step); };
  QTest::keyClick(view.get(), Qt::Key_Left);
  QTest::keyClick(view.get(), Qt::Key_Right);
  // Shift changes nothing: the right arrow still steps by 1, hence the second 1 in the expected
  // list.
  QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(steps, (std::vector<int>{-1, 1, 1}));

  view->develop().saveDevelopedTIFF();
  ASSERT_TRUE(view->session().saving());
  // While saving, the arrow is accepted yet makes no step. That differs from the case without a
  // host above, where the key is left for the window.
  EXPECT_TRUE(accepted(Qt::Key_Right));
  EXPECT_EQ(steps.size(), 3u) << "no step while saving";
  EXPECT_EQ(view->status(), "Saving…");
  ASSERT_TRUE(run_events_until([&] { return !view->session().saving(); }, 60s));
  EXPECT_EQ(view->status(), "Saved: picture_dev.tif");
  EXPECT_EQ(closes, 0);
}

TEST_F(DevelopViewKeys, meta_z_goes_on_to_the_window_and_arms_no_zoom) {
  // The Meta press comes first because the plain Z below leaves zKeyDown set. That plain press
  // also shows that it is the modifier, not the key, that kept the zoom unarmed.
  EXPECT_FALSE(accepted(Qt::Key_Z, Qt::MetaModifier));
  EXPECT_FALSE(view->toolModes().zKeyDown());
  EXPECT_TRUE(accepted(Qt::Key_Z));
  EXPECT_TRUE(view->toolModes().zKeyDown());
}

}  // namespace
}  // namespace brenlow
