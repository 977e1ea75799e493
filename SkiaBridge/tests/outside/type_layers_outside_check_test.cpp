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
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

struct White {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
};

White over_white(const std::vector<std::uint8_t>& rgba, int w, int h) {
  White out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
    for (int k = 0; k < 3; ++k) {
      const int a = rgba[i * 4 + 3], c = rgba[i * 4 + k];
      out.rgb[i * 3 + k] = static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
    }
  return out;
}

White png_over_white(const std::filesystem::path& path) {
  svgscene::cairo::Surface surface(cairo_image_surface_create_from_png(path.string().c_str()));
  White out;
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return out;
  out.w = cairo_image_surface_get_width(surface.get());
  out.h = cairo_image_surface_get_height(surface.get());
  out.rgb.resize(static_cast<std::size_t>(out.w) * out.h * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      const int a = static_cast<int>(px >> 24);
      const int c[3] = {static_cast<int>((px >> 16) & 255), static_cast<int>((px >> 8) & 255),
                        static_cast<int>(px & 255)};
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<std::size_t>(y) * out.w + x) * 3 + k] = static_cast<std::uint8_t>(c[k] + (255 - a));
    }
  return out;
}

double mean_difference(const White& a, const White& b) {
  const int w = std::min(a.w, b.w), h = std::min(a.h, b.h);
  if (w <= 0 || h <= 0) return 1e9;
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        sum += std::abs(a.rgb[(static_cast<std::size_t>(y) * a.w + x) * 3 + k] -
                        b.rgb[(static_cast<std::size_t>(y) * b.w + x) * 3 + k]);
  return sum / (3.0 * w * h);
}

// The share of pixels that are not white: a layer that draws nothing
// would match a peer that draws nothing.
double inked(const White& a) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) n += a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2] < 600 ? 1 : 0;
  return a.rgb.empty() ? 0 : static_cast<double>(n) * 3 / static_cast<double>(a.rgb.size());
}

TEST(TypeLayersOutside, rsvg_convert_draws_each_type_layers_svg_as_the_layer_draws) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  platform::mark_main_thread();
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
    auto* layer = static_cast<photodoc::SmartObjectLayer*>(model->divuzDocument()->layers.find(id));
    ASSERT_NE(layer, nullptr);
    const std::filesystem::path svg = dir / (std::string(c.name) + ".svg");
    {
      std::ofstream out(svg, std::ios::binary);
      out.write(reinterpret_cast<const char*>(layer->source_bytes.data()),
                static_cast<std::streamsize>(layer->source_bytes.size()));
    }
    std::vector<std::uint8_t> rgba;
    photodoc::IRect bounds;
    ASSERT_TRUE(photodoc::smart_object_thumbnail(*layer, 0, {}, rgba, bounds, &error, false, 72)) << error;
    const White ours = over_white(rgba, bounds.width(), bounds.height());
    EXPECT_EQ(bounds.width(), layer->placement_bounds.width());
    EXPECT_EQ(bounds.height(), layer->placement_bounds.height());
    const std::filesystem::path png = dir / (std::string(c.name) + ".png");
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", std::to_string(bounds.width()), "-h",
                                             std::to_string(bounds.height()), "-b", "white", "-o", png.string(),
                                             svg.string()}));
    const White peer = png_over_white(png);
    EXPECT_EQ(peer.w, ours.w);
    EXPECT_EQ(peer.h, ours.h);
    EXPECT_GT(inked(ours), 0.03);
    EXPECT_GT(inked(peer), 0.03);
    EXPECT_LE(mean_difference(ours, peer), 2.0);
  }
  platform::drain_main_queue();
}

}  // namespace

}  // namespace skiabridge
