/*
 * Exercises the proxy that renders filter chains on a reduced copy of a layer. Documents are built
 * in memory, a proxy is made from a layer with a largest dimension, and renderChain hands back
 * RGBA bytes together with a size and a source offset. Expected values come from arithmetic, from
 * layer_thumbnail or from a second render, so no stored pictures are needed. The last test covers
 * the step before rendering, where script JSON becomes a vector of effects.
 */
#include "SkiaBridge/raster-facade/WexoFilterGalleryProxy.h"

#include <gtest/gtest.h>

#include <thread>

#include "raster-engine/layers/layer_thumbnails.h"

namespace skiabridge {
namespace {

photodoc::FilterEffect effect(const char* id, std::map<std::string, double> params = {}, bool on = true) {
  photodoc::FilterEffect e;
  e.on = on;
  e.id = id;
  e.params = std::move(params);
  return e;
}

// A transparent RGB layer: a gradient disc, transparent around it.
std::unique_ptr<photodoc::DivuzDocument> disc_document(int rows, int cols) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, rows, cols, true);
  // The cast is unchecked, so it relies on create() having made a pixel layer the active one.
  auto& layer = *static_cast<photodoc::PixelLayer*>(doc->layers.find(doc->active_layer));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      // The sum is cut to its low eight bits, so the gradient wraps: x = 40, y = 0 in plane 0
      // gives 280, stored as 24.
      for (std::size_t p = 0; p < 3; ++p) layer.planes[p].row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3 + p * 80) & 255);
      const double dx = x - cols / 2.0, dy = y - rows / 2.0;
      // The radius is half the row count whatever the width: 40 rows by 50 columns gives 20, so
      // the middle row is opaque from column 6 to 44.
      layer.alpha->row(y)[x] = dx * dx + dy * dy < (rows * rows) / 4.0 ? 255 : 0;
    }
  return doc;
}

const photodoc::PixelLayer& active(const photodoc::DivuzDocument& doc) {
  return *static_cast<const photodoc::PixelLayer*>(doc.layers.find(doc.active_layer));
}

TEST(FilterGalleryProxy, reduction_factors_multiply_down_a_chain_of_proxies) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 3000, 4000, false);
  auto proxy = WexoFilterGalleryProxy::initWithDocument(*doc, active(*doc), 1024);
  ASSERT_NE(proxy, nullptr);
  // 4000 columns over 1024 is 3.9, rounded up to a whole factor of 4, which gives 1000 by 750.
  EXPECT_EQ(proxy->width(), 1000);
  EXPECT_EQ(proxy->height(), 750);
  EXPECT_EQ(proxy->reduction(), 4);
  EXPECT_FALSE(proxy->hasAlpha());
  auto thumb = proxy->proxyScaledToMaxDim(96);
  ASSERT_NE(thumb, nullptr);
  // 1000 over 96 rounds up to 11, and the sizes round up too: 1000 / 11 is 90.9 and 750 / 11 is
  // 68.2. The reported factor counts from the layer, 4 × 11, not from the proxy the thumbnail was
  // made from.
  EXPECT_EQ(thumb->width(), 91);
  EXPECT_EQ(thumb->height(), 69);
  EXPECT_EQ(thumb->reduction(), 44);
}

TEST(FilterGalleryProxy, an_empty_chain_returns_the_layer_itself_and_switched_off_entries_change_nothing) {
  auto doc = disc_document(40, 50);
  auto proxy = WexoFilterGalleryProxy::initWithDocument(*doc, active(*doc), 1024);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->reduction(), 1);
  EXPECT_TRUE(proxy->hasAlpha());
  std::vector<std::uint8_t> want;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(photodoc::layer_thumbnail(*doc, doc->active_layer, 50, 40, want, &w, &h, false));

  for (const auto& chain : {std::vector<photodoc::FilterEffect>{},
                            std::vector<photodoc::FilterEffect>{effect("gaussian_blur", {{"radius", 5}}, false)}}) {
    // Starting at -1 makes the zero offsets below proof that renderChain wrote them.
    std::int32_t width = -1, height = -1, ox = -1, oy = -1;
    std::string error;
    auto rgba = proxy->renderChain(chain, &width, &height, &ox, &oy, &error);
    ASSERT_TRUE(rgba.has_value()) << error;
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(*rgba, want);
  }
}

TEST(FilterGalleryProxy, a_spreading_blur_reports_where_the_source_corner_lies) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 30, 30, true);
  auto& layer = *static_cast<photodoc::PixelLayer*>(doc->layers.find(doc->active_layer));
  // Opaque right up to the border, so the blur has coverage to spread past all four sides.
  for (int y = 0; y < 30; ++y) std::fill_n(layer.alpha->row(y), 30, 255);
  auto proxy = WexoFilterGalleryProxy::initWithDocument(*doc, layer, 0);
  ASSERT_NE(proxy, nullptr);
  std::int32_t width = 0, height = 0, ox = 0, oy = 0;
  auto rgba = proxy->renderChain({effect("gaussian_blur", {{"radius", 3}})}, &width, &height, &ox, &oy, nullptr);
  ASSERT_TRUE(rgba.has_value());
  // The exact spread is left open; what is fixed is that it is the same on each side. A spread of
  // 9, say, would give 48 by 48 with the source corner at (9, 9).
  EXPECT_GT(ox, 0);
  EXPECT_EQ(ox, oy);
  EXPECT_EQ(width, 30 + 2 * ox);
  EXPECT_EQ(height, 30 + 2 * oy);
  EXPECT_EQ(rgba->size(), static_cast<std::size_t>(width * height * 4));
}

TEST(FilterGalleryProxy, a_failing_chain_gives_its_sentence_and_other_failures_none) {
  auto doc = disc_document(20, 20);
  auto proxy = WexoFilterGalleryProxy::initWithDocument(*doc, active(*doc), 0);
  ASSERT_NE(proxy, nullptr);
  std::int32_t width = 7;
  std::string error;
  photodoc::FilterEffect broken = effect("liquify");
  broken.blobs["mesh"] = "not-a-mesh";
  // The valid solarize comes first, so a failure further down discards the whole chain. Null
  // outputs are skipped, while the width, set to 7 beforehand, has to be reset.
  EXPECT_FALSE(proxy->renderChain({effect("solarize"), broken}, &width, nullptr, nullptr, nullptr, &error));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(error, "Liquify (effect, channel 0): kernel \"liquify\": liquify: the mesh argument is not base64");

  auto indexed = photodoc::DivuzDocument::create(photodoc::Mode::Indexed, 10, 10, false);
  EXPECT_EQ(WexoFilterGalleryProxy::initWithDocument(*indexed, active(*indexed), 0), nullptr);
  // A layer without planes is refused although the document beside it is a usable RGB one.
  photodoc::PixelLayer empty;
  EXPECT_EQ(WexoFilterGalleryProxy::initWithDocument(*doc, empty, 0), nullptr);
  std::vector<photodoc::Plane8> none;
  EXPECT_EQ(WexoFilterGalleryProxy::initWithPlanes(&none, nullptr, photodoc::Mode::RGB, nullptr, 1), nullptr);
}

TEST(FilterGalleryProxy, renders_from_two_threads_take_turns_and_agree) {
  auto doc = disc_document(60, 80);
  auto proxy = WexoFilterGalleryProxy::initWithDocument(*doc, active(*doc), 0);
  ASSERT_NE(proxy, nullptr);
  const std::vector<photodoc::FilterEffect> chain{effect("gaussian_blur", {{"radius", 2}}), effect("emboss")};
  std::optional<std::vector<std::uint8_t>> a, b;
  // Both threads share one proxy and one chain. The result a is read only after join(), so the
  // test adds no race of its own.
  std::thread other([&] { a = proxy->renderChain(chain, nullptr, nullptr, nullptr, nullptr, nullptr); });
  b = proxy->renderChain(chain, nullptr, nullptr, nullptr, nullptr, nullptr);
  other.join();
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(*a, *b);
}

TEST(FilterGalleryProxy, chains_parse_from_script_values) {
  photodoc::json::JsonValue value;
  ASSERT_TRUE(photodoc::json::parse_json_document(
      R"([{"id": "gaussian_blur", "args": {"radius": 4, "mode": "fast", "": 2}},
          {"id": "emboss", "enabled": 0},
          {"enabled": 1}, {"id": ""}, {"id": 3}, 7,
          {"id": "solarize", "enabled": true, "args": [1, 2]}])",
      &value));
  // Of the seven entries three survive: those without a non-empty string id are dropped, and a
  // switched-off one is kept with on = false. Inside "args" only named numbers count, so "fast",
  // the empty key and the whole array [1, 2] leave no parameter.
  const std::vector<photodoc::FilterEffect> chain = parse_filter_chain(value);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0], effect("gaussian_blur", {{"radius", 4}}));
  EXPECT_EQ(chain[1], effect("emboss", {}, false));
  EXPECT_EQ(chain[2], effect("solarize"));  // "enabled" that is not a number reads as on
  photodoc::json::JsonValue object;
  ASSERT_TRUE(photodoc::json::parse_json_document(R"({"id": "emboss"})", &object));
  EXPECT_TRUE(parse_filter_chain(object).empty());
}

}  // namespace
}  // namespace skiabridge
