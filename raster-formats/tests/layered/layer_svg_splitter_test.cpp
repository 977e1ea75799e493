// Cutting a vector document's SVG text into standalone pieces per layer and
// per object.

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "raster-formats/assembly/layer_svg_splitter.h"
#include "testing/programs.h"
#include "vector-engine/scene/svg_reader.h"

namespace {

using phototiff::WexoLayerSVGSplitter;

// Checks how an SVG text is cut into standalone pieces, per top-level g with splitByLayer or per
// drawn element with splitByObject. The tests feed in literal documents and compare names,
// visibility, opacity and the exact text of pieces, so even a whitespace change in the output
// fails here. A piece is expected to be the root tag, the definitions, the content and the closing
// tag, joined by newlines.
const std::string kRoot = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">";

TEST(LayerSvgSplitter, layers_carry_titles_visibility_and_opacity) {
  // The title's &amp;lt; is decoded once, to &lt;, so a second decoding pass would show. The g
  // inside the comment and the loose rect must neither become layers nor use up a number.
  const std::string svg = "<?xml version=\"1.0\"?>\n" + kRoot +
                          "<defs><linearGradient id=\"g1\"/></defs><style>rect{fill:red}</style>"
                          "<g id=\"a\"><title>Back &amp;lt; one</title><rect width=\"10\" height=\"10\"/></g>"
                          "<!-- <g id=\"ghost\"> -->"
                          "<rect id=\"loose\"/>"
                          "<g style=\"fill:red;display: none; opacity:0.4;stroke:blue\" opacity=\"0.9\"\n>"
                          "<circle r=\"3\"/></g>"
                          "<g opacity=\"1.5\"><title> Pad </title></g>"
                          "<g opacity=\"-0.2\"/>"
                          "<g opacity=\"50%\"/>"
                          "<g\nopacity=\"0.3\"/>"
                          "<g display=\"none\" style=\"opacity:0.25\"/>"
                          "</svg>";
  const auto pieces = WexoLayerSVGSplitter::splitByLayer(svg);
  ASSERT_TRUE(pieces);
  struct Want {
    const char* name;
    bool visible;
    double opacity;
  };
  // Untitled layers are numbered by their position among all layers, titled ones counted: Pad is
  // third, so the next is Layer 4. The opacity attribute wins over the style property, 0.9 over
  // 0.4 in Layer 2. Numbers are clamped to 0..1, so 1.5 gives 1 and -0.2 gives 0, while 50% is not
  // taken as a number and leaves the default 1.
  const Want want[] = {
      {"Back &lt; one", true, 1}, {"Layer 2", false, 0.9}, {" Pad ", true, 1}, {"Layer 4", true, 0},
      {"Layer 5", true, 1},       {"Layer 6", true, 1},    {"Layer 7", false, 0.25},
  };
  ASSERT_EQ(pieces->size(), std::size(want));
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    EXPECT_EQ((*pieces)[i].name, want[i].name) << i;
    EXPECT_EQ((*pieces)[i].visible, want[i].visible) << i;
    EXPECT_DOUBLE_EQ((*pieces)[i].opacity, want[i].opacity) << i;
  }
  // Every piece repeats the root tag and all definitions, not the prologue.
  const std::string defs = "<defs><linearGradient id=\"g1\"/></defs>\n<style>rect{fill:red}</style>";
  EXPECT_EQ((*pieces)[0].renderSVG,
            kRoot + "\n" + defs + "\n<g id=\"a\"><title>Back &amp;lt; one</title><rect width=\"10\" height=\"10\"/></g>\n</svg>");
  // Visibility and opacity leave the piece; other declarations stay.
  EXPECT_EQ((*pieces)[1].renderSVG, kRoot + "\n" + defs + "\n<g\n style=\"fill:red;stroke:blue\"><circle r=\"3\"/></g>\n</svg>");
  // With display and opacity taken out nothing is left of the style, so the attribute itself goes
  // too.
  EXPECT_EQ((*pieces)[6].renderSVG, kRoot + "\n" + defs + "\n<g/>\n</svg>");
}

TEST(LayerSvgSplitter, objects_are_wrapped_in_their_layer_and_named_by_id) {
  // Numbers follow the position among all objects, so the rect after p is Object 2. The title and
  // desc inside the layer are not objects, but the root-level metadata is, as Object 4.
  const std::string svg = kRoot +
                          "<path id=\"p\" d=\"M0 0L5 5\"/>"
                          "<g id=\"L\" style=\"display:none\"><title>Lay</title><rect/><desc>x</desc>"
                          "<g id=\"inner\"><circle/></g><style>.a{}</style></g>"
                          "<defs/><metadata>m</metadata>"
                          "<text>&#x263A; &ent;</text>"
                          "</svg>";
  const auto pieces = WexoLayerSVGSplitter::splitByObject(svg);
  ASSERT_TRUE(pieces);
  const std::vector<std::string> names = {"p", "Object 2", "inner", "Object 4", "Object 5"};
  ASSERT_EQ(pieces->size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ((*pieces)[i].name, names[i]) << i;
  // Definitions are gathered from inside layers as well, in document order, so the style in L
  // precedes the later defs.
  const std::string defs = "<style>.a{}</style>\n<defs/>";
  EXPECT_EQ((*pieces)[0].renderSVG, kRoot + "\n" + defs + "\n<path id=\"p\" d=\"M0 0L5 5\"/>\n</svg>");
  EXPECT_EQ((*pieces)[1].renderSVG, kRoot + "\n" + defs + "\n<g id=\"L\">\n<rect/>\n</g>\n</svg>");
  EXPECT_EQ((*pieces)[2].renderSVG, kRoot + "\n" + defs + "\n<g id=\"L\">\n<g id=\"inner\"><circle/></g>\n</g>\n</svg>");
  // The layer's visibility and opacity go with its objects.
  EXPECT_FALSE((*pieces)[1].visible);
  EXPECT_FALSE((*pieces)[2].visible);
  EXPECT_TRUE((*pieces)[0].visible);
  const auto translucent = WexoLayerSVGSplitter::splitByObject("<svg><g opacity=\"0.3\"><rect/></g></svg>");
  ASSERT_TRUE(translucent);
  EXPECT_DOUBLE_EQ((*translucent)[0].opacity, 0.3);
  EXPECT_TRUE((*translucent)[0].visible);
  // Entities and character references travel byte for byte.
  EXPECT_NE((*pieces)[4].renderSVG.find("<text>&#x263A; &ent;</text>"), std::string::npos);
}

TEST(LayerSvgSplitter, texts_without_a_plain_root_or_pieces_give_none) {
  struct Case {
    const char* name;
    std::string svg;
    bool layers;
    bool objects;
  };
  // A top-level g counts as a layer and not as an object, so an empty one gives a layer but no
  // objects. Pieces found before an unterminated comment are kept.
  const Case cases[] = {
      {"prefixed root", "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:g/></svg:svg>", false, false},
      {"no closing tag", "<svg><g/>", false, false},
      {"no layer", "<svg><rect/></svg>", false, true},
      {"only definitions", "<svg><defs/><title>t</title></svg>", false, false},
      {"svg inside a name", "<svgx><g/></svgx>", false, false},
      {"nested root", "<svg><svg><g><rect/></g></svg></svg>", false, true},
      {"unterminated comment", "<svg><g><rect/></g><!-- <g/></svg>", true, true},
      {"empty layer has no objects", "<svg><g/></svg>", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WexoLayerSVGSplitter::splitByLayer(c.svg).has_value(), c.layers) << c.name;
    EXPECT_EQ(WexoLayerSVGSplitter::splitByObject(c.svg).has_value(), c.objects) << c.name;
  }
  // A nested svg is one object, not a layer, and keeps its own content.
  const auto nested = WexoLayerSVGSplitter::splitByObject("<svg><svg><g><rect/></g></svg></svg>");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->size(), 1u);
  // Without definitions, their place stays as an empty line between root tag and content.
  EXPECT_EQ((*nested)[0].renderSVG, "<svg>\n\n<svg><g><rect/></g></svg>\n</svg>");
}

TEST(LayerSvgSplitter, opacity_numbers_ignore_the_locale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns may be overwritten by the next call, so it is copied before the
  // locale changes.
  const std::string saved = old ? old : "C";
  // Both locales write a decimal comma. If neither is installed, setlocale returns null and
  // changes nothing, and the checks run in the current locale.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  EXPECT_DOUBLE_EQ(WexoLayerSVGSplitter::layerOpacity("<g opacity=\"0.5\">"), 0.5);
  EXPECT_DOUBLE_EQ(WexoLayerSVGSplitter::layerOpacity("<g style=\"opacity: .75\">"), 0.75);
  // The comma makes the value invalid as a whole, so the default 1 applies; a parse that followed
  // the locale would give 0.5.
  EXPECT_DOUBLE_EQ(WexoLayerSVGSplitter::layerOpacity("<g opacity=\"0,5\">"), 1);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LayerSvgSplitter, quoted_angle_brackets_and_invalid_utf8_do_not_break_pieces) {
  const std::string svg = "<svg><g data-x=\"a>b\" id='q'><title>\xFF" "name</title><rect/></g></svg>";
  const auto layers = WexoLayerSVGSplitter::splitByLayer(svg);
  ASSERT_TRUE(layers);
  ASSERT_EQ(layers->size(), 1u);
  // The stray byte FF becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ((*layers)[0].name, "\xEF\xBF\xBDname");
  const auto objects = WexoLayerSVGSplitter::splitByObject(svg);
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 1u);
  // The > inside data-x must not end the start tag, and both quote styles are kept as written.
  EXPECT_EQ((*objects)[0].renderSVG, "<svg>\n\n<g data-x=\"a>b\" id='q'>\n<rect/>\n</g>\n</svg>");
}

// A style in single quotes may quote a font family in double quotes; the
// style written back in double quotes keeps them inside its value.
TEST(LayerSvgSplitter, a_single_quoted_style_with_double_quotes_stays_well_formed) {
  const std::string svg = kRoot + "<g id=\"a\" style='font-family:\"DejaVu Sans\";opacity:0.5;fill:red'><rect/></g></svg>";
  const auto pieces = WexoLayerSVGSplitter::splitByLayer(svg);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 1u);
  EXPECT_DOUBLE_EQ((*pieces)[0].opacity, 0.5);
  const std::string& piece = (*pieces)[0].renderSVG;
  const svgscene::Document back = svgscene::parse_svg(piece);
  const svgscene::Node* g = nullptr;
  // The piece is parsed again so that the checks see the decoded attribute value, whichever way
  // its quotes were escaped.
  for (const svgscene::Node& child : back.root.children.at(0).children)
    if (child.type == svgscene::NodeType::element && child.tag == "g") g = &child;
  ASSERT_NE(g, nullptr) << piece;
  EXPECT_EQ(g->attr("style"), "font-family:\"DejaVu Sans\";fill:red") << piece;
  EXPECT_EQ(g->attr("id"), "a") << piece;
  // The skip comes after the parser checks, so those run even without xmllint.
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  std::string error;
  EXPECT_TRUE(korvi::testing::xmllint_accepts(piece, &error)) << error << "\n" << piece;
}

}  // namespace
