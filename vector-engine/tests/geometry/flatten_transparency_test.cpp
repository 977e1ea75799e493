/*
 * Checks that translucent solid paints are replaced by the opaque colours they show over a
 * background, with the opacities then set to 1. The first test runs a table of small documents and
 * compares one attribute for each. The second lists content that must be refused without touching
 * the history, and the last mixes elements that can and cannot be flattened in one selection.
 */
#include "vector-engine/objects/flatten_transparency.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

TEST(FlattenTransparency, blends_solid_paints_over_the_background) {
  // The element flattened is the one with id t; target names the element whose attribute is read
  // afterwards, which may be a child of t. Each channel is paint * opacity + background * (1 -
  // opacity): for red at 0.5 over white, green is 0 + 127.5, rounded to 128, which gives #FF8080.
  // An empty or unreadable background counts as white. A path without a fill is black and so
  // becomes #808080, and a paint with opacity 0 keeps it, since making it opaque would reveal it.
  struct Case {
    const char* body;
    const char* background;
    const char* target;
    const char* attr;
    const char* expected;
  } cases[] = {
      {R"~(<rect id="t" fill="#ff0000" opacity="0.5"/>)~", "", "t", "fill", "#FF8080"},
      {R"~(<rect id="t" fill="#ff0000" opacity="0.5"/>)~", "black", "t", "fill", "#800000"},
      {R"~(<rect id="t" fill="#ff0000" opacity="0.5"/>)~", "no colour", "t", "fill", "#FF8080"},
      {R"~(<rect id="t" fill="#ff0000" opacity="0.5"/>)~", "", "t", "opacity", "1"},
      {R"~(<rect id="t" fill="#ff0000" opacity="0.5"/>)~", "", "t", "fill-opacity", "1"},
      {R"~(<g id="t" opacity="0.5"><path id="p" d="M0 0 L5 5"/></g>)~", "", "p", "fill", "#808080"},
      {R"~(<g id="t" opacity="0.5"><path id="p" d="M0 0 L5 5"/></g>)~", "", "t", "opacity", "1"},
      {R"~(<path id="t" style="fill:red;fill-opacity:0.5" d="M0 0 L5 5"/>)~", "", "t", "style", "fill:#FF8080;fill-opacity:1"},
      {R"~(<g id="t" opacity="0.5"><path id="z" fill="#00f" fill-opacity="0" d="M0 0 L5 5"/><path id="o" fill="#00f" d="M0 0 L5 5"/></g>)~",
       "", "o", "fill", "#8080FF"},
      {R"~(<g id="t" opacity="0.5"><path id="z" fill="#00f" fill-opacity="0" d="M0 0 L5 5"/><path id="o" fill="#00f" d="M0 0 L5 5"/></g>)~",
       "", "z", "fill-opacity", "0"},
      // Opaque children that overlap inside a translucent group flatten exactly: the upper one still covers.
      {R"~(<g id="t" opacity="0.5"><rect id="a" width="9" height="9" fill="#00f"/><rect id="b" width="9" height="9" fill="#f00"/></g>)~",
       "", "b", "fill", "#FF8080"},
  };
  // A fresh scene for each case keeps the history count at exactly one step.
  for (const Case& c : cases) {
    SceneFixture f(c.body);
    const FlattenResult r = flatten_transparency(f.scene, {f.id("t")}, c.background);
    ASSERT_TRUE(r.ok) << c.body;
    EXPECT_EQ(r.label, "Flatten Transparency");
    EXPECT_EQ(f.attr(c.target, c.attr), c.expected) << c.body << " / " << c.attr;
    EXPECT_EQ(f.scene.history.size(), 1u);
  }
}

TEST(FlattenTransparency, refuses_what_no_solid_colour_can_show) {
  // In order: a gradient paint, nothing translucent, a group containing an image, an image alone,
  // opacity that comes from a parent outside the selection, content inside defs, and overlapping
  // paints. In the last, the rects cover 0 to 9 and 4 to 13, so the strip from 4 to 9 would need a
  // colour that neither rect has.
  const char* refused[] = {
      R"~(<linearGradient id="lg"/><rect id="t" fill="url(#lg)" opacity="0.5"/>)~",
      R"~(<rect id="t" fill="red" stroke="none"/>)~",
      R"~(<g id="t"><image href="a.png" width="4" height="4" opacity="0.5"/><rect fill="red" opacity="0.5"/></g>)~",
      R"~(<image id="t" href="a.png" width="4" height="4" opacity="0.5"/>)~",
      R"~(<g opacity="0.5"><rect id="t" fill="red"/></g>)~",
      R"~(<defs id="t"><rect fill="red" opacity="0.5"/></defs>)~",
      // A translucent paint over another inside a translucent group.
      R"~(<g id="t" opacity="0.5"><rect width="9" height="9" fill="#00f"/><rect x="4" width="9" height="9" fill="#f00" fill-opacity="0.5"/></g>)~",
  };
  for (const char* body : refused) {
    SceneFixture f(body);
    // The query and the operation must agree, and a refusal must not leave an undo step.
    EXPECT_FALSE(can_flatten_transparency(f.scene, {f.id("t")})) << body;
    EXPECT_FALSE(flatten_transparency(f.scene, {f.id("t")}, "").ok) << body;
    EXPECT_TRUE(f.scene.history.empty()) << body;
  }
  // The same paints side by side are flattened.
  SceneFixture apart(R"~(<g id="t" opacity="0.5"><rect width="9" height="9" fill="#00f"/><rect x="20" width="9" height="9" fill="#f00" fill-opacity="0.5"/></g>)~");
  // The second rect now starts at 20, well past the first one's end at 9, so each blends with the
  // background alone.
  EXPECT_TRUE(flatten_transparency(apart.scene, {apart.id("t")}, "").ok);
}

TEST(FlattenTransparency, takes_the_flattenable_elements_of_a_mixed_selection) {
  SceneFixture f(R"~(<rect id="a" fill="#000" fill-opacity="0.5"/><image id="i" href="x.png" width="2" height="2" opacity="0.2"/>)~"
                 R"~(<rect id="b" style="stroke:#fff;stroke-opacity:0.5" fill="none"/>)~");
  // An image selected in its own right is passed over and keeps its opacity, unlike an image
  // inside a selected group, which makes that group refused.
  const FlattenResult r = flatten_transparency(f.scene, {f.id("b"), f.id("i"), f.id("a")}, "#000");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.flattened, 2);
  // One paint for each rect: the fill of a and the stroke of b, whose fill is none. Black over
  // black gives the same colour but still counts as flattened.
  EXPECT_EQ(r.paints, 2);
  EXPECT_EQ(f.attr("a", "fill"), "#000000");
  EXPECT_EQ(f.attr("b", "style"), "stroke:#808080;stroke-opacity:1");
  EXPECT_EQ(f.attr("i", "opacity"), "0.2");
}

}  // namespace
}  // namespace svgscene
