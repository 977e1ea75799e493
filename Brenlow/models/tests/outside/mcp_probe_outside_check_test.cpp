// The pixel probe and the histogram of outside requests against other
// programs on one picture: bq_pixel's colour equals ImageMagick's
// %[pixel:p{x,y}] and its Lab comes within 1 of lcms's transicc; the bins of
// bq_histogram equal `vips hist_find` band by band. A missing program skips;
// one that is there and differs fails.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_probe_tools.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Checks two probe tools on one generated picture by putting the same questions to command-line
// programs. SetUp draws a seeded plasma PNG with convert and opens it in the model, so both tests
// start from the same pixels, each in a model of its own. One test compares single pixels, as
// colour text and as Lab numbers; the other compares whole histograms. Without convert there is no
// picture, and the skip in SetUp keeps the test bodies from running.
class MCPProbeOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    picture_ = dir_.path() / "picture.png";
    ASSERT_TRUE(korvi::testing::run_program(
        {"convert", "-seed", "7", "-size", "48x32", "plasma:fractal", "-depth", "8", "-strip", picture_.string()}));
    std::string error;
    ASSERT_TRUE(model_->files().openImageAtPath(picture_.string(), &error)) << error;
  }
  void TearDown() override { platform::drain_main_queue(); }
  korvi::testing::TempDir dir_;
  fs::path picture_;
  std::shared_ptr<skiabridge::WexoDivuzModel> model_ = skiabridge::WexoDivuzModel::create();
};

TEST_F(MCPProbeOutsideCheck, pixels_equal_imagemagick_and_lab_comes_within_one_of_transicc) {
  // A missing transicc drops the Lab half alone; the colours are still compared at all five
  // points.
  const bool transicc = korvi::testing::program_on_path("transicc");
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 4}, {47, 31}, {20, 17}, {33, 9}}) {
    const json probe = mcp_pixel_tool(*model_, {{"x", x}, {"y", y}});
    ASSERT_EQ(probe["valid"], true) << probe.dump();
    std::string theirs;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", picture_.string(), "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"},
        &theirs));
    const json& rgb = probe["rgb"];
    EXPECT_EQ(theirs, "srgb(" + std::to_string(rgb["r"].get<int>()) + "," + std::to_string(rgb["g"].get<int>()) + "," +
                          std::to_string(rgb["b"].get<int>()) + ")")
        << x << "," << y;
    if (!transicc) continue;
    // transicc reads the colour from its standard input.
    const fs::path in = dir_.path() / "colour.txt";
    // The unnamed stream closes at the end of this statement, so the line is on disk before the
    // shell opens the file.
    std::ofstream(in) << rgb["r"].get<int>() << " " << rgb["g"].get<int>() << " " << rgb["b"].get<int>() << "\n";
    std::string lab;
    // The redirect and the pipe need a shell. The pipeline's exit status is tail's, so a failing
    // transicc shows up as unreadable text in the check below.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"sh", "-c", "transicc -t1 -i '*sRGB' -o '*Lab' -n < '" + in.string() + "' | tail -1"}, &lab));
    std::istringstream read(lab);
    double l = NAN, a = NAN, b = NAN;
    read >> l >> a >> b;
    // Empty output leaves NAN in place, and b is reached only once l and a were read, so testing l
    // and b covers a too.
    ASSERT_TRUE(std::isfinite(l) && std::isfinite(b)) << lab;
    EXPECT_NEAR(probe["lab"][0].get<double>(), l, 1) << x << "," << y;
    EXPECT_NEAR(probe["lab"][1].get<double>(), a, 1) << x << "," << y;
    EXPECT_NEAR(probe["lab"][2].get<double>(), b, 1) << x << "," << y;
  }
}

TEST_F(MCPProbeOutsideCheck, histogram_bins_equal_vips_hist_find) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  for (int band = 0; band < 3; ++band) {
    const json ours = mcp_histogram_tool(*model_, {{"channel", band}});
    ASSERT_EQ(ours["ok"], true) << ours.dump();
    const fs::path csv = dir_.path() / ("band" + std::to_string(band) + ".csv");
    ASSERT_TRUE(korvi::testing::run_program(
        {"vips", "hist_find", picture_.string(), csv.string(), "--band", std::to_string(band)}));
    std::ifstream in(csv);
    std::vector<std::uint64_t> theirs;
    for (std::uint64_t count = 0; in >> count;) theirs.push_back(count);
    // vips ends the histogram at the highest value present.
    ASSERT_TRUE(!theirs.empty() && theirs.size() <= 256u) << band << " " << theirs.size();
    // If the highest value present is 200, vips writes 201 counts; the 55 added zeros stand for
    // 201 to 255, where our bins must be empty too.
    theirs.resize(256, 0);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(ours["bins"][v].get<std::uint64_t>(), theirs[std::size_t(v)]) << band << " at " << v;
  }
}

}  // namespace
}  // namespace brenlow
