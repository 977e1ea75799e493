// Measures of master elements: filter reach, area-text frames, use-aware
// bounds and painted outlines.
#include "SkiaBridge/master/master_measures.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Parses small SVG fragments and checks what the measuring functions read from their nodes. Each
// test puts its fragment in a Doc, which wraps it in an svg element, finds nodes by id and hands
// them to a function that fills an out-parameter or returns a rectangle. The nodes are references
// into the Doc's scene, so the Doc must outlive them, and node() needs an id that exists because
// it dereferences the lookup directly.
struct Doc {
  explicit Doc(const std::string& body) : scene(svgscene::parse_svg("<svg>" + body + "</svg>")) {}
  const svgscene::Node& node(const char* element_id) const {
    return *svgscene::find_element_by_id(scene.root, element_id);
  }
  svgscene::Scene scene;
};

// Blur counts three deviations per axis and an offset counts by its size, whatever its sign: 3·2 +
// 3 = 9 across and 3·4 = 12 down. A bare feDropShadow takes the SVG defaults of 2 for deviation
// and offsets, so 3·2 + 2 = 8. An unreadable deviation adds nothing.
TEST(MasterMeasures, filter_reach_adds_blurs_shadows_and_offsets) {
  struct Case {
    const char* filter;
    double x;
    double y;
  } cases[] = {
      {"<feGaussianBlur stdDeviation=\" 2, 4 \"/><feOffset dx=\"-3\"/>", 9, 12},
      {"<feDropShadow/>", 8, 8},
      {"<feGaussianBlur stdDeviation=\"1.5\"/>", 4.5, 4.5},
      {"<feGaussianBlur stdDeviation=\"x\"/><feFlood/>", 0, 0},
  };
  for (const Case& c : cases) {
    Doc d(std::string("<filter id=\"f\">") + c.filter + "</filter>");
    double x = 0;
    double y = 0;
    wexo_filter_reach(d.node("f"), x, y);
    EXPECT_EQ(x, c.x) << c.filter;
    EXPECT_EQ(y, c.y) << c.filter;
  }
}

TEST(MasterMeasures, area_frames_are_at_least_one_unit_and_follow_transforms) {
  Doc d("<g id=\"g\" transform=\"translate(5,0)\"><text id=\"t\" data-wexo-area=\"0,0\" x=\"10\" y=\"20\">a</text>"
        "</g><text id=\"plain\">b</text>");
  // The frame is 0 by 0 and is widened to one unit. Its corner at 10,20 moves by the group's
  // translate(5,0), giving 15 to 16 across and 20 to 21 down.
  const svgscene::Rect box = wexo_area_frames_bounds(d.scene, d.node("g"));
  EXPECT_EQ(box.x0, 15);
  EXPECT_EQ(box.y0, 20);
  EXPECT_EQ(box.x1, 16);
  EXPECT_EQ(box.y1, 21);
  EXPECT_TRUE(wexo_area_frames_bounds(d.scene, d.node("plain")).empty());
}

TEST(MasterMeasures, use_bounds_follow_references_to_a_depth_and_a_budget) {
  Doc d("<defs><symbol id=\"s\"><rect x=\"0\" y=\"0\" width=\"4\" height=\"2\"/></symbol></defs>"
        "<use id=\"u\" href=\"#s\" x=\"10\" y=\"10\"/><use id=\"sized\" x=\"1\" y=\"1\" width=\"3\" height=\"3\"/>");
  svgscene::Rect box;
  // The 4 by 2 rectangle of the symbol lands at the use's 10,10, so it ends at 14 and 12.
  wexo_use_aware_bounds(d.scene.root, d.node("u"), {}, box);
  EXPECT_EQ(box.x0, 10);
  EXPECT_EQ(box.x1, 14);
  EXPECT_EQ(box.y1, 12);
  svgscene::Rect sized;
  wexo_use_aware_bounds(d.scene.root, d.node("sized"), {}, sized);
  // Without an href the use counts with its own rectangle: 1 + 3 = 4.
  EXPECT_EQ(sized.x1, 4);

  // 30 symbols each placing the next one 1 unit to the right: the walk stops
  // adding at the depth limit.
  std::string chain = "<defs>";
  for (int i = 0; i < 30; ++i) {
    chain += "<symbol id=\"s" + std::to_string(i) + "\"><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>";
    if (i + 1 < 30) chain += "<use href=\"#s" + std::to_string(i + 1) + "\" x=\"1\"/>";
    chain += "</symbol>";
  }
  chain += "</defs><use id=\"deep\" href=\"#s0\"/>";
  Doc deep(chain);
  svgscene::Rect far;
  wexo_use_aware_bounds(deep.scene.root, deep.node("deep"), {}, far);
  // The rectangle of symbol k spans k to k + 1, so an edge at 24 means s0 to s23 were counted and
  // s24 to s29 were not.
  EXPECT_EQ(far.x1, 24);

  // Two references per level: 2^20 visits without the budget.
  std::string fan = "<defs><symbol id=\"f20\"><rect width=\"1\" height=\"1\"/></symbol>";
  // The only rectangle sits in f20, the 21st symbol down, which is within the 24 levels reached
  // above. Depth alone therefore does not end this walk early, and one visited leaf is enough for
  // a box that is not empty.
  for (int i = 19; i >= 0; --i) {
    fan += "<symbol id=\"f" + std::to_string(i) + "\"><use href=\"#f" + std::to_string(i + 1) +
           "\"/><use href=\"#f" + std::to_string(i + 1) + "\"/></symbol>";
  }
  fan += "</defs><use id=\"fan\" href=\"#f0\"/>";
  Doc wide(fan);
  svgscene::Rect fan_box;
  wexo_use_aware_bounds(wide.scene.root, wide.node("fan"), {}, fan_box);
  EXPECT_FALSE(fan_box.empty());
}

TEST(MasterMeasures, outlines_take_fills_and_strokes_and_stop_at_the_cap) {
  Doc d("<g id=\"g\"><g fill=\"none\"><rect stroke=\"red\" stroke-width=\"0\" width=\"5\" height=\"5\"/></g></g>"
        "<g id=\"h\"><rect width=\"5\" height=\"5\"/><rect style=\"display:none\" width=\"5\" height=\"5\"/>"
        "<rect fill=\"none\" stroke=\"red\" stroke-width=\"2\" width=\"5\" height=\"5\" fill-rule=\"evenodd\"/>"
        "<defs><rect width=\"1\" height=\"1\"/></defs></g>");
  WexoOutlines none;
  wexo_collect_outlines(d.node("g"), {}, {}, none);
  // The rectangle inherits fill="none" from the inner group, and a stroke of width 0 has no
  // outline either.
  EXPECT_TRUE(none.paths.empty());
  // Unpainted shapes fill; strokes give a non-zero outline.
  svgscene::Node holder = d.node("h");
  WexoOutlines two;
  wexo_collect_outlines(holder, svgscene::Mat3::translate(100, 0), {}, two);
  // The filled rectangle and the stroked one count; the hidden one and the one in defs do not. The
  // evenodd rule belongs to the fill, so the stroke's outline still reports false.
  ASSERT_EQ(two.paths.size(), 2u);
  EXPECT_EQ(two.even_odd, (std::vector<bool>{false, false}));
  EXPECT_EQ(two.paths[0].segments.front().p0.x, 100);

  std::string many = "<g id=\"many\">";
  for (int i = 0; i < 5000; ++i) many += "<rect width=\"1\" height=\"1\"/>";
  Doc big(many + "</g>");
  WexoOutlines capped;
  wexo_collect_outlines(big.node("many"), {}, {}, capped);
  EXPECT_EQ(capped.paths.size(), kMaxCollectedOutlines);
}

}  // namespace

}  // namespace skiabridge
