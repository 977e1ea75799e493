// Create Outlines: texts become groups of paths in one undo step, and the
// paths cover what Inkscape's Object to Path gives for the same text.

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/tests/ink_support.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/commands/create_outlines.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Builds the id allocator from the scene as it stands and lends it to the conversion by reference,
// so it only has to live as long as this call.
OutlineResult outline(Scene& scene, const std::vector<std::uint64_t>& selection) {
  IdAllocator ids(scene);
  return create_text_outlines(scene, selection, [&] { return ids.next(); });
}

// The id must exist in the scene, because the result of find is dereferenced unchecked.
const Node& node(const Scene& scene, std::uint64_t id) { return *scene.find(id); }

// Keeps element children and passes over other nodes such as text, without looking at the tag. The
// pointers lead into the group's own child list, so they must not be used after that list changes.
std::vector<const Node*> paths_of(const Node& group) {
  std::vector<const Node*> out;
  for (const Node& child : group.children) {
    if (child.type == NodeType::element) out.push_back(&child);
  }
  return out;
}

TEST(CreateOutlines, converts_each_text_once_in_document_order) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  SceneFixture f(R"(<g id="g"><text id="t1" font-family="DejaVu Sans">A</text><text id="t2" font-family="DejaVu Sans">BC</text></g>)");
  const std::uint64_t t1 = f.id("t1"), t2 = f.id("t2");
  // The selection is out of order and overlaps: t2 is named first and is also inside g. The result
  // must still count two texts and list t1's group first.
  const OutlineResult r = outline(f.scene, {t2, f.id("g")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.converted, 2);
  EXPECT_EQ(r.skipped, 0);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(f.scene.find(t1), nullptr);
  EXPECT_EQ(f.scene.find(t2), nullptr);
  // The first group holds one path (A), the second two (B, C), in place.
  EXPECT_EQ(paths_of(node(f.scene, r.groups[0])).size(), 1u);
  EXPECT_EQ(paths_of(node(f.scene, r.groups[1])).size(), 2u);
  const Node& g = *testing::by_element_id(f.scene.root, "g");
  // The groups stand at the same child positions the texts had, so the stacking order is
  // unchanged.
  EXPECT_EQ(g.children[0].id, r.groups[0]);
  EXPECT_EQ(g.children[1].id, r.groups[1]);
  EXPECT_EQ(f.scene.selection, r.groups);
  EXPECT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history.back().label, "Create Outlines");

  // One undo has to restore both texts and remove the groups, which is why a single history entry
  // is expected above.
  f.scene.undo();
  EXPECT_NE(testing::by_element_id(f.scene.root, "t1"), nullptr);
  EXPECT_NE(testing::by_element_id(f.scene.root, "t2"), nullptr);
  EXPECT_EQ(f.scene.find(r.groups[0]), nullptr);
}

TEST(CreateOutlines, the_group_keeps_the_texts_attributes_but_its_positions) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  // The raw string needs the ~ delimiter because values such as url(#k) put a closing bracket
  // right before a quote, which would end a plain raw string.
  SceneFixture f(R"~(<text id="t" x="5" y="20" rotate="3" xml:space="preserve" data-wexo-area="1" data-wexo-nid="7"
                          data-wexo-charstyles="e30=" transform="translate(1 2)" class="c" style="fill:red"
                          font-family="DejaVu Sans" clip-path="url(#k)" mask="url(#m)" filter="url(#b)">A</text>)~");
  const OutlineResult r = outline(f.scene, {f.id("t")});
  ASSERT_TRUE(r.ok);
  const Node& g = node(f.scene, r.groups[0]);
  EXPECT_EQ(g.tag, "g");
  std::vector<std::string> names;
  for (const Attr& a : g.attrs) names.push_back(a.qname);
  // Comparing the whole list checks order as well as content. The position attributes, rotate,
  // xml:space and the data-wexo ones are gone, and the rest keep the order they had on the text.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "transform", "class", "style", "font-family", "clip-path", "mask",
                                              "filter"}));
  EXPECT_EQ(g.attr("transform"), "translate(1 2)");
  const std::string xml = f.scene.to_xml();
  // A closing tag shows that the group is written with content and not as an empty element.
  EXPECT_NE(xml.find("</g>"), std::string::npos);
}

TEST(CreateOutlines, paths_carry_the_paint_of_their_tspans) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  // Three letters at three depths: A has only the text's own paint, B adds one tspan and C adds
  // two.
  SceneFixture f(R"(<text id="t" fill="blue" font-family="DejaVu Sans">A<tspan fill="green" style="opacity:0.5" stroke-width="2">B<tspan fill="red" style="stroke:none;">C</tspan></tspan></text>)");
  const OutlineResult r = outline(f.scene, {f.id("t")});
  ASSERT_TRUE(r.ok);
  const Node& g = node(f.scene, r.groups[0]);
  EXPECT_EQ(g.attr("fill"), "blue");
  const std::vector<const Node*> paths = paths_of(g);
  ASSERT_EQ(paths.size(), 3u);
  // The path for A needs no fill of its own, since it inherits blue from the group.
  EXPECT_EQ(paths[0]->find_attr("fill"), nullptr);
  EXPECT_EQ(paths[1]->attr("fill"), "green");
  EXPECT_EQ(paths[1]->attr("style"), "opacity:0.5");
  // Inner values replace outer ones where the name first appeared; styles
  // join in order.
  std::vector<std::string> names;
  for (const Attr& a : paths[2]->attrs) names.push_back(a.qname);
  // The outer tspan brings fill, style and stroke-width, and the inner one fill and style. C keeps
  // fill in the place the outer tspan gave it, with the inner value red.
  EXPECT_EQ(names, (std::vector<std::string>{"d", "id", "fill", "stroke-width", "style"}));
  EXPECT_EQ(paths[2]->attr("fill"), "red");
  EXPECT_EQ(paths[2]->attr("style"), "opacity:0.5;stroke:none;");
  EXPECT_FALSE(paths[0]->attr("id").empty());
  EXPECT_NE(paths[0]->attr("id"), paths[1]->attr("id"));
}

TEST(CreateOutlines, colour_font_layers_set_their_own_fill) {
  KORVI_REQUIRE_TEST_FONTS();
  ASSERT_TRUE(text_outline_engine().font_mgr);
  // The font has to be registered before the outlining call, because the text asks for it by
  // family name.
  text_outline_engine().font_mgr->add_font_file((*testing::generated_fonts() / "korvi-colour.ttf").string());
  SceneFixture f(R"(<text id="t" fill="#00ff00" font-family="Korvi Colour Test" font-size="100"><tspan fill="#333333">A</tspan></text>)");
  const OutlineResult r = outline(f.scene, {f.id("t")});
  ASSERT_TRUE(r.ok);
  const std::vector<const Node*> paths = paths_of(node(f.scene, r.groups[0]));
  // The single letter gives one path per colour layer, hence three.
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0]->attr("fill"), "#ff0000");
  EXPECT_EQ(paths[0]->find_attr("fill-opacity"), nullptr);
  EXPECT_EQ(paths[1]->attr("fill"), "#0080ff");
  // The expected 0.502 is 128/255 rounded to three places. An opaque layer, like the first, gets
  // no fill-opacity at all.
  EXPECT_EQ(paths[1]->attr("fill-opacity"), "0.502");
  // The last layer takes the text's paint, and that is the tspan's #333333, not the #00ff00 of the
  // text around it.
  EXPECT_EQ(paths[2]->attr("fill"), "#333333");
  // The inherited fill is replaced in place: "fill" stays where it was.
  EXPECT_EQ(paths[0]->attrs[2].qname, "fill");
}

TEST(CreateOutlines, nothing_to_outline_leaves_no_undo_step) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  SceneFixture f(R"(<rect id="r" width="5" height="5"/><text id="empty">  </text><text id="full" font-family="DejaVu Sans">A</text>)");
  // A rectangle and an unknown id are ignored outright and do not count as skipped.
  OutlineResult r = outline(f.scene, {f.id("r"), 999999});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.converted + r.skipped, 0);
  // A text holding nothing but blanks does count as skipped, but with nothing converted the call
  // still reports failure.
  r = outline(f.scene, {f.id("empty")});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_TRUE(f.scene.history.empty());
  // A call that fails must also leave no transaction open, or later edits would end up in it.
  EXPECT_FALSE(f.scene.in_transaction);

  // One text without outlines does not stop the others. The selection then holds just the new
  // group, while the empty text stays in the scene.
  r = outline(f.scene, {f.id("empty"), f.id("full")});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.converted, 1);
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(f.scene.selection, r.groups);
  EXPECT_NE(testing::by_element_id(f.scene.root, "empty"), nullptr);
}

TEST(CreateOutlines, helpers_find_texts_chains_and_pairs) {
  SceneFixture f(R"(<g id="g"><text id="t"><tspan id="s">x</tspan></text><rect/><g><text id="u"/></g></g>)");
  std::vector<std::uint64_t> ids;
  // The search goes down into nested groups and lists texts in document order. The tspan is not
  // listed, as it is part of its text.
  collect_text_ids(*testing::by_element_id(f.scene.root, "g"), ids);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{f.id("t"), f.id("u")}));

  const Node& t = *testing::by_element_id(f.scene.root, "t");
  const Node& s = *testing::by_element_id(f.scene.root, "s");
  std::vector<const Node*> chain;
  // The chain holds the nodes strictly between the two ends, so going from t to the letter inside
  // s gives s alone.
  ASSERT_TRUE(node_chain_to(t, s.children[0], chain));
  EXPECT_EQ(chain, std::vector<const Node*>{&s});
  chain.clear();
  // A direct child gives an empty chain and still succeeds, so callers must go by the return value
  // and not by whether the chain is empty.
  EXPECT_TRUE(node_chain_to(t, s, chain));
  EXPECT_TRUE(chain.empty());
  // The search only runs downwards: t is not below s.
  EXPECT_FALSE(node_chain_to(s, t, chain));

  AttrPairs pairs{{"d", "M0 0"}, {"fill", "red"}};
  // An existing name keeps its place and gets the new value, while an unknown name is appended.
  // Names are compared with case, so Fill becomes a third entry beside fill.
  set_attr_pair(pairs, "fill", "blue");
  set_attr_pair(pairs, "Fill", "green");
  EXPECT_EQ(pairs, (AttrPairs{{"d", "M0 0"}, {"fill", "blue"}, {"Fill", "green"}}));
}

std::filesystem::path outline_fixture(const char* name) {
  return std::filesystem::path(KORVI_TEST_DATA_DIR) / "text" / name;
}

// A text with words before, between and after two text paths draws the same
// pixels once outlined: every text path and the lines beside them.
TEST(CreateOutlines, text_paths_and_the_text_beside_them_are_all_outlined) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  std::string text;
  ASSERT_TRUE(platform::read_file(outline_fixture("outline_text_paths.svg"), &text));
  Scene scene(parse_svg(text));
  // The picture must be taken before outlining, because outline changes this same scene in place.
  const testing::Rendered before = testing::render_scene(scene, 800, 480, {}, 2);
  std::vector<std::uint64_t> all;
  collect_text_ids(scene.root, all);
  ASSERT_EQ(all.size(), 1u);
  const OutlineResult r = outline(scene, all);
  ASSERT_TRUE(r.ok);
  // Any text left over would draw the same as before and let the pixel comparison pass without
  // proving anything.
  ASSERT_EQ(scene.to_xml().find("<text"), std::string::npos);
  const testing::Rendered after = testing::render_scene(scene, 800, 480, {}, 2);
  // Each part of the text leaves ink in its own band: the line above, the
  // arc, the wave.
  const auto inked_rows = [](const testing::Rendered& picture, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 800; ++x)
        if (picture.alpha(x, y) > 127) {
          // The break makes a row count once however many of its pixels are inked. A pixel counts
          // from alpha 128 upwards, so faint edges are left out.
          ++rows;
          break;
        }
    return rows;
  };
  // The bands are half open and leave gaps, such as rows 70 to 89, that no check looks at. Testing
  // them one by one names the part that is missing, which a score for the whole picture would not.
  for (const auto& [top, bottom] : {std::pair{0, 70}, std::pair{90, 240}, std::pair{300, 480}}) {
    SCOPED_TRACE(top);
    EXPECT_GT(inked_rows(before, top, bottom), 0);
    EXPECT_GT(inked_rows(after, top, bottom), 0);
  }
  EXPECT_GE(testing::coverage_iou(before.surface.get(), after.surface.get()), 0.99);
}

// Our outlines and Inkscape's Object to Path of the same texts, both drawn by
// rsvg-convert, cover the same pixels.
TEST(CreateOutlines, outlines_cover_what_inkscape_object_to_path_covers) {
  KORVI_REQUIRE_PROGRAM("inkscape");
  KORVI_REQUIRE_PROGRAM("rsvg-convert");
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans, testing::kLiberationSans);
  struct Case {
    const char* file;
    int texts;
  };
  // Text beside text paths is left out here: the peers place it
  // differently (Inkscape strings it along the paths, rsvg-convert drops
  // the paths).
  for (const Case& c : {Case{"outline_source.svg", 3}, Case{"outline_on_paths.svg", 2}}) {
    SCOPED_TRACE(c.file);
    // Each case gets its own directory, since both write the same file names.
    korvi::testing::TempDir dir;
    const std::filesystem::path source = outline_fixture(c.file);
    std::string text;
    ASSERT_TRUE(platform::read_file(source, &text));
    Scene scene(parse_svg(text));
    std::vector<std::uint64_t> all;
    collect_text_ids(scene.root, all);
    const OutlineResult r = outline(scene, all);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.converted, c.texts);
    const std::filesystem::path ours_svg = dir / "ours.svg";
    ASSERT_TRUE(platform::write_file_atomically(ours_svg, scene.to_xml()));

    const std::filesystem::path theirs_svg = dir / "inkscape.svg";
    // The actions run in the order given: select everything, convert, then set the file name and
    // format before exporting. HOME points into the temporary directory, which keeps the user's
    // own Inkscape settings out of the result.
    ASSERT_TRUE(korvi::testing::run_program(
        {"inkscape", "--actions=select-all:all;object-to-path;export-filename:" + theirs_svg.string() +
                         ";export-plain-svg;export-do",
         source.string()},
        {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}));
    std::string theirs_text;
    ASSERT_TRUE(platform::read_file(theirs_svg, &theirs_text));
    // If Inkscape had left a text in place, rsvg-convert would draw it from the font and the
    // comparison would no longer be between outlines.
    ASSERT_EQ(theirs_text.find("<text"), std::string::npos);

    std::vector<ImageRef> pictures;
    // The order matters below, where pictures[0] is ours and pictures[1] is Inkscape's. Each PNG
    // takes the stem of its SVG, so the two do not overwrite each other.
    for (const std::filesystem::path& svg : {ours_svg, theirs_svg}) {
      const std::filesystem::path png = dir / (svg.stem().string() + ".png");
      ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "--zoom=3", "-o", png.string(), svg.string()}));
      pictures.push_back(adopt_surface(cairo_image_surface_create_from_png(png.c_str())));
      ASSERT_TRUE(pictures.back());
    }
    const double iou = testing::coverage_iou(pictures[0].get(), pictures[1].get());
    // The score is printed on success too, so that a slow drift towards the 0.99 limit can be
    // seen.
    std::cout << "coverage IoU with Inkscape's outlines: " << iou << "\n";
    EXPECT_GE(iou, 0.99);
  }
}

}  // namespace
}  // namespace svgscene
