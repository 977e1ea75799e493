/*
 * Shapes are converted to paths, and paths are cut at an anchor, with each result compared as
 * written XML or as path data. Both operations draw new ids from a counting source, so the ids in
 * the expected text are fixed. A successful conversion also has to select its results and undo in
 * one step, while a refused one has to leave the history empty.
 */
#include "vector-engine/objects/convert_to_path.h"

#include <gtest/gtest.h>

#include "vector-engine/objects/scissors.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::counting_ids;
using testing::expect_undo_redo_exact;
using testing::SceneFixture;

TEST(ConvertToPath, shapes_become_paths_in_place_in_document_order) {
  SceneFixture f(R"~(<g id="g"><circle id="c" data-wexo-nid="n1" cx="50" cy="50" r="10"><title>t</title></circle></g>)~"
                 R"~(<line id="l" x2="5"/><rect data-wexo-nid="n2" x="10" y="20" width="30" height="40" rx="5" fill="red" stroke="blue"/>)~"
                 R"~(<path id="p" d="M0 0L5 5"/><text id="t">x</text>)~");
  const std::string before = f.scene.to_xml();
  // This rect has no id attribute, so it is looked up by its position among the root's children.
  const std::uint64_t rect = f.scene.svg_root()->children.at(2).id;
  const ConvertToPathResult r =
      convert_to_path(f.scene, {f.id("p"), rect, f.id("l"), f.id("c"), f.id("g"), f.id("t"), 99999}, counting_ids());
  ASSERT_TRUE(r.ok);
  // The circle, the rect and the existing path count as converted. The line, the group, the text
  // and the unknown id 99999 make up the four skipped.
  EXPECT_EQ(r.converted, 3);
  EXPECT_EQ(r.skipped, 4);
  ASSERT_EQ(r.ids.size(), 3u);
  // Results follow document order, not the order of the request. The circle keeps its id but loses
  // its data-wexo-nid and its title child. Its handles reach 0.5523 of the radius, so they stop at
  // 50 - 5.523 = 44.477.
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[0])),
            R"~(<path id="c" d="M40,50C40,44.477 44.477,40 50,40C55.523,40 60,44.477 60,50C60,55.523 55.523,60 50,60C44.477,60 40,55.523 40,50Z"/>)~");
  // The rect had no id, so it draws new1, the first from the counter; the circle before it kept
  // its own and drew none.
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[1])),
            R"~(<path fill="red" stroke="blue" d="M15,20L35,20A5,5 0 0 1 40,25L40,55A5,5 0 0 1 35,60L15,60A5,5 0 0 1 10,55L10,25A5,5 0 0 1 15,20Z" id="new1"/>)~");
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[2])), R"~(<path id="p" d="M0 0L5 5"/>)~");
  EXPECT_EQ(f.scene.svg_root()->children.at(2).id, r.ids[1]);
  EXPECT_EQ(f.scene.selection, r.ids);
  expect_undo_redo_exact(f.scene, before);

  SceneFixture none(R"~(<line id="l" x2="5"/>)~");
  EXPECT_FALSE(convert_to_path(none.scene, {none.id("l")}, counting_ids()).ok);
  EXPECT_TRUE(none.scene.history.empty());
}

// A shape named twice, or inside a shape converted before it, is gone by
// its turn: skipped, with no id drawn for it.
TEST(ConvertToPath, shapes_named_twice_or_inside_a_converted_one_are_skipped) {
  SceneFixture f(R"~(<rect id="o" width="4" height="4"><rect width="2" height="2"/></rect><circle id="c" r="1"/>)~");
  const std::string before = f.scene.to_xml();
  const std::uint64_t inner = f.scene.find(f.id("o"))->children.front().id;
  // The inner rect is named first but comes after its parent in the document. The parent is
  // converted first and takes the child away with it, which leaves two converted and two skipped.
  const ConvertToPathResult r = convert_to_path(f.scene, {inner, f.id("o"), f.id("c"), f.id("o")}, counting_ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.converted, 2);
  EXPECT_EQ(r.skipped, 2);
  ASSERT_EQ(r.ids.size(), 2u);
  EXPECT_EQ(to_xml(*f.scene.svg_root()),
            R"~(<svg><path id="o" d="M0,0L4,0L4,4L0,4Z"/>)~"
            R"~(<path id="c" d="M-1,0C-1,-0.552 -0.552,-1 0,-1C0.552,-1 1,-0.552 1,0C1,0.552 0.552,1 0,1C-0.552,1 -1,0.552 -1,0Z"/></svg>)~");
  EXPECT_EQ(f.scene.selection, r.ids);
  expect_undo_redo_exact(f.scene, before);
}

TEST(ConvertToPath, lengths_are_read_as_they_are_drawn) {
  SceneFixture f(R"~(<svg viewBox="0 0 200 100"><rect id="a" x="10%" width="50%" height="10%"/><circle id="c" cx="1in" r="2mm"/></svg>)~");
  const ConvertToPathResult r = convert_to_path(f.scene, {f.id("a"), f.id("c")}, counting_ids());
  ASSERT_TRUE(r.ok);
  // Percentages resolve against the viewBox of 200 by 100: x is 20, the width is 100 and the
  // height is 10, so the right edge is at 120.
  EXPECT_EQ(f.scene.find(r.ids[0])->attr("d"), "M20,0L120,0L120,10L20,10Z");
  // An inch is 96 units and 2mm is about 7.559, so the leftmost point is near 88.441. Only the
  // start of the data is compared.
  EXPECT_EQ(f.scene.find(r.ids[1])->attr("d").substr(0, 22), "M88.44094488188976,0C8");
}

TEST(Scissors, cuts_open_paths_in_two_and_reopens_closed_ones) {
  {
    SceneFixture f(R"~(<path id="p" d="M0,0L10,0L20,0" stroke="red"/><circle id="after"/>)~");
    const std::string before = f.scene.to_xml();
    // Anchor 1 is the middle point 10,0 of an open path. The first half keeps the node and its id,
    // and the second is a new node placed right after it, ahead of the circle.
    const ScissorResult r = scissor_begin(f.scene, f.id("p"), 1, counting_ids(), 0.5, 1);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.ids.size(), 2u);
    EXPECT_EQ(r.ids[0], f.id("p"));
    EXPECT_EQ(r.ids[1], r.piece);
    const Node* piece = f.scene.find(r.piece);
    EXPECT_EQ(piece->attr("id"), "new1");
    EXPECT_EQ(piece->attr("stroke"), "red");
    EXPECT_EQ(f.scene.svg_root()->children.at(1).id, r.piece);
    EXPECT_EQ(f.attr("p", "d").substr(0, 3), "M0,");
    expect_undo_redo_exact(f.scene, before);
  }
  {
    SceneFixture f(R"~(<rect id="r" data-wexo-nid="n1" x="0" y="0" width="10" height="10" fill="red"/>)~");
    // Cutting a closed outline only opens it, so there is one path and piece is 0. The rect turns
    // into a path on the way, keeping its id and paint.
    const ScissorResult r = scissor_begin(f.scene, f.id("r"), 2, counting_ids(), 0.5, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.piece, 0u);
    ASSERT_EQ(r.ids.size(), 1u);
    const Node* path = f.scene.find(r.ids[0]);
    EXPECT_EQ(path->tag, "path");
    EXPECT_EQ(path->attr("id"), "r");
    EXPECT_EQ(path->attr("fill"), "red");
    EXPECT_FALSE(path->find_attr("data-wexo-nid"));
    EXPECT_EQ(path->attr("d").find('Z'), std::string::npos);
  }
  {
    SceneFixture f(R"~(<path id="p" d="M0,0L10,0L10,10ZM20,20L30,20L30,30Z"/>)~");
    // Index 5 falls in the second subpath. Unlike the cut of a plain open path above, the new
    // piece comes first in ids here.
    const ScissorResult r = scissor_begin(f.scene, f.id("p"), 5, counting_ids(), 0.5, 1);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.ids.size(), 2u);
    EXPECT_EQ(r.ids[0], r.piece);  // the reopened subpath leads
  }
  SceneFixture line(R"~(<line id="l" x2="10"/>)~");
  // Neither a line element nor an unknown node can be cut, and both refusals must leave the
  // history empty.
  EXPECT_FALSE(scissor_begin(line.scene, line.id("l"), 1, counting_ids(), 0.5, 1).ok);
  EXPECT_FALSE(scissor_begin(line.scene, 4242, 1, counting_ids(), 0.5, 1).ok);
  EXPECT_TRUE(line.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
