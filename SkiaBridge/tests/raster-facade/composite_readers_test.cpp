// What reads the composite in the document's own values (the colour sample
// under a point, the composite histogram) sees the layer effects the
// compositor draws, as a flatten writes them, in RGB, CMYK and Lab alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/paint_mask.h"

namespace skiabridge {

namespace {

using photodoc::Mode;

// A 60 x 40 white document with an opaque blue square from (10, 10) to
// (30, 25) on a layer of its own, carrying the default Drop Shadow (down and
// to the right of it).
std::shared_ptr<WexoDivuzModel> shadowed_square(Mode mode) {
  auto model = WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(60, 40, 72, static_cast<int>(mode), 1, 0xFFFFFF, &error)) << error;
  photodoc::DivuzDocument* doc = model->divuzDocument();
  if (doc == nullptr) return model;
  auto square = std::make_unique<photodoc::PixelLayer>();
  square->name = "Square";
  square->bounds = {10, 10, 25, 30};
  std::uint8_t ink[4] = {};
  photodoc::plane_color_from_rgb(doc->mode, doc->color_table, 0x3366CC, ink);
  const std::size_t planes = mode == Mode::CMYK ? 4 : 3;
  for (std::size_t k = 0; k < planes; ++k) {
    square->planes.push_back(photodoc::Plane8::allocate(15, 20, ink[k]));
    EXPECT_TRUE(square->planes.back().has_data());
  }
  const std::uint64_t id = doc->layers.insert(std::unique_ptr<photodoc::Layer>(std::move(square)), 0, -1);
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(model->layers().setLayerEffects(id, {{"ds.on", true}}, nullptr, &error)) << error;
  return model;
}

// The compositor's flattened picture at (x, y) in the document's plane
// values, as a fill of that colour would write them.
std::array<std::uint8_t, 4> compositor_pixel(const photodoc::DivuzDocument& doc, int x, int y) {
  photodoc::RasterCompositor compositor;
  compositor.structure_changed();
  const photodoc::RgbaBitmap flat = compositor.flatten(doc);
  std::array<std::uint8_t, 4> out{};
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(flat.width) + x) * 4;
  EXPECT_LT(at + 3, flat.pixels.size());
  if (at + 3 >= flat.pixels.size()) return out;
  EXPECT_EQ(flat.pixels[at + 3], 255) << "the white Background keeps the picture opaque";
  const std::uint32_t rgb = (std::uint32_t{flat.pixels[at]} << 16) | (std::uint32_t{flat.pixels[at + 1]} << 8) |
                            flat.pixels[at + 2];
  photodoc::plane_color_from_rgb(doc.mode, doc.color_table, rgb, out.data());
  return out;
}

TEST(CompositeReaders, the_sample_and_histogram_under_a_drop_shadow_match_the_flattened_composite) {
  platform::mark_main_thread();
  struct Case {
    const char* name;
    Mode mode;
    std::size_t channels;
  };
  const Case cases[] = {{"RGB", Mode::RGB, 3}, {"CMYK", Mode::CMYK, 4}, {"Lab", Mode::Lab, 3}};
  // Right of the square and below its top edge: only the shadow is there.
  constexpr int kX = 31, kY = 27;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<WexoDivuzModel> model = shadowed_square(c.mode);
    ASSERT_NE(model->divuzDocument(), nullptr);
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    const std::array<std::uint8_t, 4> shadow = compositor_pixel(doc, kX, kY);
    std::uint8_t paper[4] = {};
    photodoc::plane_color_from_rgb(doc.mode, doc.color_table, 0xFFFFFF, paper);
    bool shaded = false;
    for (std::size_t k = 0; k < c.channels; ++k) shaded = shaded || shadow[k] != paper[k];
    ASSERT_TRUE(shaded) << "the compositor draws the shadow at the point";

    const WexoDivuzSample sample = model->sampling().sampleColorAt(kX, kY);
    ASSERT_EQ(sample.valid, 1);
    ASSERT_EQ(sample.channelCount, static_cast<std::int32_t>(c.channels));
    for (std::size_t k = 0; k < c.channels; ++k) EXPECT_EQ(sample.channels[k], shadow[k]) << "channel " << k;

    std::vector<photodoc::pixel_ops::Histogram> before;
    for (std::size_t k = 0; k < c.channels; ++k) {
      const auto counted = model->tonal().compositeHistogramForChannel(static_cast<std::int64_t>(k), false);
      ASSERT_TRUE(counted);
      EXPECT_GT(counted->bins[shadow[k]], 0u) << "the shadow's value is counted, channel " << k;
      before.push_back(*counted);
    }

    std::string error;
    ASSERT_TRUE(model->layers().flatten(&error)) << error;
    const photodoc::PixelLayer* flat = doc.background_layer();
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(flat->planes.size(), c.channels);
    for (std::size_t k = 0; k < c.channels; ++k) {
      EXPECT_EQ(flat->planes[k].row(kY)[kX], shadow[k]) << "the flatten writes the shadow, channel " << k;
      const auto after = model->tonal().compositeHistogramForChannel(static_cast<std::int64_t>(k), false);
      ASSERT_TRUE(after);
      EXPECT_EQ(after->total, before[k].total);
      EXPECT_TRUE(std::equal(std::begin(after->bins), std::end(after->bins), std::begin(before[k].bins)))
          << "the composite histogram counts what the flatten wrote, channel " << k;
    }
  }
  platform::drain_main_queue();
}

}  // namespace

}  // namespace skiabridge
