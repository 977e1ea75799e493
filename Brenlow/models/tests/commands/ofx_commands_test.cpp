/*
 * Runs the OpenFX commands end to end: test bundles are put in a folder, scanned, and applied to a
 * small document whose pixels are read back. The commands reach the rest of the program through a
 * Hooks struct, which the tests fill with lambdas that count, record or capture a dialog. Dialog
 * scans and parameter loads finish through the main queue, so it must be pumped before the dialog
 * is examined. Bundles have to be in place before the scan, and locals captured by reference are
 * declared ahead of the commands.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

// The hooks write counts and texts here, so a test can tell a success from a reported error or a
// closed dialog. The editable set goes the other way: the test fills it and the commands read it.
struct Recorder {
  std::vector<std::string> errors;
  int closed = 0;
  int undoTitles = 0;
  std::set<std::string> editable;
  std::vector<std::function<void()>> afterScan;
};

// Builds commands that cannot present a dialog, since presentDialog and dialogHost stay unset. The
// Recorder is captured by reference and must outlive the result; the model is held by value. Work
// given to scanThen is stored, not run.
std::shared_ptr<WexoOFXCommands> commands(const std::shared_ptr<skiabridge::WexoDivuzModel>& model, Recorder& r) {
  WexoOFXCommands::Hooks hooks;
  hooks.model = [model] { return model; };
  hooks.editable = [&r] { return r.editable; };
  hooks.scanThen = [&r](std::function<void()> then) { r.afterScan.push_back(std::move(then)); };
  hooks.closeDialog = [&r] { ++r.closed; };
  hooks.reportError = [&r](const std::string& text) { r.errors.push_back(text); };
  hooks.refreshUndoTitles = [&r] { ++r.undoTitles; };
  return std::make_shared<WexoOFXCommands>(std::move(hooks));
}

}  // namespace

TEST(OfxCommands, a_row_applies_at_once_and_a_plugin_with_a_dialog_is_not_run) {
  platform::mark_main_thread();
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  skiabridge::FiltersJob::scanOFXPlugins();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 2, 72, 3, 0, 0xFFFFFF, &error)) << error;
  Recorder r;
  auto run = commands(model, r);
  run->runPlugin("org.korvi.test.Inverter");
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  EXPECT_EQ(layer->planes[0].row(0)[0], 0);  // white inverted
  EXPECT_EQ(r.undoTitles, 1);
  EXPECT_EQ(r.closed, 0);
  EXPECT_TRUE(r.errors.empty());

  // With the identifier in the editable set, the same call has to leave the pixels alone. The row
  // is at 0 after the first inversion, so a second run would turn it back to 255 and be caught
  // below.
  r.editable = {"org.korvi.test.Inverter"};
  EXPECT_FALSE(run->canRunPlugin("org.korvi.test.Inverter"));
  run->runPlugin("org.korvi.test.Inverter");
  EXPECT_EQ(layer->planes[0].row(0)[0], 0);

  // The identifier is still in the editable set, yet applyPlugin runs it: that check belongs to
  // runPlugin. With true as the last argument, a success closes the dialog.
  EXPECT_TRUE(run->applyPlugin("org.korvi.test.Inverter", nlohmann::json::object(), true));
  EXPECT_EQ(r.closed, 1);
  EXPECT_FALSE(run->applyPlugin("org.korvi.test.Missing", nlohmann::json::object(), true));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "OpenFX: The plug-in “org.korvi.test.Missing” is not installed (or no longer describes).");
  EXPECT_EQ(r.closed, 1);  // a failure leaves the dialog open
}

// Takes one dialog from presentation through edits to its close. Comparing the row's bytes before,
// after apply, after one undo and after one redo proves that the edits form a single step.
TEST(OfxCommands, a_plugin_with_parameters_opens_its_dialog_which_edits_live_and_applies_one_step) {
  platform::mark_main_thread();
  OfxBundleFolder plugins;
  plugins.add_plugin("Changer", "Changer");
  skiabridge::FiltersJob::scanOFXPlugins();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 2, 72, 3, 0, 0x336699, &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  const std::vector<std::uint8_t> before(layer->planes[0].row(0), layer->planes[0].row(0) + 4);

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.json");
  platform::SerialQueue queue("ofx.dialog.test");
  Recorder r;
  r.editable = {"org.korvi.test.Changer"};
  std::shared_ptr<WexoOFXPluginDialog> shown;
  std::string title;
  std::function<void()> closed;
  WexoOFXCommands::Hooks hooks;
  hooks.model = [model] { return model; };
  hooks.editable = [&r] { return r.editable; };
  // Closing also runs the callback handed to presentDialog, which tells the commands that their
  // dialog has gone. The guard is needed because calling an empty std::function throws.
  hooks.closeDialog = [&] {
    ++r.closed;
    if (closed) closed();
  };
  hooks.reportError = [&r](const std::string& text) { r.errors.push_back(text); };
  hooks.refreshUndoTitles = [&r] { ++r.undoTitles; };
  hooks.displayName = [](const std::string&) { return std::string("Test Effect"); };
  hooks.presentDialog = [&](std::shared_ptr<WexoOFXPluginDialog> dialog, const std::string& t, std::function<void()> c) {
    shown = std::move(dialog);
    title = t;
    closed = std::move(c);
    return true;
  };
  hooks.dialogHost = [&queue] { return ofxDialogHost(queue); };
  hooks.defaults = [&defaults]() -> platform::UserDefaults& { return defaults; };
  auto run = std::make_shared<WexoOFXCommands>(std::move(hooks));
  EXPECT_TRUE(run->canRunPlugin("org.korvi.test.Changer"));
  run->runPlugin("org.korvi.test.Changer");
  ASSERT_TRUE(shown);
  EXPECT_EQ(title, "Test Effect");
  EXPECT_TRUE(shown->config().lockedToPlugin);
  shown->appeared();
  // The selection and rows below need both the scan and the parameter load. On a timeout the test
  // ends here instead of reading a half-filled dialog.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !shown->scanning() && !shown->loadingParams(); },
                                             std::chrono::seconds(10)));
  ASSERT_EQ(shown->selected(), "org.korvi.test.Changer");

  // Every kind the plug-in declares gets a row; the push button and the
  // secret switch do not.
  std::vector<std::string> rows;
  // A row is written as section key, slash, parameter name. The vector keeps the order, so a moved
  // row fails the comparison as well as a missing one.
  for (const auto& section : shown->sections())
    for (const auto& item : WexoOFXPluginDialog::panelItems(section.params, std::nullopt))
      for (const auto& p : item.params) rows.push_back(section.key + "/" + p.name);
  EXPECT_EQ(rows, (std::vector<std::string>{"Look/amount", "/mode", "/gain", "/invert", "/echo"}));

  // A switch goes to the live session at once and its answer is adopted:
  // every parameter then holds a value; a real waits for the render.
  auto find = [&](const std::string& name) {
    for (const auto& p : shown->params())
      if (p.name == name) return p;
    return WexoOFXPluginDialog::Param{};
  };
  shown->setComponentNumber(find("gain"), 0, 2);
  shown->setToggle(find("invert"), false);
  // The test itself does not set echo, so its appearance among the values shows that the plug-in's
  // answer to the switch has come back.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return shown->values().count("echo") != 0; }, std::chrono::seconds(10)));
  shown->setChoiceIndex(find("mode"), 0);
  platform::run_main_queue_for(std::chrono::milliseconds(50));

  // Apply: gain 2 without inversion, one step, then the dialog closes.
  shown->apply();
  EXPECT_EQ(r.undoTitles, 1);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.closed, 1);
  const std::uint8_t* row = layer->planes[0].row(0);
  // Gain 2 doubles the byte and saturates: 51 would become 102, while 128 or more ends at 255.
  EXPECT_EQ(row[0], std::min(255, 2 * before[0]));
  std::vector<std::uint8_t> after(row, row + 4);
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(std::vector<std::uint8_t>(layer->planes[0].row(0), layer->planes[0].row(0) + 4), before);
  ASSERT_TRUE(model->redo());
  EXPECT_EQ(std::vector<std::uint8_t>(layer->planes[0].row(0), layer->planes[0].row(0) + 4), after);
  EXPECT_FALSE(run->dialog());
  // The empty synchronous job waits for the jobs queued before it, and the drain then runs what
  // they posted to the main queue. In the opposite order, a late job could leave work that
  // outlives these locals.
  queue.sync([] {});
  platform::drain_main_queue();
}

// Both runs use one layer. The cancelled run must change nothing and leave no undo step, so the
// second starts from the same value and can be checked as 255 minus it.
TEST(OfxCommands, a_long_apply_renders_off_the_main_thread_and_its_cancel_keeps_the_layer) {
  platform::mark_main_thread();
  OfxBundleFolder plugins;
  plugins.add_plugin("Slow", "Slow");
  skiabridge::FiltersJob::scanOFXPlugins();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(64, 64, 72, 3, 0, 0x336699, &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  const std::uint8_t before = layer->planes[0].row(0)[0];
  Recorder r;
  auto hooks_for = [&](bool cancelAtOnce, int* waits) {
    WexoOFXCommands::Hooks hooks;
    hooks.model = [model] { return model; };
    hooks.reportError = [&r](const std::string& text) { r.errors.push_back(text); };
    hooks.waitForApply = [cancelAtOnce, waits](const std::function<bool()>& done, std::function<void()> cancel) {
      const auto main = std::this_thread::get_id();
      // The cancel comes before the first poll, yet the loop still goes on until done() is true:
      // the render has to wind down before the wait may return.
      if (cancelAtOnce) cancel();
      while (!done()) {
        ++*waits;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(std::this_thread::get_id(), main);
    };
    return std::make_shared<WexoOFXCommands>(std::move(hooks));
  };
  int waits = 0;
  EXPECT_FALSE(hooks_for(true, &waits)->applyPlugin("org.korvi.test.Slow", nlohmann::json::object(), false));
  EXPECT_TRUE(r.errors.empty());  // a cancel the user asked for is no error
  EXPECT_EQ(layer->planes[0].row(0)[0], before);
  EXPECT_FALSE(model->canUndo());

  waits = 0;
  EXPECT_TRUE(hooks_for(false, &waits)->applyPlugin("org.korvi.test.Slow", nlohmann::json::object(), false));
  EXPECT_GT(waits, 0);  // the main thread waited while the plug-in rendered
  EXPECT_EQ(layer->planes[0].row(0)[0], 255 - before);
}

// The Filter menu's "OpenFX Plug-in…" row: the dialog opens unlocked with
// no plug-in chosen and the default title, its picker lists every scanned
// plug-in, and its own scan goes to the menus' list; without a document the
// row stays disabled and opens nothing.
TEST(OfxCommands, the_unlocked_dialog_opens_without_a_plugin_and_lists_every_one) {
  platform::mark_main_thread();
  OfxBundleFolder plugins;
  plugins.add_plugin("Inverter", "Inverter");
  plugins.add_plugin("Changer", "Changer");
  skiabridge::FiltersJob::scanOFXPlugins();
  auto model = skiabridge::WexoDivuzModel::create();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir.path() / "defaults.json");
  platform::SerialQueue queue("ofx.unlocked.test");
  std::shared_ptr<WexoOFXPluginDialog> shown;
  std::string title;
  int menusTold = 0;
  std::vector<std::string> adopted;
  WexoOFXCommands::Hooks hooks;
  hooks.model = [model] { return model; };
  hooks.presentDialog = [&](std::shared_ptr<WexoOFXPluginDialog> dialog, const std::string& t, std::function<void()>) {
    shown = std::move(dialog);
    title = t;
    return true;
  };
  // Starts from the host that ofxDialogHost gives and replaces two callbacks, so the scan is real
  // while messages to the menus are counted and collected. Identifiers are appended, so adopted
  // mixes the results of several scans unless it is cleared.
  hooks.dialogHost = [&] {
    WexoOFXPluginDialog::Host host = ofxDialogHost(queue);
    host.menusScanStarting = [&menusTold] { ++menusTold; };
    host.adoptScan = [&adopted](std::vector<skiabridge::WexoOFXPlugin> list, std::optional<std::string>) {
      for (const auto& p : list) adopted.push_back(p.identifier);
    };
    return host;
  };
  hooks.defaults = [&defaults]() -> platform::UserDefaults& { return defaults; };
  auto run = std::make_shared<WexoOFXCommands>(std::move(hooks));

  // The model exists but holds no document yet. showDialog has to refuse by itself, even when a
  // caller ignores canShowDialog.
  EXPECT_FALSE(run->canShowDialog());
  run->showDialog(std::nullopt, false, std::nullopt);
  EXPECT_FALSE(shown);

  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(4, 2, 72, 3, 0, 0xFFFFFF, &error)) << error;
  ASSERT_TRUE(run->canShowDialog());
  run->showDialog(std::nullopt, false, std::nullopt);
  ASSERT_TRUE(shown);
  EXPECT_EQ(title, "OpenFX Plug-in");
  EXPECT_FALSE(shown->config().lockedToPlugin);
  EXPECT_FALSE(shown->config().initialSelection);
  shown->appeared();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !shown->scanning() && !shown->loadingParams(); },
                                             std::chrono::seconds(10)));
  std::set<std::string> listed;
  for (const auto& p : shown->plugins()) listed.insert(p.identifier);
  EXPECT_TRUE(listed.count("org.korvi.test.Inverter"));
  EXPECT_TRUE(listed.count("org.korvi.test.Changer"));
  // Unlocked, the dialog's list is the menus' list too.
  EXPECT_EQ(menusTold, 1);
  EXPECT_EQ(std::set<std::string>(adopted.begin(), adopted.end()), listed);
  EXPECT_TRUE(shown->selected());  // the first plug-in, once listed

  // Clearing makes a non-empty list the sign that the second scan has delivered its results.
  adopted.clear();
  shown->scanAgain();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !shown->scanning() && !adopted.empty(); },
                                             std::chrono::seconds(10)));
  EXPECT_EQ(menusTold, 2);
  EXPECT_EQ(std::set<std::string>(adopted.begin(), adopted.end()), listed);
  // The dialog is told that it has gone before the queue is emptied, so its remaining work
  // finishes while queue, defaults and adopted still exist.
  shown->dialogDisappeared();
  queue.sync([] {});
  platform::drain_main_queue();
}

}  // namespace brenlow
