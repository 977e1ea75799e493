// The camera-raw window's LUT menu and the Look section's LUT rows: the
// recent list's rules (newest first, at most eight, no duplicates, missing
// files hidden but kept, unloadable tables refused), the menu's ticks and
// its file chooser, the button's Alt-click, the switch and the domain row,
// and the table reaching the full develop.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/oiio_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRecent = "WexoCameraRawRecentLUTs";

// A .cube of n³ nodes, red fastest, each node mapped by `f`.
std::filesystem::path write_cube(const std::filesystem::path& file, int n,
                                 const std::function<std::array<double, 3>(double, double, double)>& f) {
  std::ofstream out(file);
  out << "TITLE \"test\"\nLUT_3D_SIZE " << n << "\n";
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const std::array<double, 3> v = f(r / double(n - 1), g / double(n - 1), b / double(n - 1));
        out << platform::format_fixed(v[0], 6) << ' ' << platform::format_fixed(v[1], 6) << ' '
            << platform::format_fixed(v[2], 6) << '\n';
      }
  return file;
}

std::filesystem::path flat_grey(const korvi::testing::TempDir& dir) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  const std::filesystem::path file = dir / "grey.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

struct LUTWindow {
  korvi::testing::TempDir dir;
  QPointer<WexoCameraRawWindowController> window;
  LUTWindow() {
    ensure_qt_test_application();
    platform::UserDefaults::shared().remove(kRecent);
    window = WexoCameraRawWindowController::developURL(flat_grey(dir), "Done", [](auto...) { return true; });
  }
  ~LUTWindow() {
    delete window.data();
    platform::UserDefaults::shared().remove(kRecent);
  }
  std::vector<std::string> recent() const { return platform::UserDefaults::shared().get_string_list(kRecent); }
  // The menu's rows after "None" and before "Choose LUT…", as their paths.
  std::vector<std::string> offered() {
    window->chooseLUT();
    std::vector<std::string> paths;
    for (QAction* a : window->lutMenu()->actions())
      if (!a->isSeparator() && a->data().isValid()) paths.push_back(a->data().toString().toStdString());
    return paths;
  }
  QAction* row(const QString& text) {
    for (QAction* a : window->lutMenu()->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

std::array<double, 3> identity(double r, double g, double b) { return {r, g, b}; }

TEST(CameraRawLUTMenu, recent_tables_are_newest_first_at_most_eight_and_never_twice) {
  LUTWindow w;
  ASSERT_TRUE(w.window);
  std::vector<std::string> files;
  for (int i = 0; i < 9; ++i)
    files.push_back(write_cube(w.dir / ("look" + std::to_string(i) + ".cube"), 2, identity).string());
  for (const std::string& f : files) w.window->applyLUTAtPath(f);
  const std::vector<std::string> newest(files.rbegin(), files.rbegin() + 8);
  EXPECT_EQ(w.recent(), newest);
  EXPECT_EQ(w.window->editView()->controls().state().lutName, "look8");
  // One already listed moves to the front without a copy.
  w.window->applyLUTAtPath(files[4]);
  std::vector<std::string> moved = {files[4], files[8], files[7], files[6], files[5], files[3], files[2], files[1]};
  EXPECT_EQ(w.recent(), moved);

  // A moved-away file is not offered but keeps its place.
  std::filesystem::remove(files[6]);
  std::vector<std::string> shown = moved;
  std::erase(shown, files[6]);
  EXPECT_EQ(w.offered(), shown);
  EXPECT_EQ(w.recent(), moved);
  // The current table is ticked, "None" is not; picking a row applies it.
  EXPECT_FALSE(w.row("None")->isChecked());
  EXPECT_TRUE(w.row("look4")->isChecked());
  EXPECT_EQ(w.row("look4")->toolTip().toStdString(), files[4]);
  w.row("look2")->trigger();
  EXPECT_EQ(w.window->editView()->controls().state().lutResolvedPath, files[2]);
  EXPECT_EQ(w.recent().front(), files[2]);
  w.row("None")->trigger();
  const HeskDevelopState& s = w.window->editView()->controls().state();
  EXPECT_TRUE(s.lutPath.empty() && s.lutName.empty() && s.lutResolvedPath.empty());
  w.offered();
  EXPECT_TRUE(w.row("None")->isChecked());
}

TEST(CameraRawLUTMenu, missing_and_unreadable_tables_stay_out_of_the_list) {
  LUTWindow w;
  ASSERT_TRUE(w.window);
  HeskDevelopControls& controls = w.window->editView()->controls();
  const std::string good = write_cube(w.dir / "good.cube", 2, identity).string();
  w.window->applyLUTAtPath(good);
  ASSERT_EQ(w.recent(), std::vector<std::string>{good});
  const HeskDevelopState before = controls.state();

  // A file chosen from an old menu that went away changes nothing.
  w.window->applyLUTAtPath((w.dir / "gone.cube").string());
  EXPECT_EQ(controls.state(), before);
  // A file that is no table: the view keeps its name without a table, the
  // list is left alone.
  std::ofstream(w.dir / "broken.cube") << "LUT_3D_SIZE 9\n0 0 0\n";
  const std::string broken = (w.dir / "broken.cube").string();
  w.window->applyLUTAtPath(broken);
  EXPECT_EQ(controls.state().lutPath, broken);
  EXPECT_EQ(controls.state().lutName, "broken");
  EXPECT_TRUE(controls.state().lutResolvedPath.empty());
  EXPECT_EQ(w.recent(), std::vector<std::string>{good});

  // "Choose LUT…" asks for a file; a cancel changes nothing.
  const auto kept = WexoCameraRawWindowController::choose_lut_file;
  std::string answer;
  WexoCameraRawWindowController::choose_lut_file = [&](QWidget*) { return answer; };
  w.offered();
  QAction* choose = w.row("Choose LUT…");
  ASSERT_NE(choose, nullptr);
  choose->trigger();
  EXPECT_EQ(controls.state().lutPath, broken);
  answer = write_cube(w.dir / "chosen.cube", 3, identity).string();
  choose->trigger();
  EXPECT_EQ(controls.state().lutResolvedPath, answer);
  EXPECT_EQ(w.recent(), (std::vector<std::string>{answer, good}));
  WexoCameraRawWindowController::choose_lut_file = kept;
}

TEST(CameraRawLUTMenu, the_look_rows_remove_switch_and_step_the_table_and_the_develop_uses_it) {
  LUTWindow w;
  ASSERT_TRUE(w.window);
  HeskZoriVedEditView& view = *w.window->editView();
  HeskDevelopControls& controls = view.controls();
  w.window->resize(1200, 900);
  w.window->show();
  const bool collapsed = view.collapsedSections() & (1u << kHeskLook);
  if (collapsed) view.toggleSection(kHeskLook);
  const auto press = [&](int code, Qt::KeyboardModifiers mods = {}) {
    // The panel scrolled until the row shows.
    for (int i = 0; i < 200; ++i) {
      const HeskRawLayout L = view.currentLayout();
      const QRectF b = HeskButtonRect(L, code);
      if (L.viewportRect.contains(b)) break;
      const double step = b.center().y() > L.viewportRect.center().y() ? -30 : 30;
      view.pointer().wheel(L.viewportRect.center(), QPointF(0, step), QPointF(0, step * 4), {});
    }
    const HeskRawLayout L = view.currentLayout();
    ASSERT_FALSE(HeskButtonRect(L, code).isEmpty()) << code;
    ASSERT_TRUE(L.viewportRect.contains(HeskButtonRect(L, code))) << code;
    const QPointF at = HeskButtonRect(L, code).center();
    view.pointer().press(at, 1, mods);
    view.pointer().release(at, mods);
  };
  // Every node red: whatever goes in comes out red.
  const std::string red = write_cube(w.dir / "red.cube", 2, [](double, double, double) {
                            return std::array<double, 3>{1, 0, 0};
                          }).string();
  // With no table the switch does nothing and Alt-click opens the menu.
  press(19);
  EXPECT_TRUE(controls.state().lutEnabled);
  EXPECT_FALSE(controls.canUndo());
  press(10, Qt::AltModifier);
  ASSERT_NE(w.window->lutMenu(), nullptr);
  w.window->applyLUTAtPath(red);
  EXPECT_EQ(controls.undoLabel(), "Lookup Table");

  const auto develop = [&] {
    std::vector<std::uint8_t> got;
    bool landed = false;
    EXPECT_TRUE(run_events_until([&] { return view.session().haveFullRes(); }, 30s));
    view.developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) {
      if (p.pixels) got = *p.pixels;
      landed = true;
    });
    EXPECT_TRUE(run_events_until([&] { return landed; }, 30s));
    return got.size() >= 4 ? std::array<int, 3>{got[0], got[1], got[2]} : std::array<int, 3>{-1, -1, -1};
  };
  EXPECT_EQ(develop(), (std::array<int, 3>{255, 0, 0}));
  // The switch leaves the table out and puts it back, each one step.
  press(19);
  EXPECT_FALSE(controls.state().lutEnabled);
  const std::array<int, 3> grey = develop();
  EXPECT_NEAR(grey[0], 128, 3);
  EXPECT_NEAR(grey[1], 128, 3);
  controls.undo();
  EXPECT_TRUE(controls.state().lutEnabled);

  // The domain row steps forwards, Alt back, and wraps.
  struct Step {
    Qt::KeyboardModifiers mods;
    int domain;
  };
  for (const Step& step : {Step{{}, 1}, Step{{}, 2}, Step{{}, 3}, Step{{}, 0}, Step{Qt::AltModifier, 3}})
  {
    press(13, step.mods);
    EXPECT_EQ(controls.state().lutDomain, step.domain);
  }
  controls.setLUT(red, "red", red);

  // Alt-click removes the table as one step; undo brings it back.
  press(10, Qt::AltModifier);
  EXPECT_TRUE(controls.state().lutPath.empty());
  EXPECT_TRUE(controls.state().lutResolvedPath.empty());
  controls.undo();
  EXPECT_EQ(controls.state().lutResolvedPath, red);
  w.window->lutMenu()->hide();
  if (collapsed) view.toggleSection(kHeskLook);
}

// A grade baked by ociobakelut, chosen through the menu's file chooser:
// the develop of a picture equals ocioconvert's on the same picture.
TEST(CameraRawLUTMenu, a_table_baked_by_ociobakelut_develops_as_ocioconvert_applies_it) {
  for (const char* program : {"ociobakelut", "ocioconvert"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  ensure_qt_test_application();
  platform::UserDefaults::shared().remove(kRecent);
  korvi::testing::TempDir dir;
  const std::string cube = (dir / "grade.cube").string();
  std::string why;
  ASSERT_TRUE(korvi::testing::run_program({"ociobakelut", "--slope", "1.1", "0.9", "1.0", "--offset", "0.02", "0",
                                           "-0.01", "--power", "1.2", "1", "0.8", "--sat", "0.8", "--format",
                                           "resolve_cube", "--cubesize", "33", cube},
                                          {}, &why))
      << why;
  // Levels below the develop's shoulder, where at rest it gives them back.
  const int w = 48, h = 32;
  QImage picture(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.setPixel(x, y, qRgb(4 + x * 4, 4 + y * 6, 4 + ((x * 7 + y * 11) % 200)));
  const std::filesystem::path in = dir / "ramp.png", out = dir / "theirs.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(in.string())));
  ASSERT_TRUE(korvi::testing::run_program({"ocioconvert", "--lut", cube, in.string(), out.string()}, {}, &why))
      << why;
  korvi::testing::FloatImage theirs;
  ASSERT_TRUE(korvi::testing::oiio_read(out, &theirs, &why)) << why;
  ASSERT_EQ(theirs.width, w);
  ASSERT_EQ(theirs.height, h);
  ASSERT_GE(theirs.channels, 3);

  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(in, "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  const auto kept = WexoCameraRawWindowController::choose_lut_file;
  WexoCameraRawWindowController::choose_lut_file = [&](QWidget*) { return cube; };
  window->chooseLUT();
  for (QAction* a : window->lutMenu()->actions())
    if (a->text() == "Choose LUT…") a->trigger();
  WexoCameraRawWindowController::choose_lut_file = kept;
  HeskZoriVedEditView& view = *window->editView();
  ASSERT_EQ(view.controls().state().lutResolvedPath, cube);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes(); }, 30s));
  std::vector<std::uint8_t> ours;
  bool landed = false;
  view.developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) {
    if (p.pixels) ours = *p.pixels;
    landed = true;
  });
  ASSERT_TRUE(run_events_until([&] { return landed; }, 30s));
  ASSERT_EQ(ours.size(), std::size_t(w) * h * 4);
  int worst = 0;
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) {
      const int level = int(std::lround(theirs.samples[std::size_t(i) * theirs.channels + c] * 255));
      worst = std::max(worst, std::abs(int(ours[std::size_t(i) * 4 + c]) - level));
    }
  EXPECT_LE(worst, 1);
  std::printf("largest difference from ocioconvert: %d levels\n", worst);
  delete window.data();
  platform::UserDefaults::shared().remove(kRecent);
}

}  // namespace
}  // namespace brenlow
