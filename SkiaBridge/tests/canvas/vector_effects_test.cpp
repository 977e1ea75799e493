// The effects job of the vector facade: markers, per-element filters and
// their settings read back, and Object Mosaic's colours sampled from the
// placed picture.
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "platform/base64.h"

namespace skiabridge {

namespace {

using json = nlohmann::json;
using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// A data URI of a PNG made of 2 × 2 blocks of the given colours, each block
// `block` pixels wide, row by row from the top.
std::string blocks_png(const std::vector<std::uint32_t>& argb, int block) {
  // Cairo's ARGB32 pixels are native 32-bit words with the colour already multiplied by alpha.
  // Half-transparent white is therefore 0x80808080 and not 0x80FFFFFF.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * block, 2 * block);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  // Cairo gives the stride in bytes. The pixels are indexed as 4-byte words, hence the division.
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  for (int y = 0; y < 2 * block; ++y) {
    // Integer division finds the block. With 8-pixel blocks, x = 9 and y = 3 give (3 / 8) * 2 + 9
    // / 8 = 1, the second colour, at the top right.
    for (int x = 0; x < 2 * block; ++x) data[y * stride + x] = argb[(y / block) * 2 + x / block];
  }
  // Cairo has to be told about pixels written behind its back before it uses the surface again.
  cairo_surface_mark_dirty(surface);
  std::string png;
  // The encoder hands over the PNG in pieces, so the callback appends. It captures nothing,
  // because Cairo takes a plain C function pointer; the target string travels through the closure
  // argument.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  // The encoded bytes already live in the string, so the surface can go before the data URI is
  // built.
  cairo_surface_destroy(surface);
  return "data:image/png;base64," + platform::base64_encode(png);
}

TEST(VectorEffects, markers_read_their_position_and_kind_texts) {
  struct Case {
    // The last case shows two lenient readings: "END" is accepted in capitals, and "square" ends
    // up as an arrow, as the expected reference shows. References are built from the kind, the
    // position and the element's id.
    const char *pos, *type, *attribute, *reference, *label;
  };
  const Case cases[] = {
      {"start", "arrow", "marker-start", "url(#wexo_marker_arrow_start_p)", "Start Marker"},
      {"mid", "circle", "marker-mid", "url(#wexo_marker_circle_mid_p)", "Mid Marker"},
      {"END", "square", "marker-end", "url(#wexo_marker_arrow_end_p)", "End Marker"},
  };
  for (const Case& c : cases) {
    ModelFixture f(in_layer(R"~(<path id="p" data-wexo-nid="1" d="M0 0 L10 10 L20 0" stroke="#00f"/>)~"));
    // Taken before the first command, this text is what the undos at the end of the loop must
    // reproduce exactly.
    const std::string before = *f.model.serializeMaster();
    ASSERT_TRUE(f.model.effects().setMarker({"1"}, c.pos, c.type, -1));
    EXPECT_EQ(f.attr("p", c.attribute), c.reference);
    EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{c.label});
    ASSERT_TRUE(f.model.effects().setMarkerScale({"1"}, 200));
    EXPECT_EQ(f.attr("p", "data-wexo-marker-scale"), "200");
    // The kind "none" removes the attribute altogether instead of leaving an empty one.
    ASSERT_TRUE(f.model.effects().setMarker({"1"}, c.pos, "none", -1));
    EXPECT_FALSE(f.has("p", c.attribute));
    // Setting the marker, scaling it and removing it are a step each, so three undos lead back to
    // the start.
    f.model.undo();
    f.model.undo();
    f.model.undo();
    EXPECT_EQ(*f.model.serializeMaster(), before);
  }
  // A rect takes no marker, unlike the path above.
  ModelFixture f(in_layer(R"~(<rect id="r" data-wexo-nid="1"/>)~"));
  EXPECT_FALSE(f.model.effects().setMarker({"1"}, "end", "arrow", -1));
  EXPECT_FALSE(f.model.effects().setMarker({"1"}, std::nullopt, "arrow", -1));
}

TEST(VectorEffects, filters_are_named_after_each_element_and_refused_all_or_nothing) {
  const std::string body = in_layer(R"~(<rect id="e1" data-wexo-nid="1"/><rect data-wexo-nid="2"/><rect id="e3" data-wexo-nid="3"/>)~");
  ModelFixture f(body);
  // Loading gave the middle rectangle an id: take it away again.
  auto without_id = [](ModelFixture& m) {
    // The id is removed directly on the node, outside any transaction, so it leaves no undo step
    // and no undo brings it back. That is why the comparison document at the end needs the same
    // treatment.
    std::vector<svgscene::Attr>& attrs = const_cast<svgscene::Node*>(m.by_nid("2"))->attrs;
    std::erase_if(attrs, [](const svgscene::Attr& a) { return a.qname == "id"; });
  };
  without_id(f);
  VectorEffects& fx = f.model.effects();
  // Filter names are built from the element's id, so one element without an id makes the whole
  // call fail, and its neighbours with ids stay unfiltered too.
  EXPECT_FALSE(fx.dropShadow({"1", "2", "3"}, 2, 2, 1, std::nullopt, 50, false));
  EXPECT_FALSE(fx.imageFilter({"1", "2"}, true, false, false, 0, 0, 0, 0, false));
  EXPECT_FALSE(fx.setBlur({"2", "1"}, 2)) << "the first element has no id";
  EXPECT_TRUE(f.model.undoStackLabels().empty());

  // Blur works on the first listed element alone: e1 gets the filter and e3 stays bare. For the
  // same reason the refused call above puts the element without an id first.
  ASSERT_TRUE(fx.setBlur({"1", "3"}, 2));
  EXPECT_EQ(f.attr("e1", "filter"), "url(#e1_blur)");
  EXPECT_FALSE(f.has("e3", "filter"));
  // Drop shadow, in contrast, covers the whole list and makes a separate filter element for each
  // member, found here by its own id.
  ASSERT_TRUE(fx.dropShadow({"1", "3"}, 2, 2, 1, std::nullopt, 50, false));
  EXPECT_EQ(f.attr("e3", "filter"), "url(#wexo_dropshadow_e3)");
  EXPECT_EQ(f.attr("wexo_dropshadow_e3", "id"), "wexo_dropshadow_e3");
  EXPECT_NE(f.node("wexo_dropshadow_e1"), nullptr);
  // A drop shadow is no image effect: the defaults.
  EXPECT_EQ(fx.imageFilterSettings({"1"}), json({{"active", 0}, {"grayscale", 0}, {"sepia", 0}, {"invert", 0},
                                                  {"brightness", 0}, {"contrast", 0}, {"saturation", 0}, {"blur", 0}}));
  // The image effect takes over the filter attribute of e3, which pointed to the drop shadow until
  // now.
  ASSERT_TRUE(fx.imageFilter({"3"}, true, false, true, 0.2, -0.5, 0, 3.5, false));
  EXPECT_EQ(f.attr("e3", "filter"), "url(#wexo_imgfx_e3)");
  // The settings answered are those of e3, listed first; e1 has only a drop shadow and adds
  // nothing.
  EXPECT_EQ(fx.imageFilterSettings({"3", "1"}),
            json({{"active", 1}, {"grayscale", true}, {"sepia", false}, {"invert", true}, {"brightness", 0.2},
                  {"contrast", -0.5}, {"saturation", 0}, {"blur", 3.5}}));
  EXPECT_EQ(f.model.undoStackLabels(), (std::vector<std::string>{"Blur", "Drop Shadow", "Image Effects"}));
  // With all switches off and all amounts at 0 the filter attribute goes away; the earlier drop
  // shadow does not return.
  ASSERT_TRUE(fx.imageFilter({"3"}, false, false, false, 0, 0, 0, 0, false));
  EXPECT_FALSE(f.has("e3", "filter"));
  EXPECT_EQ(fx.imageFilterSettings({"3"})["active"], 0);
  // Four steps were made: blur, drop shadow, image effects and their removal. The refused calls
  // added none, so four undos reach the start.
  for (int i = 0; i < 4; ++i) f.model.undo();
  ModelFixture fresh(body);
  without_id(fresh);
  EXPECT_EQ(*f.model.serializeMaster(), *fresh.model.serializeMaster());
}

TEST(VectorEffects, a_mosaic_takes_the_mean_colour_under_each_tile) {
  // Red, green / blue, half-transparent white; 8 pixels a block.
  const std::string png = blocks_png({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080}, 8);
  // The 16 × 16 picture is stretched to 40 × 20 because its aspect ratio is not kept, and the
  // transform doubles that. The target is thus the placed size, 80 × 40, not the pixel size.
  ModelFixture f(in_layer("<image id=\"i\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"40\" height=\"20\" "
                          "transform=\"scale(2)\" preserveAspectRatio=\"none\" href=\"" + png + "\"/>"));
  EXPECT_EQ(f.model.effects().mosaicTarget({"1"}), (VectorEffects::MosaicTarget{80, 40}));
  // Two by two tiles match the four blocks, so each tile has one pure colour. The first flag asks
  // for grey levels and the second removes the source picture.
  const std::vector<std::string> made = f.model.effects().objectMosaic({"1"}, 2, 2, 0, 0, false, true, "");
  ASSERT_EQ(made.size(), 1u);
  const svgscene::Node* group = f.by_nid(made[0]);
  ASSERT_NE(group, nullptr);
  std::vector<std::string> fills;
  for (const svgscene::Node& tile : group->children) {
    if (tile.type == svgscene::NodeType::element) fills.push_back(tile.attr("fill"));
  }
  // Tiles run row by row from the top left. The last is plain white because the mean is divided by
  // alpha: 0x80 of colour over 0x80 of alpha is full white.
  EXPECT_EQ(fills, (std::vector<std::string>{"#ff0000", "#00ff00", "#0000ff", "#ffffff"}));
  EXPECT_EQ(f.node("i"), nullptr);
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Object Mosaic"});
  // The first run removed the picture, so it has to come back before the second run can sample it.
  f.model.undo();
  // One row of two tiles makes each tile span two blocks, which tests real averaging.
  const std::vector<std::string> grey = f.model.effects().objectMosaic({"1"}, 2, 1, 0, 0, true, false, "");
  ASSERT_EQ(grey.size(), 1u);
  std::vector<std::string> levels;
  for (const svgscene::Node& tile : f.by_nid(grey[0])->children) {
    if (tile.type == svgscene::NodeType::element) levels.push_back(tile.attr("fill"));
  }
  // Left: red over blue, (127.5, 0, 127.5); right: green over white at half
  // weight, (85, 255, 85).
  EXPECT_EQ(levels, (std::vector<std::string>{"#242424", "#cfcfcf"}));
  EXPECT_NE(f.node("i"), nullptr);
  ModelFixture none(in_layer(R"~(<rect id="r" data-wexo-nid="1" width="4" height="4"/>)~"));
  EXPECT_EQ(none.model.effects().mosaicTarget({"1"}), std::nullopt);
  EXPECT_TRUE(none.model.effects().objectMosaic({"1"}, 2, 2, 0, 0, false, false, "").empty());
}

}  // namespace

}  // namespace skiabridge
