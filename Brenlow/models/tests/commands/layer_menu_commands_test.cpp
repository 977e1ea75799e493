// The Layer menu headless: each command against a small document, with the
// history step it leaves, its trace line and its Errors line; Flatten's
// question; the New Layer, Layer Properties and Blending Options dialogs
// with their previews; Replace and Export Contents.
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Fixture that answers for the window: hooks collect errors, alerts, questions and recorded steps,
// and hand out `answer` and `chosen`. Its members are public because the row tables reach them
// through a `LayerMenuCommandsTest&`, which protected access would not allow from a test's derived
// class.
class LayerMenuCommandsTest : public ::testing::Test {
 public:
  // Also called by the table tests before each row, to start from a fresh document. It replaces
  // the model and the commands but does not empty the collected lists, so those tests clear
  // `errors` themselves.
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoLayerMenuCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Recording is always on, so a command that did record a step would show up in `recorded`.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json&, const std::string&, bool) {
      recorded.push_back(tool);
    };
    hooks.backgroundRGB = [] { return 0x102030u; };
    // Both texts are joined with " / " so that one comparison covers the whole question. `answer`
    // is read at the call, which lets a test change its mind between two commands.
    hooks.confirm = [this](const std::string& message, const std::string& informative) {
      questions.push_back(message + " / " + informative);
      return answer;
    };
    hooks.presentLayerProperties = [this](std::shared_ptr<WexoLayerPropertiesDialog> d) {
      if (open) return false;
      properties = std::move(d);
      open = true;
      return true;
    };
    // Unlike Layer Properties, this dialog brings a closing callback, kept in `closed` until the
    // dialog goes away.
    hooks.presentBlendingOptions = [this](std::shared_ptr<WexoBlendingOptionsDialog> d, std::function<void()> c) {
      if (open) return false;
      blending = std::move(d);
      closed = std::move(c);
      open = true;
      return true;
    };
    // `open` is cleared and `closed` emptied before the callback runs, so a nested close returns
    // early and the callback runs once.
    hooks.closeDialog = [this] {
      if (!open) return;
      open = false;
      if (auto c = std::exchange(closed, nullptr)) c();
    };
    // Kept apart from `errors`, so a test can tell a refusal shown as an alert from one written as
    // an Errors line.
    hooks.layerNotChanged = [this](const std::string& op, const std::string& message) {
      alerts.push_back(op + ": " + message);
    };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    // `chosen` is read when the command asks for a file, so a test must set it before running the
    // command.
    hooks.chooseReplacement = [this](const std::filesystem::path&, const std::string&) { return chosen; };
    hooks.chooseExportLocation = [this](const std::string& name, const std::string&) {
      proposed = name;
      return chosen;
    };
    commands = std::make_shared<WexoLayerMenuCommands>(std::move(hooks));
    // Runs what creating the document has queued and then clears the log, in that order, so that a
    // late line can't be taken for a command's trace.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  // Runs leftover queue work while the fixture still exists, so that it doesn't spill into the
  // next test.
  void TearDown() override { platform::drain_main_queue(); }

  // A white pixel layer over the Background, active.
  std::uint64_t add_layer(const std::string& name) {
    std::string error;
    // In a new document the Background is the first root, and each added layer is a copy of it.
    const std::uint64_t background = model->divuzDocument()->layers.roots.front()->id;
    const std::uint64_t id = model->layers().duplicateLayer(background, &name, &error);
    // `EXPECT` rather than `ASSERT`, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_NE(id, 0u) << error;
    model->layers().setActiveLayer(id);
    return id;
  }
  // Drains the queue before reading, and returns a copy that stays valid when the log is cleared
  // later.
  std::vector<std::string> lines() {
    platform::drain_main_queue();
    const auto& all = utilities::WexoDebugLog::shared().lines();
    return {all.begin(), all.end()};
  }
  // The newest line's message after its time and "layer" tag.
  std::string last_line() {
    std::vector<std::string> all = lines();
    if (all.empty()) return {};
    // The tag with its spaces is 8 characters long, hence `at + 8`. A line without the tag is
    // returned whole, so a failed comparison shows all of it.
    const std::size_t at = all.back().find("  layer ");
    return at == std::string::npos ? all.back() : all.back().substr(at + 8);
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoLayerMenuCommands> commands;
  std::vector<std::string> errors, questions, alerts, recorded;
  bool answer = true;
  bool open = false;
  std::shared_ptr<WexoLayerPropertiesDialog> properties;
  std::shared_ptr<WexoBlendingOptionsDialog> blending;
  std::function<void()> closed;
  std::optional<std::filesystem::path> chosen;
  std::string proposed;
  korvi::testing::TempDir dir;
};

TEST_F(LayerMenuCommandsTest, each_command_is_one_labelled_step_with_its_trace) {
  // One command with its expected marks. `setup` may be null when the new document is enough, and
  // `trace` is only a prefix, so rows can leave out the part of the message they don't pin down.
  struct Row {
    const char* name;
    std::function<void(LayerMenuCommandsTest&)> setup;
    std::function<void(WexoLayerMenuCommands&)> run;
    const char* step;   // the undo label it leaves
    const char* trace;  // the debug line's start
    // Groups count as layers too: grouping Sky gives 3, for the Background, Sky and the group.
    std::int64_t layers;
  };
  const Row rows[] = {
      {"layer from background", nullptr, [](auto& c) { c.toggleBackground(); }, "Layer From Background",
       "Layer From Background \u2014 Layer 0 (1 layers)", 1},
      {"background from layer",
       [](auto& t) { t.model->layers().layerFromBackground(t.model->layers().activeLayerId(), nullptr); },
       [](auto& c) { c.toggleBackground(); },
       "Background From Layer", "Background From Layer \u2014 Background (1 layers)", 1},
      {"new group", nullptr, [](auto& c) { c.newGroup(); }, "New Group", "New Group \u2014 Group 1 (2 layers)", 2},
      {"layer via copy",
       [](auto& t) { t.model->selection().selectAll(nullptr); }, [](auto& c) { c.layerViaCopy(false); }, "Layer Via Copy",
       "Layer Via Copy \u2014 ", 2},
      {"layer via cut", [](auto& t) { t.model->selection().selectAll(nullptr); }, [](auto& c) { c.layerViaCopy(true); },
       "Layer Via Cut", "Layer Via Cut \u2014 ", 2},
      {"duplicate", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.duplicate(); }, "Duplicate Layer",
       "Duplicate Layer \u2014 ", 3},
      {"delete", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.deleteLayers(); }, "Delete Layer",
       "Delete Layer \u2014 ", 1},
      {"group", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.group(); }, "Group Layers",
       "Group Layers \u2014 ", 3},
      {"clipping mask", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.toggleClippingMask(); },
       "Create Clipping Mask", "Create Clipping Mask \u2014 ", 2},
      {"merge down", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.mergeDown(); }, "Merge Down",
       "Merge Down \u2014 ", 1},
      {"merge visible", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.mergeVisible(); }, "Merge Visible",
       "Merge Visible \u2014 ", 1},
      {"flatten", [](auto& t) { t.add_layer("Sky"); }, [](auto& c) { c.flatten(); }, "Flatten Image",
       "Flatten Image \u2014 Background (1 layers)", 1},
      {"bring to front",
       [](auto& t) {
         // Cloud is added last and so is the active layer that gets moved. The undo label is the
         // general "Layer Order", while the trace names the direction.
         t.add_layer("Sky");
         t.add_layer("Cloud");
       },
       [](auto& c) { c.arrange(0); }, "Layer Order", "Bring to Front \u2014 Cloud (3 layers)", 3},
      {"new layer", nullptr, [](auto& c) { c.newLayer(); }, "New Layer", "New Layer \u2014 ", 2},
  };
  for (const Row& row : rows) {
    SetUp();
    if (row.setup) row.setup(*this);
    // Taken after `setup`, whose own steps, such as the layer it adds, must not count. The command
    // itself has to add exactly one.
    const std::int64_t before = model->undoCursor();
    // Drops trace lines already logged during `setup`, so that `last_line()` speaks for the
    // command.
    utilities::WexoDebugLog::shared().clear();
    row.run(*commands);
    EXPECT_EQ(model->undoCursor(), before + 1) << row.name;
    EXPECT_EQ(model->undoLabel(), row.step) << row.name;
    // Position 0 means that the message starts with the expected text, not merely that it contains
    // it.
    EXPECT_EQ(last_line().find(row.trace), 0u) << row.name << ": " << last_line();
    EXPECT_EQ(model->layerCount(), row.layers) << row.name;
    EXPECT_TRUE(errors.empty()) << row.name << ": " << ::testing::PrintToString(errors);
    EXPECT_TRUE(recorded.empty()) << row.name << " recorded a step";
    // `SetUp()` keeps this list, so without the clear one row's error would fail the following
    // rows as well.
    errors.clear();
  }
}

TEST_F(LayerMenuCommandsTest, refusals_are_one_composed_errors_line_and_change_nothing) {
  struct Row {
    const char* name;
    std::function<void(WexoLayerMenuCommands&)> run;
    const char* error;
  };
  // The first row checks the full reason; the others check only the command name in front of it.
  const Row rows[] = {
      {"arrange the background", [](auto& c) { c.arrange(0); },
       "Bring to Front: the Background cannot be moved; convert it to a layer first"},
      {"delete hidden without hidden layers", [](auto& c) { c.deleteHidden(); }, "Delete Hidden Layers: "},
      {"via cut without a selection", [](auto& c) { c.layerViaCopy(true); }, "Layer Via Cut: "},
      {"merge down onto nothing", [](auto& c) { c.mergeDown(); }, "Merge Down: "},
  };
  for (const Row& row : rows) {
    // Each row runs on a new document with nothing but its Background, which is what makes these
    // commands refuse.
    SetUp();
    errors.clear();
    row.run(*commands);
    ASSERT_EQ(errors.size(), 1u) << row.name;
    EXPECT_EQ(errors[0].find(row.error), 0u) << row.name << ": " << errors[0];
    // Nothing to undo at all: creating the document leaves no step, and the refused command must
    // not leave one either.
    EXPECT_FALSE(model->canUndo()) << row.name;
    EXPECT_TRUE(lines().empty()) << row.name;
  }
}

TEST_F(LayerMenuCommandsTest, ungroup_of_a_pixel_layer_does_nothing_at_all) {
  add_layer("Sky");
  const std::int64_t before = model->undoCursor();
  utilities::WexoDebugLog::shared().clear();
  // Differs from the refusals above: there is no group to open, and the command stays silent
  // instead of reporting an error.
  commands->ungroup();
  EXPECT_EQ(model->undoCursor(), before);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(lines().empty());
}

TEST_F(LayerMenuCommandsTest, flatten_asks_only_with_hidden_layers_and_cancel_changes_nothing) {
  const std::uint64_t hidden = add_layer("Hidden");
  ASSERT_TRUE(model->layers().setLayerVisible(hidden, false, nullptr));
  // Read after the layer is hidden, so the comparison covers only what the declined flatten does.
  const std::int64_t before = model->undoCursor();
  answer = false;
  commands->flatten();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Discard hidden layers? / Flatten Image merges the visible layers into one Background and discards the "
            "hidden ones.");
  EXPECT_EQ(model->undoCursor(), before);
  EXPECT_EQ(model->layerCount(), 2);
  answer = true;
  commands->flatten();
  EXPECT_EQ(model->layerCount(), 1);
  // Undo brings both layers back, with Hidden still hidden. It must be shown again before the next
  // flatten can go through without a question.
  ASSERT_TRUE(model->undo());
  ASSERT_TRUE(model->layers().setLayerVisible(hidden, true, nullptr));
  // Holds the questions of both earlier runs, so it is emptied before checking that none is asked
  // now.
  questions.clear();
  commands->flatten();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(model->layerCount(), 1);
}

TEST_F(LayerMenuCommandsTest, new_layer_takes_the_dialog_values_and_its_label) {
  commands->showNewLayerDialog();
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->title, "New Layer");
  EXPECT_EQ(properties->name(), "Layer 1");
  EXPECT_EQ(properties->blendKey(), "normal");
  EXPECT_EQ(properties->opacity(), 100);
  properties->setOpacity(50);
  properties->setBlendKey("screen");
  properties->setLabel("Green");
  properties->commit();
  EXPECT_FALSE(open);
  const std::uint64_t id = model->layers().activeLayerId();
  std::optional<skiabridge::WexoDivuzLayerInfo> info = model->layers().layerInfo(id);
  ASSERT_TRUE(info);
  // The dialog works in percent and the layer in 0 to 255: 50 % is 127.5, rounded up to 128.
  EXPECT_EQ(info->opacity, 128);
  EXPECT_EQ(info->blendKey, "screen");
  EXPECT_EQ(model->layers().labelColor(id), 0x3BA84Fu);
  EXPECT_EQ(last_line(), "New Layer \u2014 Layer 1 screen 50%");
}

TEST_F(LayerMenuCommandsTest, layer_properties_without_changes_writes_no_step_but_applies_the_label) {
  const std::uint64_t id = add_layer("Sky");
  ASSERT_TRUE(model->layers().setLayerOpacity(id, 128, nullptr));
  const std::int64_t before = model->undoCursor();
  commands->showLayerProperties(id);
  ASSERT_TRUE(properties);
  // 128 of 255 is 50.2 %, shown as 50. Going back, 50 % gives 128 again, so an untouched opacity
  // doesn't count as a change.
  EXPECT_EQ(properties->opacity(), 50);
  EXPECT_EQ(properties->label(), "None");
  properties->setLabel("Red");
  properties->commit();
  // The label colour is set outside the history: it changes on the layer while the undo cursor
  // stays put.
  EXPECT_EQ(model->undoCursor(), before);
  EXPECT_EQ(model->layers().labelColor(id), 0xE03B3Bu);

  // Opacity 1 shows as 0 % and is written back as 0.
  ASSERT_TRUE(model->layers().setLayerOpacity(id, 1, nullptr));
  commands->showLayerProperties(id);
  EXPECT_EQ(properties->label(), "Red");
  // The new name is a real change, so this time the dialog's values are written, including the
  // rounded opacity: 1 of 255 is about 0.4 %, which shows as 0.
  properties->setName("Clouds");
  properties->commit();
  EXPECT_EQ(model->undoLabel(), "Layer Properties");
  EXPECT_EQ(model->layers().layerInfo(id)->opacity, 0);
  EXPECT_EQ(model->layers().layerInfo(id)->name, "Clouds");
  EXPECT_EQ(last_line(), "Layer Properties \u2014 Clouds (2 layers)");
}

TEST_F(LayerMenuCommandsTest, blending_options_preview_then_cancel_restores_and_ok_is_one_step) {
  const std::uint64_t id = add_layer("Sky");
  const std::int64_t before = model->undoCursor();
  commands->showBlendingOptions(id);
  ASSERT_TRUE(blending);
  // Each setter reaches the live layer at once, before any commit: 40 % of 255 is 102 and 20 % is
  // 51.
  blending->setBlendKey("multiply");
  blending->setOpacity(40);
  blending->setFillOpacity(20);
  blending->setThisLayer({30, 30, 255, 255});
  // The same pointer is read again after the cancel and the commit, which works only while the
  // commands change the layer in place.
  photodoc::Layer* layer = model->divuzDocument()->layers.find(id);
  EXPECT_EQ(layer->opacity, 102);
  EXPECT_EQ(layer->fill, 51);
  EXPECT_EQ(layer->blend_if.ranges[0], 30);
  blending->cancel();
  EXPECT_EQ(layer->opacity, 255);
  EXPECT_EQ(layer->fill, 255);
  EXPECT_FALSE(layer->blend_if.active());
  // The preview never entered the history, so cancelling restores the values without moving the
  // cursor.
  EXPECT_EQ(model->undoCursor(), before);

  commands->showBlendingOptions(id);
  blending->commit();  // nothing changed
  EXPECT_EQ(model->undoCursor(), before);

  commands->showBlendingOptions(id);
  blending->setFillOpacity(50);
  blending->setBlendIfChannel("Red");
  blending->commit();
  EXPECT_FALSE(open);
  // Fill and channel changed separately in the preview, yet the commit folds them into one step.
  EXPECT_EQ(model->undoCursor(), before + 1);
  EXPECT_EQ(model->undoLabel(), "Blending Options");
  EXPECT_EQ(layer->fill, 128);
  EXPECT_EQ(layer->blend_if.channel, 1);
  EXPECT_EQ(last_line(), "Blending Options \u2014 Sky (2 layers)");
}

TEST_F(LayerMenuCommandsTest, a_second_dialog_only_fronts_the_first_and_starts_no_preview) {
  const std::uint64_t id = add_layer("Sky");
  commands->showLayerProperties(id);
  ASSERT_TRUE(open);
  // The hook refuses because Layer Properties is open, so `blending` stays null.
  commands->showBlendingOptions(id);
  EXPECT_FALSE(blending);
  // An update is refused when no preview has begun, which shows that the blocked dialog didn't
  // leave one running.
  EXPECT_FALSE(model->layers().updateBlendingOptionsPreview(id, nullptr, 10, nullptr));
}

TEST_F(LayerMenuCommandsTest, replace_and_export_contents_of_a_smart_object) {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='8'><rect width='10' height='8' "
                    "fill='red'/></svg>";
  std::vector<std::uint8_t> bytes(svg.begin(), svg.end());
  std::string error;
  // The name carries a folder part and a control character on purpose. The hex escape ends after
  // 01, because `n` is not a hex digit.
  const std::uint64_t id = model->smartObjects().placeSmartObjectData(bytes, "../odd\x01name.svg", nullptr, &error);
  ASSERT_NE(id, 0u) << error;
  ASSERT_TRUE(model->smartObjects().commitPlacedSmartObject(id, &error)) << error;

  chosen = dir / "out.svg";
  commands->exportContents();
  // The proposed name loses its folder part, and the control character becomes an underscore.
  EXPECT_EQ(proposed, "odd_name.svg");
  std::string written;
  ASSERT_TRUE(platform::read_file(*chosen, &written));
  // The export returns the placed bytes unchanged, not a redrawn or rewritten SVG.
  EXPECT_EQ(written, svg);

  // An empty file and a folder are refused with the alert; nothing changes.
  const std::int64_t before = model->undoCursor();
  chosen = dir / "empty.svg";
  // Opening and closing the stream creates a file of zero bytes.
  std::ofstream(*chosen).close();
  commands->replaceContents();
  chosen = dir.path();
  commands->replaceContents();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0], "Replace Contents: The file \"empty.svg\" could not be read.");
  EXPECT_EQ(model->undoCursor(), before);

  const std::string blue = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='8'><rect width='10' "
                           "height='8' fill='blue'/></svg>";
  chosen = dir / "blue.svg";
  ASSERT_TRUE(platform::write_file_atomically(*chosen, blue));
  commands->replaceContents();
  EXPECT_EQ(model->undoLabel(), "Replace Contents");
  // A successful replace also takes over the file's name as the source name, which the trace then
  // shows after the arrow.
  EXPECT_EQ(model->smartObjects().smartObjectSourceName(id), "blue.svg");
  EXPECT_NE(last_line().find("\u2190 blue.svg"), std::string::npos) << last_line();
}

}  // namespace
}  // namespace brenlow
