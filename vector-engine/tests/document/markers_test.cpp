/*
 * Checks how arrow and circle markers are put on line shapes, taken off and resized, by comparing
 * the serialized SVG text and single attributes. Each test builds a small scene from markup, calls
 * the marker functions with node ids looked up by element id, then reads the same scene back. A
 * marker lives as its own element in the defs while the shape holds only a url reference and a
 * scale, so both sides are checked. The calls inside a test share one scene, so later steps depend
 * on what earlier ones left there.
 */
#include "vector-engine/commands/markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// A missing element yields a text no real node serializes to, so a comparison fails with a
// readable message instead of dereferencing null.
std::string markup_of(const Fixture& f, const char* id) {
  const Node* n = testing::by_element_id(f.scene.root, id);
  return n ? to_xml(*n) : std::string("<missing>");
}

// A negative scale asks for no size of its own: the element's stored scale applies, or 100 percent
// when it has none, and in that case no scale attribute is written.
MarkerSpec arrow(double scale = -1) { return {0, "", scale}; }

TEST(SetMarker, writes_arrows_and_dots_at_each_position_and_size) {
  struct Case {
    std::int32_t position;
    MarkerSpec spec;
    const char* element;  // the target's attributes besides id and d
    const char* marker;
  };
  // Positions 0, 1 and 2 are start, mid and end; kind 0 is the arrow and 1 the circle. An empty
  // colour takes the element's stroke. Scale is held between 10 and 1000, so 5 becomes 10 and the
  // arrow's base width 4 becomes 0.4, while 5000 becomes 1000 and the circle's 3 becomes 30. The
  // start arrow is drawn mirrored with its tip at refX 0.
  const Case cases[] = {
      {2, arrow(), R"~(stroke="#f00" marker-end="url(#wexo_marker_arrow_end_p)")~",
       R"~(<marker id="wexo_marker_arrow_end_p" markerUnits="strokeWidth" orient="auto" viewBox="0 0 10 7" markerWidth="4" markerHeight="2.8" refY="3.5" refX="10">)~"
       R"~(<path d="M0,0 L10,3.5 L0,7 Z" fill="#f00"/></marker>)~"},
      {2, arrow(150), R"~(stroke="#f00" data-wexo-marker-scale="150" marker-end="url(#wexo_marker_arrow_end_p)")~",
       R"~(<marker id="wexo_marker_arrow_end_p" markerUnits="strokeWidth" orient="auto" viewBox="0 0 10 7" markerWidth="6" markerHeight="4.2" refY="3.5" refX="10">)~"
       R"~(<path d="M0,0 L10,3.5 L0,7 Z" fill="#f00"/></marker>)~"},
      {0, {0, "#00f", 5}, R"~(stroke="#f00" data-wexo-marker-scale="10" marker-start="url(#wexo_marker_arrow_start_p)")~",
       R"~(<marker id="wexo_marker_arrow_start_p" markerUnits="strokeWidth" orient="auto" viewBox="0 0 10 7" markerWidth="0.4" markerHeight="0.28" refY="3.5" refX="0">)~"
       R"~(<path d="M10,0 L0,3.5 L10,7 Z" fill="#00f"/></marker>)~"},
      {1, {1, "", 5000}, R"~(stroke="#f00" data-wexo-marker-scale="1000" marker-mid="url(#wexo_marker_circle_mid_p)")~",
       R"~(<marker id="wexo_marker_circle_mid_p" markerUnits="strokeWidth" orient="auto" viewBox="0 0 10 10" markerWidth="30" markerHeight="30" refY="5" refX="5">)~"
       R"~(<circle cx="5" cy="5" r="4" fill="#f00"/></marker>)~"},
  };
  for (const Case& c : cases) {
    Fixture f(R"~(<path id="p" d="M0 0 L10 0" stroke="#f00"/>)~");
    const std::string before = f.scene.to_xml();
    const MarkerResult r = set_marker(f.scene, {f.id("p")}, c.position, c.spec);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.set, 1);
    EXPECT_EQ(markup_of(f, "p"), std::string(R"~(<path id="p" d="M0 0 L10 0" )~") + c.element + "/>");
    ASSERT_EQ(r.markers.size(), 1u);
    EXPECT_EQ(to_xml(*f.scene.find(r.markers[0])), c.marker);
    // The document had no defs: one came first in its svg element.
    EXPECT_EQ(f.scene.to_xml().rfind("<svg><defs><marker", 0), 0u);
    // A single undo must take back the reference, the marker and the newly made defs together.
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
  }
}

TEST(SetMarker, replaces_its_own_marker_but_never_one_that_others_show) {
  Fixture f(R"~(<path id="p" d="M0 0 L9 9"/><line id="q" style="stroke:#0f0"/><rect id="r"/>)~");
  ASSERT_TRUE(set_marker(f.scene, {f.id("p")}, 2, arrow()).ok);
  ASSERT_TRUE(set_marker(f.scene, {f.id("p")}, 2, arrow()).ok);
  std::string doc = f.scene.to_xml();
  // The searched text ends in a quote, which matches the id attribute but not the reference, where
  // a bracket comes first. First and last hit being equal means the second call left one
  // definition, not two.
  EXPECT_EQ(doc.find("wexo_marker_arrow_end_p\""), doc.rfind("wexo_marker_arrow_end_p\"")) << doc;
  // A circle leaves the arrow unreferenced in the defs.
  ASSERT_TRUE(set_marker(f.scene, {f.id("p")}, 2, MarkerSpec{1, "", -1}).ok);
  EXPECT_EQ(f.attr("p", "marker-end"), "url(#wexo_marker_circle_end_p)");
  EXPECT_NE(markup_of(f, "wexo_marker_arrow_end_p"), "<missing>");

  // q points at p's arrow; p's next arrow must not take it away from q.
  Fixture g(R"~(<defs><marker id="wexo_marker_arrow_end_p"><path d="M0 0"/></marker></defs>)~"
            R"~(<path id="p" d="M0 0 L9 9"/><line id="q" marker-end="url(#wexo_marker_arrow_end_p)"/>)~"
            R"~(<path id="wexo_marker_arrow_start_p" d="M1 1"/>)~");
  MarkerResult r = set_marker(g.scene, {g.id("p")}, 2, arrow());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(markup_of(g, "wexo_marker_arrow_end_p"), R"~(<marker id="wexo_marker_arrow_end_p"><path d="M0 0"/></marker>)~");
  const std::string fresh = g.attr("p", "marker-end");
  // rfind from position 0 works as a starts-with test: the taken id forces a generated one.
  EXPECT_EQ(fresh.rfind("url(#svg_", 0), 0u) << fresh;
  // An element that is not a marker keeps its id too.
  r = set_marker(g.scene, {g.id("p")}, 0, arrow());
  ASSERT_TRUE(r.ok);
  EXPECT_NE(markup_of(g, "wexo_marker_arrow_start_p"), "<missing>");
  EXPECT_EQ(g.attr("p", "marker-start").rfind("url(#svg_", 0), 0u);
  EXPECT_NE(g.attr("p", "marker-start"), fresh);

  // Stroke from a style only: black. Mixed selection: only line shapes change.
  r = set_marker(f.scene, {f.id("r"), f.id("q")}, 2, arrow());
  ASSERT_TRUE(r.ok);
  // q has its stroke only in a style, which is not consulted for the marker's fill.
  EXPECT_NE(markup_of(f, "wexo_marker_arrow_end_q").find(R"~(fill="#000000")~"), std::string::npos);
  // The rect is dropped from the selection as well as skipped; with nothing but a rect, the call
  // below fails with an error.
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{f.id("q")});
  EXPECT_EQ(f.scene.history.back().label, "End Marker");
  EXPECT_EQ(set_marker(f.scene, {f.id("r")}, 2, arrow()).error,
            "no eligible element (need path/line/polyline/polygon)");
}

// A null spec means removal and counts in removed, not set. The stored scale "big" is no number,
// so the next arrow falls back to 100 and writes that over it.
TEST(SetMarker, none_takes_the_reference_off_and_a_bad_stored_scale_reads_100) {
  Fixture f(R"~(<path id="p" d="M0 0 L9 9" marker-start="url(#m)" data-wexo-marker-scale="big"/>)~");
  MarkerResult r = set_marker(f.scene, {f.id("p")}, 0, std::nullopt);
  EXPECT_EQ(r.removed, 1);
  EXPECT_FALSE(f.has("p", "marker-start"));
  EXPECT_EQ(r.label, "Start Marker");
  r = set_marker(f.scene, {f.id("p")}, 2, arrow());
  EXPECT_EQ(f.attr("p", "data-wexo-marker-scale"), "100");
}

TEST(SetMarkerScale, resizes_the_markers_the_elements_use) {
  Fixture f(R"~(<defs><marker id="a"><path d="M0 0"/></marker><marker id="c"><circle r="4"/></marker><g id="notmarker"/></defs>)~"
            R"~(<path id="p" d="M0 0" marker-start="url(#a)" marker-mid="#c" marker-end="url(#c)"/>)~"
            R"~(<polyline id="q" marker-end="url(#notmarker)"/>)~");
  struct Case {
    double percent;
    const char *text, *arrow_w, *arrow_h, *circle_w;
  };
  const Case cases[] = {{150, "150", "6", "4.2", "4.5"}, {5, "10", "0.4", "0.28", "0.3"}, {5000, "1000", "40", "28", "30"}};
  for (const Case& c : cases) {
    // The scene is kept between cases, so sizes must come from the base size and not the current
    // one: after 150 percent, 5 gives 4 * 0.1 = 0.4 and not a fraction of 6. The ids a and c say
    // nothing of the kind; the path inside gets 4 by 2.8 and the circle 3 by 3.
    const MarkerResult r = set_marker_scale(f.scene, {f.id("p"), f.id("q")}, c.percent);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.set, 2) << "the mid reference without url( is skipped";
    EXPECT_EQ(f.attr("p", "data-wexo-marker-scale"), c.text);
    EXPECT_EQ(f.attr("a", "markerWidth"), c.arrow_w);
    EXPECT_EQ(f.attr("a", "markerHeight"), c.arrow_h);
    EXPECT_EQ(f.attr("c", "markerWidth"), c.circle_w);
    EXPECT_EQ(f.attr("c", "markerHeight"), c.circle_w);
    EXPECT_FALSE(f.has("notmarker", "markerWidth"));
    EXPECT_EQ(r.label, "Marker Scale");
  }
  EXPECT_EQ(format_marker_number(0.0004), "0");
  // A tiny negative must not come out as "-0".
  EXPECT_EQ(format_marker_number(-0.0004), "0");
  // The product falls just beside 4.2 in binary floating point, so the text relies on rounding.
  EXPECT_EQ(format_marker_number(2.8 * 1.5), "4.2");
}

}  // namespace
}  // namespace svgscene
