// PNG files dropped on a raster window's canvas are placed as smart objects,
// and another program reads what they became: the PSD writer draws a smart
// object into the pixels of its layer (only Korvi's own TIFF block keeps the
// source), so psd-tools must find one layer per dropped file, named after
// it, at the file's size and with its colour.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Makes three solid-colour PNGs, opens one as a document, drops the other two on its canvas and
// exports the result as a PSD. The save panel is answered from answers_, which has to be filled
// before the export starts. The Python script then reads the written file and prints its layers as
// JSON, which the test compares with the sizes and colours it put in. Without Python and psd-tools
// the test is skipped.
constexpr const char* kPython = "/usr/bin/python3";

// Lists the PSD's layers as JSON: name, kind, size, and the colour at the
// middle of the layer's own pixels.
constexpr const char* kReadLayers = R"(
import json, sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
out = []
for layer in psd.descendants():
    left, top, right, bottom = layer.bbox
    row = {"name": layer.name, "kind": layer.kind, "width": right - left, "height": bottom - top}
    image = layer.topil()
    if image is not None and image.width > 0 and image.height > 0:
        row["middle"] = list(image.convert("RGB").getpixel((image.width // 2, image.height // 2)))
    out.append(row)
print(json.dumps({"width": psd.width, "height": psd.height, "layers": out}))
)";

// Makes an opaque picture of one colour and returns its encoded bytes. A failed encoding is
// recorded as a test failure, but the function still returns.
std::string png_of(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  std::vector<std::uint8_t> encoded;
  // The encoder takes the height before the width, then the channels and the bytes per row. A 20
  // by 10 tile passes 10, 20, 4 and 80.
  EXPECT_TRUE(photodoc::encode_png(pixels.data(), height, width, 4, static_cast<std::uint64_t>(width) * 4, photodoc::PngOptions{}, &encoded));
  return std::string(encoded.begin(), encoded.end());
}

class RasterDropOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    // The panel helper goes on using these two members after this call, which is why a test can
    // fill answers_ later.
    answer_save_panels(panels_, answers_);
  }
  void TearDown() override {
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    // Events run once more after the delegate is gone, so work left by closing its documents is
    // done while the panel functions are still in place.
    run_events_for(20ms);
    // This drops the panel function that works on the fixture's members before those members go
    // away.
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<WexoSavePanelRequest> panels_;
  std::vector<WexoSavePanelChoice> answers_;
};

}  // namespace

TEST_F(RasterDropOutsideCheck, dropped_pngs_are_placed_layers_that_psd_tools_reads_at_their_size_and_colour) {
  // The path is checked first, so no program is started when Python is missing. Importing the
  // module then shows whether psd-tools can be used.
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import psd_tools"})) {
    GTEST_SKIP() << "psd-tools is not installed";
  }
  const std::filesystem::path base = dir_ / "Base.png";
  const std::filesystem::path red = dir_ / "Red tile.png";
  const std::filesystem::path blue = dir_ / "blue.png";
  // The base is nearly white and the tiles are pure red and blue, so a layer holding the wrong
  // pixels shows in its middle colour.
  ASSERT_TRUE(platform::write_file_atomically(base, png_of(80, 60, 250, 250, 250)));
  ASSERT_TRUE(platform::write_file_atomically(red, png_of(20, 10, 255, 0, 0)));
  ASSERT_TRUE(platform::write_file_atomically(blue, png_of(12, 16, 0, 0, 255)));
  Document* document = open_booted_document(delegate_->doc_controller, base);
  ASSERT_NE(document, nullptr);
  WexoDocManager& window = *document->doc_gui;
  ASSERT_TRUE(window.has_raster_document());

  // Two files at once place without the interactive frame, one step each.
  drop_files_on_canvas(window, {red, blue}, {10, 10});
  run_events_for(50ms);
  int smart = 0;
  // Just the top level is walked, and empty entries are passed over. A drop placed inside a group
  // would not be counted.
  for (const auto& layer : window.raster().divuz_model()->divuzDocument()->layers.roots) {
    if (layer && layer->kind() == photodoc::kSmartObjectLayer) ++smart;
  }
  EXPECT_EQ(smart, 2) << "each dropped file is a smart object in the document";

  const std::filesystem::path psd = dir_ / "out" / "Dropped.psd";
  std::filesystem::create_directories(psd.parent_path());
  answers_ = {{psd, ""}};
  window.roads().raster_export_roads().runExportPsd(window.raster().divuz_model());
  // The file is awaited for up to ten seconds, and the short run of events after it lets the rest
  // of the export finish.
  ASSERT_TRUE(run_events_until([&] { return std::filesystem::exists(psd); }, 10s));
  run_events_for(50ms);

  std::string output, error;
  ASSERT_TRUE(korvi::testing::run_program_output({kPython, "-c", kReadLayers, psd.string()}, &output, {}, &error))
      << error;
  // Parsing with exceptions off turns bad output into a value that is not an object, so the next
  // check can print the raw text.
  const nlohmann::json read = nlohmann::json::parse(output, nullptr, false);
  ASSERT_TRUE(read.is_object()) << output;
  EXPECT_EQ(read["width"], 80);
  EXPECT_EQ(read["height"], 60);
  const struct {
    const char* name;
    int width, height;
    std::vector<int> colour;
  } expected[] = {{"Red tile", 20, 10, {255, 0, 0}}, {"blue", 12, 16, {0, 0, 255}}};
  for (const auto& e : expected) {
    // This points into the parsed JSON, so it stays valid as long as that value is left alone.
    const nlohmann::json* found = nullptr;
    for (const nlohmann::json& layer : read["layers"]) {
      if (layer["name"] == e.name) found = &layer;
    }
    ASSERT_NE(found, nullptr) << e.name << " " << output;
    EXPECT_EQ((*found)["width"], e.width) << found->dump();
    EXPECT_EQ((*found)["height"], e.height) << found->dump();
    // The script samples at half the width and half the height. For the 20 by 10 tile that is
    // pixel (10, 5), which must be exactly 255, 0, 0.
    EXPECT_EQ((*found)["middle"], e.colour) << found->dump();
  }
  EXPECT_EQ(read["layers"].size(), 3u) << "the background and the two drops\n" << output;
}

}  // namespace brenlow
