/*
 * Checks the operations that put mesh gradients on shapes, read them back, change one corner and
 * draw previews of them. Applying builds one mesh for the whole selection and points the shapes'
 * paint at it; reading and editing then start from a shape and follow its fill or stroke to that
 * mesh. Successful edits show up in the scene's history, and refused ones leave it alone. Previews
 * are JSON that maps shape ids to SVG markup, with the mesh image supplied by a callback so that
 * the tests can replace the rendering.
 */
#include "vector-engine/effects/mesh_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/render/mesh_gradients.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

TEST(MeshEdits, apply_paints_the_selection_with_one_new_mesh) {
  Fixture f(R"~(<rect id="a" x="10" y="20" width="100" height="50" fill="#336699"/><rect id="b" fill="url(#g)"/>)~");
  IdAllocator ids(f.scene);
  const std::string mesh_id = ids.next();
  // No element has the number 424242. It is dropped without failing the call, and the selection
  // afterwards holds only the two rects.
  const MeshApplyResult r = apply_mesh(f.scene, {424242, f.id("a"), f.id("b")}, PaintTarget::fill, {}, mesh_id);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.id, mesh_id);
  EXPECT_EQ(f.attr("a", "fill"), "url(#" + mesh_id + ")");
  EXPECT_EQ(f.attr("b", "fill"), "url(#" + mesh_id + ")");
  // The fixture has no defs, so one is created and placed before the shapes.
  const Node& svg = f.scene.root.children.at(0);
  EXPECT_EQ(svg.children.at(0).tag, "defs");
  const Node* mesh = f.scene.find(r.mesh);
  ASSERT_NE(mesh, nullptr);
  // The mesh starts at the first rect's left edge. The second rect has no size and doesn't pull
  // the box towards the origin.
  EXPECT_EQ(mesh->attr("x"), "10");
  EXPECT_EQ(mesh->attrs.back().qname, "id");
  // The rect's colour became the base colour.
  EXPECT_EQ(mesh->children[0].children[0].children[0].attr("stop-color"), "#7a9cbd");
  // Painting two shapes and adding the mesh make up a single history entry.
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Fill Color");
  EXPECT_EQ(f.scene.selection, (std::vector<std::uint64_t>{f.id("a"), f.id("b")}));

  Fixture empty(R"~(<line id="l" x1="0" y1="0" x2="10" y2="0"/>)~");
  EXPECT_EQ(apply_mesh(empty.scene, {}, PaintTarget::fill, {}, "m").error, "empty selection");
  // A horizontal line has a box without height, which is refused even when the stroke is to be
  // painted.
  EXPECT_EQ(apply_mesh(empty.scene, {empty.id("l")}, PaintTarget::stroke, {}, "m").error, "no bbox");
  EXPECT_TRUE(empty.scene.history.empty());
}

TEST(MeshEdits, mesh_of_reads_corners_by_the_stop_rule) {
  Fixture f(R"~(<defs><meshgradient id="m" type=""><meshrow><meshpatch><stop stop-color="#F00"/><stop/>)~"
            R"~(<stop stop-color="#00f" stop-opacity="0.25"/><stop stop-color="#fff"/></meshpatch><meshpatch>)~"
            R"~(<stop stop-color="#123456"/><stop stop-color="#0f0"/></meshpatch><meshpatch/></meshrow>)~"
            R"~(<meshrow><meshpatch/></meshrow></meshgradient></defs><rect id="r" stroke="url(#m)"/>)~");
  const MeshInfo info = mesh_of(f.scene, {f.id("r")}, PaintTarget::stroke);
  ASSERT_TRUE(info.ok);
  // The rows hold three patches and one, and the widest row decides the number of columns. Corners
  // are one more each way, so the grid is 3 x 4.
  EXPECT_EQ(info.rows, 2);
  EXPECT_EQ(info.cols, 3);
  EXPECT_EQ(info.type, "bilinear");
  ASSERT_EQ(info.corners.size(), 3u);
  ASSERT_EQ(info.corners[0].size(), 4u);
  EXPECT_EQ(info.corners[0][0].color, "#ff0000");
  EXPECT_EQ(info.corners[0][1].color, "#000000");  // stop without a colour
  // Stops go clockwise from the top left, so the third stop of the first patch is its lower right
  // corner, (1, 1).
  EXPECT_EQ(info.corners[1][1].color, "#0000ff");
  EXPECT_DOUBLE_EQ(info.corners[1][1].opacity, 0.25);
  // The second patch's first stop repeats corner (0, 1), which the first patch has already given,
  // so its #123456 is ignored and its second stop sets corner (0, 2).
  EXPECT_EQ(info.corners[0][2].color, "#00ff00");  // the first stop of the second patch is a repeat
  // No stop reaches this corner, since the last row has only one patch and that one is empty; grey
  // stands in.
  EXPECT_EQ(info.corners[2][3].color, "#808080");
  EXPECT_FALSE(mesh_of(f.scene, {f.id("r")}, PaintTarget::fill).ok);
}

TEST(MeshEdits, set_corner_changes_the_carrying_stop_only) {
  Fixture f(R"~(<rect id="r" width="10" height="10"/>)~");
  MeshSpec spec;
  spec.cols = 2;
  ASSERT_TRUE(apply_mesh(f.scene, {f.id("r")}, PaintTarget::fill, spec, "m").ok);
  const Node* mesh = testing::by_element_id(f.scene.root, "m");
  // The second patch's first stop repeats the corner to be changed. Its number is kept rather than
  // a pointer, because the tree is edited before it is looked up again.
  const std::uint64_t repeat = mesh->children[0].children[1].children[0].id;
  const std::string repeat_colour = f.scene.find(repeat)->attr("stop-color");
  EXPECT_TRUE(set_mesh_corner(f.scene, {f.id("r")}, PaintTarget::fill, 0, 1, " #ABC ", std::nullopt));
  mesh = testing::by_element_id(f.scene.root, "m");
  // The colour was given with spaces and in short form, and is trimmed and expanded before it is
  // stored.
  EXPECT_EQ(mesh->children[0].children[0].children[1].attr("stop-color"), "#aabbcc");
  EXPECT_EQ(f.scene.find(repeat)->attr("stop-color"), repeat_colour);
  EXPECT_EQ(f.scene.history.back().label, "Mesh corner colour");
  // Corner (1, 2) is the lower right of the second patch, which leaves out its left side and so
  // has three stops. The last of them carries this corner.
  EXPECT_TRUE(set_mesh_corner(f.scene, {f.id("r")}, PaintTarget::fill, 1, 2, "red", 0.5));
  EXPECT_EQ(mesh_of(f.scene, {f.id("r")}, PaintTarget::fill).corners[1][2].opacity, 0.5);
  // An opacity of 1.5 is cut to 1, and because full opacity is left unwritten, the earlier 0.5
  // must disappear as an attribute.
  EXPECT_TRUE(set_mesh_corner(f.scene, {f.id("r")}, PaintTarget::fill, 1, 2, "red", 1.5));
  mesh = testing::by_element_id(f.scene.root, "m");
  EXPECT_EQ(mesh->children[0].children[1].children[2].find_attr("stop-opacity"), nullptr);
  const std::size_t steps = f.scene.history.size();
  // One row of patches has corner rows 0 and 1 only. Row 2 is refused, and the history must not
  // grow.
  EXPECT_FALSE(set_mesh_corner(f.scene, {f.id("r")}, PaintTarget::fill, 2, 0, "red", std::nullopt));
  EXPECT_EQ(f.scene.history.size(), steps);
}

TEST(MeshEdits, previews_clip_the_mesh_image_by_the_shape) {
  Fixture f(R"~(<defs><meshgradient id="m"><meshrow><meshpatch><stop path="l 1 0"/><stop path="l 0 1"/>)~"
            R"~(<stop path="l -1 0"/><stop path="l 0 -1"/></meshpatch></meshrow></meshgradient></defs>)~"
            R"~(<g transform="translate(5 0)"><path d="M0 0 H10.5 V4 Z" fill="url(#m)"/>)~"
            R"~(<rect id="turned" transform="scale(2)" x="1" y="2" width="3" height="4" stroke="url(#m)"/></g>)~"
            R"~(<rect id="plain" width="3" height="3"/><text fill="url(#m)">t</text>)~");
  int calls = 0;
  // The callback gets the box in the shape's own coordinates, before transforms: it starts at x 0
  // for the path and at x 1 for the rect, which tells the two calls apart.
  const std::string json = mesh_previews_markup(f.scene.root, [&](const Node& mesh, const Rect& box) {
    ++calls;
    EXPECT_EQ(mesh.attr("id"), "m");
    return box.x0 == 0 ? std::string("data:a") : std::string("data:b");
  });
  // The rect without a mesh and the text are passed over, although the text's fill does refer to
  // the mesh.
  EXPECT_EQ(calls, 2);
  // The path has no id and gets a generated one, and its width of 10.5 is rounded up to 11 pixels.
  // The group carries the shape's whole transform, for the rect translate(5 0) times scale(2). The
  // use element brings in the rect's own scale once more, so the clip undoes it with 0.5.
  EXPECT_EQ(json,
            "{\"wexo_mesh_shape_0\":\"<g data-wexo-mesh=\\\"1\\\" data-wexo-mesh-shape=\\\"wexo_mesh_shape_0\\\" "
            "pointer-events=\\\"none\\\" transform=\\\"matrix(1 0 0 1 5 0)\\\"><clipPath id=\\\"wexo_mesh_clip_0\\\" "
            "clipPathUnits=\\\"userSpaceOnUse\\\" data-wexo-mesh=\\\"1\\\"><use xlink:href=\\\"#wexo_mesh_shape_0\\\"/>"
            "</clipPath><image width=\\\"11\\\" height=\\\"4\\\" x=\\\"0\\\" y=\\\"0\\\" xlink:href=\\\"data:a\\\" "
            "data-wexo-mesh=\\\"1\\\" pointer-events=\\\"none\\\" clip-path=\\\"url(#wexo_mesh_clip_0)\\\"/></g>\","
            "\"turned\":\"<g data-wexo-mesh=\\\"1\\\" data-wexo-mesh-shape=\\\"turned\\\" pointer-events=\\\"none\\\" "
            "transform=\\\"matrix(2 0 0 2 5 0)\\\"><clipPath id=\\\"wexo_mesh_clip_1\\\" "
            "clipPathUnits=\\\"userSpaceOnUse\\\" data-wexo-mesh=\\\"1\\\"><use xlink:href=\\\"#turned\\\" "
            "transform=\\\"matrix(0.5 0 0 0.5 0 0)\\\"/></clipPath><image width=\\\"3\\\" height=\\\"4\\\" x=\\\"1\\\" "
            "y=\\\"2\\\" xlink:href=\\\"data:b\\\" data-wexo-mesh=\\\"1\\\" pointer-events=\\\"none\\\" "
            "clip-path=\\\"url(#wexo_mesh_clip_1)\\\"/></g>\"}");
  // The temporary fixture lives until the end of the full expression, so the root passed by
  // reference stays valid during the call.
  EXPECT_EQ(mesh_previews_markup(Fixture("<rect width='3' height='3'/>").scene.root, embed_png_data_uri), "{}");
  const std::string real = mesh_previews_markup(f.scene.root, embed_png_data_uri);
  EXPECT_NE(real.find("data:image/png;base64,"), std::string::npos);
}

// A shape's id is the document's text: quotes, apostrophes and '&' in it stay
// inside the preview's attributes, which read back to the same id.
TEST(MeshEdits, previews_of_a_shape_whose_id_holds_quotes_are_well_formed) {
  Fixture f(R"~(<defs><meshgradient id="m"><meshrow><meshpatch><stop path="l 1 0"/><stop path="l 0 1"/>)~"
            R"~(<stop path="l -1 0"/><stop path="l 0 -1"/></meshpatch></meshrow></meshgradient></defs>)~"
            R"~(<rect id="say &quot;hi&quot; &amp; it's" width="3" height="3" fill="url(#m)"/>)~");
  const std::string id = "say \"hi\" & it's";
  const std::string json = mesh_previews_markup(f.scene.root, [](const Node&, const Rect&) { return "data:a"; });
  // The one entry's markup, the JSON string's escapes undone.
  const std::size_t colon = json.find("\":\"");
  ASSERT_NE(colon, std::string::npos) << json;
  std::string markup;
  // The loop stops before the last two characters, the closing quote and brace. Dropping a
  // backslash and keeping the next character undoes only escapes that stand for that character
  // itself, such as quotes.
  for (std::size_t i = colon + 3; i + 2 < json.size(); ++i) {
    if (json[i] == '\\') ++i;
    markup += json[i];
  }
  // The markup uses xlink:href, so the wrapper must declare that prefix for the text to parse on
  // its own.
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
                          markup + "</svg>";
  const Document back = parse_svg(svg);
  const Node& g = back.root.children.at(0).children.at(0);
  EXPECT_EQ(g.attr("data-wexo-mesh-shape"), id) << markup;
  // The group's first child is the clip path, and its first child is the use element that refers
  // back to the shape.
  EXPECT_EQ(g.children.at(0).children.at(0).href(), "#" + id) << markup;
  // The skip comes after the checks above, so those run even where the tool is missing.
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  std::string error;
  EXPECT_TRUE(korvi::testing::xmllint_accepts(svg, &error)) << error << "\n" << svg;
}

// Inkscape's own mesh example, as Debian ships it, draws its meshes as
// plain paths: no shape of it is painted with a mesh gradient.
TEST(MeshEdits, inkscape_example_holds_no_mesh_paint) {
  const char* example = "/usr/share/inkscape/examples/gradient-mesh-experimental.svgz";
  if (!std::filesystem::exists(example)) GTEST_SKIP() << example << " is not installed";
  if (!korvi::testing::program_on_path("gzip")) GTEST_SKIP() << "gzip is not installed";
  std::string text;
  ASSERT_TRUE(korvi::testing::run_program_output({"gzip", "-dc", example}, &text));
  Scene scene(parse_svg(text));
  std::vector<const Node*> shapes;
  collect_shape_elements(scene.root, shapes);
  // A count above 100 shows that the drawing was really read; with an empty scene the zero below
  // would prove nothing.
  ASSERT_GT(shapes.size(), 100u);
  int meshes = 0;
  for (const Node* shape : shapes) {
    // Each shape is asked about alone, once for fill and once for stroke, and the ok flag adds 1
    // for each mesh found.
    for (PaintTarget target : {PaintTarget::fill, PaintTarget::stroke}) meshes += mesh_of(scene, {shape->id}, target).ok;
  }
  EXPECT_EQ(meshes, 0);
  EXPECT_EQ(mesh_previews_markup(scene.root, embed_png_data_uri), "{}");
}

}  // namespace
}  // namespace svgscene
