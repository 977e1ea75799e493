// The Pattern palette's and the user patterns' requests on a real master:
// each apply is one undo step that undo takes back to the same text, and
// the tile the document draws holds the preset's pixels.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/patterns/WexoPatternVM.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using Nids = std::vector<std::string>;

// The rect fills the page, and its stroke reaches 2 units inward, so the pixels read in the tests
// lie well inside the fill. Its id "r" is the one that the gradient test collides with.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
    "<rect id=\"r\" data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ffffff\" "
    "stroke=\"#000000\" stroke-width=\"4\"/></svg>";

class PatternApplyMaster : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
    // The pattern requests name no target and work on the selection, so the rect must be selected
    // after the boot and before the first request.
    master().masterScene()->selection = master().masterNodeIdsForNids({"1"});
  }
  void TearDown() override { platform::drain_main_queue(); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  std::string text() { return master().serializeMaster().value_or(""); }
  // The document's pixel (straight RGBA) at x, y.
  std::vector<int> pixel(int x, int y) {
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    svgexport::RenderOptions options;
    options.read_files = false;
    EXPECT_TRUE(svgexport::render_rgba(text(), "", options, &rgba, &w, &h));
    // Four bytes a pixel, row by row: at 50, 25 in a picture 100 wide the offset is (25 × 100 +
    // 50) × 4 = 10200.
    const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
  // Applies the request, checks that the undo cursor moved by exactly one and that the text
  // changed, then undoes it. The document ends as it began, so calls can follow each other in one
  // test.
  void expectOneStep(const nlohmann::json& request, const char* what) {
    SCOPED_TRACE(what);
    const std::string before = text();
    const std::int64_t cursor = master().undoCursor();
    engine->js_set_pattern_fill_a(request);
    EXPECT_EQ(master().undoCursor(), cursor + 1);
    EXPECT_NE(text(), before);
    ASSERT_TRUE(master().undo());
    EXPECT_EQ(text(), before);
  }

  korvi::testing::TempDir dir;
  // The order of these members matters. prefs is built on defaults, and the engine is given
  // pointers to both; being declared last, it releases its hold on the engine first.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(PatternApplyMaster, each_apply_is_one_step_undone_to_the_same_text) {
  WexoPatternVM vm;
  vm.tile.set("pf:horizontal-stripe-5");
  vm.color.set("#FF0000");
  vm.size.set(20);
  expectOneStep(vm.vectorRequest("fill"), "preset on the fill");
  vm.tile.set("checker");
  expectOneStep(vm.vectorRequest("stroke"), "classic tile on the stroke");
  // This pattern has no definitions; the empty text after its markup is where they would be.
  WexoUserPattern user{"U", "User", "<rect width=\"4\" height=\"4\" fill=\"#00ff00\"/>", "", 0, 0, 8, 8,
                       {{"rect", {{"width", "4"}, {"height", "4"}, {"fill", "#00ff00"}}}}, ""};
  expectOneStep(WexoUserPatternStore::applyRequest(user, "fill"), "user pattern");
}

TEST_F(PatternApplyMaster, the_fill_draws_the_preset_tile) {
  WexoPatternVM vm;
  // Horizontal stripe 5 at 20 units a cell: the top half of each cell red.
  vm.tile.set("pf:horizontal-stripe-5");
  vm.color.set("#FF0000");
  vm.size.set(20);
  // Cells start at multiples of 20. y = 25 is 5 into its cell, in the red half; y = 35 is 15 in,
  // in the empty half, where alpha 0 also shows that the rect's white fill was replaced.
  engine->js_set_pattern_fill_a(vm.vectorRequest("fill"));
  EXPECT_EQ(pixel(50, 25), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(50, 35), (std::vector<int>{0, 0, 0, 0})) << "no background: the paper shows through";
  vm.useBackground.set(true);
  vm.background.set("#0000FF");
  // Applied on top of the first pattern, without an undo between. y = 45 is 5 into the cell that
  // starts at 40 and stays red; y = 55 is 15 in and now shows the blue background.
  engine->js_set_pattern_fill_a(vm.vectorRequest("fill"));
  EXPECT_EQ(pixel(50, 45), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(50, 55), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(PatternApplyMaster, a_user_pattern_brings_the_gradient_its_rows_paint_with) {
  // The definitions call their gradient "r", as the document calls its rect:
  // only a fresh id keeps the tile from naming the rect.
  const std::string defs =
      "<linearGradient id=\"r\"><stop offset=\"0\" stop-color=\"#00ff00\"/>"
      "<stop offset=\"1\" stop-color=\"#00ff00\"/></linearGradient>";
  WexoUserPattern user{"U", "User", "<rect width=\"10\" height=\"10\" fill=\"url(#r)\"/>", defs, 0, 0, 10, 10,
                       {{"rect", {{"width", "10"}, {"height", "10"}, {"fill", "url(#r)"}}}}, ""};
  const nlohmann::json request = WexoUserPatternStore::applyRequest(user, "fill");
  // The request carries the definitions unchanged, so the fresh id is given when the engine
  // applies it.
  EXPECT_EQ(request["defs"], defs);
  expectOneStep(request, "user pattern with definitions");
  // expectOneStep has undone its own apply, so the pattern must be applied again before there is
  // anything to draw.
  engine->js_set_pattern_fill_a(request);
  // Both stops are the same green, so the expected colour does not depend on where in the gradient
  // the pixel falls.
  EXPECT_EQ(pixel(50, 50), (std::vector<int>{0, 255, 0, 255}));
  const std::string saved = text();
  // The old reference must be gone from the whole document, since "r" there still names the rect.
  EXPECT_EQ(saved.find("url(#r)"), std::string::npos) << saved;
}

}  // namespace
}  // namespace brenlow
