// The Layer menu against outside readers: a document edited through Layer
// Properties, Duplicate and Blending Options is saved as PSD and read back
// by psd-tools and by GIMP with our names, opacities and modes; Flatten
// against GIMP's merge of the same file; fill opacity against numpy's
// composite of what psd-tools reads. A missing program skips its check.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with numpy and psd-tools
constexpr int kWidth = 48, kHeight = 32;

std::string real_files() { return std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py"; }
std::string fill_check() { return std::string(KORVI_SOURCE_DIR) + "/Brenlow/models/tests/layer_fill_check.py"; }

// A file that can't be opened gives an empty string here and no error. The size check in
// worst_difference then turns that into a failed comparison.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The static keeps the answer for the whole process, so the interpreter is started once however
// many tests ask. The path is tested first, and without it no program is run at all.
bool psd_tools_installed() {
  static const bool importable =
      std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", "import psd_tools, numpy"});
  return importable;
}

// The largest difference between the flattened Background and raw RGB.
int worst_difference(const photodoc::DivuzDocument& doc, const std::string& rgb) {
  // 256 is one more than two 8-bit samples can differ, so missing or cut-off output fails whatever
  // tolerance the caller uses. For the 48 x 32 document the expected size is 48 * 32 * 3 = 4608
  // bytes.
  if (rgb.size() != static_cast<std::size_t>(doc.width) * doc.height * 3) return 256;
  // The cast is unchecked, so the document must have been flattened before the call: its first
  // root has to be a pixel layer that covers the canvas from 0,0.
  const auto& flat = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots.front());
  int worst = 0;
  for (int y = 0; y < doc.height; ++y)
    for (int x = 0; x < doc.width; ++x)
      for (int k = 0; k < 3; ++k) {
        // char may be signed, and a sample of 200 would then read as -56. Going through unsigned
        // char keeps it in 0 to 255.
        const int theirs = static_cast<unsigned char>(rgb[(static_cast<std::size_t>(y) * doc.width + x) * 3 + k]);
        worst = std::max(worst, std::abs(flat.planes[static_cast<std::size_t>(k)].row(y)[x] - theirs));
      }
  return worst;
}

// Drives the Layer menu without windows: the hooks hand each dialog to the fixture, which fills it
// in and commits it as a user would. A test stacks layers with layer(), writes them with save(),
// and only then flattens, because the outside readers need the separate layers in the file.
class LayerCommandsOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) << error;
    paint(model->divuzDocument()->layers.roots.front()->id, 0);
    WexoLayerMenuCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Errors are collected, not raised on the spot, so a test has to check that the list is empty
    // after the commands it runs.
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Keeping the dialog and answering true stands for a window that was shown; the caller then
    // finds it in `properties` and sets its fields.
    hooks.presentLayerProperties = [this](std::shared_ptr<WexoLayerPropertiesDialog> d) {
      properties = std::move(d);
      return true;
    };
    hooks.presentBlendingOptions = [this](std::shared_ptr<WexoBlendingOptionsDialog> d, std::function<void()>) {
      blending = std::move(d);
      return true;
    };
    // Every question is answered yes, so no command waits for a user.
    hooks.confirm = [](const std::string&, const std::string&) { return true; };
    commands = std::make_shared<WexoLayerMenuCommands>(std::move(hooks));
  }
  // Runs before the fixture's members are destroyed, so queued work that still reaches for the
  // model or a dialog finds it alive.
  void TearDown() override { platform::drain_main_queue(); }

  // Ramps of a different slope in each channel, shifted by `seed`.
  void paint(std::uint64_t id, int seed) {
    auto* layer = static_cast<photodoc::PixelLayer*>(model->divuzDocument()->layers.find(id));
    ASSERT_TRUE(layer);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < layer->bounds.height(); ++y) {
        std::uint8_t* row = layer->planes[static_cast<std::size_t>(k)].row(y);
        // With seed 1, channel 0, x = 10 and y = 2 the sample is 10 * 4 + 2 * 5 + 40 = 90. Larger
        // sums wrap: seed 2, channel 2 at x = 47, y = 31 gives 329 + 93 + 80 = 502, stored as 246.
        // The seed changes both slope and offset, so stacked layers differ and their blend modes
        // have something to act on.
        for (int x = 0; x < layer->bounds.width(); ++x)
          row[x] = static_cast<std::uint8_t>((x * (3 + k + seed) + y * (5 - k) + seed * 40) & 255);
      }
  }
  // A copy of the active layer with its own pixels, set as the dialog says.
  void layer(const char* name, const char* key, double percent, int seed) {
    // The next lines address the copy through activeLayerId(), so they rely on duplicate() leaving
    // the new layer active. Without the repaint the copy would hold the same pixels as the layer
    // under it.
    commands->duplicate();
    paint(model->layers().activeLayerId(), seed);
    commands->showLayerProperties(model->layers().activeLayerId());
    ASSERT_TRUE(properties);
    properties->setName(name);
    properties->setBlendKey(key);
    properties->setOpacity(percent);
    properties->commit();
  }
  // Returns a value, so it can't use ASSERT, which needs a void function; a failed write is
  // recorded and the test goes on with the path.
  std::filesystem::path save(const char* name) {
    const std::filesystem::path psd = dir / name;
    std::string error;
    EXPECT_TRUE(model->files().writePSDToURL(psd, false, &error)) << error;
    return psd;
  }
  nlohmann::json tree(const char* reader, const std::filesystem::path& psd) {
    const std::filesystem::path out = dir / (std::string(reader) + ".json");
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program({kPython, real_files(), reader, psd.string(), out.string()}, {}, &error))
        << reader << ": " << error;
    std::ifstream in(out);
    // Parsing with exceptions off turns a missing or broken file into a discarded value. That
    // value contains no "layers", so the caller stops at its own check, which names the reader.
    return nlohmann::json::parse(in, nullptr, false);
  }

  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoLayerMenuCommands> commands;
  std::shared_ptr<WexoLayerPropertiesDialog> properties;
  std::shared_ptr<WexoBlendingOptionsDialog> blending;
  std::vector<std::string> errors;
};

TEST_F(LayerCommandsOutsideCheck, psd_tools_and_gimp_read_our_names_opacities_and_modes) {
  if (!psd_tools_installed()) GTEST_SKIP() << "psd-tools is not installed";
  layer("Sky", "multiply", 50, 1);
  layer("Glow", "screen", 75, 2);
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  const std::filesystem::path psd = save("layers.psd");
  struct Expected {
    const char* name;
    const char* blend;
    int opacity;
  };
  // Listed from the bottom layer up, in the order the readers must return them. Percentages become
  // bytes by rounding: 50% of 255 is 127.5, stored as 128, and 75% is 191.25, stored as 191.
  const Expected expected[] = {{"Background", "normal", 255}, {"Sky", "multiply", 128}, {"Glow", "screen", 191}};
  std::vector<const char*> readers = {"psdtree"};
  if (korvi::testing::program_on_path("gimp-console")) readers.push_back("gimptree");
  for (const char* reader : readers) {
    const nlohmann::json read = tree(reader, psd);
    ASSERT_TRUE(read.contains("layers")) << reader;
    ASSERT_EQ(read["layers"].size(), 3u) << reader << ": " << read.dump();
    for (std::size_t k = 0; k < 3; ++k) {
      const nlohmann::json& row = read["layers"][k];
      EXPECT_EQ(row["name"], expected[k].name) << reader;
      EXPECT_EQ(row["blend"], expected[k].blend) << reader << " " << expected[k].name;
      EXPECT_EQ(row["opacity"], expected[k].opacity) << reader << " " << expected[k].name;
    }
    // Flatten replaces the model's layers, which is harmless here because the PSD was saved before
    // the loop and this reader is the last one.
    if (std::string(reader) == "gimptree") {
      // GIMP's merge of the visible layers against our Flatten.
      const std::string gimp = read_bytes(dir / read["composite"].get<std::string>());
      commands->flatten();
      ASSERT_EQ(model->layerCount(), 1);
      // The composite is RGBA PAM behind a header: keep the RGB of each pixel.
      const std::size_t body = gimp.find("ENDHDR\n");
      ASSERT_NE(body, std::string::npos);
      std::string rgb;
      // The pixels start 7 bytes on, the length of "ENDHDR\n". Each step of 4 copies three colour
      // bytes and passes over alpha; the bound drops an incomplete last pixel.
      for (std::size_t i = body + 7; i + 3 < gimp.size(); i += 4) rgb.append(gimp, i, 3);
      EXPECT_LE(worst_difference(*model->divuzDocument(), rgb), 1) << "Flatten against GIMP";
    }
  }
}

TEST_F(LayerCommandsOutsideCheck, fill_opacity_draws_the_pixels_as_numpy_composites_them) {
  if (!psd_tools_installed()) GTEST_SKIP() << "psd-tools is not installed";
  layer("Half", "normal", 80, 3);
  commands->showBlendingOptions(model->layers().activeLayerId());
  ASSERT_TRUE(blending);
  blending->setFillOpacity(50);
  blending->commit();
  // The two opacities are kept apart: the layer stays at 80%, while the fill of 50% is stored as
  // 127.5 rounded up to 128.
  ASSERT_EQ(model->layers().fillOpacity(model->layers().activeLayerId()), 128);
  // Saved before Flatten, since the script needs the layer with its opacity and fill still
  // separate to composite it independently.
  const std::filesystem::path psd = save("fill.psd");
  const std::filesystem::path out = dir / "numpy.rgb";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({kPython, fill_check(), psd.string(), out.string()}, {}, &error)) << error;
  commands->flatten();
  // Checked after flatten() so that it covers an error from any command this test has run.
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_LE(worst_difference(*model->divuzDocument(), read_bytes(out)), 1);
}

}  // namespace
}  // namespace brenlow
