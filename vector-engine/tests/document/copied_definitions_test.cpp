// The definitions that copied markup refers to, followed and written once.
#include <gtest/gtest.h>

#include <string>

#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

// Each entry serves one case: g1 leans on g0, ping and pong refer to each other, and layer is a
// group outside the defs. The data-wexo-nid attributes are there to be missing from the expected
// markup.
const char* kDefs =
    "<defs><linearGradient id=\"g0\" data-wexo-nid=\"5\"><stop offset=\"0\" data-wexo-nid=\"6\"/></linearGradient>"
    "<linearGradient id=\"g1\" href=\"#g0\"/>"
    "<linearGradient id=\"ping\" href=\"#pong\"/><linearGradient id=\"pong\" href=\"#ping\"/>"
    "<pattern id=\"big\"><rect width=\"1\" height=\"1\" fill=\"#0123456789abcdef\"/></pattern>"
    "<clipPath id=\"small\"><rect/></clipPath></defs>"
    "<g id=\"layer\"/>";

TEST(CopiedDefinitions, references_are_followed_each_once_in_the_order_found) {
  testing::SceneFixture f(kDefs);
  struct Case {
    const char* markup;
    const char* expected;
  } cases[] = {
      {"<rect fill=\"url(#g1)\" stroke=\"url(#g1)\"/>",
       "<linearGradient id=\"g1\" href=\"#g0\"/><linearGradient id=\"g0\"><stop offset=\"0\"/></linearGradient>"},
      {"<rect fill=\"url( #g0 )\"/>", "<linearGradient id=\"g0\"><stop offset=\"0\"/></linearGradient>"},
      {"<rect fill=\"url('#g0')\"/>", "<linearGradient id=\"g0\"><stop offset=\"0\"/></linearGradient>"},
      {"<use href=\"#ping\"/>", "<linearGradient id=\"ping\" href=\"#pong\"/><linearGradient id=\"pong\" "
                                "href=\"#ping\"/>"},
      {"<use href=\"#layer\"/><rect fill=\"url(#none)\"/>", ""},
      {"", ""},
  };
  // The ping case proves that a cycle ends, since pong's link back to ping adds nothing. A
  // reference to a plain group or to an id that does not exist yields an empty string.
  for (const Case& c : cases) EXPECT_EQ(defs_markup_for(f.scene.root, c.markup, 262144), c.expected) << c.markup;
}

TEST(CopiedDefinitions, a_definition_past_the_limit_is_left_out_and_later_small_ones_still_come) {
  testing::SceneFixture f(kDefs);
  // As written in kDefs the pattern takes 81 characters and the clip path 39, so with a limit of
  // 60 only the second fits, although the pattern is referred to first.
  const std::string got = defs_markup_for(f.scene.root, "<rect fill=\"url(#big)\" clip-path=\"url(#small)\"/>", 60);
  EXPECT_EQ(got, "<clipPath id=\"small\"><rect/></clipPath>");
}

}  // namespace
}  // namespace svgscene
