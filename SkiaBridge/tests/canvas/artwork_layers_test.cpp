// Artwork rendered into the layers of the PSD and TIFF exports: the modes and
// their fall-backs, cropping, the memory budget, and the files they make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoArtworkLayers.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/psd/psd_reader.h"
#include "vector-engine/commands/guides.h"

namespace {

using skiabridge::WexoArtworkLayerRenderer;
using skiabridge::WexoTIFFLayerMode;

// The cases build on this 40 × 20 canvas, which gives 40 × 20 pixels at the 72 they pass.
const std::string kOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">";

// Squares of 4 × 4 at x = 0, 8, 16, 24 and 32, with ids r0 to r4, so that names and places can be
// told apart. Their one shared group makes a split by layer yield a single piece.
std::string five_objects_in_one_layer() {
  std::string svg = kOpen + "<g><title>Only</title>";
  for (int i = 0; i < 5; ++i)
    svg += "<rect id=\"r" + std::to_string(i) + "\" x=\"" + std::to_string(i * 8) + "\" y=\"2\" width=\"4\" height=\"4\" fill=\"#f00\"/>";
  return svg + "</g></svg>";
}

TEST(ArtworkLayers, modes_fall_back_from_one_split_to_the_other) {
  struct Case {
    const char* name;
    std::string svg;
    WexoTIFFLayerMode mode;
    std::vector<std::string> names;
  };
  // B is hidden through its style and not left out, so the tests can tell a hidden layer from a
  // missing one. The objects carry no ids, which is why the split by object expects numbered
  // names.
  const std::string two_layers = kOpen + "<g><title>A</title><rect width=\"5\" height=\"5\"/></g>"
                                         "<g style=\"display:none\"><title>B</title><circle cx=\"20\" cy=\"10\" r=\"4\"/></g></svg>";
  // A lone layer holding several objects is split into those objects, but a lone layer with one
  // object keeps its own title. Artwork without elements still gives one layer, named Background.
  const Case cases[] = {
      {"one layer of five objects per layer", five_objects_in_one_layer(), WexoTIFFLayerMode::perLayer,
       {"r0", "r1", "r2", "r3", "r4"}},
      {"one layer of one object per layer", kOpen + "<g><title>Solo</title><rect width=\"5\" height=\"5\"/></g></svg>",
       WexoTIFFLayerMode::perLayer, {"Solo"}},
      {"two layers per layer", two_layers, WexoTIFFLayerMode::perLayer, {"A", "B"}},
      {"two layers per object", two_layers, WexoTIFFLayerMode::perObject, {"Object 1", "Object 2"}},
      {"no elements per object", kOpen + "</svg>", WexoTIFFLayerMode::perObject, {"Background"}},
      {"flatten", two_layers, WexoTIFFLayerMode::flatten, {"Background"}},
      // As the exports hand it over, guides stripped: the guides' bare
      // wrapper is no layer, the user's empty layer is.
      {"guides stripped per layer",
       svgscene::strip_guides_layer(kOpen + "<g><title>A</title><rect width=\"5\" height=\"5\"/></g>"
                                            "<g><title>Empty</title></g><g><g id=\"wexo_guides_layer\">"
                                            "<line data-wexo-guide=\"v\" x1=\"3\" x2=\"3\" y2=\"20\"/></g></g></svg>"),
       WexoTIFFLayerMode::perLayer, {"A", "Empty"}},
  };
  for (const Case& c : cases) {
    const skiabridge::WexoArtworkLayers art = WexoArtworkLayerRenderer::renderArtworkLayers(c.svg, c.mode, 72);
    ASSERT_TRUE(art.layers) << c.name;
    EXPECT_EQ(art.width, 40) << c.name;
    EXPECT_EQ(art.height, 20) << c.name;
    std::vector<std::string> names;
    for (const auto& layer : *art.layers) names.push_back(layer.name);
    EXPECT_EQ(names, c.names) << c.name;
    // Switching from one split to the other is normal and must not produce a notice; the budget
    // test below expects one when the artwork goes flat.
    EXPECT_TRUE(art.notice.empty()) << c.name;
  }
  // The hidden layer is drawn, cropped to its circle, and stays hidden.
  const auto art = WexoArtworkLayerRenderer::renderArtworkLayers(two_layers, WexoTIFFLayerMode::perLayer, 72);
  const auto& hidden = (*art.layers)[1];
  EXPECT_FALSE(hidden.visible);
  ASSERT_TRUE(hidden.box);
  // The circle at (20, 10) with radius 4 spans 16 to 24 across and 6 to 14 down, which gives the
  // box of 8 × 8 at (16, 6).
  EXPECT_EQ(hidden.box->left, 16);
  EXPECT_EQ(hidden.box->top, 6);
  EXPECT_EQ(hidden.box->width, 8);
  EXPECT_EQ(hidden.box->height, 8);
  EXPECT_EQ(hidden.rgba.size(), 8u * 8u * 4u);
  // Per object, the hidden layer's circle stays hidden.
  const auto objects = WexoArtworkLayerRenderer::renderArtworkLayers(two_layers, WexoTIFFLayerMode::perObject, 72);
  EXPECT_TRUE((*objects.layers)[0].visible);
  EXPECT_FALSE((*objects.layers)[1].visible);
  // The composite is on white and shows only what is visible.
  EXPECT_EQ(art.composite[(10 * 40 + 20) * 3], 255);
  // The composite has three bytes per pixel, so this reads row 2, column 2, inside A's black
  // rectangle. The line before reads the centre of the hidden circle, where the white must show
  // through.
  EXPECT_EQ(art.composite[(2 * 40 + 2) * 3], 0);
}

TEST(ArtworkLayers, flattening_on_white_rounds_down) {
  const std::vector<std::uint8_t> rgba = {127, 0, 255, 128, 9, 9, 9, 0};
  // 127 at alpha 128 gives 127 · 128 / 255 = 63.7, plus 127 of white, so 190.7 is cut to 190;
  // rounding to nearest would give 191. The second pixel has alpha 0, so its colour must vanish
  // into white.
  EXPECT_EQ(WexoArtworkLayerRenderer::flattenOnWhite(rgba, 2, 1), (std::vector<std::uint8_t>{190, 127, 255, 255, 255, 255}));
}

TEST(ArtworkLayers, a_thousand_objects_stay_within_the_budget_or_go_flat) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500\" height=\"200\">";
  // Fifty columns by twenty rows, 10 apart, so the circles of diameter 6 neither touch nor leave
  // the canvas.
  for (int i = 0; i < 1000; ++i)
    svg += "<circle cx=\"" + std::to_string(5 + (i % 50) * 10) + "\" cy=\"" + std::to_string(5 + (i / 50) * 10) +
           "\" r=\"3\"/>";
  svg += "</svg>";
  // A full canvas layer each would need 1000 × 500 × 200 × 4 = 400 MB; the
  // cropped layers fit in a few.
  const std::uint64_t budget = std::uint64_t{16} << 20;
  const auto art = WexoArtworkLayerRenderer::renderArtworkLayers(svg, WexoTIFFLayerMode::perObject, 72, {}, budget);
  ASSERT_TRUE(art.layers);
  ASSERT_EQ(art.layers->size(), 1000u);
  std::uint64_t kept = 0;
  for (const auto& layer : *art.layers) kept += layer.rgba.size();
  EXPECT_LT(kept, budget);
  // The same artwork with 512 KiB must fall back to a single flat layer and say so in the notice,
  // not fail.
  const auto flat = WexoArtworkLayerRenderer::renderArtworkLayers(svg, WexoTIFFLayerMode::perObject, 72, {}, 1 << 19);
  ASSERT_TRUE(flat.layers);
  ASSERT_EQ(flat.layers->size(), 1u);
  EXPECT_EQ((*flat.layers)[0].name, "Background");
  EXPECT_FALSE(flat.notice.empty());
}

TEST(ArtworkLayers, psd_reads_back_and_failures_say_why) {
  std::string error;
  const auto psd = WexoArtworkLayerRenderer::buildArtworkPSD(five_objects_in_one_layer(), WexoTIFFLayerMode::perObject,
                                                             72, {}, &error);
  ASSERT_TRUE(psd) << error;
  std::string message;
  const auto doc = phototiff::read_psd(psd->data(), psd->size(), &message);
  ASSERT_TRUE(doc) << message;
  // One root for each object, in document order, so index 2 has to be r2.
  ASSERT_EQ(doc->layers.roots.size(), 5u);
  const auto* third = dynamic_cast<const photodoc::PixelLayer*>(doc->layers.roots[2].get());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->name, "r2");
  // The bounds run top, left, bottom, right: r2 starts at x = 16, y = 2 and is 4 wide and high.
  EXPECT_EQ(third->bounds, (photodoc::IRect{2, 16, 6, 20}));
  // Reuses error from the successful export above, so the check that follows also proves the text
  // is written on failure.
  EXPECT_FALSE(WexoArtworkLayerRenderer::buildArtworkPSD("not svg", WexoTIFFLayerMode::perObject, 72, {}, &error));
  EXPECT_EQ(error, "Native rendering failed while exporting the composite.");
}

TEST(ArtworkLayers, multi_page_tiff_has_a_page_per_piece_or_the_whole_artwork) {
  struct Case {
    const char* name;
    std::string svg;
    WexoTIFFLayerMode mode;
    std::int32_t pages;
  };
  // With nothing to split or nothing visible the file still needs a page, so those cases expect
  // one, like flatten.
  const Case cases[] = {
      {"five objects", five_objects_in_one_layer(), WexoTIFFLayerMode::perObject, 5},
      {"no objects", kOpen + "</svg>", WexoTIFFLayerMode::perObject, 1},
      {"every layer hidden", kOpen + "<g display=\"none\"><rect/></g><g display=\"none\"><rect/></g></svg>",
       WexoTIFFLayerMode::perLayer, 1},
      {"flatten", five_objects_in_one_layer(), WexoTIFFLayerMode::flatten, 1},
  };
  for (const Case& c : cases) {
    std::string error;
    std::int32_t pages = 0;
    const auto tiff = WexoArtworkLayerRenderer::assembleMultipageTIFF(c.svg, c.mode, 72, {}, &error, &pages);
    ASSERT_TRUE(tiff) << c.name << ": " << error;
    EXPECT_EQ(pages, c.pages) << c.name;
  }
  std::string error;
  // An unfinished tag fails to render; the TIFF route reports that with a sentence of its own,
  // different from the PSD's.
  EXPECT_FALSE(WexoArtworkLayerRenderer::assembleMultipageTIFF("<svg", WexoTIFFLayerMode::perObject, 72, {}, &error));
  EXPECT_EQ(error, "Native TIFF rendering failed.");
}

}  // namespace
