// A text layer as scripts make one, through `Korvi --mcp-stdio`: a raster
// script turns a new layer into a caption, styles it through its text item
// and saves a PSD in one undo step; psd-tools reads the PSD's type layer and
// its text; a script on the PSD opened again reads the type layer back and
// edits it.

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

TEST(ScriptTextLayersOutside, AScriptsCaptionIsATypeLayerInThePsdAndReadsBackWhenOpened) {
  std::string probe;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", "import psd_tools"}, &probe)) {
    GTEST_SKIP() << "psd-tools (python3-psd-tools) is not installed";
  }
  korvi::testing::TempDir home;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
  }
  std::string text;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", std::string(KORVI_TEST_DATA_DIR) + "/mcp/script_text_layers.py", KORVI_EXECUTABLE,
       home.path().string()},
      &text, env));
  const json seen = json::parse(text, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << text;
  EXPECT_EQ(seen["made"].value("result", ""),
            "LayerKind.TEXT Korvi 2027 30 DejaVu Sans 200 px,120 px 2040C0 Justification.CENTER 2 Korvi 2027")
      << seen["made"].dump();
  // The run is one step of the History.
  std::vector<std::string> steps = seen["before"]["history"].get<std::vector<std::string>>();
  const std::vector<std::string> after = seen["after"]["history"].get<std::vector<std::string>>();
  ASSERT_EQ(after.size(), steps.size() + 1) << seen["after"].dump();
  steps.push_back(after.back());
  EXPECT_EQ(after, steps);

  const std::string psd = (home.path() / "tmp" / "caption.psd").string();
  std::string layers;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom psd_tools import PSDImage\np = PSDImage.open(sys.argv[1])\n"
       "print([(l.kind, l.name, l.opacity) for l in p])\nt = p[1]\n"
       "print(t.text, t.engine_dict['StyleRun']['RunArray'][0]['StyleSheet']['StyleSheetData']['FontSize'])",
       psd},
      &layers, {"PATH=/usr/bin:/bin"}))
      << layers;
  EXPECT_EQ(layers, "[('pixel', 'Background', 255), ('type', 'Korvi 2027', 153)]\nKorvi 2027 30.0\n");

  EXPECT_EQ(seen["opened"].value("name", ""), "caption.psd") << seen["opened"].dump();
  EXPECT_EQ(seen["read"].value("result", ""),
            "true Korvi 2027 30 DejaVu Sans Justification.CENTER 2040C0 200 120 60 LayerKind.NORMAL Edited LayerKind.TEXT")
      << seen["read"].dump();
}

}  // namespace
}  // namespace brenlow
