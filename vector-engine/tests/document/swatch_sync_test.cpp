/*
 * Pins how element paints stay tied to library swatches through link attributes that hold a swatch
 * id. swatch_autocreate reads fills and strokes, links them to swatches of the same colour and
 * creates swatches for colours that have none; swatch_update repaints whatever is linked,
 * swatch_delete_refs drops links, and swatch_usage counts them. Tombs, the colours a user deleted,
 * hold back creation. The tests use ids handed out in sequence, so the id found on an element also
 * tells in which order swatches were made.
 */
#include "vector-engine/commands/swatch_sync.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/worker_pool.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::counting_ids;

// A document whose library holds `library` (JSON) and tombs `tombs`.
std::string document(const std::string& library, const std::string& tombs, const std::string& body) {
  // An empty library or tombs string leaves its attribute out altogether. Base64 lets JSON, which
  // is full of double quotes, sit inside a double-quoted attribute.
  std::string svg = "<svg xmlns:se=\"https://korvi.org/ns/se\"";
  if (!library.empty()) svg += " se:swatches=\"" + platform::base64_encode(library) + "\"";
  if (!tombs.empty()) svg += " se:swatch-tombs=\"" + platform::base64_encode(tombs) + "\"";
  return svg + ">" + body + "</svg>";
}

// An element that is not found gives a marker text instead of an empty string, so a wrong id in a
// test cannot pass for an element without a link. The name is given without its se: prefix.
std::string link(const Scene& scene, const char* id, const char* name = "fill-swatch") {
  const Node* node = testing::by_element_id(scene.root, id);
  return node ? node->attr(name) : "<missing>";
}

TEST(SwatchSync, links_colours_to_swatches_by_colour_key) {
  Scene scene(parse_svg(document(R"~([{"id":"red","hex":"#ff0000"},{"id":"short","hex":"#0f0"},{"id":"g","gradient":{},"hex":"#00f"}])~", "",
                                 R"~(<rect id="a" fill="#F00"/><rect id="b" fill="rgb(0,255,0)"/><rect id="c" fill="#00F" se:fill-swatch="g"/>)~")));
  SwatchContext context{counting_ids()};
  const ColorResult r = swatch_autocreate(scene, context);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.created, 0);
  // Counts links written by this run: a and b. The link that c already had is not included.
  EXPECT_EQ(r.linked, 2);
  EXPECT_EQ(link(scene, "a"), "red");
  EXPECT_EQ(link(scene, "b"), "short");  // a three-digit swatch matches its colour
  EXPECT_EQ(link(scene, "c"), "g");      // a live link stays
  EXPECT_EQ(scene.history.back().label, "Add Unused Colors");
  // The second run finds all three paints linked, so it reports no change and adds no undo step.
  const ColorResult again = swatch_autocreate(scene, context);
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(scene.history.size(), 1u);
}

TEST(SwatchSync, creates_swatches_for_new_colours_except_deleted_ones) {
  // The two swatches share one colour to show which is chosen, and the tomb is written in three
  // digits while the matching paint has six, so both must be compared as colours and not as text.
  Scene scene(parse_svg(document(R"~([{"id":"one","hex":"#111111"},{"id":"two","hex":"#111111"}])~", R"~(["#f00"])~",
                                 R"~(<rect id="a" fill="#00FF00" stroke="#0000ff"/><rect id="b" stroke="#00ff00"/>)~"
                                 R"~(<rect id="c" fill="#111" se:fill-swatch="gone"/><rect id="d" fill="#ff0000"/>)~"
                                 R"~(<rect id="e" fill="red"/><rect id="f" fill="none" stroke="url(#x)"/><rect id="h" fill="currentColor"/>)~"
                                 R"~(<text id="t" fill="#abcdef"><tspan id="s" fill="#123456">x</tspan></text>)~"
                                 R"~(<g id="wexo_guides_layer"><line id="gl" stroke="#00d0ff"/></g><rect id="np" data-wexo-nonprint="" fill="#999999"/>)~")));
  SwatchContext context{counting_ids()};
  const ColorResult r = swatch_autocreate(scene, context);
  EXPECT_EQ(r.created, 4);  // #00FF00, #ABCDEF, #123456, #0000FF: fills first, then strokes
  EXPECT_EQ(link(scene, "a"), "new1");
  EXPECT_EQ(link(scene, "a", "stroke-swatch"), "new4");
  EXPECT_EQ(link(scene, "b", "stroke-swatch"), "new1");
  EXPECT_EQ(link(scene, "c"), "two");  // a dead link is relinked; the later of equal swatches wins
  EXPECT_EQ(link(scene, "d"), "");     // deleted as "#f00": stays deleted
  // Keywords, references to paint servers, the guides layer and non-printing elements take no
  // part: they get no link, and their colours add no swatch.
  for (const char* id : {"e", "f", "h", "gl", "np"}) EXPECT_EQ(link(scene, id) + link(scene, id, "stroke-swatch"), "") << id;
  EXPECT_EQ(link(scene, "t"), "new2");
  // The tspan's colour still produced new3, so reading colours and writing links follow different
  // rules for text children.
  EXPECT_EQ(link(scene, "s"), "");  // text children take no links
  const std::vector<SwatchRecord> records = parse_swatch_library(scene);
  // Two swatches were there and four are added at the end, so new1 to new4 stand at indexes 2 to
  // 5.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2].json, R"~({"id":"new1","name":"#00FF00","hex":"#00FF00"})~");
  EXPECT_EQ(records[4].hex, "#123456");
  EXPECT_EQ(records[5].name, "#0000FF");
  // The five are the fill and stroke of a, the stroke of b, and the fills of c and t.
  EXPECT_EQ(r.linked, 5);
}

// Paints and links are the first entries of their local names, as everywhere
// else; a live link is known by the whole of a long id.
TEST(SwatchSync, reads_the_first_entry_of_each_paint_and_link) {
  // A full 36-character id, so that a comparison which stopped early would wrongly accept the
  // longer id on element f.
  const std::string red = "3b0f7c2e-5d61-4a8e-9c1f-2a7d6e4b9f10";
  Scene scene(parse_svg(document(R"~([{"id":")~" + red + R"~(","hex":"#ff0000"},{"id":"blue","hex":"#0000ff"}])~", "",
                                 R"~(<rect id="a" fill="#f00" fill="#00f"/><rect id="b" x:fill="#00f" fill="#f00"/>)~"
                                 R"~(<rect id="c" fill="#00f" se:fill-swatch=")~" + red + R"~("/>)~"
                                 R"~(<rect id="d" fill="#00f" se:fill-swatch="" se:fill-swatch="blue"/>)~"
                                 R"~(<rect id="e" stroke="#f00" stroke="#00f"/>)~"
                                 R"~(<rect id="f" stroke="#00f" se:stroke-swatch=")~" + red + R"~(x"/>)~")));
  SwatchContext context{counting_ids()};
  const ColorResult r = swatch_autocreate(scene, context);
  EXPECT_EQ(r.created, 0);
  // Every element but c gets a link. For d the first link entry is empty, so the blue in its
  // second entry does not make the link live, and it is written anew.
  EXPECT_EQ(r.linked, 5);
  EXPECT_EQ(link(scene, "a"), red);
  EXPECT_EQ(link(scene, "b"), "blue");
  // The fill is blue although the link names red: a live link is not checked against the paint.
  EXPECT_EQ(link(scene, "c"), red);  // live: left as it is
  EXPECT_EQ(link(scene, "d"), "blue");
  EXPECT_EQ(link(scene, "e", "stroke-swatch"), red);
  EXPECT_EQ(link(scene, "f", "stroke-swatch"), "blue");  // an id one byte longer is not the swatch
}

// A document large enough to be read in bands on the pool: many copies of
// paints, links, text children, guides and marks. It links the same however
// the reading is cut, and each copy as the first.
TEST(SwatchSync, a_large_document_links_the_same_in_any_number_of_bands) {
  // The copies repeat the cases of the earlier test under numbered element ids. All copies share
  // the same few colours, so the number of swatches stays at four however many copies there are.
  constexpr int kCopies = 400;
  std::string body;
  for (int k = 0; k < kCopies; ++k) {
    const std::string n = std::to_string(k);
    body += "<rect id=\"a" + n + "\" fill=\"#00FF00\" stroke=\"#0000ff\"/><rect id=\"b" + n + "\" stroke=\"#00ff00\"/>";
    body += "<rect id=\"c" + n + "\" fill=\"#111\" se:fill-swatch=\"gone\"/><rect id=\"d" + n + "\" fill=\"#ff0000\"/>";
    body += "<g><text id=\"t" + n + "\" fill=\"#abcdef\"><tspan id=\"s" + n + "\" fill=\"#123456\">x</tspan></text></g>";
    // This guides layer is marked by an attribute rather than by the fixed id used before, which
    // could occur only once in a document.
    body += "<g data-wexo-guides-layer=\"\"><line id=\"gl" + n + "\" stroke=\"#00d0ff\"/></g>";
    body += "<rect id=\"np" + n + "\" data-wexo-nonprint=\"\" fill=\"#999999\"/>";
  }
  const std::string text = document(R"~([{"id":"one","hex":"#111111"}])~", R"~(["#f00"])~", body);
  std::string first;
  // The round with a budget of 1 supplies the output that the rounds with 2, 3 and 8 must
  // reproduce exactly.
  for (const int bands : {1, 2, 3, 8}) {
    SCOPED_TRACE(bands);
    platform::set_band_budget(bands);
    // The pass changes the scene and uses up ids, so each round starts with a fresh parse and a
    // fresh counter.
    Scene scene(parse_svg(text));
    SwatchContext context{counting_ids()};
    const ColorResult r = swatch_autocreate(scene, context);
    EXPECT_EQ(r.created, 4);
    // Five links per copy, as in the small document: 5 times 400 makes 2000.
    EXPECT_EQ(r.linked, 5 * kCopies);
    // Samples the first, middle and last copy, 0, 200 and 399, so that elements from distant parts
    // of the document are compared.
    for (const int k : {0, kCopies / 2, kCopies - 1}) {
      const std::string n = std::to_string(k);
      EXPECT_EQ(link(scene, ("a" + n).c_str()), "new1");
      EXPECT_EQ(link(scene, ("a" + n).c_str(), "stroke-swatch"), "new4");
      EXPECT_EQ(link(scene, ("b" + n).c_str(), "stroke-swatch"), "new1");
      EXPECT_EQ(link(scene, ("c" + n).c_str()), "one");
      EXPECT_EQ(link(scene, ("t" + n).c_str()), "new2");
      // In order: a deleted colour, a text child, a guide, and a non-printing element.
      for (const std::string id : {"d" + n, "s" + n, "gl" + n, "np" + n}) {
        EXPECT_EQ(link(scene, id.c_str()) + link(scene, id.c_str(), "stroke-swatch"), "") << id;
      }
    }
    if (first.empty()) first = scene.to_xml();
    EXPECT_EQ(scene.to_xml(), first);
  }
  // The budget is set for the whole process, so it is put back to 0 to keep the last round's 8
  // from reaching tests that run later.
  platform::set_band_budget(0);
}

// While a node id occurs twice (a copy kept its id), the pass reads the node
// the lookup names, and an id held inside a mark is skipped everywhere.
TEST(SwatchSync, repeated_node_ids_are_read_through_the_lookup) {
  Scene scene(parse_svg(document("", "", R"~(<rect id="a" fill="#f00"/><g data-wexo-nonprint=""><rect id="b" fill="#0f0"/></g>)~"
                                         R"~(<rect id="c" fill="#00f"/>)~")));
  Node* svg = scene.svg_root();
  ASSERT_NE(svg, nullptr);
  // Both are copied by value before anything is added, because growing the child list can move its
  // elements and leave pointers into it dangling.
  const Node a = *testing::by_element_id(scene.root, "a");
  const Node b = *testing::by_element_id(scene.root, "b");
  svg->children.push_back(a);
  svg->children.push_back(b);
  // Only the id attribute changes, to tell the copies apart in the checks; the internal node id is
  // still the one shared with the original.
  svg->children.back().attrs[0].value = "b2";
  svg->children[svg->children.size() - 2].attrs[0].value = "a2";
  // The tree was edited directly, so the scene has to be told before the pass uses its lookup.
  scene.structure_changed();
  SwatchContext context{counting_ids()};
  const ColorResult r = swatch_autocreate(scene, context);
  // Red and blue get swatches. Green does not, although b2 stands outside the mark, because its
  // node id also occurs inside it.
  EXPECT_EQ(r.created, 2);
  EXPECT_EQ(r.linked, 2);
  EXPECT_EQ(link(scene, "a"), "new1");
  EXPECT_EQ(link(scene, "c"), "new2");
  for (const char* id : {"a2", "b", "b2"}) EXPECT_EQ(link(scene, id), "") << id;
}

TEST(SwatchSync, a_tombed_colour_still_links_to_a_live_swatch) {
  Scene scene(parse_svg(document(R"~([{"id":"red","hex":"#FF0000"}])~", R"~(["#ff0000"])~", R"~(<rect id="a" fill="#f00"/>)~")));
  // No id source is set, since a colour that matches an existing swatch needs no new id.
  SwatchContext context;
  // The tomb and the swatch name the same red. A tomb only prevents creating a swatch; it does not
  // stop a paint from joining one that exists.
  EXPECT_EQ(swatch_autocreate(scene, context).linked, 1);
  EXPECT_EQ(link(scene, "a"), "red");
}

TEST(SwatchUpdate, repaints_linked_elements_and_counts_links) {
  Scene scene(parse_svg(document("", "", R"~(<rect id="a" fill="#111" stroke="#111" se:fill-swatch="s" se:stroke-swatch="s"/>)~"
                                         R"~(<g id="wexo_guides_layer"><rect id="b" fill="#111" se:fill-swatch="s"/></g><rect id="c" fill="#111"/>)~")));
  // The three are the fill and stroke of a and the fill of b. Unlike autocreate, the update
  // reaches into the guides layer; c has the same colour but no link, so it keeps its paint.
  EXPECT_EQ(swatch_update(scene, "s", "#222222"), 3);
  EXPECT_EQ(testing::by_element_id(scene.root, "a")->attr("stroke"), "#222222");
  EXPECT_EQ(testing::by_element_id(scene.root, "b")->attr("fill"), "#222222");
  EXPECT_EQ(testing::by_element_id(scene.root, "c")->attr("fill"), "#111");
  EXPECT_EQ(scene.history.back().label, "Update Swatch");
  // The result counts links, not repaints, so it is 3 again even though nothing changes and no
  // undo step is added.
  EXPECT_EQ(swatch_update(scene, "s", "#222222"), 3);
  EXPECT_EQ(scene.history.size(), 1u);
  // An empty id must not match elements that simply have no link, such as c.
  EXPECT_EQ(swatch_update(scene, "", "#000"), 0);

  // Spans of area text that took their fill from the swatch follow it.
  const std::string styles = write_char_styles({{0, 2, {{"fill", "#111"}, {"fsw", "s"}}}, {2, 4, {{"fill", "#111"}}}});
  Scene area(parse_svg(document("", "", "<text id=\"t\" data-wexo-charstyles=\"" + styles + "\">abcd</text>")));
  // Linked spans are repainted and recorded as an undo step, yet they do not add to the returned
  // count.
  EXPECT_EQ(swatch_update(area, "s", "#333333"), 0);
  const std::vector<CharStyleRange> ranges = parse_char_styles(testing::by_element_id(area.root, "t")->attr("data-wexo-charstyles"));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].style.at("fill"), "#333333");
  EXPECT_EQ(ranges[1].style.at("fill"), "#111");
  EXPECT_EQ(area.history.size(), 1u);
  // This scene still has three links to s, so the 0 comes from the empty colour being refused.
  EXPECT_EQ(swatch_update(scene, "s", ""), 0);
}

TEST(SwatchDelete, removes_only_the_links) {
  Scene scene(parse_svg(document(R"~([{"id":"s","hex":"#111111"}])~", "", R"~(<rect id="a" fill="#111" stroke="#111" se:fill-swatch="s" se:stroke-swatch="s"/>)~")));
  EXPECT_TRUE(swatch_delete_refs(scene, "s"));
  EXPECT_EQ(link(scene, "a") + link(scene, "a", "stroke-swatch"), "");
  EXPECT_EQ(testing::by_element_id(scene.root, "a")->attr("fill"), "#111");
  // The record itself stays in the library; taking it out is not part of this call.
  EXPECT_EQ(parse_swatch_library(scene).size(), 1u);
  EXPECT_EQ(scene.history.back().label, "Delete Swatch");
  // With the links gone there is nothing left to remove, so a repeated call reports false.
  EXPECT_FALSE(swatch_delete_refs(scene, "s"));
  EXPECT_FALSE(swatch_delete_refs(scene, ""));
}

TEST(SwatchUsage, counts_fill_and_stroke_links_of_printing_elements) {
  Scene scene(parse_svg(document("", "", R"~(<rect fill="#111" stroke="#111" se:fill-swatch="s" se:stroke-swatch="s"/>)~"
                                         R"~(<rect fill="URL(#g)" se:fill-swatch="s"/><rect fill="none" se:fill-swatch="t"/>)~"
                                         R"~(<g se:fill-swatch="u"/><line data-wexo-guide="v" se:stroke-swatch="s"/>)~")));
  // Worked through: s gets 2 from the first rect's fill and stroke. Its fill link on the second
  // rect is left out because that paint is a url, matched in any letter case, and the guide line
  // is skipped. A fill of none still counts for t, and a group with no fill at all counts for u.
  EXPECT_EQ(swatch_usage(scene), (std::map<std::string, std::int32_t>{{"s", 2}, {"t", 1}, {"u", 1}}));
}

TEST(SwatchUsage, marks_reach_inside_first_entries_count_and_a_repeated_id_counts_as_the_scene_looks_it_up) {
  Scene scene(parse_svg(document("", "", R"~(<rect id="a" fill="#111" se:fill-swatch="s"/>)~"
                                         R"~(<rect fill="#222" fill="url(#g)" se:fill-swatch="d" fill-swatch="e"/>)~"
                                         R"~(<g id="marks" data-wexo-nonprint="1"><g><rect se:fill-swatch="w"/></g></g>)~")));
  // On the second rect the first fill, a plain colour, outweighs the later url, and the first link
  // d outweighs e. The link w is left out because its mark sits two levels above it.
  EXPECT_EQ(swatch_usage(scene), (std::map<std::string, std::int32_t>{{"d", 1}, {"s", 1}}));
  // A copy that kept its id, inside the marks: the id counts nowhere.
  Node copy = *testing::by_element_id(scene.root, "a");
  scene.root.find(testing::by_element_id(scene.root, "marks")->id)->children.push_back(copy);
  scene.structure_changed();
  EXPECT_EQ(swatch_usage(scene), (std::map<std::string, std::int32_t>{{"d", 1}}));
}

TEST(NewSwatchUuid, random_version_four_ids) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_swatch_uuid();
    // Thirty-two hex digits and four hyphens. The size is asserted first so that the indexes below
    // stay in range.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[13], '-');
    EXPECT_EQ(id[18], '-');
    EXPECT_EQ(id[23], '-');
    // Index 14 holds the version digit and index 19 the variant, which a version 4 id limits to 8,
    // 9, A or B.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace svgscene
