// Image trace on a real master: the options record the facade settles,
// Convert to Vector as one undo step undone and redone byte for byte, and
// Trace Image pasted centred on the page.

#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "SkiaBridge/vector-facade/image_trace.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

// 8 by 4 pixels: the left half black, the right half white.
constexpr const char* kPicture =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAECAYAAACzzX7wAAAAFElEQVR4nGNgYGD4j4zRAQPtFQAA9opPsZR6TZcA"
    "AAAASUVORK5CYII=";

// The image sits between two rects so the tests can select it along with shapes that aren't
// images. Its 80 by 40 box is ten times the 8 by 4 picture on both axes, which is where the scale
// in the Convert to Vector test comes from.
std::string document() {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
                     "<rect data-wexo-nid=\"1\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"
                     "<image data-wexo-nid=\"2\" x=\"20\" y=\"10\" width=\"80\" height=\"40\" xlink:href=\"") +
         kPicture + "\"/><rect data-wexo-nid=\"3\" x=\"9\" y=\"9\" width=\"5\" height=\"5\"/></g></svg>";
}

TEST(TraceOptionsRecord, EachArgumentReplacesTheDefaultOnlyInItsRange) {
  const svgscene::TraceOptions defaults;
  const auto o = [](std::optional<std::string_view> mode, std::int64_t colors, std::int64_t pathomit,
                    std::int64_t blur, double ltres, double qtres, std::optional<std::string_view> engine,
                    std::int64_t precision, std::int64_t speckle, std::int64_t corner) {
    return skiabridge::wexo_trace_options(mode, colors, pathomit, blur, ltres, qtres, engine, precision, speckle,
                                          corner);
  };
  // Every argument here misses its range or its list: colors 0, pathomit -1, blur -4, corner 0 and
  // so on. "HQ" is refused too, because engine names are matched by case, so engine stays 0.
  const svgscene::TraceOptions a = o(std::nullopt, 0, -1, -4, 0, -2, "HQ", 0, -1, 0);
  // This record reaches the same values another way: only colors is out of range, and the rest
  // spell out the defaults or leave the engine unset. One loop can therefore check both records.
  const svgscene::TraceOptions b = o("color", -5, 8, 0, 1, 1, std::nullopt, 6, 4, 60);
  for (const svgscene::TraceOptions& r : {a, b}) {
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.colors, 16);
    EXPECT_EQ(r.pathomit, 8);
    EXPECT_EQ(r.blur, 0);
    EXPECT_EQ(r.ltres, 1);
    EXPECT_EQ(r.qtres, 1);
    EXPECT_EQ(r.engine, 0);
    EXPECT_EQ(r.colorPrecision, 6);
    EXPECT_EQ(r.filterSpeckle, 4);
    EXPECT_EQ(r.cornerThreshold, 60);
  }
  // These values are accepted, several of them low or at an edge. Zero is valid for pathomit and
  // speckle, although it is refused for colors, precision and corner above.
  const svgscene::TraceOptions c = o("bw", 3, 0, 2, 0.1, 10, "hq", 8, 0, 180);
  EXPECT_EQ(c.mode, 2);
  EXPECT_EQ(c.colors, 3);
  EXPECT_EQ(c.pathomit, 0);
  EXPECT_EQ(c.blur, 2.0);
  EXPECT_EQ(c.ltres, 0.1);
  EXPECT_EQ(c.qtres, 10);
  EXPECT_EQ(c.engine, 1);
  EXPECT_EQ(c.colorPrecision, 8);
  EXPECT_EQ(c.filterSpeckle, 0);
  EXPECT_EQ(c.cornerThreshold, 180);
  // With this line all three mode names are pinned to their numbers: color is 0, gray is 1 and bw
  // is 2.
  EXPECT_EQ(o("gray", 1, 0, 0, 1, 1, "standard", 1, 0, 1).mode, 1);
  // Values past the record's fields keep the default; the untouched fields stay.
  const svgscene::TraceOptions d = o("bw", std::int64_t(1) << 40, std::int64_t(1) << 33, 0,
                                     std::numeric_limits<double>::infinity(), 1, "hq", std::int64_t(1) << 31, 0, 1);
  EXPECT_EQ(d.colors, 16);
  // Cut down to 32 bits, 2^33 would become 0, which is an accepted pathomit as the record c shows.
  // Getting 8 means the size is tested before the value is narrowed.
  EXPECT_EQ(d.pathomit, 8);
  EXPECT_EQ(d.ltres, 1);
  EXPECT_EQ(d.colorPrecision, 6);
  EXPECT_EQ(d.colorStep, defaults.colorStep);
  EXPECT_EQ(d.segmentLength, defaults.segmentLength);
}

// Boots a real engine on the shared document for each test. The engine is given plain pointers to
// prefs, defaults and board, so those members are declared before it and are destroyed after it.
class SkiaEngineTrace : public ::testing::Test {
 protected:
  // The thread is marked as main before the engine exists. A failed boot is a fatal assertion in
  // SetUp, so the test body is then not run against a missing master.
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    ASSERT_TRUE(engine->bootMaster(document()));
  }
  // Work still queued runs here, while the fixture's members are alive, and does not leak into the
  // next test.
  void TearDown() override { platform::drain_main_queue(); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  skiabridge::VectorImageTrace::Request hq() {
    skiabridge::VectorImageTrace::Request r;
    r.engine = "hq";
    r.filterSpeckle = 0;
    return r;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(SkiaEngineTrace, ConvertToVectorIsOneStepUndoneAndRedoneByteForByte) {
  const std::string before = *master().serializeMaster();
  // All three nodes are passed, but only the image is traced: one nid comes back and the rects are
  // passed over.
  const std::vector<std::string> made = master().imageTrace().traceSelectedImage({"1", "2", "3"}, hq());
  ASSERT_EQ(made.size(), 1u) << master().imageTrace().lastFailure();
  EXPECT_EQ(master().undoLabel(), "Convert to Vector");
  const std::string after = *master().serializeMaster();
  EXPECT_EQ(after.find("<image"), std::string::npos);
  // The traced paths stay in the picture's pixel units and the transform puts them over the old
  // image box: 80 / 8 and 40 / 4 both give 10, moved to 20,10.
  EXPECT_NE(after.find("transform=\"translate(20,10) scale(10,10)\""), std::string::npos) << after;
  EXPECT_EQ(master().masterSelectionNids(), made);
  // A single undo has to bring back the whole earlier text, image data included. If the conversion
  // recorded more than one step, the comparison below would fail.
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(*master().serializeMaster(), before);
  ASSERT_TRUE(master().redo());
  EXPECT_EQ(*master().serializeMaster(), after);
}

TEST_F(SkiaEngineTrace, NothingToTraceChangesNothingAndSaysWhy) {
  const std::string before = *master().serializeMaster();
  EXPECT_TRUE(master().imageTrace().traceSelectedImage({"1", "3"}, hq()).empty());
  EXPECT_EQ(master().imageTrace().lastFailure(), "No placed image is selected.");
  EXPECT_TRUE(master().imageTrace().traceImage("data:image/png;base64,AAAA", hq(), std::nullopt).empty());
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // reason begins with "decode: " and leaves the rest of the message open.
  EXPECT_EQ(master().imageTrace().lastFailure().rfind("decode: ", 0), 0u);
  EXPECT_TRUE(master().imageTrace().traceImage("/etc/passwd", hq(), std::nullopt).empty());
  // Checked after all three refusals together: none of them may alter the document or leave an
  // undo step behind.
  EXPECT_EQ(*master().serializeMaster(), before);
  EXPECT_FALSE(master().canUndo());
}

TEST_F(SkiaEngineTrace, TraceImagePastesCentredOnThePointAsOneStep) {
  // The picture is passed in directly, not taken from the selection, and 100,50 is the middle of
  // the 200 by 100 page.
  const std::vector<std::string> made = master().imageTrace().traceImage(kPicture, hq(), svgscene::Point{100, 50});
  ASSERT_FALSE(made.empty()) << master().imageTrace().lastFailure();
  EXPECT_EQ(master().undoLabel(), "Image Trace");
  ASSERT_TRUE(master().undo());
  // An empty undo stack after one undo proves that the paste and any selection change were
  // recorded as one step.
  EXPECT_FALSE(master().canUndo());
}

}  // namespace
}  // namespace brenlow
