/*
 * Drives WexoOFXCommands on a real 4 x 2 white document and checks what it reports back through
 * its hooks. commands() wires each hook to a Recorder, which the test reads after each call and
 * also writes, to mark a plug-in as having a dialog. The plug-in must be in its folder before the
 * scan, and the scan must come before the first run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoOFXCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {

namespace {

struct Recorder {
  std::vector<std::string> errors;
  int closed = 0;
  int undoTitles = 0;
  std::set<std::string> editable;
  std::vector<std::function<void()>> afterScan;
};

// The hooks hold the Recorder by reference, so it must outlive the returned object; the model is
// held by shared pointer.
std::shared_ptr<WexoOFXCommands> commands(const std::shared_ptr<skiabridge::WexoDivuzModel>& model, Recorder& r) {
  WexoOFXCommands::Hooks hooks;
  hooks.model = [model] { return model; };
  hooks.editable = [&r] { return r.editable; };
  // The continuation is stored and not called, so work put off until after a scan does not happen
  // here.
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
  skiabridge::WexoDivuzModel::scanOFXPlugins();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->newDocumentWithWidth(4, 2, 72, 3, 0, 0xFFFFFF, &error)) << error;
  Recorder r;
  auto run = commands(model, r);
  run->runPlugin("org.korvi.test.Inverter");
  auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
  EXPECT_EQ(layer->planes[0].row(0)[0], 0);  // white inverted
  EXPECT_EQ(r.undoTitles, 1);
  EXPECT_EQ(r.closed, 0);
  EXPECT_TRUE(r.errors.empty());

  // A second inversion would turn the pixel from 0 back to 255, so the unchanged 0 proves that
  // runPlugin did nothing.
  r.editable = {"org.korvi.test.Inverter"};
  EXPECT_FALSE(run->canRunPlugin("org.korvi.test.Inverter"));
  run->runPlugin("org.korvi.test.Inverter");
  EXPECT_EQ(layer->planes[0].row(0)[0], 0);

  EXPECT_TRUE(run->applyPlugin("org.korvi.test.Inverter", nlohmann::json::object(), true));
  EXPECT_EQ(r.closed, 1);
  EXPECT_FALSE(run->applyPlugin("org.korvi.test.Missing", nlohmann::json::object(), true));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "OpenFX: The plug-in “org.korvi.test.Missing” is not installed (or no longer describes).");
  EXPECT_EQ(r.closed, 1);  // a failure leaves the dialog open
}

}  // namespace brenlow
