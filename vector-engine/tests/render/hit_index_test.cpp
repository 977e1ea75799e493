/*
 * Checks what a HitIndex reports for points and rectangles, and that it keeps up with edits.
 * SceneFixture parses markup into a scene and looks up element ids; the index works on that scene
 * and is asked through hit_test for the topmost hit, hits_at for the stack under a point and
 * query_rect for a marquee. Tests that edit register the index as an observer, commit a
 * transaction and query again: attribute changes leave entries to refresh, an insertion calls for
 * a rebuild. They clear the observers before the index is destroyed.
 */
#include "vector-engine/render/hit_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// The defaults leave area hits off, report the shape itself and allow a tolerance of 3 units, so
// tests that need an exact edge pass 0.
HitOptions options(bool area = false, bool report_target = false, double tolerance = 3) {
  HitOptions o;
  o.area = area;
  o.report_target = report_target;
  o.tolerance = tolerance;
  return o;
}

TEST(HitIndex, part_names) {
  const char* names[] = {"none", "fill", "stroke", "bbox", "area"};
  // The position in the list is the part number, so the order of the names matters. Numbers on
  // either side of the range give "?" and are not used as an index.
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(hit_part_name(i), names[i]);
  EXPECT_STREQ(hit_part_name(5), "?");
  EXPECT_STREQ(hit_part_name(-1), "?");
}

TEST(HitIndex, unfilled_stroked_rect_hits_its_area_only_when_asked) {
  SceneFixture f("<rect id='r' x='0' y='0' width='100' height='100' fill='none' stroke='black' stroke-width='2'/>");
  HitIndex index(f.scene);
  EXPECT_EQ(index.hit_test({50, 50}, options()).part, kHitNone);
  // The point is 50 units from the nearest edge, far beyond the tolerance, so nothing but the area
  // option can make it a hit.
  const Hit area = index.hit_test({50, 50}, options(true));
  EXPECT_EQ(area.part, kHitArea);
  EXPECT_EQ(area.id, f.id("r"));
  // The stroke of width 2 lies half inside the shape, from 0 to 1, so this point is on it.
  EXPECT_EQ(index.hit_test({1, 50}, options()).part, kHitStroke);
  // The area option applies to hit_test alone: the list of hits leaves the unfilled inside out.
  EXPECT_TRUE(index.hits_at({50, 50}, options(true)).empty());
}

TEST(HitIndex, later_shapes_are_on_top) {
  SceneFixture f("<rect id='a' width='50' height='50'/><rect id='b' x='25' y='25' width='50' height='50'/>");
  HitIndex index(f.scene);
  const Hit top = index.hit_test({30, 30}, options());
  EXPECT_EQ(top.id, f.id("b"));
  EXPECT_EQ(top.part, kHitFill);
  // Hits are listed from the top down, the reverse of document order, while query_rect below gives
  // ids in document order.
  const std::vector<Hit> all = index.hits_at({30, 30}, options());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, f.id("b"));
  EXPECT_EQ(all[1].id, f.id("a"));
  // Boxes carry a margin of half the stroke width (1 by default) plus 4.
  EXPECT_EQ(index.query_rect({-5, -5, 80, 80}, 1, options()), (std::vector<std::uint64_t>{f.id("a"), f.id("b")}));
  // With mode 1 a box must lie wholly inside the rectangle. The margin is 4.5, so the first box
  // runs from -4.5 to 54.5 and the second from 20.5 to 79.5; this rectangle cuts both, while the
  // one from -5 to 80 holds them.
  EXPECT_EQ(index.query_rect({0, 0, 60, 60}, 1, options()), (std::vector<std::uint64_t>{}));
  // With mode 0 touching is enough: the second box reaches 79.5, the first ends at 54.5.
  EXPECT_EQ(index.query_rect({70, 70, 90, 90}, 0, options()), (std::vector<std::uint64_t>{f.id("b")}));
}

TEST(HitIndex, targets_report_the_object_under_its_layer) {
  SceneFixture f(
      "<g id='layer'><g id='obj'><rect id='a' width='10' height='10'/><rect id='b' x='5' width='10' height='10'/></g>"
      "<rect id='c' x='20' width='10' height='10'/></g>");
  HitIndex index(f.scene);
  // The point lies in both rects, 0 to 10 and 5 to 15. They share one object, so they are merged
  // into a single hit whose node is the upper rect.
  const std::vector<Hit> all = index.hits_at({7, 5}, options(false, true));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, f.id("obj"));
  EXPECT_EQ(all[0].node, f.id("b"));
  // The object is listed once although two of its shapes match. The rect directly under the layer
  // is an object of its own and reports itself.
  EXPECT_EQ(index.query_rect({-5, -5, 40, 40}, 1, options(false, true)),
            (std::vector<std::uint64_t>{f.id("obj"), f.id("c")}));
  EXPECT_EQ(index.hit_test({25, 5}, options(false, true)).id, f.id("c"));
}

TEST(HitIndex, hidden_and_locked_content_is_never_hit) {
  SceneFixture f(
      "<g data-locked='true'><rect id='a' width='10' height='10'/></g>"
      "<g display='none'><rect id='b' x='20' width='10' height='10'/></g>"
      "<g id='layer' locked='1'><rect id='c' x='40' width='10' height='10'/>"
      "<g locked='1'><rect id='d' x='60' width='10' height='10'/></g></g>"
      "<text id='t' x='80' y='10'>T</text>");
  HitIndex index(f.scene);
  EXPECT_EQ(index.hit_test({5, 5}, options()).id, 0u);
  EXPECT_EQ(index.hit_test({25, 5}, options()).id, 0u);
  // A locked attribute on the top-level group leaves its content within reach, while the same
  // attribute on a group nested in it takes the next rect out. The data-locked attribute does
  // count on a top-level group.
  EXPECT_EQ(index.hit_test({45, 5}, options()).id, f.id("c"));
  EXPECT_EQ(index.hit_test({65, 5}, options()).id, 0u);
  EXPECT_EQ(index.hit_test({82, 5}, options()).id, 0u);
}

// Other editors hide a layer or an object with a style declaration; what is
// not drawn must not be picked through the art above it.
TEST(HitIndex, content_hidden_by_style_is_never_hit) {
  SceneFixture f(
      "<g id='shown'><rect id='under' width='100' height='100'/></g>"
      "<g id='layer' style='display:none'><rect id='cover' width='100' height='100' fill='red'/></g>"
      "<g><rect id='object' x='200' width='10' height='10' style='fill:blue; display: none'/></g>");
  HitIndex index(f.scene);
  // The scene keeps a plain pointer to the index and tells it of commits. Without this line the
  // edit below would not reach the index.
  f.scene.observers.push_back(&index);
  EXPECT_EQ(index.hit_test({50, 50}, options()).id, f.id("under"));
  EXPECT_EQ(index.hits_at({50, 50}, options()).size(), 1u);
  EXPECT_EQ(index.hit_test({205, 5}, options()).id, 0u);
  // The marquee would hold all three boxes, so the hidden rects are missing for their style and
  // not for their place.
  EXPECT_EQ(index.query_rect({-10, -10, 300, 300}, 1, options()), (std::vector<std::uint64_t>{f.id("under")}));

  // An edit inside the hidden layer keeps its content out of reach.
  Transaction move = f.scene.begin("move");
  // The changed rect would still cover the point, since it now spans 10 to 110. It stays out only
  // if the refresh looks at the hidden group above it again.
  move.set_attr(f.id("cover"), "x", std::string_view("10"));
  f.scene.commit(move);
  EXPECT_EQ(index.hit_test({50, 50}, options()).id, f.id("under"));
  // The index is destroyed before the scene, being declared after it, so its pointer must be gone
  // by then.
  f.scene.observers.clear();
}

// What the style hides is out of reach as what the attributes hide, and
// either is inherited: a child that shows itself inside a hidden group, or
// a style that shows over a hiding attribute, stays out of reach.
TEST(HitIndex, visibility_in_the_style_hides_from_clicks_and_marquees_as_the_attribute_does) {
  // The hit flag is false in all of these cases: hiding wins wherever it is found, on the element
  // or a group above, in the style or the attribute. This is stricter than CSS, where a visible
  // child shows inside a hidden group.
  struct Case {
    const char* what;
    const char* markup;  // the rect "r" at 0..10
    bool hit;
  } cases[] = {
      {"a style that hides", "<rect id='r' width='10' height='10' style='visibility:hidden'/>", false},
      {"a style that collapses", "<rect id='r' width='10' height='10' style='fill:red; Visibility: Collapse'/>", false},
      {"the attribute", "<rect id='r' width='10' height='10' visibility='hidden'/>", false},
      {"inherited from a group's style",
       "<g style='visibility:hidden'><g><rect id='r' width='10' height='10'/></g></g>", false},
      {"shown again inside a hidden group",
       "<g visibility='hidden'><rect id='r' width='10' height='10' visibility='visible'/></g>", false},
      {"shown again by style inside a group hidden by style",
       "<g style='visibility:hidden'><rect id='r' width='10' height='10' style='visibility:visible'/></g>", false},
      {"a style that shows over the attribute",
       "<rect id='r' width='10' height='10' visibility='hidden' style='visibility:visible'/>", false},
      {"inherit keeps the group's",
       "<g visibility='hidden'><rect id='r' width='10' height='10' visibility='inherit'/></g>", false},
      {"a style that would display over the attribute",
       "<rect id='r' width='10' height='10' display='none' style='display:inline'/>", false},
      {"a shown child of a group not displayed",
       "<g style='display:none'><rect id='r' width='10' height='10' visibility='visible'/></g>", false},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.markup);
    HitIndex index(f.scene);
    // An id of 0 stands for no hit.
    const std::uint64_t want = c.hit ? f.id("r") : 0;
    EXPECT_EQ(index.hit_test({5, 5}, options()).id, want) << c.what;
    EXPECT_EQ(index.query_rect({-10, -10, 20, 20}, 1, options()),
              c.hit ? std::vector<std::uint64_t>{want} : std::vector<std::uint64_t>{})
        << c.what;
  }

  // An edit that hides an indexed element takes it out of reach.
  SceneFixture f("<g><rect id='r' width='10' height='10'/></g>");
  HitIndex index(f.scene);
  f.scene.observers.push_back(&index);
  // The same rect at the same point is a hit as long as nothing hides it, so the misses here come
  // from the hiding.
  EXPECT_EQ(index.hit_test({5, 5}, options()).id, f.id("r"));
  Transaction hide = f.scene.begin("hide");
  hide.set_attr(f.id("r"), "style", std::string_view("visibility:hidden"));
  f.scene.commit(hide);
  EXPECT_EQ(index.hit_test({5, 5}, options()).id, 0u);
  f.scene.observers.clear();
}

TEST(HitIndex, stroke_reach) {
  SceneFixture f(
      "<path id='zero' d='M0 0 L100 0' stroke='black' stroke-width='0'/>"
      "<path id='wide' d='M0 50 L100 50' stroke='black' stroke-width='10'/>"
      "<g transform='scale(4)'><path id='ns' d='M0 25 L25 25' stroke='black' stroke-width='8' "
      "vector-effect='non-scaling-stroke'/></g>");
  HitIndex index(f.scene);
  // Tolerance 0 leaves the bare stroke. A width of 0 has no reach at all, so half a unit away is
  // already a miss.
  EXPECT_EQ(index.hit_test({50, 0.5}, options(false, false, 0)).part, kHitNone);
  // Half of the width 10 reaches from 50 to 55, which takes in 54.9 but not 55.5.
  EXPECT_EQ(index.hit_test({50, 54.9}, options(false, false, 0)).id, f.id("wide"));
  EXPECT_EQ(index.hit_test({50, 55.5}, options(false, false, 0)).id, 0u);
  // Half widths are kept in the element's own units. The stroke stays 8 wide on screen, so under a
  // scale of 4 its half is 4 / 4 = 1.
  const HitEntry& ns = index.entries[index.entry_of_id.at(f.id("ns"))];
  EXPECT_DOUBLE_EQ(ns.half_width, 1);  // a quarter of half the written width
}

TEST(HitIndex, images_and_uses_hit_by_box) {
  SceneFixture f(
      "<image id='i' x='0' y='0' width='20' height='10'/><image id='z' x='30' width='0' height='10'/>"
      "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
      "<use id='u' href='#s' x='100' width='100' height='50'/><use id='bad' href='#nothing'/>");
  HitIndex index(f.scene);
  EXPECT_EQ(index.hit_test({19, 9}, options()).part, kHitBbox);
  // An image without width and a use whose target does not exist get no entry at all, so at()
  // would throw for them.
  EXPECT_EQ(index.entry_of_id.count(f.id("z")), 0u);
  EXPECT_EQ(index.entry_of_id.count(f.id("bad")), 0u);
  const HitEntry& u = index.entries[index.entry_of_id.at(f.id("u"))];
  // The square view box fits the 100 by 50 use at scale 5, which makes it 50 wide. Centred, it
  // leaves 25 free on either side: 100 + 25 = 125 to 175.
  EXPECT_DOUBLE_EQ(u.bounds.x0, 125);
  EXPECT_DOUBLE_EQ(u.bounds.x1, 175);
  EXPECT_DOUBLE_EQ(u.bounds.y1, 50);
  EXPECT_EQ(index.hit_test({150, 25}, options()).id, f.id("u"));
}

TEST(HitIndex, a_use_inside_its_own_target_is_bounded_by_one_copy) {
  // Each copy would add another 10 to the right, and the walk would double
  // at every level, if the inner uses were followed.
  SceneFixture f(
      "<g id='a'><rect width='4' height='4'/><use id='u' href='#a' x='10'/><use href='#a' x='20'/></g>"
      "<use id='self' href='#self'/>");
  HitIndex index(f.scene);
  EXPECT_EQ(index.hit_test({12, 2}, options()).id, f.id("u"));
  const HitEntry& u = index.entries[index.entry_of_id.at(f.id("u"))];
  // The copy holds just the rect, 4 wide and moved by 10. A use that has only itself as its target
  // has nothing to show and gets no entry.
  EXPECT_DOUBLE_EQ(u.bounds.x0, 10);
  EXPECT_DOUBLE_EQ(u.bounds.x1, 14);
  EXPECT_EQ(index.entry_of_id.count(f.id("self")), 0u);
}

TEST(HitIndex, edits_refresh_entries_or_rebuild) {
  SceneFixture f("<g id='g'><rect id='a' width='10' height='10'/></g><rect id='b' x='20' width='10' height='10'/>");
  HitIndex index(f.scene);
  f.scene.observers.push_back(&index);
  EXPECT_EQ(index.hit_test({5, 5}, options()).id, f.id("a"));
  // The ordinal is copied now because the entry is refreshed by a later query.
  const std::int32_t ordinal = index.entries[index.entry_of_id.at(f.id("a"))].ordinal;

  Transaction move = f.scene.begin("move");
  move.set_attr(f.id("a"), "x", std::string_view("40"));
  f.scene.commit(move);
  EXPECT_TRUE(index.built);
  // A commit only notes what has changed; the entry itself is brought up to date by the next
  // query, which is why pending is read before one.
  EXPECT_EQ(index.pending.size(), 1u);
  EXPECT_EQ(index.hit_test({5, 5}, options()).id, 0u);
  EXPECT_EQ(index.hit_test({45, 5}, options()).id, f.id("a"));
  // A refresh must keep the ordinal, as moving a shape does not change its place in the stacking
  // order.
  EXPECT_EQ(index.entries[index.entry_of_id.at(f.id("a"))].ordinal, ordinal);

  Transaction insert = f.scene.begin("insert");
  insert.insert(f.id("g"), 0, make_element("rect", {{"x", "60"}, {"width", "10"}, {"height", "10"}}));
  f.scene.commit(insert);
  // An insertion shifts the order of what follows, so entries are not patched: the index is marked
  // as not built and the next query builds it anew.
  EXPECT_FALSE(index.built);
  // The test does not know the id given to the new rect, so it checks for some hit in a place that
  // was empty.
  EXPECT_NE(index.hit_test({65, 5}, options()).id, 0u);

  Transaction empty = f.scene.begin("empty");
  empty.set_attr(f.id("b"), "width", std::string_view("0"));
  f.scene.commit(empty);
  // The area option is on to show that no entry is left to match, rather than one with an empty
  // fill.
  EXPECT_EQ(index.hit_test({25, 5}, options(true)).id, 0u);
  f.scene.observers.clear();
}

// A refreshed entry takes its ancestors' transforms outermost first and
// their paint, as a build does.
TEST(HitIndex, refreshed_entries_compose_their_ancestors_as_a_build_does) {
  SceneFixture f("<g transform='translate(100,0)' fill='none' stroke='black'><g transform='scale(2)'>"
                 "<rect id='a' x='10' width='10' height='10'/><rect id='b' x='40' width='10' height='10'/></g></g>");
  HitIndex index(f.scene);
  f.scene.observers.push_back(&index);
  // The left edge is at 100 + 2 * 10 = 120. With the transforms in the wrong order it would be at
  // 2 * (100 + 10) = 220.
  EXPECT_EQ(index.hit_test({120, 0}, options()).id, f.id("a"));
  Transaction move = f.scene.begin("move");
  move.set_attr(f.id("a"), "x", std::string_view("20"));
  move.set_attr(f.id("b"), "width", std::string_view("20"));
  f.scene.commit(move);
  // A rebuild would hide a fault in the refresh, so the test first makes sure that the index still
  // counts as built.
  EXPECT_TRUE(index.built);
  // Stroked and unfilled, from the outer group: the edge is hit, the inside not.
  EXPECT_EQ(index.hit_test({140, 0}, options()).id, f.id("a"));
  // The moved rect now spans 140 to 160, and this point in its middle is 10 units from the nearest
  // edge.
  EXPECT_EQ(index.hit_test({150, 10}, options()).id, 0u);
  EXPECT_EQ(index.hit_test({120, 0}, options()).id, 0u);
  // Widening the second rect puts its right edge at 100 + 2 * (40 + 20) = 220, so both entries
  // changed in one commit are refreshed.
  EXPECT_EQ(index.hit_test({220, 0}, options()).id, f.id("b"));
  f.scene.observers.clear();
}

}  // namespace
}  // namespace svgscene
