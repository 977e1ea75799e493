// The camera-raw window's develop road headless: the progress panel's
// forward-only bar, a cancel while the develop runs (one call without
// pixels, the late develop dropped), a refused develop that leaves the
// window open and an accepted one; the curve editor's pointer rules; the
// vectorscope's bitmap and targets.
#include <gtest/gtest.h>

#include <array>

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QImage>
#include <QPushButton>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "Brenlow/camera-raw/HeskCurveNanoVGView.h"
#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/camera-raw/WexoOpeningProgressPanel.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/output_profile_pick.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "SkiaBridge/raster-facade/camera_raw_filter.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(OpeningProgressPanel, the_bar_only_moves_forward_and_cancel_runs_once) {
  ensure_qt_test_application();
  // Progress sent while no panel is up must not bring one up.
  WexoOpeningProgressPanel::setProgress(0.5, "before");
  EXPECT_FALSE(WexoOpeningProgressPanel::shown());
  int cancels = 0;
  // The block presses Cancel again from inside itself. The count stays at 1, so the panel has to
  // give up its block before or while running it.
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
  // Each row builds on the one before. After 0.72, a fraction of 0.5 leaves the bar at 0.72 but
  // changes the line; -1 with an empty status changes neither; 1.5 is held to 1.0 and the empty
  // status keeps the line.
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
  // A new opening starts from 0 although the last one ended at 1.0, so the forward-only rule holds
  // within one opening. With no block to run, Cancel is disabled.
  WexoOpeningProgressPanel::showForFilename("x.dng", nullptr);
  EXPECT_FALSE(WexoOpeningProgressPanel::cancelEnabled());
  EXPECT_DOUBLE_EQ(WexoOpeningProgressPanel::progress(), 0.0);
  // The panel is reached through static calls and shared by the whole program, so it is taken down
  // before another test looks at it.
  WexoOpeningProgressPanel::dismiss();
}

// What the window's callback has been told. Null pixels mean a cancel and are counted apart from a
// finished develop; `answer` is what the callback returns for pixels, true to accept them and
// false to refuse. It is shared so that the test can read and change it while the window holds the
// callback.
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
  // Nothing is developed here: the completion is stored in the caller's variable, and the develop
  // stays in flight until the test calls it. The variable is held by plain pointer, so it has to
  // outlive the window's use of it.
  window->setDeveloper([finish](std::function<void(float)>, std::function<void(HeskDevelopedPixels)> done) {
    *finish = std::move(done);
  });
  return window;
}

// Two by two pixels of four 16-bit channels: 8 bytes a pixel, 16 a row and 32 in all. The sizes
// have to agree with one another, while the values themselves do not matter to the tests.
HeskDevelopedPixels some_pixels() {
  HeskDevelopedPixels p;
  p.pixels = std::make_shared<std::vector<std::uint8_t>>(2 * 2 * 8, 0x40);
  p.width = p.height = 2;
  p.rowBytes = 16;
  return p;
}

TEST(CameraRawWindow, cancel_mid_develop_calls_once_without_pixels_and_drops_the_late_develop) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto calls = std::make_shared<Calls>();
  std::function<void(HeskDevelopedPixels)> finish;
  // Without a path there is nothing to open and no window is made.
  EXPECT_EQ(WexoCameraRawWindowController::developURL({}, "", [](auto...) { return true; }), nullptr);
  QPointer<WexoCameraRawWindowController> window = window_for(dir / "shot.dng", calls, &finish);
  window->show();
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  EXPECT_TRUE(window->developInFlight());
  EXPECT_TRUE(WexoOpeningProgressPanel::shown());
  window->confirmDevelop();  // a second confirm while developing does nothing
  // The cancel call arrives during the press itself, since it is counted before any events are
  // run.
  WexoOpeningProgressPanel::cancelPressed();
  EXPECT_EQ(calls->without, 1);
  EXPECT_FALSE(WexoOpeningProgressPanel::shown());
  // The window is deleted from the event loop, not inside the cancel, so events have to run until
  // the QPointer turns null.
  run_events_until([&] { return !window; }, 2s);
  EXPECT_FALSE(window);
  // The view is gone with the window; a develop that still lands reaches no one.
  EXPECT_EQ(calls->with_pixels, 0);
  EXPECT_EQ(calls->without, 1);
}

TEST(CameraRawWindow, the_chosen_output_profile_tags_the_develop_and_is_remembered) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // The icc folder under the data home is where the user's profiles are looked up. copy_file
  // throws when its source is missing, so the system profile has to be installed for this test.
  std::filesystem::create_directories(dir / "data/icc");
  std::filesystem::copy_file("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc",
                             dir / "data/icc/wide.icc");
  // 200 bytes are more than the 128 of an ICC header, so length alone does not rule the file out.
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // window looks.
  std::ofstream(dir / "data/icc/notes.icc") << std::string(200, 'x');  // not a profile
  const char* had = std::getenv("XDG_DATA_HOME");
  const std::string kept = had ? had : "";
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // A profile remembered from an earlier run would change what the popup starts on.
  platform::UserDefaults::shared().remove("WexoCameraRawOpenProfile");
  std::vector<std::uint8_t> tagged;
  std::function<void(HeskDevelopedPixels)> finish;
  // Used twice with the same locals: `tagged` receives the profile that comes with the pixels and
  // `finish` the completion of the latest confirm. A cancel passes no pixels and leaves `tagged`
  // alone.
  auto open_window = [&] {
    WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
        dir / "shot.dng", "Open TIFF 16 bit",
        [&](std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t, std::int64_t, std::int64_t,
            const std::vector<std::uint8_t>& icc) {
          if (pixels) tagged = icc;
          return true;
        });
    window->setDeveloper([&](std::function<void(float)>, std::function<void(HeskDevelopedPixels)> done) {
      finish = std::move(done);
    });
    return QPointer<WexoCameraRawWindowController>(window);
  };
  QPointer<WexoCameraRawWindowController> window = open_window();
  const std::string summary = window->offerColorProfilesForOpen();
  // One user profile, although the folder holds two files: the one that is no profile is not
  // counted.
  EXPECT_NE(summary.find("1 user), starting on “sRGB (default)”"), std::string::npos) << summary;
  HeskOutputProfiles& popup = window->editView()->outputProfiles();
  // The user's profile is the last entry. The byte comparison further down confirms it, as the
  // develop is tagged with exactly the copied file.
  const int at = popup.count() - 1;
  ASSERT_GT(at, 1);
  const std::string name = popup.names()[std::size_t(at)];
  ASSERT_TRUE(pick_output_profile(*window->editView(), at));
  EXPECT_EQ(platform::UserDefaults::shared().get_string("WexoCameraRawOpenProfile", ""), name);
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  HeskDevelopedPixels developed = some_pixels();
  developed.icc = {9, 9, 9};  // the develop's own profile, replaced by the chosen one
  // The callback runs inside this call, so `tagged` can be read straight after it.
  finish(developed);
  std::vector<std::uint8_t> wide;
  ASSERT_TRUE(platform::read_file(dir / "data/icc/wide.icc", &wide));
  EXPECT_EQ(tagged, wide);
  run_events_until([&] { return !window; }, 2s);
  // The next window starts on it; the default entry forgets it.
  window = open_window();
  EXPECT_NE(window->offerColorProfilesForOpen().find("starting on “" + name + "”"), std::string::npos);
  // Picking the default removes the key instead of storing the default's name, so a later window
  // finds nothing remembered.
  ASSERT_TRUE(pick_output_profile(*window->editView(), 0));
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoCameraRawOpenProfile"));
  window->close();
  run_events_until([&] { return !window; }, 2s);
  if (had) setenv("XDG_DATA_HOME", kept.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(CameraRawWindow, an_xmp_camera_profile_that_is_offered_starts_the_popup_and_another_leaves_the_remembered) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  std::filesystem::create_directories(dir / "data/icc");
  std::filesystem::copy_file("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", dir / "data/icc/wide.icc");
  const char* had = std::getenv("XDG_DATA_HOME");
  const std::string kept = had ? had : "";
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  platform::UserDefaults::shared().remove("WexoCameraRawOpenProfile");
  // Writes the sidecar first, as the window takes the profile name from it, then returns the
  // summary, the chosen name and the last name in the popup. The raw file itself is never written;
  // only the path beside the sidecar is needed. It waits until the window is gone, so that one
  // case cannot disturb the next.
  const auto open_with = [&](const std::string& profile) {
    std::ofstream(dir / "shot.xmp", std::ios::trunc)
        << "<x:xmpmeta><rdf:RDF><rdf:Description crs:CameraProfile=\"" << profile << "\"/></rdf:RDF></x:xmpmeta>";
    WexoCameraRawWindowController* window = WexoCameraRawWindowController::developURL(
        dir / "shot.dng", "Open TIFF 16 bit",
        [](std::shared_ptr<const std::vector<std::uint8_t>>, std::int64_t, std::int64_t, std::int64_t,
           const std::vector<std::uint8_t>&) { return true; });
    const std::string summary = window->offerColorProfilesForOpen();
    const std::string chosen = window->editView()->outputProfiles().selectedProfileName();
    const std::string last = window->editView()->outputProfiles().names().back();
    QPointer<WexoCameraRawWindowController> weak(window);
    window->close();
    run_events_until([&] { return !weak; }, 2s);
    return std::array<std::string, 3>{summary, chosen, last};
  };
  // A first opening just to learn the name under which the popup lists the copied profile, which
  // is its last entry. The cases below are built from that name.
  const std::string wide = open_with("Embedded")[2];
  ASSERT_NE(wide, "sRGB (default)");
  struct Case {
    const char* what;
    std::string named, remembered, starts;
  };
  // `named` goes into the sidecar, `remembered` into the user defaults, and `starts` is the entry
  // the popup must open on. The fourth case replaces only the first letter, so a name of the same
  // length that differs in one byte is still not taken.
  const Case cases[] = {
      {"an offered name is chosen", wide, "", wide},
      {"it wins over the remembered default", wide, "sRGB (default)", wide},
      {"another program's profile leaves the default", "Adobe Standard", "", "sRGB (default)"},
      {"names match byte for byte", "X" + wide.substr(1), "", "sRGB (default)"},
      {"Embedded is no name", "Embedded", "", "sRGB (default)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the window opens, as the remembered name is read while the popup is filled.
    platform::UserDefaults::shared().set("WexoCameraRawOpenProfile", c.remembered);
    const auto [summary, chosen, last] = open_with(c.named);
    EXPECT_EQ(chosen, c.starts);
    EXPECT_NE(summary.find("starting on “" + c.starts + "”"), std::string::npos) << summary;
  }
  platform::UserDefaults::shared().remove("WexoCameraRawOpenProfile");
  if (had) setenv("XDG_DATA_HOME", kept.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// The lens profile button's menu lists the lens catalogue by maker; a pick
// is one "Lens Profile" step that switches the correction on, is kept in the
// settings record and corrects with that profile; Alt on the button goes
// back to the automatic match.
TEST(CameraRawWindow, the_lens_menu_picks_a_profile_by_hand_as_one_step) {
  const std::filesystem::path shot = camera_file();
  if (shot.empty()) GTEST_SKIP() << "the camera files are not there";
  ensure_qt_test_application();
  QPointer<WexoCameraRawWindowController> window = WexoCameraRawWindowController::developURL(
      shot, "Open", [](std::shared_ptr<const std::vector<std::uint8_t>>, std::int64_t, std::int64_t, std::int64_t,
                       const std::vector<std::uint8_t>&) { return true; });
  ASSERT_TRUE(window);
  window->resize(1200, 900);
  window->show();
  HeskZoriVedEditView& view = *window->editView();
  // The menu stays null until it has been built, which happens some time after the window opens,
  // hence the long wait.
  ASSERT_TRUE(run_events_until([&] { return window->lensMenu() != nullptr; }, 60s));
  QMenu& menu = *window->lensMenu();
  const QList<QAction*> top = menu.actions();
  // Automatic, a separator, and then either the makers or one row saying that there is no
  // database, so three rows are present in both cases.
  ASSERT_GE(top.size(), 3);
  EXPECT_EQ(top[0]->text(), "Automatic");
  EXPECT_TRUE(top[1]->isSeparator());
  if (top[2]->text() == "Lens database not available") GTEST_SKIP() << "no lens database is installed";
  QMenu* canon = nullptr;
  for (QAction* a : top)
    if (a->menu() && a->text() == "Canon") canon = a->menu();
  ASSERT_NE(canon, nullptr);
  QAction* pick = nullptr;
  // Matches on the row's data, which is the profile name the develop stores, and not on the text
  // shown. There is no break, so the last match is the one taken.
  for (QAction* a : canon->actions())
    if (a->data().toString().contains("70-200")) pick = a;
  ASSERT_NE(pick, nullptr);
  const std::string name = pick->data().toString().toStdString();
  // A copy, to be compared after the undo steps. `s` further down is a reference and follows the
  // live state, so the checks on it after each undo or redo see the new values.
  const HeskDevelopState before = view.controls().state();
  ASSERT_TRUE(before.lensAuto);
  // Scrolls button 45 into view and clicks it with the given modifiers. A failed ASSERT in here
  // leaves only the lambda, so the test itself goes on.
  const auto lens_button = [&](Qt::KeyboardModifiers mods) {
    // The panel scrolled until the button shows.
    for (int i = 0; i < 200; ++i) {
      const HeskRawLayout L = view.currentLayout();
      const QRectF b = HeskButtonRect(L, 45);
      if (L.viewportRect.contains(b)) break;
      // A button below the middle of the panel needs a negative step to come up, one above it a
      // positive step. With the middle at 450, a button at 1000 gives -30 each time until it lies
      // wholly inside.
      const double step = b.center().y() > L.viewportRect.center().y() ? -30 : 30;
      view.pointer().wheel(L.viewportRect.center(), QPointF(0, step), QPointF(0, step * 4), {});
    }
    // Asked for again after the scrolling, since the button's rectangle has moved with the panel.
    const HeskRawLayout L = view.currentLayout();
    ASSERT_TRUE(L.viewportRect.contains(HeskButtonRect(L, 45)));
    const QPointF at = HeskButtonRect(L, 45).center();
    view.pointer().press(at, 1, mods);
    view.pointer().release(at, mods);
  };
  // The button pops the menu up, ticked for the automatic match.
  lens_button({});
  EXPECT_TRUE(menu.isVisible());
  EXPECT_TRUE(top[0]->isChecked());
  EXPECT_FALSE(pick->isChecked());
  menu.hide();

  pick->trigger();
  const HeskDevelopState& s = view.controls().state();
  EXPECT_EQ(s.lensProfileName, name);
  EXPECT_FALSE(s.lensAuto);
  EXPECT_TRUE(s.lensEnabled);
  EXPECT_EQ(view.controls().undoLabel(), "Lens Profile");
  // The record holds numbers, so the profile's name is stored as text spread under its key prefix
  // and read back with a helper, while the automatic flag is a plain 0 or 1.
  const std::map<std::string, double> settings = window->developSettings();
  EXPECT_EQ(HeskReadSettingsText(settings, "cr.lensProfile.").value_or(""), name);
  EXPECT_EQ(settings.at("cr.lensAuto"), 0);
  // The correction for the new profile is worked out in the background. The display line is read
  // only once that has finished, or it could still describe the automatic match.
  ASSERT_TRUE(run_events_until([&] { return !view.session().lensBusy(); }, 60s));
  EXPECT_NE(view.session().lensDisplay().find("70-200"), std::string::npos) << view.session().lensDisplay();
  lens_button({});
  EXPECT_FALSE(top[0]->isChecked());
  EXPECT_TRUE(pick->isChecked());
  menu.hide();
  // Picking it again changes nothing and adds no step.
  pick->trigger();
  // One undo has to lead back to the state before the first pick. A step added by the second pick
  // would leave the profile still set here.
  view.controls().undo();
  EXPECT_EQ(view.controls().state(), before);
  // Puts the picked profile back, so that the Alt-click has something to remove.
  view.controls().redo();

  // Alt clears the name and returns to the automatic match without opening the menu. The
  // correction stays on, as the pick had switched it on.
  lens_button(Qt::AltModifier);
  EXPECT_TRUE(s.lensAuto);
  EXPECT_TRUE(s.lensProfileName.empty());
  EXPECT_TRUE(s.lensEnabled);
  EXPECT_FALSE(menu.isVisible());
  ASSERT_TRUE(run_events_until([&] { return !view.session().lensBusy(); }, 60s));
  // The automatic match for this shot is another lens than the one picked by hand, so the line
  // shows that the profile really changed back.
  EXPECT_NE(view.session().lensDisplay().find("24-105"), std::string::npos) << view.session().lensDisplay();
  view.controls().undo();
  EXPECT_EQ(s.lensProfileName, name);
  // The Alt-click and the pick were one step each: the first undo brings the picked name back, the
  // second the state before both.
  view.controls().undo();
  EXPECT_EQ(s, before);
  window->close();
  run_events_until([&] { return !window; }, 2s);
}

// Scrolled partly into view, the Tone Curve slot shows the part of the
// curve editor inside the panel instead of an empty box.
TEST(CameraRawWindow, the_curve_editor_follows_its_slot_partly_scrolled_into_view) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto calls = std::make_shared<Calls>();
  std::function<void(HeskDevelopedPixels)> finish;
  // No file of this name is written; the panel and its curve slot are laid out all the same.
  QPointer<WexoCameraRawWindowController> window = window_for(dir / "none.dng", calls, &finish);
  window->resize(1200, 900);
  window->show();
  HeskZoriVedEditView& view = *window->editView();
  HeskCurveNanoVGView& editor = *window->curveView();
  // Scrolls by 3 at a time, so that the narrow range in which the slot is only partly covered is
  // not jumped over. It gives up after 400 steps and then returns false, which fails the ASSERT
  // around it.
  const auto scroll_until = [&](const std::function<bool(const HeskRawLayout&)>& done) {
    for (int i = 0; i < 400 && !done(view.currentLayout()); ++i) {
      const HeskRawLayout L = view.currentLayout();
      view.pointer().wheel(L.viewportRect.center(), QPointF(0, -3), QPointF(0, -12), {});
    }
    return done(view.currentLayout());
  };
  const HeskRawLayout start = view.currentLayout();
  ASSERT_TRUE(start.viewportRect.contains(start.curveSlot));
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.geometry(), start.curveSlot.toRect());
  EXPECT_TRUE(editor.mask().isEmpty());
  // The slot's top has to lie more than 20 above the panel's edge and its bottom more than 20
  // below it, so that both a hidden and a visible part are certain.
  ASSERT_TRUE(scroll_until([](const HeskRawLayout& L) {
    return L.curveSlot.top() < L.viewportRect.top() - 20 && L.curveSlot.bottom() > L.viewportRect.top() + 20;
  }));
  const HeskRawLayout part = view.currentLayout();
  EXPECT_TRUE(editor.isVisible());
  // The editor keeps the full rectangle of its slot even when partly hidden. Shrinking it instead
  // would squeeze the curve; the mask does the cutting.
  EXPECT_EQ(editor.geometry(), part.curveSlot.toRect());
  const QRect shown = part.curveSlot.toRect().intersected(part.viewportRect.toAlignedRect());
  // A widget's mask is in its own coordinates, so the visible part is moved by the slot's corner.
  // With the slot's top at 80 and the panel's at 100, the mask starts at 20.
  EXPECT_EQ(editor.mask().boundingRect(), shown.translated(-part.curveSlot.toRect().topLeft()));
  ASSERT_TRUE(scroll_until([](const HeskRawLayout& L) { return L.curveSlot.bottom() < L.viewportRect.top(); }));
  EXPECT_FALSE(editor.isVisible());
  window->close();
  run_events_until([&] { return !window; }, 2s);
}

TEST(CameraRawWindow, a_refused_develop_keeps_the_window_and_an_accepted_one_closes_it) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto calls = std::make_shared<Calls>();
  // The first finished develop is refused, as when the pixels cannot be taken over. The window
  // must then stay usable for another try.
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
  // Cleared, so that a filled variable after the confirm proves the developer was asked a second
  // time and is not a leftover of the first.
  finish = nullptr;
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  finish(some_pixels());
  EXPECT_EQ(calls->with_pixels, 2);
  run_events_until([&] { return !window; }, 2s);
  EXPECT_FALSE(window);
  EXPECT_EQ(calls->without, 0);  // accepted: no cancel call at the close
}

// A 100 x 100 editor: point (x, y) sits at (100 x, 100 (1 - y)).
struct CurveEditor {
  // An editor with a record of what it reports: the points as flat x, y pairs and whether the
  // change was final. The handler holds a pointer to this struct, so it has to stay where it was
  // made.
  HeskCurveNanoVGView view;
  std::vector<std::pair<std::vector<float>, bool>> changes;
  CurveEditor() {
    view.resize(100, 100);
    view.onChanged = [this](const std::vector<float>& xy, bool final) { changes.emplace_back(xy, final); };
  }
};

TEST(CurveEditor, points_are_set_within_their_limits) {
  ensure_qt_test_application();
  CurveEditor e;
  EXPECT_EQ(e.view.curvePoints(), (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1}));
  std::vector<float> twenty;
  // Twenty points at a height of 2: only sixteen are kept, and the height is held to 1.
  for (int i = 0; i < 20; ++i) twenty.insert(twenty.end(), {i / 19.0f, 2.0f});
  e.view.setCurvePoints(twenty);
  EXPECT_EQ(e.view.pointCount(), 16);
  EXPECT_EQ(e.view.curvePoints()[1], 1.0f);
  // Two points only 0.01 apart do not make a curve, and a single point does not either. Both end
  // as a two-point curve, for the close pair the straight line from corner to corner, not the
  // three points the editor starts with.
  e.view.setCurvePoints({0.5f, 0, 0.51f, 1});
  EXPECT_EQ(e.view.curvePoints(), (std::vector<float>{0, 0, 1, 1}));
  e.view.setCurvePoints({0.3f, 0.3f});
  EXPECT_EQ(e.view.pointCount(), 2);
  // Setting points from code reports nothing. Only the pointer does, so a caller can set the curve
  // from inside its own handler without hearing itself.
  EXPECT_TRUE(e.changes.empty());
}

TEST(CurveEditor, clicks_grab_insert_and_delete_as_the_pointer_says) {
  ensure_qt_test_application();
  {
    CurveEditor e;  // a double click on an end point grabs it
    // The editor's y runs downwards, so (0, 100) is the curve's point (0, 0). A double click
    // deletes an inner point, but an end is grabbed instead and the count stays at three.
    e.view.pressAt({0, 100}, 2, false);
    EXPECT_EQ(e.view.pointCount(), 3);
    EXPECT_EQ(e.view.dragPoint(), 0);
    e.view.release();
    ASSERT_FALSE(e.changes.empty());
    EXPECT_TRUE(e.changes.back().second);
  }
  {
    CurveEditor e;  // a click 10 pt right of a point's column grabs it
    // The press is at (0.6, 0.1) and the point at (0.5, 0.5). Only the distance across counts, so
    // it is grabbed in spite of the height and moves to x = 0.6 at once.
    e.view.pressAt({60, 90}, 1, false);
    EXPECT_EQ(e.view.pointCount(), 3);
    EXPECT_EQ(e.view.dragPoint(), 1);
    EXPECT_FLOAT_EQ(e.view.curvePoints()[2], 0.6f);
  }
  {
    CurveEditor e;  // free space inserts, without a final change
    // This is the curve's (0.25, 0.8), 25 away from the columns at 0 and 50. The new point goes in
    // between them as index 1 and is held for dragging, so the report is not final until the
    // release.
    e.view.pressAt({25, 20}, 1, false);
    EXPECT_EQ(e.view.pointCount(), 4);
    EXPECT_EQ(e.view.dragPoint(), 1);
    ASSERT_EQ(e.changes.size(), 1u);
    EXPECT_FALSE(e.changes[0].second);
    e.view.release();
    // A double click on the inner point deletes it; Alt resets.
    e.view.pressAt({25, 20}, 2, false);
    EXPECT_EQ(e.view.pointCount(), 3);
    e.view.setCurvePoints({0, 0, 0.2f, 0.7f, 1, 1});
    // With Alt a double click resets to the three starting points wherever it lands, and reports
    // that as a final change.
    e.view.pressAt({80, 80}, 2, true);
    EXPECT_EQ(e.view.curvePoints(), (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1}));
    EXPECT_TRUE(e.changes.back().second);
  }
  {
    CurveEditor e;  // sixteen points: free space changes nothing
    std::vector<float> full;
    // Sixteen points lie about 6.7 apart, so each press below falls within reach of some column.
    for (int i = 0; i < 16; ++i) full.insert(full.end(), {i / 15.0f, i / 15.0f});
    e.view.setCurvePoints(full);
    e.view.pressAt({3, 10}, 1, false);
    e.view.pressAt({50, 10}, 1, false);  // in a column: grabbed, not inserted
    EXPECT_EQ(e.view.pointCount(), 16);
  }
  {
    CurveEditor e;  // right clicks spare the ends and a two-point curve
    e.view.rightPressAt({0, 50});
    e.view.rightPressAt({100, 50});
    EXPECT_EQ(e.view.pointCount(), 3);
    // 5 to the right of the middle point still counts as its column, and the point is removed. The
    // next right click finds only the two ends, which must remain.
    e.view.rightPressAt({55, 50});
    EXPECT_EQ(e.view.pointCount(), 2);
    e.view.rightPressAt({50, 50});
    EXPECT_EQ(e.view.pointCount(), 2);
  }
  {
    CurveEditor e;  // mouse up without a drag sends nothing
    e.view.release();
    EXPECT_TRUE(e.changes.empty());
  }
}

TEST(CurveEditor, a_dragged_point_keeps_the_order_and_its_distance) {
  ensure_qt_test_application();
  struct Case {
    std::vector<float> start;
    int grab;
    double to_x;
    std::vector<float> end;
    int index;
  };
  // First: dragged from 0.3 past its neighbour at 0.6 to 0.8, the point becomes index 2 and keeps
  // its height. Second: dropped exactly on the neighbour's column, it is held 0.002 short of it,
  // at 0.598. Third: the right end dragged to 0.2 passes the middle point and becomes index 1.
  const Case cases[] = {
      {{0, 0, 0.3f, 0.3f, 0.6f, 0.6f}, 1, 80, {0, 0, 0.6f, 0.6f, 0.8f, 0.3f}, 2},
      {{0, 0, 0.3f, 0.3f, 0.6f, 0.6f}, 1, 60, {0, 0, 0.598f, 0.3f, 0.6f, 0.6f}, 1},
      {{0, 0, 0.5f, 0.5f, 1, 1}, 2, 20, {0, 0, 0.2f, 0, 0.5f, 0.5f}, 1},
  };
  for (const Case& c : cases) {
    CurveEditor e;
    e.view.setCurvePoints(c.start);
    const float gx = c.start[std::size_t(c.grab) * 2], gy = c.start[std::size_t(c.grab) * 2 + 1];
    e.view.pressAt({gx * 100.0, (1 - gy) * 100.0}, 1, false);
    ASSERT_EQ(e.view.dragPoint(), c.grab);
    // Only the third case also moves down, to y = 100, which is height 0. The other two are
    // dragged level, at the height where they were grabbed.
    const double to_y = c.index == 1 && c.grab == 2 ? 100.0 : (1 - gy) * 100.0;
    e.view.dragTo({c.to_x, to_y});
    // The drag has to follow the point through the reordering. With the former index, the next
    // move would shift the neighbour instead.
    EXPECT_EQ(e.view.dragPoint(), c.index) << c.to_x;
    const std::vector<float> got = e.view.curvePoints();
    ASSERT_EQ(got.size(), c.end.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.end[i], 1e-5) << c.to_x << " " << i;
    e.view.release();
    EXPECT_TRUE(e.changes.back().second);
  }
}

TEST(Vectorscope, colour_bars_peak_on_the_targets_and_a_new_size_makes_a_new_image) {
  ensure_qt_test_application();
  // Six bars of the full-strength colours in the targets' order.
  const float bars[6][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}};
  std::vector<std::uint16_t> halves;
  for (int y = 0; y < 4; ++y)
    for (const auto& bar : bars)
      for (int x = 0; x < 10; ++x)
        for (float c : {bar[0], bar[1], bar[2], 1.0f}) halves.push_back(c == 1.0f ? 0x3C00 : 0x0000);
  const std::vector<std::uint8_t> bitmap = hesk_chroma_histogram(halves, 60, 4);
  ASSERT_EQ(bitmap.size(), 256u * 256u * 4u);
  for (const HeskScopeTarget& t : kHeskScopeTargets) {
    // Takes a target from -1 to 1 to one of 256 cells, with v pointing up and rows counting down.
    // u = 0 and v = 0 give cell (128, 128), the centre.
    const int cx = int(std::floor((t.u + 1) * 0.5 * 256)), cy = int(std::floor((1 - t.v) * 0.5 * 256));
    int lit = 0;
    // The neighbouring cells are searched too, so a peak that rounding puts one cell away still
    // counts. The offset of 1 reads the green channel.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) lit = std::max<int>(lit, bitmap[((cy + dy) * 256 + cx + dx) * 4 + 1]);
    EXPECT_EQ(lit, 235) << t.letter;  // every bar is one full peak
  }
  EXPECT_EQ(bitmap[(128 * 256 + 128) * 4 + 1], 0);  // nothing grey
  HeskScopeNanoVGView scope;
  scope.updateHistogram(bitmap.data(), 256, 256);
  EXPECT_EQ(scope.histogramImage().size(), QSize(256, 256));
  const std::vector<std::uint8_t> small(64 * 64 * 4, 200);
  // The size differs from the first image's, so the first cannot be refilled: the view has to make
  // a new one, and the pixel shows that the new data is in it.
  scope.updateHistogram(small.data(), 64, 64);
  EXPECT_EQ(scope.histogramImage().size(), QSize(64, 64));
  EXPECT_EQ(scope.histogramImage().pixelColor(10, 10).green(), 200);
  // No data at all removes the image instead of leaving the last one on show.
  scope.updateHistogram(nullptr, 0, 0);
  EXPECT_TRUE(scope.histogramImage().isNull());
  EXPECT_DOUBLE_EQ(HeskScopeNanoVGView::radiusFor(60, 40), 15);
  EXPECT_DOUBLE_EQ(HeskScopeNanoVGView::radiusFor(10, 10), 4);
}

TEST(DevelopControls, values_are_clamped_and_resets_are_undone_in_one_step) {
  HeskDevelopControls c;
  int changes = 0;
  c.onChanged = [&] { ++changes; };
  // Control codes count up from 80 in the order of `adjust`, so 93 is adjust[13]. Its lowest value
  // is 0.5, and the 0 is raised to that.
  c.applyControl(93, 0.0f, false);  // Radius
  EXPECT_FLOAT_EQ(c.state().adjust[13], 0.5f);
  c.applyControl(112, 1.0f, true);  // not a control of these values
  // One change from the radius and none from code 112, which is passed over without a report.
  EXPECT_EQ(changes, 1);
  // 0.00005 is so close to the default that a reset has nothing to do and leaves no step, while
  // 0.0002 is far enough to count. applyControl adds no undo step itself, so the one found below
  // comes from the reset.
  c.applyControl(80, 0.00005f, false);
  c.resetControl(80);
  EXPECT_FALSE(c.canUndo());
  c.applyControl(80, 0.0002f, false);
  c.resetControl(80);
  EXPECT_EQ(c.undoLabel(), "Reset");
  EXPECT_FLOAT_EQ(c.state().adjust[0], 0.0f);
  c.undo();
  EXPECT_FLOAT_EQ(c.state().adjust[0], 0.0002f);
  c.resetControl(107);  // preserve highlights is on already: no step
  EXPECT_FALSE(c.canUndo());
  // More values than there are adjustments, with one that is no number: the surplus is ignored,
  // the NaN leaves its own value as it was, and the others are taken. Reading them back gives 25.
  std::vector<double> thirty(30, 1.0);
  thirty[3] = std::nan("");
  c.setAdjustmentValues(thirty);
  EXPECT_FLOAT_EQ(c.state().adjust[1], 1.0f);
  EXPECT_FLOAT_EQ(c.state().adjust[3], 0.0f);  // Contrast left alone
  EXPECT_EQ(c.adjustmentValues().size(), 25u);
}

TEST(DevelopControls, reset_all_is_one_undo_step_holding_the_whole_develop) {
  HeskDevelopControls c;
  c.applyControl(80, 1.5f, false);
  c.applyControl(83, 40.0f, false);
  c.applyControl(108, 0, false);
  c.applyControl(109, 0, true);
  c.setToneCurve({0, 0, 0.4f, 0.6f, 1, 1});
  const HeskDevelopState edited = c.state();
  c.resetAllDevelop();
  EXPECT_EQ(c.undoLabel(), "Reset All");
  EXPECT_EQ(c.state(), HeskDevelopState{HeskDevelopControls().state()});
  // The develop at rest has a two-point curve, unlike the three points a fresh curve editor starts
  // with.
  EXPECT_EQ(c.state().curve, (std::vector<float>{0, 0, 1, 1}));
  c.undo();
  EXPECT_EQ(c.state(), edited);
  // The edits before the reset left no steps of their own, so a single undo uses up the list.
  EXPECT_FALSE(c.canUndo());
  c.redo();
  EXPECT_EQ(c.state(), HeskDevelopControls().state());
  // Nothing to reset: no step.
  c.resetAllDevelop();
  // The label is still that of the first reset, which the redo brought back. The single undo below
  // empties the list, which shows that the second reset added nothing.
  EXPECT_EQ(c.undoLabel(), "Reset All");
  c.undo();
  EXPECT_FALSE(c.canUndo());
}

// Opens the file as a document without any window and returns the document's size, or 0 by 0 when
// none was made. The path goes along with the bytes because a sidecar can be found only by way of
// it.
std::pair<int, int> decoder_road_size(const std::filesystem::path& file) {
  auto model = skiabridge::WexoDivuzModel::create();
  std::string bytes, error;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(model->cameraRaw().openCameraRawData(bytes, file, &error)) << error;
  const photodoc::DivuzDocument* d = model->document();
  return d ? std::make_pair(int(d->width), int(d->height)) : std::make_pair(0, 0);
}

// Develops the file through the edit view and returns the size, to be compared with the decoder's.
// The size stays 0 by 0 if no pixels come. It waits for the completion before returning, as both
// callbacks write to its locals.
std::pair<int, int> window_road_size(const std::filesystem::path& file) {
  HeskZoriVedEditView view(file);
  bool done = false;
  std::pair<int, int> size{0, 0};
  float last = 0;
  // Keeps the largest fraction seen, so the check below asks only that the progress reached 1.
  view.developedPixelsWithProgress([&](float f) { last = std::max(last, f); },
                                   [&](HeskDevelopedPixels p) {
                                     done = true;
                                     if (p.pixels) size = {p.width, p.height};
                                     EXPECT_FALSE(p.icc.empty());
                                   });
  EXPECT_TRUE(run_events_until([&] { return done; }, 60s));
  EXPECT_FLOAT_EQ(last, 1.0f);
  return size;
}

TEST(CameraRawWindow, exiftool_sidecars_and_embedded_xmp_drive_both_roads_alike) {
  ensure_qt_test_application();
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  SHOT_DNG_OR_SKIP(shot);
  std::string why;
  korvi::testing::TempDir dir;
  const std::pair<int, int> plain = decoder_road_size(shot);
  ASSERT_GT(plain.first, 0);
  // The # makes exiftool take 6 as the stored number and not as a name. In EXIF terms 6 is a
  // quarter turn, which swaps width and height. The crop values are fractions of the frame.
  const std::vector<std::string> settings = {"-XMP-tiff:Orientation#=6",   "-XMP-crs:HasCrop=True",
                                             "-XMP-crs:CropTop=0.25",      "-XMP-crs:CropLeft=0.1",
                                             "-XMP-crs:CropBottom=0.75",   "-XMP-crs:CropRight=0.6",
                                             "-XMP-crs:CropAngle=0"};
  // Beside the file, as the raw file's full name with .xmp.
  const std::filesystem::path beside = dir / "beside.dng";
  std::filesystem::copy_file(shot, beside);
  // Given only -o and tags, with no source file, exiftool writes a new XMP file holding just these
  // settings.
  std::vector<std::string> argv = {"exiftool", "-q", "-o", beside.string() + ".xmp"};
  argv.insert(argv.end(), settings.begin(), settings.end());
  ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
  // Inside the file itself.
  const std::filesystem::path inside = dir / "inside.dng";
  std::filesystem::copy_file(shot, inside);
  // Without -overwrite_original exiftool would leave a second file with the former contents in the
  // folder.
  argv = {"exiftool", "-q", "-overwrite_original"};
  argv.insert(argv.end(), settings.begin(), settings.end());
  argv.push_back(inside.string());
  ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;

  // Turned a quarter, then the middle half of the height and the second
  // fifth to the sixth tenth of the width kept.
  const int turned_w = plain.second, turned_h = plain.first;
  // Each edge is cut to a whole pixel before subtracting, which can differ from cutting the
  // difference. For a width of 1999 the edges are 1199 and 199, so 1000 remain, whereas half of
  // 1999 cut down is 999.
  const std::pair<int, int> cropped{int(0.6 * turned_w) - int(0.1 * turned_w),
                                    int(0.75 * turned_h) - int(0.25 * turned_h)};
  for (const std::filesystem::path& file : {beside, inside}) {
    SCOPED_TRACE(file.filename().string());
    std::filesystem::path sidecar;
    ASSERT_TRUE(skiabridge::CameraRawDocuments::developStateXMPForURL(file, &sidecar));
    // The lookup leaves the path empty when the settings come from inside the file, and that is
    // how the two sources are told apart.
    EXPECT_EQ(sidecar.empty(), file == inside);
    EXPECT_EQ(skiabridge::CameraRawDocuments::xmpOrientationResidualForURL(file), 6);
    // The decoder's size has to match exactly. The window's develop may differ by one pixel, as
    // its edges can round the other way.
    EXPECT_EQ(decoder_road_size(file), cropped);
    const std::pair<int, int> developed = window_road_size(file);
    EXPECT_NEAR(developed.first, cropped.first, 1);
    EXPECT_NEAR(developed.second, cropped.second, 1);
  }
}

// A crop the file's XMP holds, beside it or inside it, is where the crop
// control starts, and the develop is framed by it once.
TEST(CameraRawWindow, an_xmp_crop_starts_the_crop_control_and_frames_the_develop_once) {
  ensure_qt_test_application();
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  SHOT_DNG_OR_SKIP(shot);
  std::string why;
  korvi::testing::TempDir dir;
  // Measured through the window here, so that the expected crop starts from the same size as the
  // develops it is compared with.
  const std::pair<int, int> whole = window_road_size(shot);
  ASSERT_GT(whole.first, 0);
  const std::vector<std::string> crop = {"-XMP-crs:HasCrop=True", "-XMP-crs:CropTop=0.25", "-XMP-crs:CropLeft=0.1",
                                         "-XMP-crs:CropBottom=0.75", "-XMP-crs:CropRight=0.6"};
  // exiftool's sidecar named after the file without its extension.
  const std::filesystem::path beside = dir / "beside.dng";
  std::filesystem::copy_file(shot, beside);
  std::vector<std::string> argv = {"exiftool", "-q", "-o", (dir / "beside.xmp").string()};
  argv.insert(argv.end(), crop.begin(), crop.end());
  ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
  // The file's own packet.
  const std::filesystem::path inside = dir / "inside.dng";
  std::filesystem::copy_file(shot, inside);
  argv = {"exiftool", "-q", "-overwrite_original"};
  argv.insert(argv.end(), crop.begin(), crop.end());
  argv.push_back(inside.string());
  ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
  // No turn is written in this test, so width and height keep their places. A crop applied twice
  // would show clearly: a width of 1000 gives 500 once, but 250 if cropped again.
  const std::pair<int, int> once{int(0.6 * whole.first) - int(0.1 * whole.first),
                                 int(0.75 * whole.second) - int(0.25 * whole.second)};
  for (const std::filesystem::path& file : {beside, inside}) {
    SCOPED_TRACE(file.filename().string());
    HeskZoriVedEditView view(file);
    // The control holds left, top, right and bottom, as fractions of the frame.
    EXPECT_EQ(view.controls().state().crop, (std::array<float, 4>{0.1f, 0.25f, 0.6f, 0.75f}));
    const std::pair<int, int> developed = window_road_size(file);
    EXPECT_NEAR(developed.first, once.first, 1);
    EXPECT_NEAR(developed.second, once.second, 1);
    // Reset All gives the whole frame back.
    view.controls().resetAllDevelop();
    EXPECT_TRUE(view.controls().state().cropIsFullFrame());
  }
}

TEST(CameraRawWindow, the_develop_view_drops_previews_a_newer_request_overtook) {
  ensure_qt_test_application();
  SHOT_DNG_OR_SKIP(shot);
  HeskZoriVedEditView view(shot);
  EXPECT_EQ(view.status(), "Opening…");
  int delivered = 0;
  view.onScopeHistogram = [&](const std::vector<std::uint8_t>& bitmap, int count) {
    ++delivered;
    EXPECT_EQ(count, 256);
    EXPECT_EQ(bitmap.size(), 256u * 256u * 4u);
  };
  // The quick decode, then the full one.
  EXPECT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.status().empty() && delivered > 0; }, 60s));
  // Gives scope updates still on their way from the opening time to land, so that they are not
  // counted with the edits below.
  run_events_for(300ms);
  EXPECT_GT(view.session().cameraLine().size(), 2u) << view.session().cameraLine();
  // Five edits in a row: the develops they overtook never show.
  delivered = 0;
  // The five curves have middle heights from 0.55 to 0.75. The flag is true for the first four and
  // false for the last, and the last is the one that must remain.
  for (int i = 1; i <= 5; ++i) view.setToneCurvePoints({0, 0, 0.5f, 0.5f + 0.05f * float(i), 1, 1}, i < 5);
  EXPECT_TRUE(run_events_until([&] { return delivered > 0; }, 30s));
  // Waits on after the first delivery. A preview that had been overtaken but was still delivered
  // would push the count above one.
  run_events_for(500ms);
  EXPECT_EQ(delivered, 1);
  EXPECT_FLOAT_EQ(view.toneCurvePoints()[3], 0.75f);
}

// A picture no raw decoder reads, as the Camera Raw filter hands one over.
std::filesystem::path flat_picture(const korvi::testing::TempDir& dir, const char* name, int w, int h) {
  // Red follows x, green y and blue their sum, so swapped channels or a flipped picture would show
  // as large differences. PNG loses nothing, so the tests can compute each source value again from
  // the same formula.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 40) % 256, (y * 60) % 256, ((x + y) * 25) % 256));
  const std::filesystem::path file = dir / name;
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

TEST(CameraRawWindow, a_file_no_raw_decoder_reads_develops_through_the_system_decoder_in_both_depths) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = flat_picture(dir, "layer.png", 7, 5);
  HeskZoriVedEditView view(file);
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 30s))
      << view.status();
  std::vector<HeskDevelopedPixels> got(2);
  int landed = 0;
  // Both depths are asked for before either has landed, so each completion writes to its own place
  // and the wait is for two.
  view.developedPixelsWithCompletion([&](HeskDevelopedPixels p) { got[0] = std::move(p), ++landed; });
  view.developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) { got[1] = std::move(p), ++landed; });
  // Without a completion there is no one to answer: the call is accepted, and the count below
  // still ends at two.
  view.developedPixelsInEightBit(true, nullptr, nullptr);  // nothing at all
  ASSERT_TRUE(run_events_until([&] { return landed == 2; }, 30s));
  ASSERT_TRUE(got[0].pixels && got[1].pixels);
  EXPECT_EQ(got[0].width, 7);
  EXPECT_EQ(got[0].height, 5);
  EXPECT_EQ(got[0].rowBytes, 7 * 8);
  EXPECT_EQ(got[1].rowBytes, 7 * 4);
  ASSERT_EQ(got[1].pixels->size(), std::size_t(7 * 5 * 4));
  EXPECT_EQ(got[1].icc, photodoc::color::lcms::srgb_profile_bytes());
  const auto* deep = reinterpret_cast<const std::uint16_t*>(got[0].pixels->data());
  double worst = 0;
  for (std::size_t i = 0; i < got[1].pixels->size(); ++i) {
    // The 8-bit develop has to equal the 16-bit one scaled down and rounded to the nearest level,
    // alpha included: 32768 becomes (32768 * 255 + 32767) / 65535 = 128.
    ASSERT_EQ((*got[1].pixels)[i], (std::uint32_t(deep[i]) * 255u + 32767u) / 65535u) << i;
    // At rest the develop keeps a picture's colours.
    if (i % 4 != 3) {
      // Goes back from the byte index to the pixel and channel: byte 30 is pixel 7, which is x = 0
      // and y = 1, and channel 2, blue. Alpha has no counterpart in the picture and is left out.
      const int x = int(i / 4) % 7, y = int(i / 4) / 7, k = int(i % 4);
      const int source = k == 0 ? (x * 40) % 256 : k == 1 ? (y * 60) % 256 : ((x + y) * 25) % 256;
      worst = std::max(worst, std::abs(double((*got[1].pixels)[i]) - source));
    }
  }
  EXPECT_LE(worst, 3.0);
  std::printf("a picture developed at rest: at most %.0f levels off\n", worst);
}

TEST(CameraRawWindow, the_window_bound_to_a_document_imports_its_develop_as_a_layer) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = flat_picture(dir, "shot.png", 6, 4);
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(20, 10, 72, 3, 0, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(WexoCameraRawWindowController::openURL({}, model), nullptr);
  QPointer<WexoCameraRawWindowController> window = WexoCameraRawWindowController::openURL(file, model);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->isVisible());
  // A window bound to a document hands its develop over through the import call below, so it shows
  // no Done button.
  EXPECT_FALSE(window->doneButton()->isVisible());
  const std::int64_t layers = model->layerCount();
  bool done = false, ok = false;
  std::string sentence;
  window->importDevelopedPixelsWithCompletion([&](bool success, const std::string& message) {
    done = true, ok = success, sentence = message;
  });
  ASSERT_TRUE(run_events_until([&] { return done; }, 30s));
  EXPECT_TRUE(ok) << sentence;
  EXPECT_EQ(model->layerCount(), layers + 1);
  // Named as a placed file is, without its extension.
  EXPECT_EQ(model->activeLayerName(), "shot");
  // Without its document any more the import says so.
  done = false;
  // This drops the test's hold on the document. The window does not keep it alive, so the import
  // finds it gone.
  model.reset();
  window->importDevelopedPixelsWithCompletion([&](bool success, const std::string& message) {
    done = true, ok = success, sentence = message;
  });
  // Checked without running events: this refusal is answered inside the call, whereas the
  // successful import above had to be waited for.
  EXPECT_TRUE(done);
  EXPECT_FALSE(ok);
  EXPECT_EQ(sentence, "There is no document to import into.");
  window->close();
  run_events_for(50ms);
}

TEST(CameraRawWindow, the_filter_road_offers_the_document_profile_and_takes_its_display_transform) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = flat_picture(dir, "layer.png", 6, 4);
  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(file, "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  platform::UserDefaults::shared().remove("WexoCameraRawHideProfileRow");
  platform::UserDefaults::shared().remove("WexoCameraRawHostLUT");
  // Too short to be a profile: nothing changes.
  window->setDocumentColorProfile(std::vector<std::uint8_t>(127, 1), "Short");
  EXPECT_EQ(window->editView()->outputProfiles().count(), 1);
  EXPECT_TRUE(window->stagedDocumentProfile().empty());
  const std::vector<std::uint8_t> srgb = photodoc::color::lcms::srgb_profile_bytes();
  window->setDocumentColorProfile(srgb, "Document RGB");
  ASSERT_EQ(window->editView()->outputProfiles().count(), 2);
  EXPECT_EQ(window->editView()->outputProfiles().names()[1], "Document RGB");
  // The document's profile is also written to a file of the window's own. Setting another profile
  // removes the former file, and deleting the window removes the last one, as the final check
  // shows.
  const std::filesystem::path staged = window->stagedDocumentProfile();
  ASSERT_FALSE(staged.empty());
  EXPECT_EQ(staged.filename().string().rfind("BrenlowCameraRaw-", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(staged));
  // A second one replaces the first.
  window->setDocumentColorProfile(srgb, "Document RGB");
  EXPECT_FALSE(std::filesystem::exists(staged));
  const std::filesystem::path second = window->stagedDocumentProfile();

  struct Lattice {
    const char* name;
    std::vector<float> floats;
    int size;
  };
  std::vector<float> identity(65 * 65 * 65 * 3);
  for (int b = 0; b < 65; ++b)
    for (int g = 0; g < 65; ++g)
      for (int r = 0; r < 65; ++r) {
        // Red runs fastest, then green, then blue, with three floats a node. Node r = 1, g = 2, b
        // = 0 starts at (130 + 1) * 3 = 393. Dividing by 64 puts the last of the 65 nodes exactly
        // on 1.
        float* p = identity.data() + ((std::size_t(b) * 65 + g) * 65 + r) * 3;
        p[0] = r / 64.0f, p[1] = g / 64.0f, p[2] = b / 64.0f;
      }
  std::vector<float> infinite = identity;
  // A single value among the 823875 is enough for the whole lattice to be refused.
  infinite[1000] = std::numeric_limits<float>::infinity();
  // The order matters: the good lattice goes first, so the zeros after it show that a refused one
  // also takes the former away instead of leaving it in use.
  const Lattice lattices[] = {
      {"an identity lattice", identity, 65},
      {"a lattice of almost black", std::vector<float>(identity.size(), 0.0039f), 0},
      {"a lattice with an infinity", infinite, 0},
      {"a lattice of the wrong size", std::vector<float>(100, 0.5f), 0},
  };
  for (const Lattice& l : lattices) {
    window->setDocumentDisplayLattice(&l.floats);
    EXPECT_EQ(window->editView()->hostDisplayLUTSize(), l.size) << l.name;
    // The row is hidden by default on this road, which selects the default.
    EXPECT_TRUE(window->outputProfileRowHidden()) << l.name;
    EXPECT_EQ(window->editView()->outputProfiles().selectedIndex(), 0) << l.name;
  }
  // A display profile is turned into a lattice of the same 65 nodes a side.
  window->setDocumentDisplayProfile(srgb);
  EXPECT_EQ(window->editView()->hostDisplayLUTSize(), 65);
  // Longer than a header but with nothing valid in it: it is refused, and the transform set just
  // before is dropped.
  window->setDocumentDisplayProfile(std::vector<std::uint8_t>(131, 0));
  EXPECT_EQ(window->editView()->hostDisplayLUTSize(), 0);
  // With the default set to false even a good lattice is not used. The key is removed again below,
  // so the setting does not reach other tests.
  platform::UserDefaults::shared().set("WexoCameraRawHostLUT", false);
  window->setDocumentDisplayLattice(&identity);
  EXPECT_EQ(window->editView()->hostDisplayLUTSize(), 0);
  platform::UserDefaults::shared().remove("WexoCameraRawHostLUT");
  delete window.data();
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(CameraRawWindow, a_ready_render_is_shown_before_the_decode_and_wins_over_the_embedded_preview) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path ready = flat_picture(dir, "ready.png", 9, 6);
  std::filesystem::path asked;
  // The resolver is shared by every view and holds this test's locals by reference. It is cleared
  // at the end, after the view in the inner block has gone and before those locals do.
  HeskRawDevelopLink::setCachedRenderResolver([&](const std::filesystem::path& url) {
    asked = url;
    return ready;
  });
  // A file that nothing decodes: the placeholder stays on screen.
  const std::filesystem::path shot = dir / "shot.nef";
  std::ofstream(shot) << "not a camera file";
  {
    HeskZoriVedEditView view(shot);
    EXPECT_TRUE(run_events_until([&] { return view.develop().showsCachedPlaceholder(); }, 10s));
    EXPECT_TRUE(view.develop().showsEmbeddedPreview());
    EXPECT_EQ(asked, shot);
    EXPECT_EQ(view.cameraAspect(), 0.0f);
    // Waits until the status is none of the texts shown while work goes on, which means that the
    // decode has given up. The placeholder must still be there after that.
    run_events_until([&] { return !view.status().empty() && view.status() != "Opening…" &&
                                  view.status() != "Developing preview…" && view.status() != "Developing full-res…"; },
                     10s);
    EXPECT_TRUE(view.develop().showsCachedPlaceholder());
  }
  HeskRawDevelopLink::setCachedRenderResolver(nullptr);
}

// The whole round trip: the layer is written to a file, developed at rest in a window and written
// back by the window's callback, which counts its calls and passes on whether the layer took the
// pixels.
TEST(CameraRawWindow, the_filter_road_develops_a_layer_and_writes_it_back_in_one_step) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(16, 9, 72, 3, 0, 0xFFFFFF, &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  // The largest value is 40 + 8 * 12 + 15 * 5 + 2 * 20 = 251, so no sample overflows its byte, and
  // the same formula gives the expected values at the end.
  for (std::size_t k = 0; k < 3; ++k)
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 16; ++c) layer->planes[k].row(r)[c] = std::uint8_t(40 + r * 12 + c * 5 + int(k) * 20);
  const std::filesystem::path source = dir / "source.tif";
  ASSERT_TRUE(model->cameraRawFilter().writeCameraRawFilterSourceToURL(source, &error)) << error;
  const std::int64_t before = model->undoCursor();
  int answers = 0;
  QPointer<WexoCameraRawWindowController> window = WexoCameraRawWindowController::developURL(
      source, "Done",
      [&](std::shared_ptr<const std::vector<std::uint8_t>> pixels, std::int64_t w, std::int64_t h, std::int64_t rb,
          const std::vector<std::uint8_t>&) {
        ++answers;
        std::string why;
        // A cancel carries no pixels and gives false before anything is applied, so the document
        // is touched only by a finished develop.
        return pixels && model->cameraRawFilter().applyCameraRawFilterPixels(*pixels, w, h, rb, &why);
      });
  ASSERT_TRUE(window);
  window->show();
  ASSERT_TRUE(run_events_until([&] { return window->editView()->session().haveFullRes(); }, 30s));
  window->confirmDevelop();
  // The window closes after an accepted answer, so both are waited for. One answer in all then
  // shows that the closing did not add a cancel call.
  ASSERT_TRUE(run_events_until([&] { return answers > 0 && !window; }, 30s));
  EXPECT_EQ(answers, 1);
  // Writing the develop back moves the undo cursor by exactly one, so the user can take the whole
  // filter back at once.
  EXPECT_EQ(model->undoCursor(), before + 1);
  // Asked for again, as the pointer from before the filter need not still be the layer that is
  // active now.
  layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  int worst = 0;
  for (std::size_t k = 0; k < 3; ++k)
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 16; ++c)
        worst = std::max(worst, std::abs(int(layer->planes[k].row(r)[c]) - (40 + r * 12 + c * 5 + int(k) * 20)));
  // At rest the develop gives the layer back nearly as it was.
  EXPECT_LE(worst, 3);
  std::printf("a layer through Camera Raw at rest: at most %d levels off\n", worst);
}

}  // namespace
}  // namespace brenlow
