// The tree walks behind the scissors, the measure and pivot snaps, marquee
// texts and text on a path: what each visits, skips and takes on a tie.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "SkiaBridge/canvas_hit_visitors.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

svgscene::Scene scene_of(const std::string& svg) { return svgscene::Scene(svgscene::parse_svg(svg)); }

std::string page(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>" + body + "</svg>";
}

// Answers 0 for an unknown id, the same value wexo_text_on_path_for gives for no match. A misspelt
// id in a test therefore compares as "none" instead of crashing.
std::uint64_t id_of(const svgscene::Scene& scene, const char* id) {
  const svgscene::Node* node = find_by_id_attribute(scene.root, id);
  return node ? node->id : 0;
}

// A backing scale of 2: two device pixels per world unit.
const svgscene::Mat3 kCamera = svgscene::Mat3::scale(2, 2);

// The tolerance comes in as view points and is doubled, because the query measures in device
// pixels and the camera has two of them per unit. With the lock on, only the nodes in the set may
// be cut; without it the set can stay null.
ScissorPick pick(const svgscene::Scene& scene, svgscene::Point world, double viewPoints, bool lock = false,
                 const std::unordered_set<std::uint64_t>* locked = nullptr) {
  ScissorPickQuery q;
  q.world = world;
  q.camera = kCamera;
  q.screen = kCamera.apply(world);
  q.best = viewPoints * 2;
  q.lock = lock;
  q.locked = locked;
  return wexo_scissor_pick(scene.root, q);
}

}  // namespace

TEST(ScissorPick, reaches_exactly_its_tolerance_and_the_later_path_wins_a_tie) {
  // Horizontal lines at y 20 and (in a group moved down 20) y 40; the click
  // at y 30 is 10 units, 20 device pixels, from both.
  svgscene::Scene s = scene_of(page("<path id='a' d='M0 20 L200 20'/>"
                                    "<g transform='translate(0 20)'><path id='b' d='M0 20 L200 20'/></g>"));
  ScissorPick hit = pick(s, {100, 30}, 10);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(hit.node, id_of(s, "b")) << "later in pre-order";
  EXPECT_NEAR(hit.cut.y, 40, 1e-9) << "the cut point in world units";
  // The y of the cut must be exact, but x may be off by 200 / 36, about 5.6 units. The test does
  // not ask for the exact nearest point along the 200 unit line.
  EXPECT_NEAR(hit.cut.x, 100, 200.0 / 36);
  EXPECT_EQ(hit.index, 1);
  // 9.9 view points are 19.8 device pixels, just short of the 20 to either line. With 10 points
  // the distance equals the tolerance and still counts.
  EXPECT_FALSE(pick(s, {100, 30}, 9.9).found);
  // From y 29.5 the first line is 9.5 units or 19 device pixels away, within the 20 allowed, while
  // the second is 21 away and out of reach.
  EXPECT_EQ(pick(s, {100, 29.5}, 10).node, id_of(s, "a")) << "off the tie, the nearer one";
}

TEST(ScissorPick, never_cuts_definitions_and_honours_the_lock) {
  svgscene::Scene s = scene_of(page("<defs><path id='d' d='M0 10 L200 10'/></defs>"
                                    "<symbol id='y'><path id='e' d='M0 10 L200 10'/></symbol>"
                                    "<g id='g'><rect id='r' x='0' y='50' width='200' height='20'/></g>"
                                    "<line id='l' x1='0' y1='90' x2='200' y2='90'/>"));
  // Both paths run straight through the click, so distance cannot explain the miss; only skipping
  // the containers can.
  EXPECT_FALSE(pick(s, {100, 10}, 5).found) << "inside defs and symbol";
  // The click is 2 units below the rect's top edge, which is 4 device pixels against a tolerance
  // of 10. A rect is cut on its outline just as a path is.
  const ScissorPick inGroup = pick(s, {100, 52}, 5);
  ASSERT_TRUE(inGroup.found);
  EXPECT_EQ(inGroup.node, id_of(s, "r"));
  const std::unordered_set<std::uint64_t> locked{id_of(s, "r")};
  EXPECT_EQ(pick(s, {100, 52}, 5, true, &locked).node, id_of(s, "r")) << "a locked path in an unlocked group";
  // The same click misses as soon as the locked set names another element: the lock narrows what
  // may be cut and does not merely prefer it.
  const std::unordered_set<std::uint64_t> other{id_of(s, "l")};
  EXPECT_FALSE(pick(s, {100, 52}, 5, true, &other).found);
  EXPECT_FALSE(pick(s, {100, 90}, 5).found) << "a line has no closed outline";
  // Built by hand because pick() leaves the outline flag at its default. The best distance of 10
  // device pixels is what pick() would make of 5 view points, so the flag is the one real
  // difference from the miss above.
  ScissorPickQuery q;
  q.world = {100, 90};
  q.camera = kCamera;
  q.screen = kCamera.apply(q.world);
  q.best = 10;
  q.outline = true;
  EXPECT_EQ(wexo_scissor_pick(s.root, q).node, id_of(s, "l")) << "as an open outline";
}

// The rect inside defs has a corner at exactly (51, 51), the first pointer position, so it would
// win with distance 0 if definitions were walked. The expected (50, 50) is 1.41 units away.
TEST(MeasureSnap, takes_drawn_anchors_only_and_the_later_point_on_a_tie) {
  svgscene::Scene s = scene_of(page("<defs><rect id='d' x='50' y='50' width='1' height='1'/></defs>"
                                    "<line id='guide' data-wexo-guide='v' x1='52' y1='0' x2='52' y2='100'/>"
                                    "<rect id='wexo_frame' x='48' y='50' width='1' height='1'/>"
                                    "<rect id='a' x='40' y='40' width='10' height='10'/>"
                                    "<g transform='translate(60 0)'><line id='b' x1='-6' y1='54' x2='0' y2='0'/></g>"));
  struct Case {
    svgscene::Point at;
    bool snaps;
    svgscene::Point to;
  };
  const Case cases[] = {
      {{51, 51}, true, {50, 50}},    // the rect's corner, not defs' or the editor's own
      {{52, 52}, true, {54, 54}},    // 2.83 from both (50,50) and (54,54): the later
      {{52, 80}, false, {}},         // the guide's end is no anchor
      {{62, 4}, true, {60, 0}},      // through the group's transform
      {{70, 70}, false, {}},
  };
  for (const Case& c : cases) {
    // Eight view points as device pixels. The walk takes this by address and can narrow it, so
    // each case starts from a fresh value.
    double best = 8 * 2;
    svgscene::Point out{-1, -1};
    // The pointer goes in as device pixels and the snapped point comes back in world units. For
    // the pointer at (62, 4) the group's line end at (60, 0) is 4.47 units or 8.9 device pixels
    // away, within the 16 allowed.
    EXPECT_EQ(wexo_measure_snap(s.root, kCamera, kCamera.apply(c.at), &best, &out), c.snaps) << c.at.x;
    // The output point has a meaning only when the walk reports a snap, so a miss leaves it
    // unchecked.
    if (c.snaps) {
      EXPECT_DOUBLE_EQ(out.x, c.to.x) << c.at.x;
      EXPECT_DOUBLE_EQ(out.y, c.to.y) << c.at.x;
    }
  }
}

TEST(PivotSnap, walks_the_selection_with_its_clip_children_but_not_a_definitions_element) {
  svgscene::Scene s = scene_of(page("<rect id='other' x='10' y='10' width='5' height='5'/>"
                                    "<g id='sel' transform='translate(100 0)'>"
                                    "<clipPath id='c'><rect id='clip' x='0' y='0' width='30' height='30'/></clipPath>"
                                    "<line id='guide' data-wexo-guide='h' x1='0' y1='60' x2='80' y2='60'/></g>"));
  // The walk starts from a list of selected ids rather than from everything under the root, which
  // is what the last check on this scene relies on.
  const std::vector<std::uint64_t> selected{id_of(s, "sel")};
  double best = 16;
  svgscene::Point out;
  // The group moves the clip rect to 100..130 across, so its corner is at (130, 30). That is 1.41
  // units, or 2.8 device pixels, from the pointer.
  ASSERT_TRUE(wexo_pivot_snap(s.root, selected, kCamera, kCamera.apply({131, 29}), &best, &out));
  EXPECT_EQ(out.x, 130);
  EXPECT_EQ(out.y, 30) << "a clip path's child of the selected group";
  // The allowance is set back before each call, since the call before it got the variable's
  // address and may have left the smaller distance of its own hit there.
  best = 16;
  // The guide's far end is at 80 + 100 = 180 through the group's transform. The measure snap
  // passes such guides over, while this one accepts them.
  ASSERT_TRUE(wexo_pivot_snap(s.root, selected, kCamera, kCamera.apply({179, 61}), &best, &out));
  EXPECT_EQ(out.x, 180) << "guides count for the pivot";
  best = 16;
  // The unselected rect has its corner at (10, 10), only 1.41 units away and well within reach, so
  // the miss comes from the selection alone.
  EXPECT_FALSE(wexo_pivot_snap(s.root, selected, kCamera, kCamera.apply({11, 11}), &best, &out))
      << "only the selection";
  // A definitions container selected by itself offers nothing of its own.
  svgscene::Scene d = scene_of(page("<mask id='m'><rect id='mr' x='0' y='0' width='4' height='4'/></mask>"));
  best = 16;
  // A snap is still found: the pointer sits on the corner (4, 4) of the rect inside the mask,
  // which the walk reaches as a child of the selected element.
  EXPECT_TRUE(wexo_pivot_snap(d.root, {id_of(d, "m")}, kCamera, kCamera.apply({4, 4}), &best, &out));
}

TEST(MarqueeTexts, hidden_ancestors_hide_their_texts_and_ids_are_appended_once) {
  svgscene::Scene s = scene_of(page("<text id='t1' x='10' y='10'>a</text>"
                                    "<g display='none'><text id='t2' x='10' y='10' visibility='visible'>b</text></g>"
                                    "<g visibility='collapse'><text id='t3' x='10' y='10'>c</text></g>"
                                    "<text id='t4' x='10' y='10' visibility='hidden'>d</text>"
                                    "<text id='t5' x='100' y='10'>e</text>"
                                    "<g transform='translate(-90 0)'><text id='t6' x='100' y='10'>f</text></g>"));
  // Each text's box: 10 wide and tall from its (x, y), through its world
  // matrix; the canvas's measuring stands behind this in the application.
  const TextWorldBox box = [](const svgscene::Node& text, const svgscene::Mat3& world, svgscene::Rect* out) {
    const svgscene::Point p = world.apply({text.num_attr("x", 0), text.num_attr("y", 0)});
    *out = {p.x, p.y - 10, p.x + 10, p.y};
    return true;
  };
  // The list starts with a text that the marquee also touches and with an id that stands for an
  // earlier entry. This shows that the call appends to the caller's list and neither clears nor
  // sorts it.
  std::vector<std::uint64_t> ids{id_of(s, "t6"), 77};
  // The rectangle is left, top, right, bottom. The first text's box ends at x 20, where the
  // marquee begins, so they share only an edge. The last text lands on the same place through its
  // group, 100 - 90 = 10, and is already in the list.
  wexo_append_texts_in_world_rect(s.root, {20, 5, 30, 6}, box, ids);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{id_of(s, "t6"), 77, id_of(s, "t1")}))
      << "touching counts, the list keeps what it held and gains no duplicate";
  ids.clear();
  // The fifth text's box spans 100 to 110, so a marquee from 111 on misses it by one unit. The
  // next one, starting at 105, overlaps it.
  wexo_append_texts_in_world_rect(s.root, {111, 0, 120, 1}, box, ids);
  EXPECT_TRUE(ids.empty());
  wexo_append_texts_in_world_rect(s.root, {105, 0, 120, 1}, box, ids);
  EXPECT_EQ(ids, std::vector<std::uint64_t>{id_of(s, "t5")});
}

// A text hidden by its style, or inside a group its style hides, is taken
// by neither a click nor a marquee; a hidden ancestor hides it whatever it
// says of itself.
TEST(MarqueeTexts, texts_hidden_by_visibility_are_neither_clicked_nor_marqueed) {
  struct Case {
    const char* what;
    const char* markup;  // the text "t" at (10, 10)
    bool taken;
  } cases[] = {
      {"shown", "<text id='t' x='10' y='10'>a</text>", true},
      {"a style that hides", "<text id='t' x='10' y='10' style='visibility:hidden'>a</text>", false},
      {"a group's style", "<g style='fill:red;visibility: hidden'><text id='t' x='10' y='10'>a</text></g>", false},
      {"a group's style, not displayed", "<g style='display:none'><text id='t' x='10' y='10'>a</text></g>", false},
      {"shown again inside a hidden group",
       "<g style='visibility:hidden'><text id='t' x='10' y='10' visibility='visible'>a</text></g>", false},
      {"a style that shows over the attribute",
       "<text id='t' x='10' y='10' visibility='hidden' style='visibility:visible'>a</text>", false},
  };
  const TextWorldBox box = [](const svgscene::Node& text, const svgscene::Mat3& world, svgscene::Rect* out) {
    const svgscene::Point p = world.apply({text.num_attr("x", 0), text.num_attr("y", 0)});
    *out = {p.x, p.y - 10, p.x + 10, p.y};
    return true;
  };
  // Every case runs through both the marquee and the click on the same scene, so the two walks
  // cannot come to differ on what counts as hidden.
  for (const Case& c : cases) {
    svgscene::Scene s = scene_of(page(std::string("<g id='layer'>") + c.markup + "</g>"));
    const std::uint64_t t = id_of(s, "t");
    std::vector<std::uint64_t> ids;
    wexo_append_texts_in_world_rect(s.root, {0, 0, 50, 50}, box, ids);
    EXPECT_EQ(ids, c.taken ? std::vector<std::uint64_t>{t} : std::vector<std::uint64_t>{}) << c.what;
    // The box runs from (10, 0) to (20, 10) and the click is at its centre, so a miss can only
    // come from the text being hidden.
    const std::vector<TextHit> hits = wexo_texts_at(s.root, {15, 5}, box, {});
    EXPECT_EQ(hits.size(), c.taken ? 1u : 0u) << c.what;
    if (!hits.empty()) EXPECT_EQ(hits.front().text, t) << c.what;
  }
}

TEST(TextOnPath, finds_the_first_text_along_the_host_path) {
  svgscene::Scene s = scene_of(page("<path id='p' d='M0 0 L100 0'/>"
                                    "<text id='flat'>x</text>"
                                    "<g><text id='first'><textpath href='#p'>a</textpath></text></g>"
                                    "<text id='second'><textPath xlink:href='#p'>b</textPath></text>"
                                    "<text id='later'><tspan>c</tspan><textPath href='#q'>c</textPath></text>"));
  // The match is nested in a group and its element is spelt in lower case, yet it comes before the
  // second text in document order. The text without a path child is passed over.
  EXPECT_EQ(wexo_text_on_path_for(s.root, "p"), id_of(s, "first"));
  EXPECT_EQ(wexo_text_on_path_for(s.root, "q"), id_of(s, "later")) << "the first textPath child, not the first child";
  // An empty id answers 0, like an id that no text refers to, so callers need no check of their
  // own before asking.
  EXPECT_EQ(wexo_text_on_path_for(s.root, ""), 0u);
  EXPECT_EQ(wexo_text_on_path_for(s.root, "none"), 0u);
}

// A regular matrix has to give a point back after the round trip. Scaling by 1e-7 both ways has a
// determinant of 1e-14, which is not zero but already counts as degenerate: the caller gets the
// identity and not an inverse that blows distances up ten million times.
TEST(InverseMatrix, degenerate_matrices_map_as_the_identity) {
  const svgscene::Mat3 m = svgscene::Mat3::translate(5, 7) * svgscene::Mat3::scale(2, 4);
  const svgscene::Point p = wexo_inverse_or_identity(m).apply(m.apply({3, -1}));
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, -1, 1e-12);
  EXPECT_TRUE(wexo_inverse_or_identity(svgscene::Mat3::scale(1e-7, 1e-7)).is_identity());
}

}  // namespace skiabridge
