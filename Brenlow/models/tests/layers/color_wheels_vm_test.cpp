// The Color Wheels palette's model over real raster documents: what it
// targets and says by mode and layer, the 29-number vector, pixel grades on
// Apply as one step, a Color Wheels layer written after its pause, and that
// layer's picture equal to the destructive command on a duplicate.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/palettes/WexoColorWheelsVM.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

std::shared_ptr<skiabridge::WexoDivuzModel> document(int mode, std::uint32_t fill) {
  platform::mark_main_thread();
  skiabridge::WexoDivuzModel::initializeClass();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, mode, 1, fill, &error)) << error;
  return model;
}

TEST(ColorWheelsVM, TargetsAndNotesFollowTheModeAndTheActiveLayer) {
  WexoColorWheelsVM vm;
  vm.retarget();
  EXPECT_EQ(vm.statusNote(), "No photo document");
  EXPECT_FALSE(vm.canApply());
  struct Case {
    int mode;
    bool canApply, chroma;
    std::string note;
  };
  const Case cases[] = {
      {3, true, true, ""},
      {1, true, false, "Tonal wheels only (Grayscale)"},
      {4, false, false, "CMYK documents are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto model = document(c.mode, 0x807060);
    vm.bind(model);
    EXPECT_TRUE(vm.isDivuz());
    EXPECT_EQ(vm.canApply(), c.canApply);
    EXPECT_EQ(vm.chromaEnabled(), c.chroma);
    EXPECT_EQ(vm.statusNote(), c.note);
    EXPECT_FALSE(vm.target().adjustment);
  }
  // Another kind of adjustment layer is not a pixel layer.
  auto rgb = document(3, 0x807060);
  std::string error;
  ASSERT_NE(rgb->adjustments().newAdjustmentLayer("invert", adjustmentArgsJSON("invert", 3, nlohmann::json::object()),
                                                  "", &error),
            0u)
      << error;
  vm.bind(rgb);
  EXPECT_EQ(vm.statusNote(), "Select a pixel layer");
  EXPECT_FALSE(vm.canApply());
}

TEST(ColorWheelsVM, TheVectorHoldsTheWheelsThenTheGlobalValuesInOrder) {
  WexoColorWheelsVM vm;
  EXPECT_TRUE(vm.isIdentity());
  vm.setWheelPosition(0, 0.70149, -0.70151);
  vm.setWheelPosition(3, 3, 4);  // outside the disc: back on the rim
  const std::array<double, 29> v = vm.values();
  EXPECT_EQ(v[0], 0.701);
  EXPECT_EQ(v[4], -0.702);
  EXPECT_EQ(v[3], 0.6);
  EXPECT_EQ(v[7], 0.8);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(v[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_EQ(v[20], 0.12);
  EXPECT_EQ(v[21], 0.22);
  EXPECT_EQ(v[22], 0.22);
  EXPECT_EQ(v[26], 1);
  EXPECT_FALSE(vm.isIdentity());
  const nlohmann::json record = adjustmentParamsObject(vm.paramsData());
  EXPECT_EQ(record["kind"], "color-wheels");
  EXPECT_EQ(record["mode"], 3);
  EXPECT_EQ(record["values"].size(), 29u);
  vm.resetWheel(5);
  EXPECT_FALSE(vm.isIdentity());
  vm.resetWheel(0);
  vm.resetWheel(3);
  EXPECT_TRUE(vm.isIdentity());
  platform::drain_main_queue();
}

TEST(ColorWheelsVM, ApplyGradesThePixelLayerAsOneStepAndReturnsToNeutral) {
  auto model = document(3, 0x808080);
  WexoColorWheelsVM vm;
  vm.bind(model);
  const std::int64_t cursor = model->undoCursor();
  vm.apply();  // neutral: nothing
  EXPECT_EQ(model->undoCursor(), cursor);
  vm.setWheelPosition(3, 0.5, 0);
  // Without a canvas no preview arms; the grade still applies.
  platform::run_main_queue_for(std::chrono::milliseconds(60));
  vm.apply();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Color Wheels");
  EXPECT_TRUE(vm.isIdentity());
  EXPECT_FALSE(vm.previewArmed());
}

TEST(ColorWheelsVM, ALayersPictureEqualsTheCommandOnADuplicate) {
  auto layered = document(3, 0x9A6F52);
  auto flat = document(3, 0x9A6F52);
  WexoColorWheelsVM vm;
  vm.bind(layered);
  vm.setWheelPosition(3, -0.3, 0.4);
  vm.setWheelPosition(0, 0.2, 0.1);
  const std::optional<std::uint64_t> id = vm.createLayer();
  ASSERT_TRUE(id.has_value());
  EXPECT_TRUE(vm.target().adjustment);
  EXPECT_EQ(layered->adjustments().adjustmentLayerKind(*id), "color-wheels");

  // An edit on the layer is written once after its pause; a new model
  // reading the layer gets the same numbers.
  const std::int64_t cursor = layered->undoCursor();
  vm.setWheelPosition(3, 0.1, 0.25);
  platform::run_main_queue_for(std::chrono::milliseconds(100));
  EXPECT_EQ(layered->undoCursor(), cursor);
  platform::run_main_queue_for(std::chrono::milliseconds(300));
  EXPECT_EQ(layered->undoCursor(), cursor + 1);
  EXPECT_EQ(layered->undoLabel(), "Color Wheels Layer");
  WexoColorWheelsVM reader;
  reader.bind(layered);
  EXPECT_TRUE(reader.target().adjustment);
  EXPECT_EQ(reader.values(), vm.values());
  vm.endPreview();

  // The layer's picture, flattened, against the graded duplicate: the same
  // bytes, and the same pixels to ImageMagick.
  const std::array<double, 29> v = vm.values();
  std::string error;
  ASSERT_TRUE(flat->adjustments().colorWheels(v.data(), "Color Wheels", &error)) << error;
  ASSERT_TRUE(layered->layers().flatten(&error)) << error;
  korvi::testing::TempDir dir;
  ASSERT_TRUE(layered->files().writePNGToURL(dir / "layer.png", &error)) << error;
  ASSERT_TRUE(flat->files().writePNGToURL(dir / "command.png", &error)) << error;
  ASSERT_TRUE(document(3, 0x9A6F52)->files().writePNGToURL(dir / "plain.png", &error)) << error;
  std::string a, b, plain;
  ASSERT_TRUE(platform::read_file(dir / "layer.png", &a));
  ASSERT_TRUE(platform::read_file(dir / "command.png", &b));
  ASSERT_TRUE(platform::read_file(dir / "plain.png", &plain));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, plain);
  if (korvi::testing::program_on_path("compare")) {
    std::string out;
    // AE prints the count of differing pixels on standard error.
    korvi::testing::run_program_output({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1",
                                        (dir / "layer.png").string(), (dir / "command.png").string()},
                                       &out);
    EXPECT_EQ(out, "0");
    korvi::testing::run_program_output({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1",
                                        (dir / "layer.png").string(), (dir / "plain.png").string()},
                                       &out);
    EXPECT_NE(out, "0") << "the check can fail";
  }
}

}  // namespace
}  // namespace brenlow
