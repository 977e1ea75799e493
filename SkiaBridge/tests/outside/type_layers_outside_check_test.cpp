// Type layers against rsvg-convert: each layer's stored SVG drawn by
// rsvg-convert at the layer's size matches the pixels the layer draws with,
// within two levels on average.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "SkiaBridge/tests/outside/over_white.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

using outside::White;
using outside::mean_difference;
using outside::over_white;
using outside::png_over_white;

// The share of pixels that are not white: a layer that draws nothing
// would match a peer that draws nothing.
double inked(const White& a) {
  // Counts pixels whose three channels add up to less than 600 of 765, that is, below 200 on
  // average.
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) n += a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2] < 600 ? 1 : 0;
  // There are three bytes to a pixel, so the count is multiplied by 3 before dividing by the
  // bytes: 10 dark pixels of 100 give 30 / 300 = 0.1. An empty picture gives 0 instead of dividing
  // by zero.
  return a.rgb.empty() ? 0 : static_cast<double>(n) * 3 / static_cast<double>(a.rgb.size());
}

TEST(TypeLayersOutside, rsvg_convert_draws_each_type_layers_svg_as_the_layer_draws) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  platform::mark_main_thread();
  // Measuring and rasterizing are installed before the first type layer is created, as both are
  // needed to size and draw it.
  wexo_install_text_measure();
  SmartObjects::installRasterizer();
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(800, 400, 72, 3, 1, 0xFFFFFF, &error)) << error;
  struct Case {
    const char* name;
    std::string text;
    WexoTypeAttributes attributes;
  };
  // The plain case holds an ampersand and angle brackets, which must be escaped in the stored SVG
  // or rsvg-convert could not parse it. Its empty attributes leave the style to the defaults.
  const Case cases[] = {
      {"plain", "Type layers & <friends>", {}},
      {"large red bold", "Korvi 48", {{"font-size", "48"}, {"fill", "#c02020"}, {"font-weight", "bold"}}},
      {"italic serif", "Quiet italic words", {{"font-family", "Serif"}, {"font-style", "italic"}}},
      {"centred", "Centred text", {{"text-anchor", "middle"}, {"font-size", "30"}}},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t id = model->typeLayers().createTypeLayerWithText(c.text, 200, 200, c.attributes, &error);
    ASSERT_NE(id, 0u) << error;
    // The lookup gives a general layer, and the cast relies on a type layer being stored as a
    // smart object. The check after it catches only an id that is not found, not a layer of
    // another kind.
    auto* layer = static_cast<photodoc::SmartObjectLayer*>(model->divuzDocument()->layers.find(id));
    ASSERT_NE(layer, nullptr);
    const std::filesystem::path svg = dir / (std::string(c.name) + ".svg");
    {
      // The inner block closes the stream, so the whole SVG is on disk before rsvg-convert opens
      // it.
      std::ofstream out(svg, std::ios::binary);
      out.write(reinterpret_cast<const char*>(layer->source_bytes.data()),
                static_cast<std::streamsize>(layer->source_bytes.size()));
    }
    std::vector<std::uint8_t> rgba;
    photodoc::IRect bounds;
    // Fills both the pixels and the bounds they cover. The bounds then set the size asked of
    // rsvg-convert.
    ASSERT_TRUE(photodoc::smart_object_thumbnail(*layer, 0, {}, rgba, bounds, &error, false, 72)) << error;
    const White ours = over_white(rgba, bounds.width(), bounds.height());
    // The picture must be as large as the layer's placement in the document, otherwise the
    // comparison would be made on a scaled copy.
    EXPECT_EQ(bounds.width(), layer->placement_bounds.width());
    EXPECT_EQ(bounds.height(), layer->placement_bounds.height());
    const std::filesystem::path png = dir / (std::string(c.name) + ".png");
    // Width and height are both forced to our size, since the mean difference compares pixel by
    // pixel, and the white background matches the white our own pixels are laid over.
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", std::to_string(bounds.width()), "-h",
                                             std::to_string(bounds.height()), "-b", "white", "-o", png.string(),
                                             svg.string()}));
    const White peer = png_over_white(png);
    EXPECT_EQ(peer.w, ours.w);
    EXPECT_EQ(peer.h, ours.h);
    // At least 3% of each picture must be ink. Two blank pictures would differ by 0 and pass the
    // last check.
    EXPECT_GT(inked(ours), 0.03);
    EXPECT_GT(inked(peer), 0.03);
    EXPECT_LE(mean_difference(ours, peer), 2.0);
  }
  // Runs what is still queued for the main thread while the model is alive.
  platform::drain_main_queue();
}

}  // namespace

}  // namespace skiabridge
