// The develop view's live plug-in pass on a real camera file: a full-size
// bake once the plug-in is chosen, nothing again for the same state, a
// draft bake while a curve point is dragged and a full one 0.6 s after,
// the bake shown in the preview, a failure that keeps the last bake, and
// nothing left once the plug-in is removed.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskOFXPass.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(DevelopOFXPass, bakes_follow_the_develop_at_draft_and_full_size) {
  const std::filesystem::path camera = camera_file();
  if (camera.empty()) GTEST_SKIP() << "no camera file";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "IMG_6D.dng";
  std::filesystem::copy_file(camera, file);
  // Outlive the view, whose queue may still be baking when the test ends.
  std::mutex mutex;
  std::vector<std::pair<int, int>> sizes;
  std::atomic<bool> failing{false};
  HeskZoriVedEditView view(file);
  view.resize(1200, 800);
  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 90s))
      << view.status();

  // Paints the picture pure red, so the preview shows whose pixels it has.
  view.onRenderOFXPlugin = [&](const std::string& id, float* rgba, int w, int h, const nlohmann::json& params) {
    {
      std::lock_guard hold(mutex);
      sizes.emplace_back(w, h);
    }
    if (failing) return std::string("the plug-in gave up");
    EXPECT_EQ(id, "org.test.red");
    EXPECT_EQ(params.value("amount", nlohmann::json()), nlohmann::json::array({1.0}));
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
      rgba[i * 4] = 1;
      rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
    }
    return std::string();
  };
  const auto bakes = [&] {
    std::lock_guard hold(mutex);
    return sizes.size();
  };
  HeskOFXPass& pass = view.ofxPass();
  const nlohmann::json params = {{"amount", {1.0}}};
  view.setOFXPlugin("org.test.red", params);
  ASSERT_TRUE(run_events_until([&] { return !pass.image().isNull() && !pass.busy(); }, 60s));
  ASSERT_EQ(bakes(), 1u);
  const int fullEdge = std::max(sizes[0].first, sizes[0].second);
  EXPECT_EQ(fullEdge, std::min(HeskOFXPass::kFullEdge, 1224));
  EXPECT_NE(pass.bakeSignature().find("|e1600|iorg.test.red"), std::string::npos) << pass.bakeSignature();

  // The preview shows the bake.
  run_events_for(50ms);
  const QImage shown = view.grab().toImage();
  if (const char* shot = std::getenv("KORVI_OFX_PASS_SHOT")) shown.save(shot);
  const QRectF preview = view.currentLayout().previewRect;
  const QColor centre = shown.pixelColor(preview.center().toPoint() * shown.devicePixelRatio());
  EXPECT_GT(centre.red(), 200);
  EXPECT_LT(centre.green(), 40);

  // The same parameters again bake nothing.
  pass.setParams(params);
  pass.setParams(params);
  run_events_for(300ms);
  EXPECT_EQ(bakes(), 1u);

  // A dragged curve point: a draft bake at once, a full one after the settle.
  view.setToneCurvePoints({0, 0, 0.5f, 0.62f, 1, 1}, true);
  EXPECT_TRUE(pass.interactive());
  ASSERT_TRUE(run_events_until([&] { return bakes() >= 2 && !pass.busy(); }, 30s));
  EXPECT_EQ(std::max(sizes[1].first, sizes[1].second), HeskOFXPass::kDraftEdge);
  ASSERT_TRUE(run_events_until([&] { return bakes() >= 3 && !pass.busy() && !pass.interactive(); }, 30s));
  EXPECT_EQ(std::max(sizes[2].first, sizes[2].second), fullEdge);
  EXPECT_NE(pass.bakeSignature().find("|e1600|"), std::string::npos);

  // A failed render keeps the last bake.
  failing = true;
  const std::string before = pass.bakeSignature();
  view.setToneCurvePoints({0, 0, 0.5f, 0.4f, 1, 1});
  ASSERT_TRUE(run_events_until([&] { return bakes() >= 4 && !pass.busy(); }, 30s));
  EXPECT_FALSE(pass.image().isNull());
  EXPECT_EQ(pass.bakeSignature(), before);

  // Bypassing the Look section stops the pass; removing the plug-in drops the bake.
  failing = false;
  view.setOFXPlugin("", nlohmann::json());
  EXPECT_TRUE(pass.image().isNull());
  EXPECT_FALSE(pass.runs(0));
  ASSERT_TRUE(run_events_until([&] { return !pass.busy(); }, 30s));
  const std::size_t settled = bakes();
  view.setToneCurvePoints({0, 0, 0.5f, 0.55f, 1, 1});
  run_events_for(300ms);
  EXPECT_EQ(bakes(), settled);
}

TEST(DevelopOFXPass, the_signature_names_every_input_of_a_bake) {
  HeskOFXPass::Inputs a;
  const std::string base = HeskOFXPass::signature(a, true, 1600, "org.x");
  EXPECT_EQ(base, HeskOFXPass::signature(a, true, 1600, "org.x"));
  HeskOFXPass::Inputs b = a;
  b.values.adjust[3] = 12;
  HeskOFXPass::Inputs c = a;
  c.preserveHighlights = true;
  HeskOFXPass::Inputs d = a;
  d.values.wheels.luma[2] = 0.5f;
  HeskOFXPass::Inputs e = a;
  e.generation = 7;
  HeskOFXPass::Inputs f = a;
  f.values.sectionsBypassed = 0x02;
  for (const HeskOFXPass::Inputs* changed : {&b, &c, &d, &e, &f})
    EXPECT_NE(HeskOFXPass::signature(*changed, true, 1600, "org.x"), base);
  EXPECT_NE(HeskOFXPass::signature(a, false, 1600, "org.x"), base);
  EXPECT_NE(HeskOFXPass::signature(a, true, 480, "org.x"), base);
  EXPECT_NE(HeskOFXPass::signature(a, true, 1600, "org.y"), base);
  EXPECT_TRUE(base.ends_with("|e1600|iorg.x")) << base;
}

// The bake is shown undeveloped, so the host's display lattice is applied
// to it as the develop applies it to its own picture.
TEST(DevelopOFXPass, the_shown_bake_goes_through_the_hosts_display_lattice) {
  const std::filesystem::path camera = camera_file();
  if (camera.empty()) GTEST_SKIP() << "no camera file";
  ensure_qt_test_application();
  HeskZoriVedEditView view(camera);
  view.resize(1200, 800);
  view.show();
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 90s))
      << view.status();
  view.onRenderOFXPlugin = [](const std::string&, float* rgba, int w, int h, const nlohmann::json&) {
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
      rgba[i * 4] = 1;
      rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
    }
    return std::string();
  };
  view.setOFXPlugin("org.test.red", nlohmann::json::object());
  HeskOFXPass& pass = view.ofxPass();
  ASSERT_TRUE(run_events_until([&] { return !pass.image().isNull() && !pass.busy(); }, 60s));
  const auto centre = [&view] {
    run_events_for(50ms);
    const QImage shown = view.grab().toImage();
    return shown.pixelColor(view.currentLayout().previewRect.center().toPoint() * shown.devicePixelRatio());
  };
  EXPECT_GT(centre().red(), 200);
  // A lattice that trades red for blue.
  std::vector<float> swap;
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) swap.insert(swap.end(), {float(b), float(g), float(r)});
  view.setHostDisplayLUT(swap, 2);
  ASSERT_TRUE(run_events_until([&] { return !pass.busy(); }, 60s));
  QColor seen = centre();
  EXPECT_LT(seen.red(), 40);
  EXPECT_GT(seen.blue(), 200);
  // Without the lattice the bake shows as the plug-in made it.
  view.setHostDisplayLUT({}, 0);
  seen = centre();
  EXPECT_GT(seen.red(), 200);
  EXPECT_LT(seen.blue(), 40);
}

}  // namespace
}  // namespace brenlow
