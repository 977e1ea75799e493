// The camera-raw window's preset menu: saving names the preset with a
// thumbnail, the menu lists and ticks it, resting on a row previews it and
// closing the menu puts the develop back, a pick is one undo step, and
// deleting the applied preset clears its name.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

QAction* row(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

TEST(CameraRawPresetMenu, save_list_preview_pick_and_delete) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const char* had = std::getenv("XDG_DATA_HOME");
  const std::string kept = had ? had : "";
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(100, 120, 140));
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "shot.png").string())));
  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(dir / "shot.png", "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  HeskZoriVedEditView& view = *window->editView();
  HeskDevelopControls& controls = view.controls();
  ASSERT_TRUE(run_events_until([&] { return view.hasDevelopedPreview(); }, 30s));

  window->choosePreset();
  EXPECT_FALSE(row(window->presetMenu(), "No saved presets")->isEnabled());
  EXPECT_EQ(row(window->presetMenu(), "Manage"), nullptr);
  window->presetMenu()->hide();

  controls.applyControl(80, 1.5f, false);
  const auto ask = WexoCameraRawWindowController::ask_preset_name;
  std::string suggested;
  WexoCameraRawWindowController::ask_preset_name = [&](QWidget*, const std::string& s) {
    suggested = s;
    return std::optional<std::string>(" Bright ");
  };
  window->choosePreset();
  row(window->presetMenu(), "Save Preset…")->trigger();
  WexoCameraRawWindowController::ask_preset_name = ask;
  EXPECT_EQ(suggested, "shot");
  EXPECT_EQ(view.appliedPresetName(), "Bright");
  const std::filesystem::path folder = dir / "data/Korvi/Hesk/Presets";
  EXPECT_TRUE(std::filesystem::exists(folder / "Bright.json"));
  QImage thumb;
  ASSERT_TRUE(thumb.load(QString::fromStdString((folder / "Bright.png").string())));
  EXPECT_EQ(thumb.width(), 320);

  // Back at rest: resting on the preset previews it, closing puts it back.
  controls.applyControl(80, 0, false);
  const HeskDevelopState rest = controls.state();
  window->choosePreset();
  QMenu* menu = window->presetMenu();
  QAction* bright = row(menu, "Bright");
  ASSERT_NE(bright, nullptr);
  EXPECT_FALSE(bright->isChecked());
  EXPECT_FALSE(bright->icon().isNull());
  emit menu->hovered(bright);
  run_events_until([] { return false; }, 40ms);
  EXPECT_EQ(controls.state(), rest);  // not yet
  ASSERT_TRUE(run_events_until([&] { return controls.state().adjust[0] == 1.5f; }, 2s));
  EXPECT_EQ(controls.state().adjust[0], 1.5f);
  emit menu->aboutToHide();
  EXPECT_EQ(controls.state(), rest);
  EXPECT_FALSE(controls.canUndo() && controls.undoLabel() == "Apply Preset");

  // A pick is one step and names the preset; deleting it clears the name.
  window->choosePreset();
  row(window->presetMenu(), "Bright")->trigger();
  EXPECT_EQ(controls.state().adjust[0], 1.5f);
  EXPECT_EQ(controls.undoLabel(), "Apply Preset");
  EXPECT_EQ(view.appliedPresetName(), "Bright");
  window->choosePreset();
  EXPECT_TRUE(row(window->presetMenu(), "Bright")->isChecked());
  QMenu* manage = row(window->presetMenu(), "Manage")->menu();
  ASSERT_NE(manage, nullptr);
  row(manage, "Delete “Bright”")->trigger();
  EXPECT_TRUE(view.appliedPresetName().empty());
  EXPECT_TRUE(HeskReadPresetList(folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "Bright.png"));
  delete window.data();
  if (had) setenv("XDG_DATA_HOME", kept.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brenlow
