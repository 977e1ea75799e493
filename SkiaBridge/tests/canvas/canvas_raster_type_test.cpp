// The Type tools in a raster image: a click types live text in the paths
// scene that becomes a type layer when the edit ends, a Type click or a Move
// double click on a type layer reopens it, and the whole road undoes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/document_state.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

class CanvasRasterTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    wexo_install_text_measure();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    canvas_->onSelectTool = [this](const std::string& t) { canvas_->setActiveTool(t); };
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(400, 200, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    canvas_->setZoom(1 / canvas_->fitPointsPerUnit(), {0, 0});
    platform::drain_main_queue();
  }
  void TearDown() override {
    canvas_->setActiveTool("movelayer");
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  bool haveFonts() {
    svgscene::TextEngine* e = wexo_shared_text_engine();
    return e && e->ready();
  }
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = canvas_->cameraMatrix();
    const double s = canvas_->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  void click(double x, double y, int clicks = 1) {
    canvas_->pointerDown(at(x, y), false, false, false, clicks);
    canvas_->pointerUp(at(x, y), false, false, false);
    platform::drain_main_queue();
  }
  void type(const std::string& text) {
    for (char c : text) {
      VectorKeyEvent e;
      e.code = VectorKeyCode::other;
      e.characters = std::string(1, c);
      canvas_->vectorCommands().vectorKeyDown(e);
    }
  }
  void escape() {
    VectorKeyEvent e;
    e.code = VectorKeyCode::escape;
    canvas_->vectorCommands().vectorKeyDown(e);
    platform::drain_main_queue();
  }
  TextTool* tool() { return canvas_->toolAs<TextTool>(); }
  std::size_t liveTexts() {
    std::size_t n = 0;
    for (const svgscene::Node& child : model_->pathsJob().scene()->svg_root()->children)
      n += child.kind == svgscene::ElementKind::text ? 1 : 0;
    return n;
  }
  const photodoc::SmartObjectLayer* typeLayer(std::uint64_t id) {
    const photodoc::Layer* layer = model_->divuzDocument()->layers.find(id);
    return layer != nullptr && layer->kind() == photodoc::kSmartObjectLayer
               ? static_cast<const photodoc::SmartObjectLayer*>(layer)
               : nullptr;
  }
  std::string state() { return photodoc::testing::DocumentState::of(*model_->divuzDocument()); }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(CanvasRasterTypeTest, typed_text_becomes_a_type_layer_that_a_type_click_and_a_move_double_click_reopen) {
  if (!haveFonts()) GTEST_SKIP() << "no fonts to shape with";
  const std::string blank = state();
  canvas_->setActiveTool("text");
  click(40, 100);
  ASSERT_NE(tool(), nullptr);
  ASSERT_TRUE(tool()->session().active());
  EXPECT_EQ(liveTexts(), 1u);
  type("Hello");
  // Space types while the text is edited; it pans otherwise.
  EXPECT_FALSE(canvas_->navigation().spaceKey(true, false));
  escape();
  EXPECT_EQ(liveTexts(), 0u);
  const std::uint64_t layer = model_->divuzDocument()->active_layer;
  ASSERT_NE(typeLayer(layer), nullptr);
  EXPECT_EQ(typeLayer(layer)->name, "Hello");
  EXPECT_EQ(model_->historyLabels().back(), "Type");
  EXPECT_EQ(model_->typeLayers().typeLayerAt(45, 95), layer);

  // A Type click on the layer opens its text in place.
  click(45, 95);
  ASSERT_TRUE(tool()->session().active());
  EXPECT_EQ(liveTexts(), 1u);
  EXPECT_EQ(typeLayer(layer), nullptr);
  EXPECT_EQ(model_->historyLabels().back(), "Edit Type");
  type("!");
  // A press beside the text ends the edit: a new type layer.
  canvas_->setActiveTool("movelayer");
  EXPECT_EQ(liveTexts(), 0u);
  const std::uint64_t again = model_->divuzDocument()->active_layer;
  ASSERT_NE(typeLayer(again), nullptr);
  // The caret went where the click fell, before the "H".
  EXPECT_EQ(typeLayer(again)->name, "!Hello");

  // The Move tool's double click opens it with the Type tool.
  click(45, 95);
  click(45, 95, 2);
  ASSERT_NE(tool(), nullptr);
  EXPECT_TRUE(tool()->session().active());
  EXPECT_EQ(liveTexts(), 1u);
  escape();
  EXPECT_EQ(liveTexts(), 0u);
  // So does the white arrow's.
  canvas_->setActiveTool("directselect");
  click(45, 95);
  click(45, 95, 2);
  ASSERT_NE(tool(), nullptr);
  EXPECT_TRUE(tool()->session().active());
  escape();
  EXPECT_EQ(liveTexts(), 0u);

  // Every step undoes back to the blank image.
  while (model_->canUndo()) ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), blank);
  EXPECT_EQ(liveTexts(), 0u);
}

TEST_F(CanvasRasterTypeTest, the_text_typed_on_the_image_takes_the_edit_commands_from_the_image) {
  if (!haveFonts()) GTEST_SKIP() << "no fonts to shape with";
  std::vector<std::string> imageActions;
  canvas_->onDivuzEditAction = [&](const std::string& action) {
    imageActions.push_back(action);
    return true;
  };
  canvas_->onDivuzEditValidate = [](const std::string&) { return true; };
  canvas_->setActiveTool("text");
  click(40, 100);
  ASSERT_TRUE(tool() && tool()->session().active());
  type("Hello");
  tool()->session().setCaret(1, false);
  EXPECT_FALSE(canvas_->editCommands().validateMenuItem("copy:").enabled) << "no characters selected";
  EXPECT_FALSE(canvas_->editCommands().divuzEditValidate("copy"));
  tool()->session().setCaret(5, true);
  EXPECT_TRUE(canvas_->editCommands().validateMenuItem("cut:").enabled);
  canvas_->editCommands().editCommand("cut");
  EXPECT_EQ(tool()->session().content(), "H");
  canvas_->selectionHost().menuSelectAll();
  EXPECT_EQ(tool()->session().selectedString(), "H");
  EXPECT_TRUE(imageActions.empty()) << "the image's own Cut waits for the edit to end";
  escape();
  canvas_->setActiveTool("movelayer");
  canvas_->editCommands().editCommand("copy");
  EXPECT_EQ(imageActions, std::vector<std::string>{"copy"});
}

TEST_F(CanvasRasterTypeTest, an_untyped_sample_is_kept_as_a_layer_and_the_window_hears_the_text) {
  if (!haveFonts()) GTEST_SKIP() << "no fonts to shape with";
  std::vector<std::string> notices;
  canvas_->onNativeTextEdit = [&](const std::string&, const std::string& text, std::int64_t caret) {
    notices.push_back(text + "@" + std::to_string(caret));
  };
  const std::int64_t layers = model_->layerCount();
  canvas_->setActiveTool("text");
  click(40, 100);
  escape();
  // A Type click in an image keeps its sample as a type layer.
  EXPECT_EQ(model_->layerCount(), layers + 1);
  EXPECT_EQ(liveTexts(), 0u);
  EXPECT_TRUE(notices.empty());
  // An abandoned empty text goes; the edit is written back to the window,
  // as no master takes it.
  click(40, 160);
  type("ab");
  EXPECT_EQ(notices, (std::vector<std::string>{"a@1", "ab@2"}));
  // A Move double click where no type layer is does nothing of the kind.
  canvas_->setActiveTool("movelayer");
  click(300, 30);
  click(300, 30, 2);
  EXPECT_EQ(tool(), nullptr);
}

TEST_F(CanvasRasterTypeTest, undo_while_typing_takes_back_the_typing_and_keeps_the_step_before) {
  if (!haveFonts()) GTEST_SKIP() << "no fonts to shape with";
  // What the window's Edit > Undo ends in.
  canvas_->onDocumentUndo = [this] { model_->undo(); };
  canvas_->setActiveTool("text");
  click(40, 100);
  ASSERT_NE(tool(), nullptr);
  const std::string sample = tool()->session().content();
  const std::int64_t cursor = model_->undoCursor();
  const std::string label = model_->undoLabel();
  type("Hello");
  canvas_->editCommands().undo();
  platform::drain_main_queue();
  EXPECT_EQ(model_->undoCursor(), cursor) << "the typing was its own step and that step was undone";
  EXPECT_EQ(model_->undoLabel(), label);
  EXPECT_EQ(liveTexts(), 1u) << "the new text stays";
  ASSERT_NE(tool(), nullptr);
  ASSERT_TRUE(tool()->session().active());
  EXPECT_EQ(tool()->session().content(), sample);
}

}  // namespace

}  // namespace skiabridge
