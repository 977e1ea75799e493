// Palette edits saved as PSD against outside readers: the layer order,
// visibility, opacity and groups (pass-through included) set through the
// Layers palette's model read back alike in psd-tools and GIMP's batch
// mode, and exiftool names our clipping path and alpha channel. A missing
// program skips its check; one that is there and fails fails it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoPathsVM.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "korvi_build_paths.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with PIL, numpy and psd-tools

// The script is run with a mode, the PSD to read and the path of the JSON file to write, in that
// order.
std::string real_files() { return std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py"; }

// One line per layer, top first, a group's members after it.
void flatten(const nlohmann::json& layers, int depth, std::vector<std::string>* out) {
  // The JSON holds the bottom layer first while the palette lists the top one first, so the walk
  // runs backwards. A line comes out as "0 Clouds group shown 255 pass-through".
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const nlohmann::json& l = *it;
    out->push_back(std::to_string(depth) + " " + l["name"].get<std::string>() + " " + l["kind"].get<std::string>() +
                   (l["visible"].get<bool>() ? " shown " : " hidden ") + std::to_string(l["opacity"].get<int>()) +
                   " " + l["blend"].get<std::string>());
    if (l.contains("children")) flatten(l["children"], depth + 1, out);
  }
}

class RasterPalettesOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    controller_ = std::make_shared<WexoDocManager>();
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(48, 32, 72, 3, 1, 0xFFFFFF, &error))
        << error;
  }
  void TearDown() override {
    // The document goes first, so that the shared palette models, which outlive the test, find it
    // gone when they refresh and drop its rows. The drain then runs what is still queued before
    // the next test starts.
    controller_.reset();
    WexoChannelsVM::shared().refreshNow();
    WexoPathsVM::shared().refreshNow();
    platform::drain_main_queue();
  }

  // Layers A, B and C above the Background, edited through the palette:
  // A at 40 %, B hidden, A and B grouped as "Clouds", C dragged onto the
  // group's place, below it.
  std::vector<std::string> edit_layers() {
    // Makes the edits through the palette's model and returns its rows in the same line format as
    // flatten(), so the two lists can be compared directly. The rows are a copy of the document's
    // state, hence a refresh before each step that reads them.
    skiabridge::RasterSession& m = *controller_->raster().divuz_model();
    WexoDivuzLayersVM& vm = controller_->palettes().divuz_layers();
    std::string error;
    const std::uint64_t a = m.layers().newLayer("A", "", -1, &error);
    const std::uint64_t b = m.layers().newLayer("B", "", -1, &error);
    const std::uint64_t c = m.layers().newLayer("C", "", -1, &error);
    EXPECT_TRUE(a && b && c) << error;
    vm.refreshNow();
    vm.setOpacityPercent(40, a);
    vm.setVisible(false, b);
    vm.selectOnly(a);
    vm.refreshNow();
    // Adds B to the selection that holds A, so that the group command takes both layers.
    vm.toggleSelection(b);
    vm.groupSelected(a);
    vm.refreshNow();
    // Kind 2 marks a group. The new group and C are the two topmost entries at depth 0, so the
    // group is row 1 if C lies above it and row 0 otherwise.
    const std::uint64_t group = vm.rows()[1].kind == 2 ? vm.rows()[1].layerId : vm.rows()[0].layerId;
    vm.rename(group, "Clouds");
    vm.refreshNow();
    vm.reorder(c, group);
    vm.refreshNow();
    std::vector<std::string> expected;
    for (const auto& row : vm.rows()) {
      // Pass-through is a flag on the group's row and not a blend key, so it is spelled out here
      // to match the readers' word for it.
      const std::string blend = row.kind == 2 && row.passThrough ? "pass-through" : row.blendKey;
      expected.push_back(std::to_string(row.depth) + " " + row.name + " " + (row.kind == 2 ? "group" : "pixel") +
                         (row.visible ? " shown " : " hidden ") + std::to_string(row.opacity) + " " + blend);
    }
    return expected;
  }

  std::shared_ptr<WexoDocManager> controller_;
  korvi::testing::TempDir dir_;
};

TEST_F(RasterPalettesOutsideCheck, palette_edits_read_back_alike_in_psd_tools_and_gimp) {
  const std::vector<std::string> expected = edit_layers();
  // The group, its two members, C and the Background.
  ASSERT_EQ(expected.size(), 5u);
  // The expected lines come from the palette itself; this one literal makes sure they describe the
  // edits that were meant.
  EXPECT_EQ(expected[0], "0 Clouds group shown 255 pass-through");
  const std::filesystem::path psd = dir_.path() / "palettes.psd";
  std::string error;
  ASSERT_TRUE(controller_->raster().divuz_model()->files().writePSDToURL(psd, false, &error)) << error;
  struct Reader {
    const char* mode;
    bool available;
  };
  // An interpreter alone is not enough, so the modules are imported once as a trial. The GIMP
  // reader goes through the same script and therefore needs Python as well.
  const bool python = std::filesystem::exists(kPython) &&
                      korvi::testing::run_program({kPython, "-c", "import numpy, PIL, psd_tools"});
  const Reader readers[] = {{"psdtree", python}, {"gimptree", python && korvi::testing::program_on_path("gimp-console")}};
  int ran = 0;
  for (const Reader& r : readers) {
    if (!r.available) {
      std::printf("skipping %s: its program is not installed\n", r.mode);
      continue;
    }
    ++ran;
    const std::filesystem::path out = dir_.path() / (std::string(r.mode) + ".json");
    // From here on the reader is known to be installed, so a failing run fails the test instead of
    // skipping it.
    ASSERT_TRUE(korvi::testing::run_program({kPython, real_files(), r.mode, psd.string(), out.string()}, {}, &error))
        << r.mode << ": " << error;
    std::ifstream in(out);
    const nlohmann::json tree = nlohmann::json::parse(in);
    std::vector<std::string> read;
    flatten(tree["layers"], 0, &read);
    EXPECT_EQ(read, expected) << r.mode;
  }
  // One reader that ran is enough for a result; the test counts as skipped just when neither did.
  if (ran == 0) GTEST_SKIP() << "neither psd-tools nor GIMP is installed";
}

TEST_F(RasterPalettesOutsideCheck, exiftool_names_the_clipping_path_and_alpha_channel_made_in_the_palettes) {
  if (!korvi::testing::program_on_path("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  skiabridge::RasterSession& m = *controller_->raster().divuz_model();
  std::string error;
  ASSERT_TRUE(m.channelsAndMasks().newAlphaChannel("Stars", &error)) << error;
  ASSERT_FALSE(m.pathsJob().createPathWithData("M4,4 L40,4 L40,28 L4,28 Z", "saved", "Outline", "New Path").empty());
  WexoPathsVM& paths = WexoPathsVM::shared();
  paths.setDoc(controller_);
  ASSERT_EQ(paths.rows().size(), 1u);
  // The clipping path is chosen by id through the palette, and the row must show it at once,
  // without a refresh asked for here.
  paths.setClippingPath(paths.rows()[0].pathId, 0);
  ASSERT_TRUE(paths.rows()[0].isClipping);
  const std::filesystem::path psd = dir_.path() / "named.psd";
  ASSERT_TRUE(m.files().writePSDToURL(psd, false, &error)) << error;
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s", "-ClippingPathName", "-AlphaChannelsNames",
                                                  psd.string()},
                                                 &output, {}, &error))
      << error;
  // With -s exiftool pads the tag name to a fixed column before the colon, so the spaces are part
  // of the text searched for.
  EXPECT_NE(output.find("ClippingPathName                : Outline"), std::string::npos) << output;
  EXPECT_NE(output.find("Stars"), std::string::npos) << output;
}

}  // namespace
}  // namespace brenlow
