/*
 * Tests moving and scaling elements by rewriting their coordinates instead of adding a transform.
 * Each call returns two id lists: nodes whose attributes were rewritten, and nodes the caller must
 * handle with a transform because their numbers could not be changed. Shifts are given in root
 * units and converted into the element's local units through the transforms above it. Edits go
 * through a transaction that must be committed, and the last test checks that batch calls give the
 * same document as single calls and undo as one step.
 */
#include "vector-engine/geometry/element_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

// Adds one-call wrappers that open a transaction, rewrite a single element and commit, so each
// call becomes its own history step.
struct Fixture : testing::SceneFixture {
  using SceneFixture::SceneFixture;

  RewriteResult move(const char* element_id, double dx, double dy) {
    Transaction tx = scene.begin("Move");
    RewriteResult r = translate_node(scene.root, tx, id(element_id), dx, dy);
    scene.commit(tx);
    return r;
  }
  RewriteResult scale(const char* element_id, double sx, double sy, double ox = 0, double oy = 0) {
    Transaction tx = scene.begin("Scale");
    RewriteResult r = scale_node(scene.root, tx, id(element_id), sx, sy, ox, oy);
    scene.commit(tx);
    return r;
  }
};

using Ids = std::vector<std::uint64_t>;

TEST(ElementRewrite, translate_rewrites_each_kind_in_local_units) {
  // The shift is divided out of the parent's transform: 10 below scale(2) is 5 local units, so x
  // goes from 10 to 15. Below rotate(90) a shift of (0,5) becomes (5,0), so cx changes. scale(0)
  // has no inverse and the shift is used as given, 10 + 10 = 20. In a path the absolute M moves
  // while relative commands keep their numbers, including the m after z.
  struct Case {
    const char* body;
    double dx, dy;
    std::vector<std::pair<const char*, const char*>> attrs;  // expected values on "t"
  } cases[] = {
      {R"~(<rect id="t" x="10" y="20" width="5"/>)~", 3, 4, {{"x", "13"}, {"y", "24"}, {"width", "5"}}},
      {R"~(<g transform="scale(2)"><rect id="t" x="10" y="0"/></g>)~", 10, 0, {{"x", "15"}, {"y", "0"}}},
      {R"~(<g transform="scale(0)"><rect id="t" x="10" y="0"/></g>)~", 10, 0, {{"x", "20"}}},
      {R"~(<g transform="rotate(90)"><circle id="t" cx="0" cy="0" r="2px"/></g>)~", 0, 5, {{"cx", "5"}, {"r", "2"}}},
      {R"~(<ellipse id="t" cx="1" cy="2" rx="3"/>)~", 1, 1, {{"cx", "2"}, {"cy", "3"}, {"rx", "3"}}},
      {R"~(<line id="t" x1="0" y1="0" x2="10" y2="10"/>)~", 0.5, -0.5, {{"x1", "0.5"}, {"y1", "-0.5"}, {"x2", "10.5"}, {"y2", "9.5"}}},
      {R"~(<polygon id="t" points="0,0 10,0"/>)~", 1, 1, {{"points", "1,1 11,1 "}}},
      {R"~(<path id="t" d="M0,0 l10,0 z m5,5 l1,1"/>)~", 1, 2, {{"d", "M1,2 l10,0 zm5,5 l1,1 "}}},
      {R"~(<use id="t" x="1" href="#a"/>)~", 1, 1, {{"x", "2"}}},
      {R"~(<image id="t" x="1" y="1" width="2" height="3"/>)~", 1, 1, {{"x", "2"}, {"y", "2"}, {"height", "3"}}},
  };
  for (const auto& c : cases) {
    Fixture f(c.body);
    const RewriteResult r = f.move("t", c.dx, c.dy);
    EXPECT_EQ(r.rewritten, Ids{f.id("t")}) << c.body;
    EXPECT_TRUE(r.needs_transform.empty()) << c.body;
    for (const auto& [name, value] : c.attrs) EXPECT_EQ(f.attr("t", name), value) << c.body << " " << name;
  }
  Fixture f(R"~(<rect id="t" x="10" y="20" width="5"/>)~");
  f.move("t", 3, 4);
  EXPECT_FALSE(f.has("t", "height"));  // absent attributes are not created
}

TEST(ElementRewrite, translate_reports_what_needs_a_transform) {
  // The path "bad" has an L with one number, so it cannot be rewritten, yet its sibling still is.
  // The caller then has to move just that path by transform.
  Fixture f(R"~(<clipPath id="c"/><g id="mixed"><rect id="r" x="0"/><path id="bad" d="M0 0 L5"/></g>)~"
            R"~(<g id="clipped"><g><rect id="inner" clip-path="url(#c)" x="0"/></g></g>)~"
            R"~(<g id="dangling"><rect id="d" clip-path="url(#nothing)" x="0"/></g>)~"
            R"~(<g id="empty"/><g id="defs-only"><linearGradient id="lg"/></g><polygon id="nopoints" points=""/>)~");
  RewriteResult r = f.move("mixed", 1, 1);
  EXPECT_EQ(r.rewritten, Ids{f.id("r")});
  EXPECT_EQ(r.needs_transform, Ids{f.id("bad")});

  r = f.move("clipped", 1, 1);
  EXPECT_TRUE(r.rewritten.empty());
  // The clip shape would stay behind if the rect's x changed, so the group is returned as a whole
  // and nothing inside it is touched.
  EXPECT_EQ(r.needs_transform, Ids{f.id("clipped")});
  EXPECT_EQ(f.attr("inner", "x"), "0");

  r = f.move("dangling", 1, 1);  // a reference to nothing does not count
  EXPECT_EQ(r.rewritten, Ids{f.id("d")});

  r = f.move("empty", 1, 1);
  EXPECT_EQ(r.needs_transform, Ids{f.id("empty")});
  r = f.move("defs-only", 1, 1);
  // A gradient has no position to rewrite and is reported, and since nothing in the group was
  // rewritten the group follows it. The order is child first.
  EXPECT_EQ(r.needs_transform, (Ids{f.id("lg"), f.id("defs-only")}));
  r = f.move("nopoints", 1, 1);
  EXPECT_EQ(r.needs_transform, Ids{f.id("nopoints")});

  Transaction tx = f.scene.begin("Move");
  // An id that is not in the tree comes back in needs_transform, so the caller cannot assume that
  // listed ids still exist.
  r = translate_node(f.scene.root, tx, 987654, 1, 1);
  EXPECT_EQ(r.needs_transform, Ids{987654});
  f.scene.commit(tx);
}

TEST(ElementRewrite, translate_moves_every_number_of_text_position_lists) {
  Fixture f(R"~(<text id="t" x="10 20,30" y="5" dx="1 2">ab<tspan id="s" x="1 2 3" y="4">c)~"
            R"~(<tspan id="n" x="7" y="8px">d</tspan></tspan><textPath><tspan id="tp" x="1">e</tspan></textPath></text>)~");
  const RewriteResult r = f.move("t", 1, 2);
  // The tspans change too, but only the text element is listed, because it is rewritten as one
  // unit.
  EXPECT_EQ(r.rewritten, Ids{f.id("t")});
  // Each number gets the shift and the list is written again with single spaces, whatever
  // separators it had.
  EXPECT_EQ(f.attr("t", "x"), "11 21 31");
  EXPECT_EQ(f.attr("t", "y"), "7");
  EXPECT_EQ(f.attr("t", "dx"), "1 2");  // relative shifts stay
  EXPECT_EQ(f.attr("s", "x"), "2 3 4");
  EXPECT_EQ(f.attr("s", "y"), "6");
  EXPECT_EQ(f.attr("n", "x"), "8");
  EXPECT_EQ(f.attr("n", "y"), "8px");  // not a number list: left as written
  EXPECT_EQ(f.attr("tp", "x"), "1");   // below a textPath: placed by the path
}

TEST(ElementRewrite, scale_rewrites_elements_without_transforms) {
  // A point goes to origin + (value - origin) * scale. With sy = -0.5 about 10, the rect edges 10
  // and 30 become 10 and 0, so y is 0 and the height 10: sizes stay positive and the position
  // takes the flipped edge. A circle's r cannot follow two factors; 2 and 3 give 10 from 5, and a
  // zero factor leaves it at 5. Mirroring an arc also flips its sweep flag, here from 1 to 0.
  struct Case {
    const char* body;
    double sx, sy, ox, oy;
    std::vector<std::pair<const char*, const char*>> attrs;
  } cases[] = {
      {R"~(<rect id="t" x="0" y="0" width="10"/>)~", -1, 1, 0, 0, {{"x", "-10"}, {"y", "0"}, {"width", "10"}}},
      {R"~(<rect id="t" x="10" y="10" width="10" height="20"/>)~", 2, -0.5, 10, 10, {{"x", "10"}, {"y", "0"}, {"width", "20"}, {"height", "10"}}},
      {R"~(<circle id="t" cx="1" cy="1" r="5"/>)~", 2, 3, 0, 0, {{"cx", "2"}, {"cy", "3"}, {"r", "10"}}},
      {R"~(<circle id="t" cx="1" cy="1" r="5"/>)~", 2, 0, 0, 0, {{"r", "5"}}},
      {R"~(<circle id="t" cx="0" cy="0" r="5"/>)~", 2, -3, 0, 0, {{"r", "10"}}},
      {R"~(<ellipse id="t" cx="1" cy="1" rx="2" ry="3"/>)~", -2, 2, 1, 0, {{"cx", "1"}, {"cy", "2"}, {"rx", "4"}, {"ry", "6"}}},
      {R"~(<line id="t" x1="1" y1="2" x2="3" y2="4"/>)~", 2, 2, 1, 1, {{"x1", "1"}, {"y1", "3"}, {"x2", "5"}, {"y2", "7"}}},
      {R"~(<polyline id="t" points="1 2 3 4"/>)~", 2, 2, 0, 0, {{"points", "2,4 6,8 "}}},
      {R"~(<path id="t" d="M0 0 A5 5 0 0 1 10 0"/>)~", -1, 1, 0, 0, {{"d", "M0,0 A5,5 0 0 0 -10,0 "}}},
  };
  for (const auto& c : cases) {
    Fixture f(c.body);
    const RewriteResult r = f.scale("t", c.sx, c.sy, c.ox, c.oy);
    EXPECT_EQ(r.rewritten, Ids{f.id("t")}) << c.body;
    for (const auto& [name, value] : c.attrs) EXPECT_EQ(f.attr("t", name), value) << c.body << " " << name;
  }
}

// A negative factor would only shift an image's box and leave its pixels unmirrored, so no
// attribute is touched. Positive factors, even unequal ones, can be written into width and height.
TEST(ElementRewrite, mirroring_an_image_needs_a_transform) {
  Fixture f(R"~(<image id="i" x="10" y="10" width="20" height="10"/>)~");
  for (const auto& [sx, sy] : {std::pair{-1.0, 1.0}, std::pair{1.0, -2.0}}) {
    const RewriteResult r = f.scale("i", sx, sy);
    EXPECT_EQ(r.needs_transform, Ids{f.id("i")});
    EXPECT_EQ(f.attr("i", "x"), "10");
  }
  const RewriteResult r = f.scale("i", 2, 0.5, 10, 10);
  EXPECT_EQ(r.rewritten, Ids{f.id("i")});
  EXPECT_EQ(f.attr("i", "width"), "40");
  EXPECT_EQ(f.attr("i", "height"), "5");
}

TEST(ElementRewrite, scale_leaves_transformed_text_and_use_elements) {
  // Having a transform attribute is enough to be refused, even an empty one or one that moves
  // nothing, and so is a transform on an ancestor. Text and use elements are refused whatever
  // their attributes.
  Fixture f(R"~(<rect id="own" transform="translate(0,0)" x="1"/><rect id="empty-t" transform="" x="1"/>)~"
            R"~(<g transform="scale(2)"><rect id="inherited" x="1"/></g><text id="text" x="1">a</text>)~"
            R"~(<use id="use" x="1"/><g id="group"><rect id="plain" x="1"/><text id="text2">b</text></g>)~");
  for (const char* name : {"own", "empty-t", "inherited", "text", "use"}) {
    const RewriteResult r = f.scale(name, 2, 2);
    EXPECT_TRUE(r.rewritten.empty()) << name;
    EXPECT_EQ(r.needs_transform, Ids{f.id(name)}) << name;
    EXPECT_EQ(f.attr(name, "x"), "1") << name;
  }
  // A group is handled child by child, so one result can hold both rewritten and refused nodes.
  const RewriteResult r = f.scale("group", 2, 2);
  EXPECT_EQ(r.rewritten, Ids{f.id("plain")});
  EXPECT_EQ(r.needs_transform, Ids{f.id("text2")});
}

TEST(ElementRewrite, translate_by_transform_prefixes_a_translation) {
  Fixture f(R"~(<g transform="scale(2)"><rect id="t" transform="rotate(5)"/><rect id="u"/></g><rect id="v" transform="rotate(5)"/>)~");
  Transaction tx = f.scene.begin("Move");
  // The new translation goes in front, so it acts in the parent's units and rotate(5) does not
  // turn it. Below scale(2) the shift (4,2) is written as (2,1).
  translate_by_transform(f.scene.root, tx, f.id("t"), 4, 2);
  // A zero shift writes nothing, which keeps an element without a transform that way.
  translate_by_transform(f.scene.root, tx, f.id("u"), 0, 0);
  translate_by_transform(f.scene.root, tx, f.id("v"), 1, 2);
  f.scene.commit(tx);
  EXPECT_EQ(f.attr("t", "transform"), "translate(2,1) rotate(5)");
  EXPECT_FALSE(f.has("u", "transform"));
  EXPECT_EQ(f.attr("v", "transform"), "translate(1,2) rotate(5)");
}

TEST(ElementRewrite, batches_match_single_calls_and_undo_as_one_step) {
  const std::string body = R"~(<g id="a"><rect id="r1" x="1"/><circle id="c1" cx="1"/></g><path id="p" d="M0 0h1"/>)~";
  Fixture single(body);
  Fixture batch(body);
  Transaction tx = single.scene.begin("Move");
  RewriteResult one;
  for (const char* name : {"a", "p"}) {
    RewriteResult r = translate_node(single.scene.root, tx, single.id(name), 2, 3);
    one.rewritten.insert(one.rewritten.end(), r.rewritten.begin(), r.rewritten.end());
  }
  single.scene.commit(tx);
  Transaction btx = batch.scene.begin("Move");
  const RewriteResult many = translate_nodes(batch.scene.root, btx, {batch.id("a"), batch.id("p")}, 2, 3);
  batch.scene.commit(btx);
  EXPECT_EQ(many.rewritten, one.rewritten);
  EXPECT_EQ(batch.scene.to_xml(), single.scene.to_xml());
  Fixture through_scene(body);
  // This overload takes the scene and an id map built beforehand from its root, and must give the
  // same ids and markup as the one that takes the root.
  const ElementIdMap ids(through_scene.scene.root);
  Transaction stx = through_scene.scene.begin("Move");
  const RewriteResult moved = translate_nodes(through_scene.scene, ids, stx, {through_scene.id("a"), through_scene.id("p")}, 2, 3);
  through_scene.scene.commit(stx);
  EXPECT_EQ(moved.rewritten, one.rewritten);
  EXPECT_EQ(through_scene.scene.to_xml(), single.scene.to_xml());
  batch.scene.undo();
  // The whole batch was one transaction, so one undo restores the body to its original text,
  // including the "M0 0h1" that had been rewritten.
  EXPECT_EQ(batch.scene.to_xml(), "<svg>" + body + "</svg>");
}

}  // namespace
}  // namespace svgscene
