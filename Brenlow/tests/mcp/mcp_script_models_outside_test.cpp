// Checks from outside of the raster object model: a script run through
// `Korvi --mcp-stdio` builds a three-layer document and saves it; psd-tools
// reads the PSD's layers, vips its PNG's pixels and exiftool the sizes. A
// failing script leaves the document as it found it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

std::string output_of(const std::vector<std::string>& argv) {
  std::string out;
  korvi::testing::run_program_output(argv, &out, {"PATH=/usr/bin:/bin"});
  return out;
}

TEST(ScriptModelsOutside, ARasterScriptsLayersReachPsdToolsVipsAndExiftool) {
  std::string probe;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import psd_tools"}, &probe) ||
      !korvi::testing::program_on_path("vips") || !korvi::testing::program_on_path("exiftool")) {
    GTEST_SKIP() << "psd-tools (python3-psd-tools), vips or exiftool is not installed";
  }
  korvi::testing::TempDir home;
  std::string text;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
  }
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", std::string(KORVI_TEST_DATA_DIR) + "/mcp/script_models.py",
                                                  KORVI_EXECUTABLE, home.path().string()},
                                                 &text, env));
  const json seen = json::parse(text, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << text;
  EXPECT_EQ(seen["made"]["result"], "120 80 3 Blue 50 MULTIPLY") << seen["made"].dump();
  const std::string tmp = (home.path() / "tmp").string();

  const std::string layers = output_of({"/usr/bin/python3", "-c",
                                        "import sys\nfrom psd_tools import PSDImage\np = PSDImage.open(sys.argv[1])\n"
                                        "print(p.width, p.height, [(l.name, l.opacity, l.blend_mode.name) for l in p])",
                                        tmp + "/three.psd"});
  EXPECT_EQ(layers, "60 40 [('Background', 255, 'NORMAL'), ('Red', 128, 'MULTIPLY'), ('Blue', 191, 'SCREEN')]\n");
  // Red multiplied at half opacity over white; blue screened over white stays white.
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/three.png", "10", "10"}), "255 127 127 \n");
  EXPECT_EQ(output_of({"vips", "getpoint", tmp + "/three.png", "50", "30"}), "255 255 255 \n");
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/three.tif"}), "60\n40\n");
  EXPECT_EQ(output_of({"exiftool", "-s3", "-ImageWidth", "-ImageHeight", tmp + "/three.jpg"}), "120\n80\n");

  EXPECT_EQ(seen["failed"]["ok"], false);
  EXPECT_NE(seen["failed"]["error"].get<std::string>().find("TypeError: blendMode needs a BlendMode, not sideways"),
            std::string::npos)
      << seen["failed"].dump();
  EXPECT_EQ(seen["after"]["undo_cursor"], seen["before"]["undo_cursor"]);
  EXPECT_EQ(seen["after"]["width"], 120);
  EXPECT_EQ(seen["after"]["layer_count"], 3);
}

}  // namespace
}  // namespace brenlow
