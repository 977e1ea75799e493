/*
 * Checks hatch fills, which repeat a motif over a grid of cells and clip it to a shape's outline.
 * The tests go from the inside out: first the cell transforms, then the group built from them,
 * then applying, rebuilding and removing such groups in a scene with undo. The group carries its
 * own source outline and definition in data attributes, and a rebuild reads them back. Ids come
 * from a counting source that starts again at h1 for each call, so separate builds can be compared
 * as text.
 */
#include "vector-engine/effects/hatch_fills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// The shared counter keeps copies of the function on one sequence; each call of counting_ids
// starts a new one.
IdSource counting_ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "h" + std::to_string(++*n); };
}

// The cell centres of transform texts "translate(x,y)…".
std::vector<Point> centres(const std::vector<std::string>& transforms) {
  std::vector<Point> out;
  for (const std::string& t : transforms) {
    // Only the first transform is parsed, up to its closing bracket. The rotate, scale and
    // translate after it would move the origin away from the cell centre.
    const Mat3 m = parse_transform(t.substr(0, t.find(')') + 1));
    out.push_back({m.e, m.f});
  }
  return out;
}

TEST(HatchTileTransforms, grid_for_angles_spacings_and_the_cap) {
  // When cells is 0 the count isn't compared: a tile of 0 by 0 must then give no cells, and
  // another tile at least one. Capped cases are settled before either check.
  struct Case {
    const char* what;
    HatchBox target, tile;
    double spacing, scale, angle;
    std::size_t cells;  // 0: none
    bool capped;
  };
  // With spacing 0 the pitch follows the scaled tile: a 10 by 4 tile at scale 2 repeats every 20
  // across and 8 down. The capped case would need about 2000 * 2000 = 4,000,000 cells, far above
  // the limit of 20000.
  const Case cases[] = {
      {"centred unit tile, automatic pitch", {0, 0, 10, 10}, {-0.5, -0.5, 1, 1}, 0, 1, 0, 11 * 11, false},
      {"spacing 0, scale 2: 20 across, 8 down", {0, 0, 100, 40}, {0, 0, 10, 4}, 0, 2, 0, 7 * 7, false},
      {"zero tile", {0, 0, 100, 100}, {0, 0, 0, 0}, 0, 1, 0, 0, false},
      {"zero-width tile still tiles", {0, 0, 10, 10}, {0, 0, 0, 2}, 0, 1, 0, 21 * 7, false},
      {"motif wider than the cell", {0, 0, 10, 10}, {0, 0, 30, 30}, 5, 1, 0, 0, false},
      {"over the cap", {0, 0, 2000, 2000}, {0, 0, 1, 1}, 0, 1, 0, 0, true},
      {"turned 45 degrees", {0, 0, 100, 100}, {-5, -5, 10, 10}, 20, 1, 45, 0, false},
  };
  for (const Case& c : cases) {
    HatchSpec spec;
    spec.spacing = c.spacing;
    spec.scale = c.scale;
    spec.angle = c.angle;
    std::string why;
    const std::vector<std::string> t = hatch_tile_transforms(c.target, c.tile, spec, &why);
    // A reason is given only when the cap stops the grid; a zero tile also gives an empty list,
    // but without a message.
    EXPECT_EQ(!why.empty(), c.capped) << c.what << ": " << why;
    if (c.capped) {
      EXPECT_TRUE(t.empty()) << c.what;
      EXPECT_NE(why.find("20000"), std::string::npos) << why;
    } else if (c.cells > 0) {
      EXPECT_EQ(t.size(), c.cells) << c.what;
    } else if (c.tile.w == 0 && c.tile.h == 0) {
      EXPECT_TRUE(t.empty()) << c.what;
    } else {
      EXPECT_FALSE(t.empty()) << c.what;
    }
    // Every cell touches the target: its turned tile box meets the box.
    for (const Point& p : centres(t)) {
      // Width plus height is at least the half extent of the tile box at whatever angle it is
      // turned, so one bound serves every case. For the tile turned by 45 degrees it is (10 + 10)
      // * 1 = 20. Only the horizontal direction is compared.
      const double reach = (std::fabs(c.tile.w) + std::fabs(c.tile.h)) * c.scale;
      EXPECT_GE(p.x + reach, c.target.x) << c.what;
      EXPECT_LE(p.x - reach, c.target.x + c.target.w) << c.what;
    }
  }
}

TEST(HatchTileTransforms, transform_texts_follow_pitch_angle_scale_and_tile_centre) {
  HatchSpec plain;
  const std::vector<std::string> t = hatch_tile_transforms({0, 0, 10, 10}, {-0.5, -0.5, 1, 1}, plain);
  ASSERT_FALSE(t.empty());
  // The tile is centred on the origin with angle 0 and scale 1, so the parts that would change
  // nothing are left out of the text.
  EXPECT_EQ(t.front(), "translate(0,0)");
  HatchSpec doubled;
  doubled.scale = 2;
  const std::vector<Point> c = centres(hatch_tile_transforms({0, 0, 100, 40}, {0, 0, 10, 4}, doubled));
  ASSERT_GE(c.size(), 2u);
  EXPECT_DOUBLE_EQ(c[1].x - c[0].x, 20);
  // Rows are 4 * 2 = 8 apart, so the distance between the first and last row must be a multiple of
  // 8.
  EXPECT_DOUBLE_EQ(std::fmod(c.back().y - c.front().y, 8), 0);
  HatchSpec turned;
  turned.angle = 30;
  turned.scale = 0.5;
  const std::vector<std::string> r = hatch_tile_transforms({0, 0, 20, 20}, {2, 2, 4, 4}, turned);
  ASSERT_FALSE(r.empty());
  // The transform acts from right to left: the tile centre (4,4) is moved to the origin, then
  // scaled, turned and placed. In another order the tile would swing around a point outside its
  // centre.
  EXPECT_NE(r.front().find(" rotate(30) scale(0.5) translate(-4,-4)"), std::string::npos) << r.front();
  // A pitch along the turned axis: neighbours 2 apart at 30 degrees.
  const std::vector<Point> rc = centres(r);
  // The tile is 4 wide at scale 0.5, which gives a pitch of 2. The tolerances allow for centres
  // read back from text.
  EXPECT_NEAR(std::hypot(rc[1].x - rc[0].x, rc[1].y - rc[0].y), 2, 1e-3);
  EXPECT_NEAR(std::atan2(rc[1].y - rc[0].y, rc[1].x - rc[0].x) * 180 / M_PI, 30, 0.05);
}

TEST(BuildHatchGroup, markup_ids_stripped_refused_markup_and_kept_group_id) {
  HatchSpec spec;
  spec.markup = R"(<circle id="dot" cx="0" cy="0" r="1"/><rect x="0" y="0" width="1" height="1"/>)";
  // The fourth value turns on even-odd filling, which must appear both as the last data attribute
  // of the group and as the clip-rule of the clip outline.
  HatchAttrs attrs{"M0 0L10 0L10 10Z", "hid", "{\"a\":1}", true, "", ""};
  const HatchGroupBuild b =
      build_hatch_group(attrs.source, {0, 0, 10, 10}, {-1, -1, 2, 2}, spec, counting_ids(), &attrs);
  ASSERT_TRUE(b.ok) << b.error;
  const Node& g = b.group;
  ASSERT_GE(g.attrs.size(), 8u);
  const std::vector<std::string> names = {"id", "class", "clip-path", "style", "data-wexo-hatch-src",
                                          "data-wexo-hatch-id", "data-wexo-hatch-def", "data-wexo-hatch-eo"};
  // The order of the attributes is checked too, as the rebuild test compares whole groups as text.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(g.attrs[i].qname, names[i]);
  EXPECT_EQ(g.attr("id"), "h1");
  EXPECT_EQ(g.attr("clip-path"), "url(#h2)");
  EXPECT_EQ(local_name(g.children.at(0).tag), "clipPath");
  EXPECT_EQ(g.children[0].children.at(0).attr("clip-rule"), "evenodd");
  // The first child is the clipPath and each further child is one cell, which is why the loop
  // below starts at 1.
  EXPECT_EQ(static_cast<std::size_t>(b.cells) + 1, g.children.size());
  for (std::size_t i = 1; i < g.children.size(); ++i) {
    ASSERT_EQ(g.children[i].children.size(), 2u);
    EXPECT_TRUE(g.children[i].children[0].attr("id").empty()) << "ids would repeat";
  }

  // An id already present in the attributes is kept instead of drawing a new one, so that a
  // rebuilt group can go on under its old name.
  HatchAttrs kept = attrs;
  kept.id = "old";
  EXPECT_EQ(build_hatch_group(attrs.source, {0, 0, 10, 10}, {-1, -1, 2, 2}, spec, counting_ids(), &kept)
                .group.attr("id"),
            "old");

  // Markup with a script, an event handler attribute, foreign content or an image from another
  // host must be rejected with an error text, not stripped and used.
  for (const char* bad : {R"(<script>alert(1)</script>)", R"~(<rect onload="x()" width="1" height="1"/>)~",
                          R"(<foreignObject width="1" height="1"/>)",
                          R"(<image href="http://example.org/a.png" width="1" height="1"/>)"}) {
    HatchSpec refused;
    refused.markup = bad;
    const HatchGroupBuild r =
        build_hatch_group(attrs.source, {0, 0, 10, 10}, {0, 0, 1, 1}, refused, counting_ids(), &attrs);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_FALSE(r.error.empty()) << bad;
  }
}

struct HatchScene : SceneFixture {
  HatchScene()
      : SceneFixture(R"(<rect id="a" x="0" y="0" width="20" height="20"/>)"
                     R"(<rect id="big" x="0" y="0" width="2000" height="2000"/>)") {}
  // The outline is the same 20 by 20 square for both rects; the box passed in decides how large a
  // grid is asked for.
  HatchTarget target(const char* id, HatchBox box) {
    HatchTarget t;
    // The parameter hides the fixture's id function, so the call needs this->.
    t.node = this->id(id);
    t.outline = "M0 0L20 0L20 20L0 20Z";
    t.box = box;
    t.attrs = {t.outline, "hid", "def", false, "", ""};
    return t;
  }
};

TEST(ApplyHatch, one_step_above_the_source_skipping_a_grid_over_the_cap) {
  HatchScene f;
  HatchSpec spec;
  spec.markup = R"(<rect width="1" height="1"/>)";
  const std::string before = f.scene.to_xml();
  // At a pitch of 1 the big box is over the cap. It is skipped and reported in refusal, while the
  // first target is still hatched in the same step.
  const HatchApplyResult r = apply_hatch(f.scene, {f.target("a", {0, 0, 20, 20}), f.target("big", {0, 0, 2000, 2000})},
                                         {0, 0, 1, 1}, spec, counting_ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_NE(r.refusal.find("tiles"), std::string::npos) << r.refusal;
  ASSERT_EQ(r.ids.size(), 1u);
  const Node* svg = f.scene.svg_root();
  EXPECT_EQ(svg->children.at(1).id, r.ids[0]) << "directly above its source";
  EXPECT_EQ(f.scene.selection, r.ids);
  const std::string after = f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), after);

  // A rebuilt group stays in its place and keeps its id.
  HatchTarget again = f.target("a", {0, 0, 20, 20});
  // For a rebuild, node names the hatch group itself and not the shape below it, and existing says
  // so.
  again.node = r.ids[0];
  again.existing = true;
  again.attrs.id = svg->children.at(1).attr("id");
  again.attrs.hatch_id = "second";
  spec.spacing = 5;
  const HatchApplyResult re = apply_hatch(f.scene, {again}, {0, 0, 1, 1}, spec, counting_ids());
  ASSERT_TRUE(re.ok);
  // Fetched again after the rebuild, before its children are read.
  svg = f.scene.svg_root();
  EXPECT_EQ(svg->children.at(1).id, re.ids.at(0));
  EXPECT_EQ(svg->children.at(1).attr("id"), again.attrs.id);
  EXPECT_EQ(svg->children.at(1).attr("data-wexo-hatch-id"), "second");

  // Nothing made: no undo step.
  const std::size_t steps = f.scene.history.size();
  // spec now has spacing 5, so a new one with spacing 0 is passed to get back to the pitch of 1
  // that exceeds the cap.
  const HatchApplyResult none =
      apply_hatch(f.scene, {f.target("big", {0, 0, 2000, 2000})}, {0, 0, 1, 1}, HatchSpec{spec.markup, {}, 0, 1, 0}, counting_ids());
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(f.scene.history.size(), steps);
}

// A rebuild gives the group a fresh build would give, whether it edits the
// old group (same motif, untouched cells) or replaces it; undo gives back
// the old one exactly.
TEST(ApplyHatch, rebuild_matches_a_fresh_group_and_undoes_exactly) {
  constexpr const char* kSquare = R"(<rect width="1" height="1" fill="#123456"/>)";
  struct Case {
    const char* name;
    double spacing;
    const char* markup;
    bool edit_a_cell;
    bool edited_in_place;
  };
  // Every case starts from a group with spacing 5, so 3 gives more cells, 7 fewer and 5 the same
  // grid. The old group can be edited only while its cells still hold the motif it is rebuilt
  // with; a new motif or a changed cell forces a replacement.
  const Case cases[] = {
      {"more cells", 3, kSquare, false, true},
      {"fewer cells", 7, kSquare, false, true},
      {"the same grid", 5, kSquare, false, true},
      {"another motif", 5, R"(<circle r="0.5"/>)", false, false},
      {"an edited cell", 3, kSquare, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HatchScene f;
    HatchSpec spec;
    spec.markup = kSquare;
    spec.spacing = 5;
    const HatchApplyResult first = apply_hatch(f.scene, {f.target("a", {0, 0, 20, 20})}, {0, 0, 1, 1}, spec, counting_ids());
    ASSERT_TRUE(first.ok);
    const std::uint64_t group = first.ids.at(0);
    if (c.edit_a_cell) {
      Transaction tx = f.scene.begin("Edit");
      // Child 0 is the clipPath, so child 1 is the first cell. Its recoloured rect no longer
      // matches the motif, and the rebuild must not carry that colour over.
      ASSERT_TRUE(tx.set_attr(f.scene.find(group)->children.at(1).children.at(0).id, "fill", "#ff0000"));
      f.scene.commit(tx);
    }
    const std::string before = f.scene.to_xml();

    HatchTarget again = f.target("a", {0, 0, 20, 20});
    again.node = group;
    again.existing = true;
    // Reads the definition from the old group, its id included, so that the rebuilt group can be
    // compared with a fresh one as text.
    ASSERT_TRUE(hatch_def_of(*f.scene.find(group), again.attrs));
    again.attrs.hatch_id = "second";
    spec.spacing = c.spacing;
    spec.markup = c.markup;
    const std::size_t steps = f.scene.history.size();
    const HatchApplyResult re = apply_hatch(f.scene, {again}, {0, 0, 1, 1}, spec, counting_ids());
    ASSERT_TRUE(re.ok);
    EXPECT_EQ(f.scene.history.size(), steps + 1);
    // An unchanged node id shows that the group was edited in place; a replacement is a new node.
    EXPECT_EQ(re.ids.at(0) == group, c.edited_in_place);
    EXPECT_EQ(f.scene.selection, re.ids);

    // Uses the same attributes and an id source that starts over, so a difference in the text
    // comes from the rebuild itself.
    const HatchGroupBuild fresh = build_hatch_group(again.outline, again.box, {0, 0, 1, 1}, spec, counting_ids(), &again.attrs);
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(to_xml(*f.scene.find(re.ids[0])), to_xml(fresh.group));
    EXPECT_EQ(re.cells, fresh.cells);
    const std::string after = f.scene.to_xml();
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), after);
  }
}

TEST(RemoveHatch, removes_only_groups_and_selects_their_sources) {
  HatchScene f;
  HatchSpec spec;
  spec.markup = R"(<rect width="1" height="1"/>)";
  const std::string plain = f.scene.to_xml();
  const HatchApplyResult r = apply_hatch(f.scene, {f.target("a", {0, 0, 20, 20})}, {0, 0, 1, 1}, spec, counting_ids());
  ASSERT_TRUE(r.ok);
  // The plain rect in the list is ignored: one group is removed, and the rect is returned because
  // it is the group's source.
  const HatchRemoveResult removed = remove_hatch(f.scene, {f.id("a"), r.ids[0]});
  ASSERT_TRUE(removed.ok);
  EXPECT_EQ(removed.removed, 1);
  EXPECT_EQ(removed.ids, std::vector<std::uint64_t>{f.id("a")});
  EXPECT_EQ(f.scene.to_xml(), plain) << "the source is untouched";
  EXPECT_FALSE(remove_hatch(f.scene, {f.id("a")}).ok);

  // The class alone marks this group. It is the first child, so no element lies below it, and the
  // rect after it must not be taken for its source.
  SceneFixture first(R"(<g class="x wexo-hatch-fill" id="g1"/><rect id="r"/>)");
  const HatchRemoveResult alone = remove_hatch(first.scene, {first.id("g1")});
  ASSERT_TRUE(alone.ok);
  EXPECT_TRUE(alone.ids.empty());
}

TEST(HatchAttrs, read_from_a_group_and_class_tokens_whole_words) {
  // The two checks are independent: the definition needs the source attribute but no class, while
  // being a hatch group depends on the class token. So h has a definition without the class, and
  // tok has the class without a definition.
  SceneFixture f(R"(<g id="h" data-wexo-hatch-src="M0 0L1 1" data-wexo-hatch-eo="1 "/>)"
                 R"(<g id="near" class="wexo-hatch-fillx"/><g id="tok" class="a wexo-hatch-fill"/>)");
  HatchAttrs a;
  ASSERT_TRUE(hatch_def_of(*f.scene.find(f.id("h")), a));
  EXPECT_EQ(a.source, "M0 0L1 1");
  EXPECT_FALSE(a.evenodd) << "only exactly \"1\"";
  EXPECT_EQ(a.id, "h");
  EXPECT_FALSE(is_hatch_group(*f.scene.find(f.id("near"))));
  EXPECT_TRUE(is_hatch_group(*f.scene.find(f.id("tok"))));
  EXPECT_FALSE(hatch_def_of(*f.scene.find(f.id("tok")), a));
}

}  // namespace
}  // namespace svgscene
