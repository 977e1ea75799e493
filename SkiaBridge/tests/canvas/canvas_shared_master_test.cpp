// Two canvases on one master: what either does shows in both, and neither
// a queued render nor a destructor reaches a model that went away.
#include <gtest/gtest.h>

#include <memory>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using Host = testing::CanvasTestHost;

// The tests look for x in the serialized text: 10 at first, and 10 + 5 = 15 after the nudge.
constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='10' y='10' width='30' height='20' fill='#FF0000'/></g></svg>";

// Posted work may post more (a change posts a redraw): run it all.
void settle() {
  // A round that ran nothing ends the loop. The limit of 16 keeps work that posts itself again
  // from hanging the test.
  for (int round = 0; round < 16 && platform::drain_main_queue() > 0; ++round) {
  }
}

// Members are destroyed from the last up: both canvases, then the model, then the hosts the
// canvases point to. The tests that reset a member early break this order on purpose.
struct TwoWindows {
  Host mainHost, gpuHost;
  std::shared_ptr<WexoSkiaModel> model = std::make_shared<WexoSkiaModel>();
  std::shared_ptr<WexoSkiaView> main = WexoSkiaView::create(&mainHost);
  std::shared_ptr<WexoSkiaView> gpu = WexoSkiaView::create(&gpuHost);
  TwoWindows() {
    model->loadMasterSVG(kDoc);
    main->setMasterModel(model);
    gpu->setMasterModel(model);
    settle();
  }
};


}  // namespace

TEST(SharedMaster, an_edit_in_either_canvas_shows_in_both_and_undo_from_the_other_reverts_it) {
  TwoWindows w;
  // Both canvases must show the model's own scene, not a copy, or an edit could not reach both.
  ASSERT_EQ(w.main->scene(), w.model->masterScene());
  ASSERT_EQ(w.gpu->scene(), w.model->masterScene());
  // Taken after the fixture has settled, so a higher count later comes from the edit. The checks
  // ask for more frames, not for an exact number.
  const int mainFrames = w.mainHost.frames;
  const int gpuFrames = w.gpuHost.frames;
  ASSERT_TRUE(w.model->masterNudgeSelection({"1"}, 5, 0));
  settle();
  EXPECT_GT(w.mainHost.frames, mainFrames) << "the main window redraws the edit";
  EXPECT_GT(w.gpuHost.frames, gpuFrames) << "the second window redraws the edit";
  const std::string moved = *w.model->serializeMaster();
  EXPECT_NE(moved.find("x='15'"), std::string::npos) << moved;
  ASSERT_TRUE(w.model->undo());
  settle();
  EXPECT_NE(w.model->serializeMaster()->find("x='10'"), std::string::npos);
  EXPECT_EQ(w.gpu->scene(), w.model->masterScene());
}

TEST(SharedMaster, closing_the_document_with_renders_queued_on_both_canvases_reaches_no_freed_model) {
  TwoWindows w;
  w.main->setNeedsRender();
  w.gpu->setNeedsRender();
  ASSERT_TRUE(w.gpu->painter().renderScheduled());
  // This drops the last owner. The null masterModel below shows that the bindings do not keep the
  // model alive.
  w.model.reset();  // the document closes; both renders are still queued
  settle();
  EXPECT_EQ(w.main->masterModel(), nullptr);
  EXPECT_EQ(w.gpu->scene(), nullptr);
  EXPECT_FALSE(w.gpu->isSkiaMaster());
  w.gpu.reset();
  w.main.reset();
}

TEST(SharedMaster, a_canvas_outliving_its_model_is_destroyed_without_touching_it) {
  Host host;
  auto model = std::make_shared<WexoSkiaModel>();
  model->loadMasterSVG(kDoc);
  auto canvas = WexoSkiaView::create(&host);
  canvas->setMasterModel(model);
  // Nothing has been drained since the binding, so work it may have queued meets neither the model
  // nor the canvas when settle runs.
  model.reset();
  canvas.reset();  // the destructor alone meets the gone model
  settle();
}

TEST(SharedMaster, a_queued_task_that_frees_a_canvas_leaves_the_other_bound_and_drawing) {
  TwoWindows w;
  svgscene::Scene* scene = w.model->masterScene();
  // The raw scene pointer stays good because w.model is held to the end of the test. The count
  // includes the observers of both canvases.
  const std::size_t withBoth = scene->observers.size();
  w.gpu->setNeedsRender();
  // The render is queued ahead of the task that frees its canvas. The task captures w by
  // reference, so it has to run before the test returns, which settle sees to.
  platform::main_queue_post([&w] { w.gpu.reset(); });
  settle();
  EXPECT_LT(scene->observers.size(), withBoth) << "the freed canvas unregistered from the live scene";
  const int frames = w.mainHost.frames;
  ASSERT_TRUE(w.model->masterNudgeSelection({"1"}, 1, 1));
  settle();
  EXPECT_GT(w.mainHost.frames, frames);
}

TEST(SharedMaster, rebinding_the_same_model_keeps_the_binding_and_a_new_one_replaces_it) {
  TwoWindows w;
  svgscene::Scene* scene = w.model->masterScene();
  const std::size_t observers = scene->observers.size();
  w.gpu->setMasterModel(w.model);
  // An unchanged count shows that binding the same model again does not register a second time.
  EXPECT_EQ(scene->observers.size(), observers);
  auto other = std::make_shared<WexoSkiaModel>();
  other->loadMasterSVG(kDoc);
  w.gpu->setMasterModel(other);
  EXPECT_EQ(w.gpu->scene(), other->masterScene());
  // One canvas accounts for three observers, so moving it to the other model takes three off this
  // scene while the main canvas keeps its own. A change in what a canvas registers has to change
  // this number.
  EXPECT_EQ(scene->observers.size(), observers - 3);
  w.gpu->setMasterModel(nullptr);
  EXPECT_EQ(other->masterScene()->observers.size(), 0u);
}

}  // namespace skiabridge
