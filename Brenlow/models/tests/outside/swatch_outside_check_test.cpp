// Swatch data against outside programs: the library a document saves reads
// back through base64 and jq as the records we wrote, and the ASE reader's
// Lab colours agree with lcms2's transicc within one 8-bit step. A missing
// program skips its check; one that is there and disagrees fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/swatch-library/WexoASEReader.h"
#include "Brenlow/models/swatch-library/WexoDefaultSwatchesStore.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Two independent tests compare swatch data with what command-line programs make of it. In the
// first, a swatch added through the view model travels into the engine's document, out again as a
// base64 attribute, and through the shell to JSON that is compared with the encoded library. The
// second builds an ASE file in memory, parses it, and gives the same Lab values to transicc as
// text; results are paired by position. This controller does nothing when asked to refresh the
// scroll, which is enough of a delegate for an engine without a window.
struct QuietController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
};

TEST(SwatchOutsideCheck, a_saved_library_reads_back_through_base64_and_jq) {
  if (!korvi::testing::program_on_path("jq") || !korvi::testing::program_on_path("base64")) {
    GTEST_SKIP() << "jq or base64 is not installed";
  }
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults});
  engine->set_gui_delegatex(std::make_shared<QuietController>());
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"));
  WexoDefaultSwatchesStore store(dir / "DefaultSwatches.json");
  WexoSwatchesVM vm;
  vm.useDefaultStore(store);
  vm.setJs(engine);
  vm.load(true);
  // Draining repeats until nothing ran, because a task may queue another; the library has to be
  // settled before a swatch is added.
  while (platform::drain_main_queue() > 0) {
  }
  // The name mixes quotes, an ampersand, angle brackets and a non-ASCII letter, which JSON, XML or
  // UTF-8 handling could each damage on the way.
  vm.addSpotSwatch("Grün \"quoted\" & <odd>", "#000000", WexoCMYKPercent{10, 20, 30, 40}, "Lib");

  const std::string saved = engine->native_model->serializeMasterForSave().value_or("");
  const std::string key = "se:swatches=\"";
  const std::size_t at = saved.find(key);
  ASSERT_NE(at, std::string::npos) << saved.substr(0, 400);
  // Base64 has no quote character, so the next quote is the end of the attribute.
  const std::size_t end = saved.find('"', at + key.size());
  const std::filesystem::path file = dir / "swatches.b64";
  ASSERT_TRUE(platform::write_file_atomically(file, saved.substr(at + key.size(), end - at - key.size())));
  std::string output;
  // The argument after the script fills $0 and the path becomes $1, so the path needs no quoting
  // of its own inside the script.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/bin/sh", "-c", "base64 -d < \"$1\" | jq -c .", "sh", file.string()}, &output))
      << "base64 or jq refused the stored library";
  const nlohmann::json read = nlohmann::json::parse(output);
  // Both sides are parsed first, so spacing and key order don't count, only the values.
  EXPECT_EQ(read, nlohmann::json::parse(encodeSwatchLibrary(vm.swatches())));
  EXPECT_EQ(read.back()["name"], "Grün \"quoted\" & <odd>");
  EXPECT_EQ(read.back()["k"], 40);
}

TEST(SwatchOutsideCheck, ase_lab_colours_agree_with_transicc) {
  if (!korvi::testing::program_on_path("transicc")) GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
  korvi::testing::TempDir dir;
  // The signature is followed by the version as two big-endian 16-bit numbers; the block count is
  // appended below, once the number of colours is known.
  std::vector<std::uint8_t> ase{'A', 'S', 'E', 'F', 0, 1, 0, 0};
  std::vector<std::array<float, 3>> labs;
  // Five by three by three values make 45 colours, some of them outside sRGB, so clipping is
  // compared as well.
  for (float l : {5.f, 30.f, 50.f, 75.f, 95.f})
    for (float a : {-60.f, 0.f, 40.f})
      for (float b : {-50.f, 0.f, 70.f}) labs.push_back({l, a, b});
  platform::append_be32(&ase, static_cast<std::uint32_t>(labs.size()));
  std::string input;
  for (const auto& lab : labs) {
    platform::append_be16(&ase, 0x0001);
    // The block length is 22 bytes: name length 2, name 2, model 4, three floats 12 and colour
    // type 2. The block type and the length field itself are not counted.
    platform::append_be32(&ase, 2 + 2 + 4 + 12 + 2);
    // The name is one 16-bit unit long, and that unit is the terminating zero, so the name is
    // empty.
    platform::append_be16(&ase, 1);
    platform::append_be16(&ase, 0);
    for (char ch : std::string("LAB ")) ase.push_back(static_cast<std::uint8_t>(ch));
    for (float v : lab) platform::append_be32(&ase, std::bit_cast<std::uint32_t>(v));
    platform::append_be16(&ase, 2);
    input += std::to_string(lab[0]) + " " + std::to_string(lab[1]) + " " + std::to_string(lab[2]) + "\n";
  }
  const std::vector<WexoASEReader::Entry> entries = WexoASEReader::parseASE(ase);
  ASSERT_EQ(entries.size(), labs.size());
  const std::filesystem::path file = dir / "lab.txt";
  ASSERT_TRUE(platform::write_file_atomically(file, input));
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/bin/sh", "-c", "transicc -n -t 1 -i '*Lab' -o '*sRGB' < \"$1\"", "sh", file.string()}, &output));
  std::istringstream lines(output);
  std::string line;
  std::size_t i = 0;
  while (std::getline(lines, line) && i < entries.size()) {
    std::istringstream words(line);
    double r = 0, g = 0, b = 0;
    // Lines that don't start with three numbers are passed over without advancing i, which keeps
    // entries and colours paired.
    if (!(words >> r >> g >> b)) continue;
    const WexoRgb ours = rgbFromHex(entries[i].hex);
    // transicc clips out-of-gamut channels as we do.
    EXPECT_NEAR(ours.r * 255, std::clamp(r, 0.0, 255.0), 1.5) << line << " vs " << entries[i].hex;
    EXPECT_NEAR(ours.g * 255, std::clamp(g, 0.0, 255.0), 1.5) << line << " vs " << entries[i].hex;
    EXPECT_NEAR(ours.b * 255, std::clamp(b, 0.0, 255.0), 1.5) << line << " vs " << entries[i].hex;
    ++i;
  }
  // Without this count, output with too few colour lines would pass.
  EXPECT_EQ(i, entries.size());
}

}  // namespace
}  // namespace brenlow
