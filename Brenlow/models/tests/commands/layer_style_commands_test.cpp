// The layer-style and mask commands headless against small documents: the
// Layer Style dialog's preview, OK and Cancel with the steps they leave, the
// style clipboard across windows, Clear, the Stroke palette's two calls, and
// every Layer Mask and Vector Mask row undone and redone byte for byte.
#include "Brenlow/models/window-controller/WexoLayerMaskCommands.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

using Effects = WexoLayerStyleDialogView::Effects;
using Section = WexoLayerStyleDialogView::Section;

// The size is written before the bytes, so planes holding the same bytes in another shape differ:
// six bytes read "2x3:" or "3x2:". Copying goes row by row for cols bytes, which keeps padding
// between rows out of the comparison. A plane without data leaves just its size, because the loop
// condition stops before row() is called.
void append_plane(std::string& out, const photodoc::Plane8& plane) {
  out += std::to_string(plane.rows) + "x" + std::to_string(plane.cols) + ":";
  for (std::int32_t r = 0; r < plane.rows && plane.has_data(); ++r)
    out.append(reinterpret_cast<const char*>(plane.row(r)), static_cast<std::size_t>(plane.cols));
}

// Everything of the document these commands can touch, as bytes.
std::string snapshot(skiabridge::WexoDivuzModel& model) {
  // The string is only ever compared with another snapshot, so fields are joined without regard to
  // parsing them back. The paths come first, which lets a leftover vector path show up even when
  // no layer refers to it.
  photodoc::DivuzDocument& doc = *model.divuzDocument();
  std::string out = doc.paths_svg + "|";
  doc.layers.for_each([&](const photodoc::Layer& layer) {
    // The id is part of the bytes, so an undo that rebuilt a layer under a new id would count as a
    // difference. A layer without a vector mask writes "-" in place of the path id.
    out += std::to_string(layer.id) + layer.name + (layer.vectorMaskPathId ? *layer.vectorMaskPathId : "-") +
           (layer.vectorMaskEnabled ? "E" : "D");
    // The block is written only when a mask exists, so a missing mask differs from an empty one.
    // Bounds and the enabled flag are included because toggling a mask leaves its plane as it was.
    if (layer.mask) {
      const photodoc::IRect& b = layer.mask->bounds;
      out += "m" + std::to_string(b.top) + "," + std::to_string(b.left) + "," + std::to_string(b.bottom) + "," +
             std::to_string(b.right) + (layer.mask->enabled ? "E" : "D");
      append_plane(out, layer.mask->plane);
    }
    // The is_pixel() test is what makes the static_cast below valid; groups and other kinds of
    // layer add no planes.
    if (layer.is_pixel()) {
      const auto& pixels = static_cast<const photodoc::PixelLayer&>(layer);
      for (const photodoc::Plane8& p : pixels.planes) append_plane(out, p);
      if (pixels.alpha) append_plane(out, *pixels.alpha);
    }
    // A layer with no stored effects is read as an empty map, so both states give the same text.
    // Each value is wrapped in a one-entry map so that the dialog's own reader can turn it into a
    // number, whichever type it was stored with.
    for (const auto& [key, value] : model.layers().layerEffects(layer.id).value_or(Effects{})) {
      out += key + "=" + std::to_string(WexoLayerStyleDialogView::doubleOf({{key, value}}, key)) + ";";
    }
  });
  return out;
}

// The fixture plays the window for both command objects. Their hooks hand out the model, collect
// errors and recorded steps, and hold the presented dialog with its close callback, so a test can
// press OK, Cancel or close by hand. Members are public because the mask rows' setup lambdas reach
// them through a plain LayerStyleCommandsTest reference, which protected access would refuse.
class LayerStyleCommandsTest : public ::testing::Test {
 public:
  // The mask row test calls this again for each row, so everything a row depends on is rebuilt
  // here: model, style commands and mask commands. The errors list is kept across such calls, so
  // an error from an early row also fails the later ones.
  void SetUp() override {
    platform::mark_main_thread();
    // The 40 by 30 canvas returns in the expected vector mask path, whose corners are 40,0 and
    // 40,30.
    model = make_document(40, 30);
    commands = make_commands(model);
    WexoLayerMaskCommands::Hooks hooks;
    // This hook reads the member at call time and so follows whatever model the fixture holds. The
    // style commands differ: make_commands ties each object to the model it was given.
    hooks.frame.model = [this] { return model; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.vectorMaskChanged = [this] { ++vectorMaskRefreshes; };
    masks = std::make_unique<WexoLayerMaskCommands>(std::move(hooks));
    // Blocks queued while the model was being built run now, before the log is cleared, so a test
    // starts with both queue and log empty.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  // Blocks still queued run here, while the fixture's members are alive for them to use.
  void TearDown() override { platform::drain_main_queue(); }

  // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
  // still gets the model, with the error text in the test output.
  static std::shared_ptr<skiabridge::WexoDivuzModel> make_document(std::int64_t w, std::int64_t h) {
    auto m = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(m->files().newDocumentWithWidth(w, h, 72, 3, 1, 0xFFFFFF, &error)) << error;
    return m;
  }

  // Every object made here has its own model but shares the fixture's dialog, open, closed, errors
  // and recorded. That imitates several windows in one application, and it means a dialog from one
  // window must be closed before another can present its own.
  std::shared_ptr<WexoLayerStyleCommands> make_commands(std::shared_ptr<skiabridge::WexoDivuzModel> m) {
    WexoLayerStyleCommands::Hooks hooks;
    hooks.frame.model = [m] { return m; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Recording is reported as on, so a command that tried to record would land in recorded.
    // Without this, the checks that recorded stays empty would prove nothing.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json&, const std::string&, bool) {
      recorded.push_back(tool);
    };
    hooks.frontDialog = [this] { return open; };
    // Nothing is shown: the dialog and its close callback are simply kept. The dialog pointer
    // stays set after closing, so open is the flag that tells whether a dialog is up.
    hooks.present = [this](std::shared_ptr<WexoLayerStyleDialogView> d, std::function<void()> c) {
      dialog = std::move(d);
      closed = std::move(c);
      open = true;
    };
    // open is cleared and the callback taken out before it is called. If the callback leads back
    // here, the second call returns at once, so the callback runs at most once for each dialog
    // presented.
    hooks.closeDialog = [this] {
      if (!open) return;
      open = false;
      if (auto c = std::exchange(closed, nullptr)) c();
    };
    // The stroke test expects this colour back in its parts: 0x33, 0x66 and 0x99.
    hooks.foregroundHex = [] { return std::string("#336699"); };
    return std::make_shared<WexoLayerStyleCommands>(std::move(hooks));
  }

  // A white pixel layer over the Background, active.
  std::uint64_t add_layer(skiabridge::WexoDivuzModel& m, const std::string& name = "Sky") {
    std::string error;
    // The first root is taken as the Background, which holds for the fresh documents used here. An
    // id of 0 means the duplication failed. The copy is made active because copy, paste, clear and
    // the stroke calls take no layer id.
    const std::uint64_t background = m.divuzDocument()->layers.roots.front()->id;
    const std::uint64_t id = m.layers().duplicateLayer(background, &name, &error);
    EXPECT_NE(id, 0u) << error;
    m.layers().setActiveLayer(id);
    return id;
  }

  Effects effects(std::uint64_t id) { return model->layers().layerEffects(id).value_or(Effects{}); }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoLayerStyleCommands> commands;
  std::unique_ptr<WexoLayerMaskCommands> masks;
  std::shared_ptr<WexoLayerStyleDialogView> dialog;
  std::function<void()> closed;
  bool open = false;
  std::vector<std::string> errors, recorded;
  int vectorMaskRefreshes = 0;
};

// A preview writes straight into the layer but adds no undo step, so backing out has to restore
// the effects itself. Cancel and closing the window are both tried, and the second pass begins on
// the layer the first one restored.
TEST_F(LayerStyleCommandsTest, preview_then_cancel_or_close_leaves_the_layer_as_it_was) {
  const std::uint64_t id = add_layer(*model);
  const std::string before = snapshot(*model);
  const std::int64_t cursor = model->undoCursor();
  for (const bool viaClose : {false, true}) {
    // The last argument asks for the section's effect to be switched on as the dialog opens. With
    // false the dialog opens without touching the layer, as the OK test relies on.
    commands->showLayerStyle(id, Section::stroke, true);
    ASSERT_TRUE(open);
    ASSERT_TRUE(dialog);
    // Switching on previews at once, before any edit.
    EXPECT_TRUE(WexoLayerStyleDialogView::boolOf(effects(id), "st.on"));
    EXPECT_TRUE(dialog->rowEnabled(WexoLayerStyleDialogView::FxRow::style(Section::stroke)));
    dialog->setDouble("st.size", 9);
    // A filter is added besides the changed size, so backing out must also bring flt.n from 1 back
    // to its earlier state.
    dialog->addFilter(WexoLayerStyleDialogView::addableFilters().front());
    EXPECT_EQ(WexoLayerStyleDialogView::doubleOf(effects(id), "st.size"), 9);
    EXPECT_EQ(WexoLayerStyleDialogView::intOf(effects(id), "flt.n"), 1);
    if (viaClose) {
      // Closing the window does not go through cancel(): only the callback given to present is
      // run, so that callback alone must restore the layer. The exchange empties closed, which
      // rules out a second run.
      open = false;
      std::exchange(closed, nullptr)();
    } else {
      dialog->cancel();
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(snapshot(*model), before) << viaClose;
    EXPECT_EQ(model->undoCursor(), cursor) << viaClose;
  }
  EXPECT_TRUE(recorded.empty());
}

// The first round presses OK without an edit and must leave the undo cursor alone. The second
// makes three edits, which together form one step that a single undo takes back.
TEST_F(LayerStyleCommandsTest, ok_writes_one_layer_style_step_and_nothing_when_nothing_changed) {
  const std::uint64_t id = add_layer(*model);
  const std::string before = snapshot(*model);
  const std::int64_t cursor = model->undoCursor();
  commands->showLayerStyle(id, Section::dropShadow, false);
  ASSERT_TRUE(dialog);
  dialog->ok();
  EXPECT_FALSE(open);
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_EQ(snapshot(*model), before);

  commands->showLayerStyle(id, Section::dropShadow, false);
  dialog->setRowEnabled(WexoLayerStyleDialogView::FxRow::style(Section::dropShadow), true);
  // Percent text is stored on a 0 to 255 scale: 35 percent is 89.25, kept as 89. The angle is
  // brought into range by a full turn: -190 + 360 = 170.
  dialog->editPercent("ds.opacity", "35");
  dialog->editAngle("ds.angle", "-190");
  dialog->ok();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Layer Style");
  const Effects fx = effects(id);
  EXPECT_TRUE(WexoLayerStyleDialogView::boolOf(fx, "ds.on"));
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(fx, "ds.opacity"), 89);
  EXPECT_EQ(WexoLayerStyleDialogView::doubleOf(fx, "ds.angle"), 170);
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(snapshot(*model), before);
  EXPECT_TRUE(errors.empty());
  // Recording is on throughout, so the empty list shows that Layer Style steps are not passed to
  // the recorder.
  EXPECT_TRUE(recorded.empty());
}

TEST_F(LayerStyleCommandsTest, corner_radius_limit_is_half_the_shorter_side_or_250) {
  auto tall = make_document(40, 300);
  // These commands belong to the tall document but present into the fixture's shared dialog. The
  // cancel below is needed before the next showLayerStyle, which would otherwise find a dialog
  // already open.
  auto tallCommands = make_commands(tall);
  tallCommands->showLayerStyle(tall->layers().activeLayerId(), Section::cornerRadius, false);
  ASSERT_TRUE(dialog);
  // The layer is 40 by 300, so the limit is half of 40.
  EXPECT_EQ(dialog->maxCornerRadius, 20);
  dialog->cancel();

  std::string error;
  // An empty group has no bounds.
  const std::uint64_t empty = model->layers().newGroup("Empty", &error);
  ASSERT_NE(empty, 0u) << error;
  commands->showLayerStyle(empty, Section::cornerRadius, false);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->maxCornerRadius, 250);
  dialog->cancel();
  // A dialog already open is only brought forward.
  commands->showLayerStyle(empty, Section::stroke, true);
  auto first = dialog;
  // The second call asks for another section and for it to be switched on, yet it neither replaces
  // the dialog nor sets sa.on, so the request is dropped while a dialog is up.
  commands->showLayerStyle(empty, Section::satin, true);
  EXPECT_EQ(dialog, first);
  EXPECT_FALSE(WexoLayerStyleDialogView::boolOf(effects(empty), "sa.on"));
  dialog->cancel();
}

TEST_F(LayerStyleCommandsTest, copy_paste_and_clear_across_windows_are_one_step_each) {
  const std::uint64_t id = add_layer(*model);
  // The map mixes bool, double and 32-bit integer values. The explicit std::int32_t picks the
  // integer alternative that the colour parts are read with.
  Effects style{{"ds.on", true}, {"ds.size", 12.0}, {"ds.distance", 7.0}, {"ds.r", std::int32_t{200}}};
  ASSERT_TRUE(model->layers().setLayerEffects(id, style, nullptr, nullptr));
  // The clipboard is reached through static functions, so it belongs to no single window. That is
  // what lets the commands of another document paste it below.
  commands->copyLayerStyle();
  ASSERT_TRUE(WexoLayerStyleCommands::hasLayerStyleClipboard());
  EXPECT_EQ(*WexoLayerStyleCommands::layerStyleClipboard(), effects(id));

  auto other = make_document(20, 20);
  const std::uint64_t target = add_layer(*other, "Target");
  auto otherCommands = make_commands(other);
  const std::int64_t cursor = other->undoCursor();
  otherCommands->pasteLayerStyle();
  EXPECT_EQ(other->undoCursor(), cursor + 1);
  EXPECT_EQ(other->undoLabel(), "Paste Layer Style");
  EXPECT_EQ(other->layers().layerEffects(target), model->layers().layerEffects(id));
  // The target already carries the same style, so this paste finds nothing to change and the
  // cursor stays at one past its start.
  otherCommands->pasteLayerStyle();
  EXPECT_EQ(other->undoCursor(), cursor + 1) << "a paste that changes nothing adds no step";

  // The position is taken after the style was set and copied, and is compared only after both
  // clears, so the first clear must account for the single step.
  const std::int64_t here = model->undoCursor();
  commands->clearLayerStyle();
  EXPECT_EQ(model->undoLabel(), "Clear Layer Style");
  const Effects cleared = effects(id);
  // Clearing switches the effect off but keeps its settings: size 12, distance 7 and red 200
  // survive, ready for the effect to be switched on again.
  EXPECT_FALSE(WexoLayerStyleDialogView::boolOf(cleared, "ds.on"));
  EXPECT_EQ(WexoLayerStyleDialogView::doubleOf(cleared, "ds.size"), 12);
  EXPECT_EQ(WexoLayerStyleDialogView::doubleOf(cleared, "ds.distance"), 7);
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(cleared, "ds.r"), 200);
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(cleared, "flt.n"), 0);
  commands->clearLayerStyle();
  EXPECT_EQ(model->undoCursor(), here + 1) << "a clear that changes nothing adds no step";
  // This pins how many entries a clear writes. Adding or dropping a key in the cleared style means
  // changing this number too.
  EXPECT_EQ(WexoLayerStyleCommands::clearedLayerStyle().size(), 12u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(LayerStyleCommandsTest, stroke_palette_calls_send_only_what_changes) {
  // This model has been created but given no document, so there is no layer to describe and the
  // state is empty.
  EXPECT_FALSE(make_commands(skiabridge::WexoDivuzModel::create())->strokeEffectState());
  const std::uint64_t id = add_layer(*model);
  // The opacity starts at 0 so that the later check for 255 can only pass if switching the stroke
  // on raises it.
  ASSERT_TRUE(model->layers().setLayerEffects(id, {{"st.opacity", std::int32_t{0}}}, nullptr, nullptr));
  std::optional<WexoDivuzStrokeFx> state = commands->strokeEffectState();
  ASSERT_TRUE(state);
  // Size and position were not set on the layer, so 3 and 1 are what the palette shows for an
  // untouched stroke.
  EXPECT_EQ(*state, (WexoDivuzStrokeFx{id, "Sky", false, 3, 1}));

  // With neither a size nor a position there is nothing to send, and the call reports false.
  EXPECT_FALSE(commands->applyStrokeEffect(std::nullopt, std::nullopt));
  // A size above zero on a stroke that is off also switches it on, takes the foreground colour and
  // makes it fully opaque. This happens even though 3 is the size already shown.
  ASSERT_TRUE(commands->applyStrokeEffect(3.0, std::nullopt));
  EXPECT_EQ(model->undoLabel(), "Stroke");
  Effects fx = effects(id);
  EXPECT_TRUE(WexoLayerStyleDialogView::boolOf(fx, "st.on"));
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(fx, "st.r"), 0x33);
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(fx, "st.g"), 0x66);
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(fx, "st.b"), 0x99);
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(fx, "st.opacity"), 255);

  // Already on: the colour stays.
  ASSERT_TRUE(model->layers().setLayerEffects(id, {{"st.r", std::int32_t{1}}}, nullptr, nullptr));
  // Red was just set to 1, unlike the foreground's 0x33, so a call that took the foreground colour
  // again would be noticed.
  ASSERT_TRUE(commands->applyStrokeEffect(5.0, std::nullopt));
  EXPECT_EQ(WexoLayerStyleDialogView::intOf(effects(id), "st.r"), 1);
  EXPECT_EQ(WexoLayerStyleDialogView::doubleOf(effects(id), "st.size"), 5);

  // The stored numbers do not follow the order of the names: center is 2 and inside is 1. The
  // unknown "x" runs after inside, must still succeed, and reads back as 1.
  const std::pair<const char*, std::int64_t> positions[] = {{"outside", 0}, {"center", 2}, {"inside", 1}, {"x", 1}};
  for (const auto& [text, stored] : positions) {
    ASSERT_TRUE(commands->applyStrokeEffect(std::nullopt, std::string(text)));
    EXPECT_EQ(commands->strokeEffectState()->position, stored) << text;
  }
  // A size of zero means off. It is not stored as a size: the earlier 5 is still read back.
  ASSERT_TRUE(commands->applyStrokeEffect(0.0, std::nullopt));
  EXPECT_FALSE(commands->strokeEffectState()->enabled);
  EXPECT_EQ(commands->strokeEffectState()->sizePx, 5);
}

TEST_F(LayerStyleCommandsTest, mask_rows_are_one_step_each_undone_and_redone_byte_for_byte) {
  // One menu row under test: the command id, which of the two handlers takes it, what must exist
  // beforehand, and the undo label it has to leave. A null setup means the bare layer is enough.
  struct Row {
    const char* id;
    bool vector;
    std::function<void(LayerStyleCommandsTest&)> setup;
    const char* step;
  };
  const auto with_mask = [](LayerStyleCommandsTest& t) { t.masks->layerMask("mask-hide-all"); };
  const auto with_vmask = [](LayerStyleCommandsTest& t) { t.masks->vectorMask("vmask-reveal-all"); };
  const Row rows[] = {
      {"mask-reveal-all", false, nullptr, "Add Layer Mask"},
      {"mask-hide-all", false, nullptr, "Add Layer Mask"},
      {"mask-reveal-selection", false, [](auto& t) { t.model->selection().selectAll(nullptr); }, "Add Layer Mask"},
      {"mask-hide-selection", false, [](auto& t) { t.model->selection().selectAll(nullptr); }, "Add Layer Mask"},
      {"mask-delete", false, with_mask, "Delete Layer Mask"},
      {"mask-apply", false, with_mask, "Apply Layer Mask"},
      {"mask-toggle", false, with_mask, "Disable Layer Mask"},
      {"mask-toggle", false,
       [](auto& t) {
         // A new mask starts enabled, so the first toggle disables it as part of the setup, and
         // the toggle being measured is the one that enables it.
         t.masks->layerMask("mask-hide-all");
         t.masks->layerMask("mask-toggle");
       },
       "Enable Layer Mask"},
      {"vmask-reveal-all", true, nullptr, "Add Vector Mask"},
      {"vmask-hide-all", true, nullptr, "Add Vector Mask"},
      {"vmask-current-path", true,
       [](auto& t) { t.model->pathsJob().createPathWithData("M1,1L9,1L9,9z", "work", "", "Work Path"); }, "Add Vector Mask"},
      {"vmask-delete", true, with_vmask, "Delete Vector Mask"},
      {"vmask-toggle", true, with_vmask, "Disable Vector Mask"},
  };
  for (const Row& row : rows) {
    // Each row gets a fresh document and undo history, so a mask or path from one row cannot
    // affect the next.
    SetUp();
    add_layer(*model);
    // Calling an empty std::function would throw, so rows without a setup are skipped here.
    if (row.setup) row.setup(*this);
    // The snapshot and cursor are taken after the setup, so the setup's own steps are not counted
    // and one undo must return exactly to this point.
    const std::string before = snapshot(*model);
    const std::int64_t cursor = model->undoCursor();
    if (row.vector) {
      masks->vectorMask(row.id);
    } else {
      masks->layerMask(row.id);
    }
    const std::string after = snapshot(*model);
    // Without this check a command that did nothing would pass the undo and redo comparisons
    // below.
    EXPECT_NE(after, before) << row.id;
    EXPECT_EQ(model->undoCursor(), cursor + 1) << row.id;
    EXPECT_EQ(model->undoLabel(), row.step) << row.id;
    ASSERT_TRUE(model->undo()) << row.id;
    EXPECT_EQ(snapshot(*model), before) << row.id;
    ASSERT_TRUE(model->redo()) << row.id;
    EXPECT_EQ(snapshot(*model), after) << row.id;
    EXPECT_TRUE(errors.empty()) << row.id << ": " << (errors.empty() ? "" : errors.front());
  }
}

// This covers the path behind a vector mask: its outline, its name among existing paths, and the
// refusals that must leave the document as it was.
TEST_F(LayerStyleCommandsTest, vector_mask_paths_are_named_shaped_and_left_out_when_refused) {
  add_layer(*model);
  masks->vectorMask("vmask-reveal-all");
  std::vector<skiabridge::WexoDivuzPathInfo> paths = model->pathsJob().list();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].name, "Vector Mask");
  // The outline follows the canvas clockwise from the top left corner: 40 to the right, 30 down,
  // back to the left edge, then closed.
  EXPECT_EQ(model->pathsJob().pathDataFor(paths[0].pathId), "M0,0L40,0L40,30L0,30z");
  EXPECT_EQ(model->pathsJob().activePathId(), paths[0].pathId);
  EXPECT_EQ(WexoLayerMaskCommands::revealAllPathData(1, 1), "M0,0L1,0L1,1L0,1z");
  EXPECT_EQ(WexoLayerMaskCommands::revealAllPathData(800, 600), "M0,0L800,0L800,600L0,600z");

  // The naming function is given a list holding only the names of interest. All entries share the
  // id "p", since only names should decide the result.
  const auto named = [](std::vector<std::string> names) {
    std::vector<skiabridge::WexoDivuzPathInfo> list;
    for (std::string& n : names) list.push_back({.pathId = "p", .name = std::move(n)});
    return WexoLayerMaskCommands::uniqueVectorMaskPathName(list);
  };
  // The plain name is preferred whenever it is free, even if "Vector Mask 2" is taken; otherwise
  // numbering starts at 2 and takes the first gap. Letter case counts, so "vector mask" does not
  // block "Vector Mask".
  EXPECT_EQ(named({"Vector Mask", "Vector Mask 2"}), "Vector Mask 3");
  EXPECT_EQ(named({"Vector Mask 2"}), "Vector Mask");
  EXPECT_EQ(named({"vector mask"}), "Vector Mask");

  // A binding the model refuses leaves neither a path nor a step.
  const std::string before = snapshot(*model);
  const std::int64_t cursor = model->undoCursor();
  std::string error;
  // No layer has the id 987654, so the binding fails. Failure is told by an empty path id together
  // with a filled error text.
  EXPECT_EQ(model->pathsJob().createVectorMaskPath(987654, "M0,0L0,0z", "Vector Mask 2", "Add Vector Mask", &error),
            "");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(snapshot(*model), before);
  EXPECT_EQ(model->undoCursor(), cursor);

  // Current Path without a Work Path, and an unknown row.
  const int refreshes = vectorMaskRefreshes;
  // The document does hold a path, but it is named "Vector Mask", so it does not count as the Work
  // Path. The refusal gives one error and no refresh call.
  masks->vectorMask("vmask-current-path");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Vector Mask: there is no Work Path");
  EXPECT_EQ(vectorMaskRefreshes, refreshes);
  // Unknown rows are ignored silently: the error count stays at the one from the missing Work
  // Path. The snapshot dates from before the refused binding, so it covers all these refusals
  // together.
  masks->layerMask("mask-invert");
  masks->vectorMask("vmask-invert");
  EXPECT_EQ(snapshot(*model), before);
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace brenlow
