// What of a model's SVG may enter a document, the page size a replaced
// document takes from the reply's root, the name a placed layer takes from
// the request, and AI artwork placed in a raster document as a smart-object
// layer or, where the document takes none, in its paths overlay.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/ai/WexoAIError.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "Brenlow/models/ai/ai_raster_artwork.h"
#include "Brenlow/models/ai/ai_reply_svg.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/main_queue.h"

namespace {

using brenlow::ai::added_layer_note;
using brenlow::ai::ai_layer_name_for_request;
using brenlow::ai::place_ai_svg_in;
using brenlow::ai::reply_href_allowed;
using brenlow::ai::reply_svg_for_document;
using brenlow::ai::svg_number_attribute;
using brenlow::ai::svgPixelSize;
using brenlow::ai::WexoAIError;

// The scheme and media type match whatever their case and after leading blanks, so the padded JPEG
// stays while both spellings of the SVG data URL are refused. SVG is turned away although it is an
// image type, because it is a document that can hold scripts and references of its own.
TEST(AIReplySVG, only_data_urls_of_pictures_and_local_references_stay) {
  struct Case {
    const char* href;
    bool kept;
  };
  const Case cases[] = {
      {"data:image/png;base64,iVBORw0KGgo=", true},
      {"  DATA:image/jpeg;base64,/9j/", true},
      {"#grad1", true},
      {"file:///etc/passwd", false},
      {"/home/user/secret.png", false},
      {"secret.png", false},
      {"https://example.com/a.png", false},
      {"data:image/svg+xml;base64,PHN2Zz4=", false},
      {"Data:Image/SVG+xml,<svg/>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reply_href_allowed(c.href), c.kept) << c.href;
}

TEST(AIReplySVG, scripts_handlers_and_outside_references_are_removed_before_the_document_sees_them) {
  const std::string reply =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" onload=\"steal()\">"
      "<script>fetch('x')</script>"
      "<defs><linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient>"
      "<linearGradient id=\"h\" href=\"#g\"/></defs>"
      "<image xlink:href=\"file:///home/user/.ssh/id_rsa\" width=\"10\" height=\"10\"/>"
      "<image href=\"data:image/png;base64,iVBORw0KGgo=\" width=\"5\" height=\"5\"/>"
      "<use xlink:href=\"notes.svg#a\"/><use xlink:href=\"#g\"/>"
      "<rect width=\"4\" height=\"4\" onclick=\"x()\" fill=\"url(#h)\"/></svg>";
  std::string error;
  const std::optional<std::string> safe = reply_svg_for_document(reply, &error);
  ASSERT_TRUE(safe) << error;
  // The search runs over the whole cleaned text, so a removed attribute must take its value along:
  // "steal" stands only in the value of onload.
  for (const char* gone : {"<script", "onload", "onclick", "file:", "notes.svg", "steal"})
    EXPECT_EQ(safe->find(gone), std::string::npos) << gone << " in " << *safe;
  for (const char* kept : {"href=\"#g\"", "data:image/png;base64,iVBORw0KGgo=", "xlink:href=\"#g\"", "fill=\"url(#h)\"",
                           "<rect width=\"4\" height=\"4\""})
    EXPECT_NE(safe->find(kept), std::string::npos) << kept << " in " << *safe;

  for (const char* empty : {"", "prose only", "<!-- nothing -->"}) {
    // Clearing the text each round proves that the message comes from this call and not from the
    // one before.
    error.clear();
    EXPECT_FALSE(reply_svg_for_document(empty, &error)) << empty;
    EXPECT_FALSE(error.empty()) << empty;
  }
  // With 300 groups under the root the image sits at level 302. Such a reply is refused whole, so
  // the reference at the bottom cannot come through in a partly filtered text.
  std::string deep = "<svg>";
  for (int i = 0; i < 300; ++i) deep += "<g>";
  deep += "<image href=\"file:///etc/passwd\"/>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  EXPECT_FALSE(reply_svg_for_document(deep + "</svg>", &error));
}

// The first attribute with exactly this name decides, even when its value is unusable: "1.2.3"
// gives no number and the rect's 9 is not tried instead. A unit after the number is dropped, so
// "7px" gives 7. The search is not tied to the root, which is why the rect's 50 counts here but
// not for the page size below.
TEST(AIReplySVG, a_number_attribute_is_read_from_its_first_whole_name_only) {
  struct Case {
    const char* markup;
    std::optional<double> width;
  };
  const Case cases[] = {
      {"<svg width=\"120\">", 120},
      {"<svg width='12.5'>", 12.5},
      {"<svg width=\"auto\">", std::nullopt},
      {"<svg width = \"120\">", std::nullopt},
      {"<svg width=\"-5\">", std::nullopt},
      {"<svg width=\"1.2.3\" height=\"4\"><rect width=\"9\"/></svg>", std::nullopt},
      {"<svg stroke-width=\"3\" width=\"40\">", 40},
      {"<svg stroke-width=\"3\">", std::nullopt},
      {"<svg data-width=\"3\" width=\"7px\">", 7},
      {"<svg><rect width=\"50\"/></svg>", 50},
  };
  for (const Case& c : cases) EXPECT_EQ(svg_number_attribute("width", c.markup), c.width) << c.markup;
}

// Width and height come first and the viewBox stands in when they are absent; fractions are cut,
// not rounded, so 800.7 gives 800. Finding the root takes care: a commented-out tag, an element
// whose name merely begins with svg, and a ">" inside a quoted value must not mislead it.
TEST(AIReplySVG, the_page_size_is_read_from_the_root_start_tag_only) {
  struct Case {
    const char* svg;
    long w, h;  // 0: none
  };
  const Case cases[] = {
      {"<svg width=\"800.7\" height=\"600\">", 800, 600},
      {"<svg viewBox=\"0 0 1024 768\"><rect/></svg>", 1024, 768},
      {"<svg stroke-width=\"3\" viewBox=\"0 0 300 200\"><rect width=\"5\" height=\"9\"/></svg>", 300, 200},
      {"<svg viewBox=\"0 0 300 200\"><rect stroke-width=\"2\" width=\"50\" height=\"40\"/></svg>", 300, 200},
      {"<svg><rect width=\"50\" height=\"40\"/></svg>", 0, 0},
      {"<?xml version=\"1.0\"?><!-- <svg width=\"1\" --><svg\n width='640' height='480'>", 640, 480},
      {"<svg data-title=\"a > b\" width=\"20\" height=\"10\">", 20, 10},
      {"<svgfoo width=\"5\" height=\"5\"/><svg width=\"7\" height=\"8\"/>", 7, 8},
      {"<svg viewBox=\"0 0 -5 768\">", 0, 0},
  };
  for (const Case& c : cases) {
    const auto size = svgPixelSize(c.svg);
    if (c.w == 0) {
      EXPECT_FALSE(size) << c.svg;
      continue;
    }
    ASSERT_TRUE(size) << c.svg;
    EXPECT_EQ(size->width, c.w) << c.svg;
    EXPECT_EQ(size->height, c.h) << c.svg;
  }
}

// Line breaks, slashes and runs of blanks become one space, and a request with nothing else left
// gets the fixed name. The cut falls after 40 characters of the request, before blanks are joined:
// "draw ... over the" is 36 characters and the four blanks fill the rest, so "sea" is lost there
// but kept in the case above. The accented letters take two bytes each in UTF-8 and still 40 of
// them stay, so characters are counted, not bytes.
TEST(AIRasterArtwork, layer_names_come_from_the_request_on_one_line) {
  struct Case {
    const char* request;
    const char* name;
  };
  const Case cases[] = {
      {"a red sun", "AI: a red sun"},
      {"  two\nlines  ", "AI: two lines"},
      {"a/b\\c", "AI: a b c"},
      {"/ / \\ ", "AI Generation"},
      {"", "AI Generation"},
      {"draw a big round yellow sun over the sea at dusk please", "AI: draw a big round yellow sun over the sea\u2026"},
      {"draw a big round yellow sun over the    sea at dusk", "AI: draw a big round yellow sun over the\u2026"},
      {"\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8"
       "\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8"
       "\u00e8\u00e8\u00e8",
       "AI: \u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8"
       "\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8\u00e8"
       "\u00e8\u00e8\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(ai_layer_name_for_request(c.request), c.name) << c.request;
  EXPECT_EQ(added_layer_note("AI: sun"), "Added as a new layer \u201cAI: sun\u201d \u2014 see the Layers palette.");
  // An empty name is what placing returns when the artwork went into the overlay, and then there
  // is no layer to announce.
  EXPECT_EQ(added_layer_note(""), "");
}

class AIRasterArtworkPlacing : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    skiabridge::SmartObjects::installRasterizer();
    model_ = skiabridge::WexoDivuzModel::create();
  }
  // The model is a member and outlives this call, so work still queued for the main thread runs
  // while the model exists.
  void TearDown() override { platform::drain_main_queue(); }
  // Only the mode differs between the tests; the canvas is 120 by 80 in both. The fatal assertion
  // requires a helper that returns void.
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(120, 80, 72, mode, 1, 0xFFFFFF, &error)) << error;
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
};

// The drawing states neither size nor viewBox, and its circle is centred on (60, 40), the middle
// of the 120 by 80 canvas. Any other assumed page size would shift or scale it.
constexpr const char* kSun =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"60\" cy=\"40\" r=\"20\" fill=\"#ffcc00\"/></svg>";

TEST_F(AIRasterArtworkPlacing, artwork_becomes_one_smart_object_layer_named_after_the_request) {
  open(3);
  // Layers and history steps are counted beforehand because a new document already has some;
  // placing must add exactly one of each, so that a single undo takes the artwork away again.
  const std::int64_t layers = model_->layerCount();
  const std::size_t steps = model_->historyLabels().size();
  const std::string name = place_ai_svg_in(*model_, kSun, "AI: a sun");
  EXPECT_EQ(name, "AI: a sun");
  EXPECT_EQ(model_->layerCount(), layers + 1);
  EXPECT_EQ(model_->historyLabels().size(), steps + 1);
  EXPECT_EQ(model_->undoLabel(), "Place");
  EXPECT_EQ(model_->smartObjects().smartObjectKind(model_->layers().activeLayerId()), "SVG");
  // The reply stated no size: it is given the canvas's, so it lands where it was drawn.
  const std::optional<std::vector<std::uint8_t>> source = model_->smartObjects().smartObjectSource(model_->layers().activeLayerId());
  ASSERT_TRUE(source);
  const std::string text(source->begin(), source->end());
  EXPECT_NE(text.find("width=\"120\""), std::string::npos) << text;
  EXPECT_NE(text.find("viewBox=\"0 0 120 80\""), std::string::npos) << text;
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->layerCount(), layers);
}

TEST_F(AIRasterArtworkPlacing, a_document_without_placed_layers_takes_the_artwork_in_its_overlay) {
  open(2);  // Indexed Color holds a single Background
  // This is a copy of the text, needed because placing changes the document's own string; undo
  // must bring back exactly this markup.
  const std::string paths = model_->divuzDocument()->paths_svg;
  EXPECT_EQ(place_ai_svg_in(*model_, kSun, "AI: a sun"), "");
  EXPECT_EQ(model_->undoLabel(), "AI: Insert");
  EXPECT_NE(model_->divuzDocument()->paths_svg.find("#ffcc00"), std::string::npos);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->divuzDocument()->paths_svg, paths);

  // Neither takes markup without elements: the placement's sentence.
  try {
    // An svg root with no children is reported by an exception, so the line after the call is
    // reached only if nothing was thrown. The last check shows that the failed placement left the
    // overlay as it was.
    place_ai_svg_in(*model_, "<svg></svg>", "AI: nothing");
    ADD_FAILURE() << "no error";
  } catch (const WexoAIError& e) {
    EXPECT_EQ(e.kind(), WexoAIError::Kind::api);
    EXPECT_NE(std::string(e.what()), "");
  }
  EXPECT_EQ(model_->divuzDocument()->paths_svg, paths);
}

}  // namespace
