/*
 * Checks how an SVG text is rewritten so that it depends on nothing outside itself. A file
 * reference that stays within the allowed folder is replaced by the file's content as a data URI,
 * one that leads out of it is dropped, and a url() pointing beyond the artwork becomes none. Each
 * test writes files into a fresh temporary folder, passes markup and a scope to confine_artwork,
 * and compares the text or parses it again to look at the attributes left.
 */
#include "vector-engine/render/outside_artwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/png_encoding.h"

namespace svgscene::renderer {
namespace {

std::string artwork(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "xmlns:se=\"https://korvi.org/ns/se\">" +
         body + "</svg>";
}

// The attribute of every element that has it, in document order.
std::vector<std::string> values_of(const std::string& svg, const char* name) {
  const Document parsed = parse_svg(svg);
  std::vector<std::string> found;
  // Children are pushed last to first so that the first child is popped next, which keeps document
  // order; the tests index the result by position.
  std::vector<const Node*> stack{&parsed.root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (std::optional<std::string> value = node->attr_opt(name)) found.push_back(*value);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(&*child);
  }
  return found;
}

// Gives an empty string when the URL does not start with the prefix, so callers can take emptiness
// as "not embedded in this form".
std::string payload(const std::string& url, const std::string& prefix) {
  return url.rfind(prefix, 0) == 0 ? platform::base64_decode(std::string_view(url).substr(prefix.size())) : "";
}

class Confinement : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "art" / "sub");
    const std::uint8_t pixel[4] = {10, 20, 30, 255};
    picture_ = encode_png_rgba(1, 1, pixel);
    // The same picture lies inside and outside the art folder, so only its location can decide
    // whether a reference to it is kept.
    for (const char* name : {"outside.png", "art/beside.png"})
      ASSERT_TRUE(platform::write_file_atomically(dir_ / name, picture_));
  }
  platform::ReferenceScope placed() const { return platform::ReferenceScope::confined((dir_ / "art").string()); }

  korvi::testing::TempDir dir_;
  std::string picture_;
};

// The comment and the mixed quotes are there because a parse and rewrite could alter them. The web
// address belongs to a link, not to something drawn, so it stays.
TEST_F(Confinement, artwork_that_carries_everything_comes_back_byte_for_byte) {
  const std::string svg = artwork(
      "<!-- kept --><defs><rect id=\"r\" width=\"2\" height='2'/></defs><use xlink:href=\"#r\"/>"
      "<image href=\"data:image/png;base64," +
      platform::base64_encode(picture_) +
      "\"/><a href=\"https://example.com/\"><circle r=\"1\"/></a>");
  EXPECT_EQ(confine_artwork(svg, placed()), svg);
  EXPECT_EQ(confine_artwork(svg, platform::ReferenceScope::confined({})), svg);
}

// A document the artwork shows as a picture is judged from its own folder,
// within the placed folder; its link and original records alike.
TEST_F(Confinement, a_shown_document_and_the_link_records_stay_within_the_placed_folder) {
  // Paths are resolved from art/sub: ../beside.png lands in art and is allowed, while
  // ../../outside.png leaves it.
  ASSERT_TRUE(platform::write_file_atomically(
      dir_ / "art" / "sub" / "inner.svg",
      artwork("<image class=\"in\" href=\"../beside.png\"/><image class=\"out\" href=\"../../outside.png\"/>")));
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "art" / "self.svg", artwork("<image href=\"self.svg\"/>")));
  const std::string outside = (dir_ / "outside.png").string();
  const std::string out = confine_artwork(
      artwork("<image class=\"doc\" href=\"sub/inner.svg\"/><image class=\"self\" href=\"self.svg\"/>"
              "<image se:link-href=\"beside.png\" se:orig-href=\"beside.png\" href=\"data:,x\"/>"
              "<image se:link-href=\"" +
              outside + "\" se:orig-href=\"../outside.png\"/>"),
      placed());

  // Four images give three values, since the fourth has no href and gains none.
  const std::vector<std::string> hrefs = values_of(out, "href");
  ASSERT_EQ(hrefs.size(), 3u) << out;
  const std::string inner = payload(hrefs[0], "data:image/svg+xml;base64,");
  ASSERT_FALSE(inner.empty()) << hrefs[0].substr(0, 80);
  EXPECT_EQ(values_of(inner, "class"), (std::vector<std::string>{"in", "out"}));
  const std::vector<std::string> inner_hrefs = values_of(inner, "href");
  // Both images survive in the inner document, but the one leading outside has lost its href.
  ASSERT_EQ(inner_hrefs.size(), 1u) << inner;
  EXPECT_EQ(payload(inner_hrefs[0], "data:image/png;base64,"), picture_);

  // A document that shows itself is followed only as deep as pictures are
  // drawn inside pictures.
  std::string self = hrefs[1];
  // Each round unpacks one level. The third copy's image no longer has an href, so next is empty
  // and the loop ends with depth at 3.
  int depth = 0;
  while (!self.empty()) {
    ++depth;
    const std::vector<std::string> next = values_of(payload(self, "data:image/svg+xml;base64,"), "href");
    self = next.empty() ? "" : next.front();
  }
  EXPECT_EQ(depth, 3);

  EXPECT_EQ(hrefs[2], "data:,x");
  // The allowed link record becomes an absolute path, while the original record is embedded as
  // data. The records leading outside vanish, which is why one value of each is left.
  EXPECT_EQ(values_of(out, "link-href"), std::vector<std::string>{(dir_ / "art" / "beside.png").string()});
  const std::vector<std::string> originals = values_of(out, "orig-href");
  ASSERT_EQ(originals.size(), 1u);
  EXPECT_EQ(payload(originals[0], "data:image/png;base64,"), picture_);
  EXPECT_EQ(out.find("outside.png"), std::string::npos);
}

// A url() naming another file or an address is no paint server, clip,
// filter or picture of the artwork's own, whichever folder it may read.
TEST_F(Confinement, urls_outside_the_artwork_go_and_its_own_stay) {
  struct Case {
    const char* markup;
    const char* kept;  // what the text becomes
  };
  // Only the url() itself is replaced, so a fallback colour after it stays: "url(other.svg#g) red"
  // becomes "none red". The match ignores case and reaches attributes, style declarations and
  // style sheets.
  const std::vector<Case> cases = {
      {"<rect fill=\"url(#g)\" filter=\"url('#f')\"/>", "<rect fill=\"url(#g)\" filter=\"url('#f')\"/>"},
      {"<rect fill=\"url(beside.png)\"/>", "<rect fill=\"none\"/>"},
      {"<rect fill=\"url(other.svg#g) red\"/>", "<rect fill=\"none red\"/>"},
      {"<rect style=\"fill:url(#g);stroke:URL(file:///etc/passwd)\"/>", "<rect style=\"fill:url(#g);stroke:none\"/>"},
      {"<rect clip-path=\"url(https://example.com/c.svg#c)\"/>", "<rect clip-path=\"none\"/>"},
      {"<style>rect{fill:url(\"../outside.png\")}.a{fill:url(#g)}</style>",
       "<style>rect{fill:none}.a{fill:url(#g)}</style>"},
  };
  for (const Case& c : cases) {
    // beside.png lies in the placed folder and would be embedded as an image, yet as a url() it
    // goes under both scopes.
    for (const platform::ReferenceScope& scope : {placed(), platform::ReferenceScope::confined({})})
      EXPECT_EQ(confine_artwork(artwork(c.markup), scope), artwork(c.kept)) << c.markup;
  }
}

// However many references an artwork makes, the files read for it are bounded.
TEST_F(Confinement, the_files_read_for_one_artwork_are_bounded) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "<image href=\"beside.png\"/>";
  const std::vector<std::string> hrefs = values_of(confine_artwork(artwork(body), placed()), "href");
  // Repeats of one file count each time: of 5000 references the first 4096 allowed are embedded
  // and the other 904 images lose their href.
  EXPECT_EQ(hrefs.size(), 4096u);
  for (const std::string& href : hrefs) ASSERT_EQ(payload(href, "data:image/png;base64,"), picture_);
}

}  // namespace
}  // namespace svgscene::renderer
