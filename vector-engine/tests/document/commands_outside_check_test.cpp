// Checks the document commands from outside: what they write must stay
// well-formed XML with unique ids (xmllint), and layer conformance, Group and
// Ungroup must not change how an Inkscape document renders (rsvg-convert).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/paint_application.h"
#include "vector-engine/commands/pencil_stroke.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/png_diff.h"

namespace svgscene {
namespace {

using svgscene::testing::compare_png;
using svgscene::testing::PixelDiff;

// As Inkscape 1.2 writes it: layers as groups with a label, styles in
// "style", nested transforms, an object left at the root, elements without
// ids.
constexpr const char* kInkscapeDocument = R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with Inkscape (http://www.inkscape.org/) -->
<svg
   width="200"
   height="150"
   viewBox="0 0 200 150"
   version="1.1"
   id="svg1"
   inkscape:version="1.2.2 (b0a8486541, 2022-12-01)"
   sodipodi:docname="drawing.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview
     id="namedview1"
     pagecolor="#ffffff"
     inkscape:document-units="px" />
  <defs
     id="defs1">
    <linearGradient
       id="linearGradient1"
       inkscape:collect="always">
      <stop
         style="stop-color:#ffcc00;stop-opacity:1"
         offset="0"
         id="stop1" />
      <stop
         style="stop-color:#aa00ff;stop-opacity:1"
         offset="1"
         id="stop2" />
    </linearGradient>
  </defs>
  <g
     inkscape:label="Back &amp; forth"
     inkscape:groupmode="layer"
     id="layer1"
     transform="translate(10,5)">
    <rect
       style="fill:#ff0000;stroke:#000000;stroke-width:2"
       id="rect1"
       width="40"
       height="30"
       x="5"
       y="5" />
    <g
       id="g1"
       transform="rotate(15,60,40)"
       style="fill:#0000ff;opacity:0.8">
      <circle
         cx="60"
         cy="40"
         r="12" />
      <path
         d="m 80,30 c 5,-5 15,-5 20,0 l 0,20 h -20 z"
         style="stroke:#00aa00;stroke-width:3" />
    </g>
  </g>
  <g
     inkscape:groupmode="layer"
     id="layer2"
     inkscape:label="Front">
    <ellipse
       style="fill:url(#linearGradient1);stroke:none"
       id="ellipse1"
       cx="150"
       cy="100"
       rx="30"
       ry="15" />
    <g
       id="g2"
       transform="translate(0,10)"
       style="stroke:#333333;stroke-width:4">
      <path
         style="fill:none"
         d="M 20,110 L 80,120"
         id="path2" />
    </g>
  </g>
  <rect
     style="fill:#ff8800"
     x="160"
     y="10"
     width="20"
     height="20" />
</svg>
)~";

// Turns an XML id from the fixture into the numeric node id the commands take. An id that is not
// found records a non-fatal failure and gives 0, so the test runs on and passes 0 to the command.
std::uint64_t by_id(const Scene& scene, const char* id) {
  const Node* node = find_element_by_id(scene.root, id);
  EXPECT_NE(node, nullptr) << id;
  return node ? node->id : 0;
}

// The largest channel difference of the two documents as rsvg-convert draws
// them; -1 when either could not be drawn.
int render_difference(const korvi::testing::TempDir& dir, const std::string& name, const std::string& before,
                      const std::string& after) {
  // The four file names are built from the name alone, so calls that share a TempDir need
  // different names or they overwrite each other's files.
  const auto a_svg = dir / (name + "_before.svg");
  const auto b_svg = dir / (name + "_after.svg");
  const auto a_png = dir / (name + "_before.png");
  const auto b_png = dir / (name + "_after.png");
  if (!platform::write_file_atomically(a_svg, before) || !platform::write_file_atomically(b_svg, after)) return -1;
  std::string error;
  // The zoom of 2 draws the 200 by 150 document at 400 by 300 pixels, so smaller shifts show up in
  // the comparison.
  if (!korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", a_png.string(), a_svg.string()}, {}, &error) ||
      !korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", b_png.string(), b_svg.string()}, {}, &error)) {
    // The failure has to be recorded here: a plain -1 would satisfy an upper bound such as the one
    // the ungroup step uses.
    ADD_FAILURE() << error;
    return -1;
  }
  return compare_png(a_png, b_png).max_channel;
}

// The three steps work on one scene, and the output of each is the baseline of the next, so a
// difference belongs to a single command and rounding does not build up between steps.
TEST(CommandsOutsideCheck, conformance_group_and_ungroup_render_unchanged) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  korvi::testing::TempDir dir;
  Scene scene(parse_svg(kInkscapeDocument));
  // The baseline is the scene written back out rather than the fixture text, so whatever parsing
  // and writing change is the same on both sides of the comparison.
  std::string before = scene.to_xml();

  ASSERT_TRUE(identify_layers(scene, id_source(make_id_allocator(scene))));
  // The fixture marks two groups as layers. Outside them only the last rect draws anything, and
  // the third layer accounts for it.
  EXPECT_EQ(list_layers(scene).size(), 3u);
  std::string after = scene.to_xml();
  EXPECT_EQ(render_difference(dir, "conformance", before, after), 0) << after;

  before = after;
  // The two objects come from different layers, and layer1 has translate(10,5) while layer2 has no
  // transform. rect1 at 5,5 is drawn at 15,10 and must still be there once it sits under layer2,
  // or the difference is not 0.
  const GroupResult grouped = group(scene, {by_id(scene, "rect1"), by_id(scene, "ellipse1")}, by_id(scene, "layer2"), "svg_group");
  ASSERT_TRUE(grouped.ok) << grouped.error;
  after = scene.to_xml();
  EXPECT_EQ(render_difference(dir, "group", before, after), 0) << after;

  before = after;
  // g1 brings a rotation and an opacity of 0.8, g2 a translation and an inherited stroke. In g1
  // the circle ends at x 72 and the path starts at 80, so they do not overlap and opacity applied
  // to each child draws the same as opacity on the group.
  const UngroupResult ungrouped = ungroup(scene, {by_id(scene, "g1"), by_id(scene, "g2"), grouped.group});
  ASSERT_TRUE(ungrouped.ok) << ungrouped.error;
  after = scene.to_xml();
  // Transforms are multiplied out, so edges may move by rounding: allow
  // antialiasing noise, far below a shifted or recoloured shape.
  EXPECT_LE(render_difference(dir, "ungroup", before, after), 2) << after;
}

// Appends ids in document order and keeps duplicates, which the caller looks for. Elements without
// an id are passed over, while an empty id is collected so that it can be reported.
void collect_ids(const Node& node, std::vector<std::string>& out) {
  if (node.type == NodeType::element) {
    if (const Attr* id = node.find_attr("id")) out.push_back(id->value);
  }
  for (const Node& child : node.children) collect_ids(child, out);
}

// Runs many commands in a row on one scene, so each must cope with the ids and nodes the earlier
// ones left behind.
TEST(CommandsOutsideCheck, edited_documents_stay_well_formed_with_unique_ids) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  korvi::testing::TempDir dir;
  Scene scene(parse_svg(kInkscapeDocument));
  ASSERT_TRUE(identify_layers(scene, id_source(make_id_allocator(scene))));
  // Captures the scene by reference and builds a new allocator at each call, so the allocator
  // starts from the document as it stands after the previous command.
  auto fresh = [&scene] { return id_source(make_id_allocator(scene)); };

  // The name holds & and <, which would break the file if written unescaped into an attribute.
  const std::uint64_t layer = layer_create(scene, "New & <improved>", fresh());
  ASSERT_NE(layer, 0u);
  const std::uint64_t back = list_layers(scene).at(0).id;
  std::vector<std::string> copy_ids;
  const IdSource copies = fresh();
  // layer_clone takes its ids ready made, and the plan says how many. All are drawn from one
  // source, because the scene does not change during the loop and a new source for each could give
  // the same id again.
  for (std::size_t i = layer_clone_plan(scene, back); i > 0; --i) copy_ids.push_back(copies());
  ASSERT_NE(layer_clone(scene, back, "Back copy", copy_ids), 0u);
  ASSERT_NE(create_guide(scene, "v", fresh(), 50, 200, 150), 0u);
  EXPECT_EQ(make_guides_from_selection(scene, {by_id(scene, "rect1")}, fresh(), 200, 150), 1u);
  SwatchContext swatches;
  ASSERT_TRUE(set_color(scene, {by_id(scene, "ellipse1"), by_id(scene, "path2")}, PaintTarget::stroke, "#123456", swatches).ok);
  ASSERT_TRUE(pencil_stroke(scene, layer, 0, {{0, 0}, {10, 5}, {20, 0}, {30, 8}}, {"#000", "", 1, 1, 1}, fresh(), true,
                            std::nullopt, 1).ok);
  // The first call of fresh makes the source, the second draws one id from it.
  const GroupResult grouped = group(scene, {by_id(scene, "ellipse1"), by_id(scene, "g2")}, layer, fresh()());
  ASSERT_TRUE(grouped.ok);
  ASSERT_TRUE(ungroup(scene, {by_id(scene, "g1")}).ok);
  // The double quote would end the attribute early if it were written raw.
  ASSERT_TRUE(layer_set_options(scene, layer, "Quotes \" & 'apostrophes'", "#00ff00", true, true));

  const std::string text = scene.to_xml();
  const auto file = dir / "edited.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, text));
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error << text;

  std::vector<std::string> ids;
  // Reads the ids from the reparsed text and not from the scene, so the check covers what was
  // really written.
  collect_ids(parse_svg(text).root, ids);
  std::set<std::string> unique;
  for (const std::string& id : ids) {
    EXPECT_FALSE(id.empty()) << "an element was written with an empty id";
    // insert reports false for an id already in the set. The check does not stop the test, so one
    // run lists each repeat.
    EXPECT_TRUE(unique.insert(id).second) << "duplicate id " << id;
  }
}

}  // namespace
}  // namespace svgscene
