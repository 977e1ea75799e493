// Checks from outside: what scripts draw renders in rsvg-convert as in
// Inkscape, their boxes match Inkscape's, the font list is fc-list's, and
// paint a script changed in an Inkscape file reads back in Python's XML
// reader and renders in rsvg-convert.
// Each skips only when its program is not installed.

#include <gtest/gtest.h>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "script_support.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace svgscene::testing {
namespace {

// Scripts run in a ScriptScene, and what they leave, as serialized SVG or as the JSON text of
// their last expression, is set against the answer of another program. The first two tests share
// this script through scripted_document: one compares pixels through read_png, the other the
// boxes. The script's last expression is a JSON array of boxes in the order a to e, which the box
// test relies on when it pairs them with ids by index. Each box is x, y, width, height: the circle
// b, centred on 120, 40 with radius 25, gives 95, 15, 50, 50.
const char* const kShapesScript =
    "var S = __scene, root = S.getElementById('svgcontent');"
    "function add(tag, attrs) { var h = S.create(tag); for (var k in attrs) S.setAttr(h, k, String(attrs[k]));"
    "  S.append(root, h); return h; }"
    "add('rect', {id: 'a', x: 10, y: 12, width: 60, height: 30, fill: '#e03c31'});"
    "add('circle', {id: 'b', cx: 120, cy: 40, r: 25, fill: '#2a7ab0'});"
    "add('ellipse', {id: 'c', cx: 60, cy: 110, rx: 45, ry: 20, fill: '#3aa655'});"
    "add('path', {id: 'd', d: 'M150 90 C 170 60 200 140 190 150 L 140 150 Z', fill: '#f2b705'});"
    "var g = app.activeDocument.pathItems.star(100, -100, 30, 12, 5); S.setAttr(g.handle, 'id', 'e');"
    "S.setAttr(g.handle, 'fill', '#7a3e9d');"
    "JSON.stringify(['a','b','c','d','e'].map(function (id) { return S.bbox(S.getElementById(id)); }))";

// Runs the shapes script on an empty 220 by 170 page and returns the resulting SVG. A caller that
// wants only the drawing passes null for the boxes. The check inside is an EXPECT because gtest's
// ASSERT macros need a function that returns void.
std::string scripted_document(std::vector<std::vector<double>>* boxes) {
  use_source_assets();
  ScriptScene doc("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"220\" height=\"170\"/>");
  JsxResult r = doc.run(kShapesScript);
  EXPECT_TRUE(r.ok) << r.error;
  if (boxes) *boxes = nlohmann::json::parse(r.value).get<std::vector<std::vector<double>>>();
  return doc.scene->to_xml();
}

// Returns the pixels row by row with no padding, so the pixel at x, y is at index y * w + x. A
// file that cannot be read gives an empty vector and leaves w and h as the caller set them, which
// is why callers start them at 0 and assert the size before they index.
std::vector<std::uint32_t> read_png(const std::string& path, int* w, int* h) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::vector<std::uint32_t> px;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    *w = cairo_image_surface_get_width(s);
    *h = cairo_image_surface_get_height(s);
    // The stride counts bytes and may exceed four times the width, so each row's start is found on
    // the byte pointer before the cast to whole pixels.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < *h; ++y) {
      auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
      px.insert(px.end(), row, row + *w);
    }
  }
  // Cairo hands back a surface object even when loading fails, so it is destroyed on both paths.
  cairo_surface_destroy(s);
  return px;
}

TEST(ScriptOutside, ScriptedShapesRenderInRsvgAsInInkscape) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("inkscape")) {
    GTEST_SKIP() << "rsvg-convert or inkscape is not installed";
  }
  korvi::testing::TempDir dir;
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before a renderer opens it.
  std::ofstream(dir / "shapes.svg") << scripted_document(nullptr);
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"rsvg-convert", "-o", (dir / "rsvg.png").string(), (dir / "shapes.svg").string()}, {}, &error))
      << error;
  // HOME points into the temporary directory so that Inkscape does not pick up the profile of
  // whoever runs the test.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-filename=" + (dir / "ink.png").string(),
                                           (dir / "shapes.svg").string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const std::vector<std::uint32_t> a = read_png((dir / "rsvg.png").string(), &w1, &h1);
  const std::vector<std::uint32_t> b = read_png((dir / "ink.png").string(), &w2, &h2);
  ASSERT_EQ(w1, 220);
  ASSERT_EQ(h1, 170);
  // Equal sizes also make the loop below valid, since it indexes b by a's length.
  ASSERT_EQ(w1, w2);
  ASSERT_EQ(h1, h2);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16, 24}) {
      // Channels are compared one by one, alpha included, and a gap of exactly 48 still passes:
      // 0xFF against 0xCF is equal enough, 0xFF against 0xCE is not. The break counts a pixel once
      // however many of its channels differ.
      if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 48) {
        ++differing;
        break;
      }
    }
  }
  // Only anti-aliased edges may differ.
  EXPECT_LT(double(differing) / double(a.size()), 0.01) << differing << " pixels differ";
}

TEST(ScriptOutside, BoxesMatchInkscapesQuery) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  std::vector<std::vector<double>> boxes;
  korvi::testing::TempDir dir;
  std::ofstream(dir / "shapes.svg") << scripted_document(&boxes);
  std::string output, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"inkscape", "--query-all", (dir / "shapes.svg").string()}, &output,
                                                 {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::map<std::string, std::vector<double>> theirs;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::stringstream cell(line);
    for (std::string c; std::getline(cell, c, ',');) cells.push_back(c);
    // A usable line is an id and four numbers. Lines that split into another number of cells, such
    // as messages, are passed over.
    if (cells.size() != 5) continue;
    std::vector<double> v;
    for (int i = 1; i < 5; ++i) v.push_back(korvi::testing::leading_number(cells[std::size_t(i)]));
    theirs[cells[0]] = v;
  }
  const char* ids[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    // Asserted before the lookup below, because operator[] on a missing id would insert an empty
    // vector and the index into it would be out of range.
    ASSERT_TRUE(theirs.count(ids[i])) << ids[i] << "\n" << output;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(boxes[std::size_t(i)][std::size_t(k)], theirs[ids[i]][std::size_t(k)], 0.01) << ids[i];
  }
}

TEST(ScriptOutside, FontListIsFcList) {
  if (!korvi::testing::program_on_path("fc-list")) GTEST_SKIP() << "fc-list is not installed";
  std::string output, error;
  // The doubled backslashes reach fc-list as \t and \n, which it expands itself. Tabs separate the
  // fields because family and style names may hold spaces and commas.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"fc-list", "--format", "%{postscriptname}\\t%{family[0]}\\t%{style[0]}\\n", ":", "postscriptname", "family", "style"},
      &output, {}, &error))
      << error;
  std::vector<std::vector<std::string>> theirs;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f(3);
    // When the first tab is missing, b takes npos from a, so the single test below covers lines
    // with no tab and lines with one.
    std::size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    f[0] = line.substr(0, a);
    f[1] = line.substr(a + 1, b - a - 1);
    f[2] = line.substr(b + 1);
    // The list scripts see is expected to leave out faces with no PostScript name or family and
    // those whose name or family starts with a dot, and to call an empty style Regular. The same
    // rules are applied here so that the two lists can be equal.
    if (f[0].empty() || f[1].empty() || f[0][0] == '.' || f[1][0] == '.') continue;
    if (f[2].empty()) f[2] = "Regular";
    theirs.push_back(f);
  }
  std::sort(theirs.begin(), theirs.end());
  use_source_assets();
  ScriptScene doc("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  JsxResult r = doc.run("JSON.stringify(__scene.fontList().map(function (f) { return [f.name, f.family, f.style]; }))");
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::vector<std::string>> ours = nlohmann::json::parse(r.value).get<std::vector<std::vector<std::string>>>();
  // Both orders by family then name; the sort of faces equal in both is free.
  auto by_family_name = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
    return std::tie(x[1], x[0], x[2]) < std::tie(y[1], y[0], y[2]);
  };
  // The order scripts get is checked before the sort below, which would hide a wrong one. Style is
  // left out of this comparison, so two faces with the same family and name may come in either
  // order.
  EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end(), [](const auto& x, const auto& y) {
    return std::tie(x[1], x[0]) < std::tie(y[1], y[0]);
  }));
  std::sort(ours.begin(), ours.end(), by_family_name);
  std::sort(theirs.begin(), theirs.end(), by_family_name);
  EXPECT_FALSE(ours.empty());
  // Whole vectors are compared, so a missing face, an extra one or a different number of
  // duplicates fails.
  EXPECT_EQ(ours, theirs);
}

// A script renames, hides and locks Inkscape's layers and draws a path by
// its points: Inkscape reads the file back with those layers, and both
// renderers leave the hidden layer out.
TEST(ScriptOutside, InkscapeReadsTheLayersAScriptRenamedHidAndLocked) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("inkscape")) {
    GTEST_SKIP() << "rsvg-convert or inkscape is not installed";
  }
  use_source_assets();
  ScriptScene doc(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
      " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" width=\"100\" height=\"50\">"
      "<g inkscape:groupmode=\"layer\" id=\"l1\" inkscape:label=\"One\"/>"
      "<g inkscape:groupmode=\"layer\" id=\"l2\" inkscape:label=\"Two\" style=\"display:inline\">"
      "<rect x=\"50\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\"/></g></svg>");
  // Scripts count layers from the top, while SVG paints the last element on top: L[0] is l2 with
  // the green rectangle, and L[1] is the empty l1 that receives the path. Script y grows upwards,
  // so the point [50, -50] is expected in the file as "L50 50". The path is added after its layer
  // is locked, and the run must still succeed.
  JsxResult r = doc.run(
      "var L = app.activeDocument.layers; L[1].name = 'Drawn'; L[0].name = 'Hidden'; L[0].visible = false;"
      "L[1].locked = true; var p = L[1].pathItems.add(); p.setEntirePath([[0, 0], [50, 0], [50, -50], [0, -50]]);"
      "p.closed = true; p.filled = true; var c = new RGBColor(); c.red = 255; p.fillColor = c; p.stroked = false;");
  ASSERT_TRUE(r.ok) << r.error;
  korvi::testing::TempDir dir;
  std::ofstream(dir / "layers.svg") << doc.scene->to_xml();
  const std::vector<std::string> env = {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"};
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=svg", "--export-filename=" + (dir / "back.svg").string(),
                                           (dir / "layers.svg").string()}, env, &error)) << error;
  std::ifstream in(dir / "back.svg");
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The hidden layer started with display:inline, so finding display:none shows that its style was
  // changed and survived Inkscape's own rewrite of the file.
  for (const char* text : {"inkscape:label=\"Drawn\"", "inkscape:label=\"Hidden\"", "sodipodi:insensitive=\"true\"",
                           "display:none", "d=\"M0 0 L50 0 L50 50 L0 50 Z\""}) {
    EXPECT_NE(back.find(text), std::string::npos) << text << "\n" << back;
  }
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-filename=" + (dir / "ink.png").string(),
                                           (dir / "layers.svg").string()}, env, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"rsvg-convert", "-o", (dir / "rsvg.png").string(), (dir / "layers.svg").string()}, {}, &error)) << error;
  for (const char* png : {"ink.png", "rsvg.png"}) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = read_png((dir / png).string(), &w, &h);
    // Stops here when the PNG could not be read, since w is then 0 and px is empty.
    ASSERT_EQ(w, 100) << png;
    // Index 25 * 100 + 25 is the pixel at 25, 25, the middle of the red square. Pixels are alpha,
    // red, green, blue from the high byte down, so 0xFFFF0000 is opaque red. The next check reads
    // 75, 25, inside the hidden rectangle, where an alpha of 0 means nothing was painted.
    EXPECT_EQ(px[std::size_t(25 * w + 25)], 0xFFFF0000u) << png << ": the drawn path";
    EXPECT_EQ(px[std::size_t(25 * w + 75)] >> 24, 0u) << png << ": the hidden layer";
  }
}

// An everyday recolour and stroke script on paint Inkscape keeps in
// "style": Python's XML reader finds the new declarations where the file
// had them, and rsvg-convert draws the new colours.
TEST(ScriptOutside, PaintAScriptChangedInAnInkscapeFileReadsBackAndRenders) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("python3")) {
    GTEST_SKIP() << "rsvg-convert or python3 is not installed";
  }
  use_source_assets();
  ScriptScene doc(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
      " width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
      "<g inkscape:groupmode=\"layer\" id=\"layer1\" inkscape:label=\"Art\">"
      "<rect id=\"box\" x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\""
      " style=\"fill:#ff0000;fill-opacity:1;stroke:none\"/>"
      "<rect id=\"keep\" x=\"60\" y=\"10\" width=\"30\" height=\"30\" style=\"fill:#00ff00;stroke:none\"/>"
      "</g></svg>");
  // The box has a green fill attribute and a red fill in its style. The style wins in SVG, so the
  // script must read red there, and exactly one item is recoloured. A new RGBColor is black, which
  // gives both items a black stroke.
  JsxResult r = doc.run(
      "var items = app.activeDocument.pathItems, blue = new RGBColor(); blue.blue = 255; var n = 0;"
      "for (var i = 0; i < items.length; i++) { var f = items[i].fillColor;"
      " if (f.red == 255 && f.green == 0 && f.blue == 0) { items[i].fillColor = blue; n++; }"
      " items[i].strokeColor = new RGBColor(); items[i].strokeWidth = 4; }"
      "n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "1");
  korvi::testing::TempDir dir;
  const std::string svg = (dir / "art.svg").string();
  std::ofstream(svg) << doc.scene->to_xml();
  std::string styles;
  // ElementTree names elements with their namespace in braces and prints None for an attribute
  // that is absent, so the last column shows whether a stroke attribute was added beside the
  // style.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"python3", "-c",
       "import sys, xml.etree.ElementTree as ET\n"
       "for e in ET.parse(sys.argv[1]).iter('{http://www.w3.org/2000/svg}rect'):\n"
       "    print(e.get('id'), e.get('style'), e.get('fill'), e.get('stroke'))",
       svg},
      &styles));
  // The new fill and stroke replace the old declarations in place, fill-opacity keeps its
  // position, and the overruled green fill attribute of the box stays as it was.
  EXPECT_EQ(styles,
            "box fill:#0000ff;fill-opacity:1;stroke:#000000 #00ff00 None\n"
            "keep fill:#00ff00;stroke:#000000 None None\n");
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", (dir / "art.png").string(), svg}, {}, &error)) << error;
  int w = 0, h = 0;
  const std::vector<std::uint32_t> px = read_png((dir / "art.png").string(), &w, &h);
  ASSERT_EQ(w, 100);
  EXPECT_EQ(px[std::size_t(25 * w + 25)], 0xFF0000FFu) << "the red box drawn blue";
  EXPECT_EQ(px[std::size_t(25 * w + 75)], 0xFF00FF00u) << "the green one kept";
  // The stroke is 4 wide and centred on the edge, so at the corner 60, 10 it covers 58 to 62
  // across and 8 to 12 down, and this pixel is fully black. A stroke 1 wide would cover it only in
  // part, so the check also proves the width.
  EXPECT_EQ(px[std::size_t(10 * w + 60)], 0xFF000000u) << "its new stroke";
}

}  // namespace
}  // namespace svgscene::testing
