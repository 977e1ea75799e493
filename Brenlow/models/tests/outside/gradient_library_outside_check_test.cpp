// GRD libraries and gradient exports against outside tools: version 3 and 5
// libraries written by a python3 peer from the public layout import alike,
// the peer reads our version 5 back, JSON exports pass jq, and a raster
// Apply across 256 × 1 pixels matches ImageMagick's gradient. A missing tool
// skips its check.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/gradients/WexoGradientLibraryFiles.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// Checks gradient import, export and painting against programs that share no code with them. A
// python3 script writes libraries for our reader and reads back what our exporter wrote, so both
// directions are covered, and jq tests the JSON export. The last check compares a painted row of
// pixels with ImageMagick's. Files pass between the programs through the fixture's temporary
// directory, and each run must succeed before its output is read.
constexpr const char* kPython = "/usr/bin/python3";
// Joined as adjacent string literals, so the build macro has to expand to a quoted path. The
// script is found whatever directory the test runs in.
const std::string kPeer = KORVI_SOURCE_DIR "/Brenlow/models/tests/grd_peer.py";

class GradientLibraryOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }
  korvi::testing::TempDir dir;
};

TEST_F(GradientLibraryOutsideCheck, VersionThreeAndFiveFromThePeerImportAlike) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "python3 is not installed";
  std::string error;
  // Leaves v3.grd and v5.grd in the temporary directory, written by the same script, so the two
  // imports can be compared field by field.
  for (const char* version : {"3", "5"}) {
    ASSERT_TRUE(korvi::testing::run_program({kPython, kPeer, "write", version, (dir / (std::string("v") + version + ".grd")).string()},
                                            {}, &error))
        << error;
  }
  std::vector<std::uint8_t> v3, v5;
  ASSERT_TRUE(platform::read_file(dir / "v3.grd", &v3));
  ASSERT_TRUE(platform::read_file(dir / "v5.grd", &v5));
  const auto a = WexoGRDLibrary::read(v3), b = WexoGRDLibrary::read(v5);
  EXPECT_EQ(a.message, std::nullopt);
  EXPECT_EQ(b.message, std::nullopt);
  EXPECT_EQ(a.version, 3);
  EXPECT_EQ(b.version, 5);
  // These sizes are asserted, not just expected, because the loops below index both lists with the
  // same counter.
  ASSERT_EQ(a.gradients.size(), 2u);
  ASSERT_EQ(b.gradients.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    EXPECT_EQ(a.gradients[g].name, b.gradients[g].name);
    ASSERT_EQ(a.gradients[g].colorStops.size(), b.gradients[g].colorStops.size());
    for (std::size_t s = 0; s < a.gradients[g].colorStops.size(); ++s) {
      const auto& x = a.gradients[g].colorStops[s];
      const auto& y = b.gradients[g].colorStops[s];
      EXPECT_EQ(x.color, y.color) << g << " " << s;
      // Colours must agree exactly, while locations may differ by 1/4096, about 0.00024, and
      // midpoints by a hundredth.
      EXPECT_NEAR(x.location, y.location, 1.0 / 4096);
      EXPECT_NEAR(x.midpoint, y.midpoint, 0.01);
    }
    ASSERT_EQ(a.gradients[g].opacityStops.size(), b.gradients[g].opacityStops.size());
    for (std::size_t s = 0; s < a.gradients[g].opacityStops.size(); ++s) {
      EXPECT_NEAR(a.gradients[g].opacityStops[s].opacity, b.gradients[g].opacityStops[s].opacity, 1e-9);
    }
  }
  // The loop shows only that the two imports agree, which they would also do if both were wrong in
  // the same way. This ties one stop to a known colour with three different channels.
  EXPECT_EQ(a.gradients[0].colorStops[1].color, (WexoPresetRGB{255, 128, 0}));
}

TEST_F(GradientLibraryOutsideCheck, ThePeerReadsOurVersionFiveAndJqOurJSON) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "python3 is not installed";
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoGradientPresetStore store{defaults};
  auto presets = store.presets();
  // 0.3337 * 4096 is about 1366.8, so this offset falls between two steps of 1/4096 and puts the
  // tolerance below to use. The differing channels and opacities would expose stops or channels
  // that changed places.
  presets[0].payload.stops = {{0, "#102030", 1}, {0.3337, "#A0B0C0", 0.25}, {1, "#FFFFFF", 0.5}};
  // The returned message carries both the count and the file name, so this line also fixes the
  // number of presets at five.
  ASSERT_EQ(exportGradientPresets(presets, dir / "ours.grd"), "5 gradients exported to ours.grd");
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output({kPython, kPeer, "read", (dir / "ours.grd").string()}, &out, {}, &error))
      << error;
  const json read = json::parse(out);
  ASSERT_EQ(read.size(), presets.size());
  for (std::size_t p = 0; p < presets.size(); ++p) {
    EXPECT_EQ(read[p]["name"], presets[p].name);
    const auto& stops = presets[p].payload.stops;
    ASSERT_EQ(read[p]["colors"].size(), stops.size());
    for (std::size_t s = 0; s < stops.size(); ++s) {
      EXPECT_NEAR(read[p]["colors"][s][0].get<double>(), stops[s].offset, 1.0 / 4096);
      const auto rgb = WexoPresetRGB::fromHex(stops[s].color);
      EXPECT_EQ(read[p]["colors"][s][1], rgb.r);
      EXPECT_EQ(read[p]["colors"][s][3], rgb.b);
      // A stop without an opacity of its own counts as fully opaque.
      EXPECT_NEAR(read[p]["opacities"][s][1].get<double>(), stops[s].opacity.value_or(1), 1e-9);
    }
  }

  // By now the GRD half has run; a missing jq drops only the JSON half, though the test is then
  // reported as skipped.
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  ASSERT_EQ(exportGradientPresets(presets, dir / "ours.json"), "5 gradients exported to ours.json");
  // With -e, jq's exit status follows the result, so a false expression fails the run just as
  // unreadable JSON does.
  EXPECT_TRUE(korvi::testing::run_program(
      {"jq", "-e", "type == \"array\" and length == 5 and all(.[]; (.id|type) == \"string\" and .payload.stops[0].offset == 0)",
       (dir / "ours.json").string()},
      {}, &error))
      << error;
}

TEST_F(GradientLibraryOutsideCheck, ARasterApplyMatchesImageMagicksGradient) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  std::string peer, error;
  // ImageMagick's gradient runs from white at the top to black at the bottom. Turning it by -90
  // degrees brings the top to the left, which matches the stops below, and gray:- writes bare
  // samples without a header, hence exactly 256 bytes.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"convert", "-size", "1x256", "gradient:", "-rotate", "-90", "-depth", "8", "gray:-"}, &peer, {}, &error))
      << error;
  ASSERT_EQ(peer.size(), 256u);
  auto model = skiabridge::WexoDivuzModel::create();
  ASSERT_TRUE(model->files().newDocumentWithWidth(256, 1, 72, 3, 1, 0x000000, &error)) << error;
  const json stops = json::array({{{"offset", 0}, {"rgb", 0xFFFFFF}, {"alpha", 255}},
                                   {{"offset", 1}, {"rgb", 0x000000}, {"alpha", 255}}});
  ASSERT_TRUE(model->channelsAndMasks().applyPaletteGradientStops(stops, false, 0, 255, false, false, 50, true, &error))
      << error;
  const auto& red = model->divuzDocument()->background_layer()->planes[0];
  int worst = 0;
  // char may be signed, so the peer's byte is made unsigned first; otherwise a level of 200 could
  // read as -56.
  for (int x = 0; x < 256; ++x) worst = std::max(worst, std::abs(red.row(0)[x] - static_cast<std::uint8_t>(peer[static_cast<std::size_t>(x)])));
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace brenlow
