// The camera-raw window's preset menu: saving names the preset with a
// thumbnail, the menu lists and ticks it, resting on a row previews it and
// closing the menu puts the develop back, a pick is one undo step, and
// deleting the applied preset clears its name.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/camera-raw/WexoSavePresetAlert.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/serial_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The first row whose text matches exactly, or nullptr. The tests use the null to prove that a row
// is absent, so a lookup that may fail is checked before it is used.
QAction* row(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

TEST(CameraRawPresetMenu, save_list_preview_pick_and_delete) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  // Copied into a string before setenv, which may invalidate the text getenv points at. After
  // that, `had` only tells a variable that was unset from one that was set, since `kept` is empty
  // for an unset one too.
  const char* had = std::getenv("XDG_DATA_HOME");
  const std::string kept = had ? had : "";
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // Larger than the thumbnail, which is the develop made at 320 pixels.
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(qRgb(100, 120, 140));
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "shot.png").string())));
  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(dir / "shot.png", "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  HeskZoriVedEditView& view = *window->editView();
  HeskDevelopControls& controls = view.controls();
  ASSERT_TRUE(run_events_until([&] { return view.develop().hasDevelopedPreview(); }, 30s));

  window->choosePreset();
  EXPECT_FALSE(row(window->presetMenu(), "No saved presets")->isEnabled());
  EXPECT_EQ(row(window->presetMenu(), "Manage"), nullptr);
  window->presetMenu()->hide();

  // Control 80 is adjust[0], the value the preview and the pick below are checked against. 1.5 is
  // away from rest, so the saved preset differs visibly from the rest state.
  controls.applyControl(80, 1.5f, false);
  const auto ask = WexoCameraRawWindowController::ask_preset_name;
  std::string suggested;
  // The name comes back with a blank on either side, while the preset is stored as Bright.json, so
  // saving has to trim it. The name offered first is the picture's file name without its
  // extension.
  WexoCameraRawWindowController::ask_preset_name = [&](QWidget*, const std::string& s) {
    suggested = s;
    return std::optional<std::string>(" Bright ");
  };
  window->choosePreset();
  row(window->presetMenu(), "Save Preset…")->trigger();
  WexoCameraRawWindowController::ask_preset_name = ask;
  EXPECT_EQ(suggested, "shot");
  // Written once the snapshot is developed.
  ASSERT_TRUE(run_events_until([&] { return view.appliedPresetName() == "Bright"; }, 30s));
  const std::filesystem::path folder = dir / "data/Korvi/Hesk/Presets";
  EXPECT_TRUE(std::filesystem::exists(folder / "Bright.json"));
  QImage thumb;
  ASSERT_TRUE(thumb.load(QString::fromStdString((folder / "Bright.png").string())));
  // The picture is 400 wide, so a width of 320 shows that the thumbnail was scaled down and not
  // just copied.
  EXPECT_EQ(thumb.width(), 320);

  // Back at rest: resting on the preset previews it, closing puts it back.
  controls.applyControl(80, 0, false);
  // Held by value, so it keeps the rest state while the preview changes the live one.
  const HeskDevelopState rest = controls.state();
  window->choosePreset();
  QMenu* menu = window->presetMenu();
  QAction* bright = row(menu, "Bright");
  ASSERT_NE(bright, nullptr);
  EXPECT_FALSE(bright->isChecked());
  EXPECT_FALSE(bright->icon().isNull());
  // No pointer moves here, so the menu's own signal is sent by hand. The preview waits before it
  // applies: nothing has changed after 40 ms, and the value must arrive within the next two
  // seconds.
  emit menu->hovered(bright);
  // The condition is never true, so this only lets events run for 40 ms.
  run_events_until([] { return false; }, 40ms);
  EXPECT_EQ(controls.state(), rest);  // not yet
  ASSERT_TRUE(run_events_until([&] { return controls.state().adjust[0] == 1.5f; }, 2s));
  EXPECT_EQ(controls.state().adjust[0], 1.5f);
  // Also sent by hand. The state is compared right after it with no events run between, so the
  // develop must be put back inside the signal itself.
  emit menu->aboutToHide();
  EXPECT_EQ(controls.state(), rest);
  // Other undo steps are allowed here. What must not exist is a step the preview left behind, as
  // that would make resting on a row count as a pick.
  EXPECT_FALSE(controls.canUndo() && controls.undoLabel() == "Apply Preset");

  // A pick is one step and names the preset; deleting it clears the name.
  window->choosePreset();
  row(window->presetMenu(), "Bright")->trigger();
  EXPECT_EQ(controls.state().adjust[0], 1.5f);
  EXPECT_EQ(controls.undoLabel(), "Apply Preset");
  EXPECT_EQ(view.appliedPresetName(), "Bright");
  window->choosePreset();
  EXPECT_TRUE(row(window->presetMenu(), "Bright")->isChecked());
  // The row was absent while the list was empty, and with one preset it is there and holds a
  // submenu of its own.
  QMenu* manage = row(window->presetMenu(), "Manage")->menu();
  ASSERT_NE(manage, nullptr);
  // Deleting takes both files, the settings and the thumbnail, and clears the applied name without
  // touching the window otherwise checked here.
  row(manage, "Delete “Bright”")->trigger();
  EXPECT_TRUE(view.appliedPresetName().empty());
  EXPECT_TRUE(HeskReadPresetList(folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "Bright.png"));
  // The window goes before the variable is restored, so nothing it still does can reach the user's
  // own preset folder.
  delete window.data();
  if (had) setenv("XDG_DATA_HOME", kept.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// XDG_DATA_HOME in a temporary folder while it lives.
class DataHome {
 public:
  // Keeps a copy of the former value before setenv can invalidate it, and remembers separately
  // whether there was one, so that an empty value and an unset one are each restored as they were.
  DataHome() {
    const char* had = std::getenv("XDG_DATA_HOME");
    had_ = had != nullptr;
    if (had) kept_ = had;
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  // The body runs before the members are destroyed, so the variable stops pointing into the
  // temporary folder before that folder is removed.
  ~DataHome() {
    if (had_)
      setenv("XDG_DATA_HOME", kept_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // Only names the folder the window uses under this data home. It is not created here, which lets
  // a test check that nothing was saved.
  std::filesystem::path presets() const { return dir_ / "data/Korvi/Hesk/Presets"; }
  std::filesystem::path path(const char* name) const { return dir_ / name; }

 private:
  korvi::testing::TempDir dir_;
  bool had_ = false;
  std::string kept_;
};

// Encodes a plain picture to PNG in memory. The buffer writes into `bytes`, which is then copied
// out, so no file is involved.
std::vector<std::uint8_t> png_of(QRgb colour, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// The picture lies in the home's temporary folder but outside its data folder, so it does not
// count as a preset. The home has to outlive the window.
QPointer<WexoCameraRawWindowController> window_on_a_picture(const DataHome& home) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(100, 120, 140));
  image.save(QString::fromStdString(home.path("shot.png").string()));
  return WexoCameraRawWindowController::developURL(home.path("shot.png"), "Done", [](auto...) { return true; });
}

// The colour in the middle of a row's picture as the menu draws it.
QColor icon_centre(const QAction* item) {
  // An icon may give a smaller pixmap than asked for, so the middle is taken from the size that
  // came back. Without a picture the colour is invalid and reads as 0 in each channel, which fails
  // the checks for a bright red or blue.
  const QImage drawn = item->icon().pixmap(QSize(40, 27)).toImage();
  return drawn.isNull() ? QColor() : drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
}

// Lets the preset queue finish what it was given and its answers land.
void settle_preset_library() {
  // The order matters: the empty block returns once the work queued before it is done, and only
  // then are the answers that work posted to the event loop there to be drained.
  WexoCameraRawWindowController::presetLibraryQueue().sync([] {});
  drain_events_until_quiet();
}

// Moves the stamp relative to its present value. Two writes close together can carry the same
// time, so the tests shift it by whole seconds to make a change certain to be seen.
void move_stamp(const std::filesystem::path& file, int seconds) {
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}

TEST(CameraRawPresetMenu, a_rewritten_thumbnail_reaches_the_menu_in_place_of_the_old_one) {
  ensure_qt_test_application();
  DataHome home;
  std::string why;
  const nlohmann::json payload = nlohmann::json::object();
  ASSERT_FALSE(HeskWritePreset(home.presets(), "Tint", payload, png_of(qRgb(220, 20, 20), 160, 120), &why).empty())
      << why;
  const std::filesystem::path png = home.presets() / "Tint.png";
  const std::optional<std::string> before = HeskPresetFileSignature(png);
  QPointer<WexoCameraRawWindowController> window = window_on_a_picture(home);
  ASSERT_TRUE(window);

  QMenu* menu = window->presetMenuRebuildingIfStale();
  settle_preset_library();
  // The same menu object before and after: the warmed pictures are put into its rows without a
  // rebuild.
  ASSERT_EQ(window->presetMenu(), menu);
  QAction* tint = row(menu, "Tint");
  ASSERT_NE(tint, nullptr);
  EXPECT_GT(icon_centre(tint).red(), 180) << "the warmed thumbnail replaces the placeholder";
  EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 40) << "rows show 40-point pictures";
  EXPECT_LT(icon_centre(tint).blue(), 60);

  ASSERT_FALSE(HeskWritePreset(home.presets(), "Tint", payload, png_of(qRgb(20, 20, 220), 160, 120), &why).empty())
      << why;
  // The two pictures have the same dimensions, so the stamps are moved to tell them apart: the
  // file's for its signature, the folder's for the check that decides whether to rebuild.
  move_stamp(png, 5);
  move_stamp(home.presets(), 5);
  const std::optional<std::string> after = HeskPresetFileSignature(png);
  ASSERT_TRUE(before && after);
  EXPECT_NE(*before, *after);
  QMenu* rebuilt = window->presetMenuRebuildingIfStale();
  EXPECT_NE(rebuilt, menu);
  settle_preset_library();
  // Looked up again, because the earlier row belongs to the menu that has been replaced.
  tint = row(window->presetMenu(), "Tint");
  ASSERT_NE(tint, nullptr);
  EXPECT_GT(icon_centre(tint).blue(), 180) << "the old picture is not served for the new file";
  EXPECT_LT(icon_centre(tint).red(), 60);
  delete window.data();
}

TEST(CameraRawPresetMenu, the_menu_is_rebuilt_only_when_the_folder_changed) {
  ensure_qt_test_application();
  DataHome home;
  QPointer<WexoCameraRawWindowController> window = window_on_a_picture(home);
  ASSERT_TRUE(window);
  // A blank name saves nothing.
  EXPECT_FALSE(window->savePreset(" \n\t"));
  EXPECT_FALSE(std::filesystem::exists(home.presets()));
  // No folder yet: both stamps missing keeps the menu.
  QMenu* first = window->presetMenuRebuildingIfStale();
  EXPECT_EQ(window->presetMenuRebuildingIfStale(), first);
  ASSERT_NE(row(first, "No saved presets"), nullptr);

  std::string why;
  ASSERT_FALSE(HeskWritePreset(home.presets(), "Warm", nlohmann::json::object(), {}, &why).empty()) << why;
  // The folder went from missing to present, which is a change by itself, so no stamp has to be
  // moved as it is for the second preset below.
  QMenu* second = window->presetMenuRebuildingIfStale();
  EXPECT_NE(second, first);
  EXPECT_NE(row(second, "Warm"), nullptr);
  EXPECT_EQ(window->presetMenuRebuildingIfStale(), second) << "an unchanged folder keeps the menu";

  // A preset added behind the menu's back shows once the folder moves on.
  ASSERT_FALSE(HeskWritePreset(home.presets(), "Cool", nlohmann::json::object(), {}, &why).empty()) << why;
  move_stamp(home.presets(), 7);
  QMenu* third = window->presetMenuRebuildingIfStale();
  EXPECT_NE(third, second);
  EXPECT_NE(row(third, "Cool"), nullptr);
  EXPECT_EQ(row(third, "No saved presets"), nullptr);

  // Drops the menu at once and builds none in its place; the next request makes one although the
  // folder has not changed.
  window->invalidatePresetMenu();
  EXPECT_EQ(window->presetMenu(), nullptr);
  EXPECT_NE(window->presetMenuRebuildingIfStale(), nullptr);
  settle_preset_library();
  delete window.data();
}

// The queue still has thumbnails to load when the menu, and then the window, goes away. The later
// rounds have no check after the delete: they pass if the answers arrive without touching the
// deleted window.
TEST(CameraRawPresetMenu, a_warm_up_that_lands_after_the_window_or_menu_is_gone_touches_nothing) {
  ensure_qt_test_application();
  DataHome home;
  std::string why;
  for (int i = 0; i < 12; ++i)
    ASSERT_FALSE(HeskWritePreset(home.presets(), "P" + std::to_string(i), nlohmann::json::object(),
                                 png_of(qRgb(10 * i, 40, 90), 200, 150), &why)
                     .empty())
        << why;
  {
    QPointer<WexoCameraRawWindowController> window = window_on_a_picture(home);
    ASSERT_TRUE(window);
    window->presetMenuRebuildingIfStale();
    // The menu goes while its pictures are on their way.
    window->invalidatePresetMenu();
    EXPECT_EQ(window->presetMenu(), nullptr);
    settle_preset_library();
    EXPECT_EQ(window->presetMenu(), nullptr);
    delete window.data();
  }
  for (int round = 0; round < 3; ++round) {
    QPointer<WexoCameraRawWindowController> window = window_on_a_picture(home);
    ASSERT_TRUE(window);
    window->presetMenuRebuildingIfStale();
    window->warmPresetLibrary();
    delete window.data();
    settle_preset_library();
  }
}

TEST(CameraRawPresetMenu, the_save_alert_asks_for_a_prefilled_name) {
  ensure_qt_test_application();
  {
    WexoSavePresetAlert alert(nullptr, "shot");
    EXPECT_EQ(alert.messageLabel()->text(), "Save Preset");
    EXPECT_EQ(alert.informativeLabel()->text(),
              "The current develop settings are saved under this name. A preset with the same name is replaced.");
    EXPECT_EQ(alert.nameField()->size(), QSize(260, 24));
    EXPECT_EQ(alert.nameField()->placeholderText(), "Preset name");
    EXPECT_EQ(alert.nameField()->text(), "shot");
    // The alert is not shown, but focusWidget still names the child that will take the keyboard
    // once it is.
    EXPECT_EQ(alert.focusWidget(), alert.nameField());
    EXPECT_EQ(alert.saveButton()->text(), "Save");
    EXPECT_TRUE(alert.saveButton()->isDefault());
    EXPECT_EQ(alert.cancelButton()->text(), "Cancel");
  }
  // Typing a name and pressing Save answers it; Cancel answers none.
  struct Case {
    bool save;
    std::optional<std::string> answer;
  };
  for (const Case& c : {Case{true, " Evening "}, Case{false, std::nullopt}}) {
    // Queued before ask(), which does not return until the alert is answered. The timer fires
    // inside the alert's own event loop, finds the alert among the top-level widgets and presses
    // the button.
    QTimer::singleShot(0, [c] {
      WexoSavePresetAlert* alert = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = dynamic_cast<WexoSavePresetAlert*>(w); a && a->isVisible()) alert = a;
      ASSERT_NE(alert, nullptr);
      // Typed in both cases: Save returns the text with its blanks, leaving the trimming to the
      // saving code, and Cancel returns no name although one was typed.
      alert->nameField()->setText(" Evening ");
      (c.save ? alert->saveButton() : alert->cancelButton())->click();
    });
    EXPECT_EQ(WexoSavePresetAlert::ask(nullptr, "shot"), c.answer);
  }
}

}  // namespace
}  // namespace brenlow
