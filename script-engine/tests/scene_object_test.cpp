// The members of "__scene": handles, pending nodes, insertion, copies,
// attributes, text, tree walks, gradient definitions, boxes and hosts.

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "script_support.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/geometry/element_references.h"

namespace svgscene::testing {
namespace {

// Fixture shared by the scene tests. A test builds a ScriptScene from SVG text, runs scripts on it
// through "eval" or "doc.run", then compares the returned string and, where the scene itself
// matters, its XML or history. Runs on one ScriptScene act on the same scene, so later checks in a
// test may depend on earlier edits.
class SceneObject : public ::testing::Test {
 protected:
  // Called before and after each test, so no test depends on the asset setup an earlier one left
  // behind.
  void SetUp() override { use_source_assets(); }
  void TearDown() override { use_source_assets(); }
  // The script's value; the error when it failed.
  std::string eval(ScriptScene& doc, const std::string& script) {
    // The "ERROR " prefix lets a single EXPECT_EQ check both that the run succeeded and what it
    // returned, and a failed run shows its message in the test output.
    JsxResult r = doc.run(script);
    return r.ok ? r.value : "ERROR " + r.error;
  }
};

// Four kinds of bad handle are tried: zero, a negative number, 2^31, which no node here has, and
// the result of looking up or cloning something absent. Each query must answer with the empty
// value of its own type rather than throw.
TEST_F(SceneObject, HandleZeroAndUnknownHandlesGiveEmptyResults) {
  ScriptScene doc(kLayeredDocument);
  struct Case {
    const char* call;
    const char* value;
  } cases[] = {
      {"__scene.getAttr(0, 'fill')", "null"},
      {"__scene.tag(0)", "\"\""},
      {"__scene.getText(0)", "\"\""},
      {"__scene.children(0)", "[]"},
      {"__scene.parent(0)", "0"},
      {"__scene.firstChild(0)", "0"},
      {"__scene.bbox(0)", "[0,0,0,0]"},
      {"__scene.matrix(0)", "[1,0,0,1,0,0]"},
      {"__scene.textRuns(0)", "[]"},
      {"__scene.rasterSize(0)", "null"},
      {"__scene.tag(__scene.clone(0, true))", "\"\""},
      {"__scene.tag(Math.pow(2, 31))", "\"\""},
      {"__scene.getAttr(-5, 'fill')", "null"},
      {"__scene.getElementById('nope')", "0"},
  };
  // JSON.stringify keeps apart results that would print alike, such as an empty string and an
  // empty list. The queries share one document, so the history check at the end covers them too.
  for (const Case& c : cases) {
    EXPECT_EQ(eval(doc, std::string("JSON.stringify(") + c.call + ")"), c.value) << c.call;
  }
  // The writes get the same bad handles, once with a real parent and an unknown child. Reaching
  // 'done' shows that none of them threw.
  EXPECT_EQ(eval(doc, "__scene.setAttr(0, 'x', '1'); __scene.append(0, 1); __scene.remove(0, Math.pow(2, 31));"
                      "__scene.setText(0, 'a'); __scene.append(__scene.getElementById('svgcontent'), Math.pow(2,31));"
                      " 'done'"),
            "done");
  // Calls that change nothing must leave no undo step either.
  EXPECT_TRUE(doc.scene->history.empty());
}

// A created node stays outside the scene under a provisional handle, counted from 2^30 =
// 1073741824, until an ancestor is appended to a node of the scene. The script's old handle keeps
// working after that, as the calls on "g" show.
TEST_F(SceneObject, CreatedNodesTakeHandlesFromTwoToTheThirtyAndEnterTheSceneWhole) {
  ScriptScene doc(kLayeredDocument);
  // Read before the run, because the ids given on insertion are counted from here.
  const std::uint64_t next = doc.scene->next_id;
  // "t" is never appended: it only shows that the second handle is 2^30 + 1. The group is filled
  // while still pending, so its text and both shapes enter the scene with the one append to the
  // layer.
  JsxResult r = doc.run(
      "var S = __scene; var g = S.create('g'); var t = S.create('text'); S.setText(g, 'hi');"
      "var a = S.create('rect'), b = S.create('circle'); S.append(g, a); S.append(g, b);"
      "S.append(S.currentLayer(), g);"
      "JSON.stringify([g, t, S.tag(g), S.children(g), S.getText(g)])");
  ASSERT_TRUE(r.ok) << r.error;
  // Building the pending tree counts for nothing; only the append into the layer is a change.
  EXPECT_EQ(r.changes, 1);
  const std::string n = std::to_string(next);
  // The children are reported by their scene ids, not by the handles "create" returned. They start
  // at next + 2 because the group and its text "hi", which comes before the shapes, take the two
  // ids ahead of them.
  EXPECT_EQ(r.value, "[1073741824,1073741825,\"g\",[" + std::to_string(next + 2) + "," + std::to_string(next + 3) +
                         "],\"hi\"]");
  // The text was set first and so stands before the shapes; "children" above lists only the
  // elements.
  EXPECT_NE(doc.scene->to_xml().find("<g>hi<rect></rect><circle></circle></g>"), std::string::npos) << doc.scene->to_xml();
}

// Of the five appends between pending nodes, only a > b and b > c may take effect. The others
// would close a loop of one, three or two nodes, and a walk over such a tree would not end. The
// result reads: one child in a, b under a, a without a parent, and one rect found below a once it
// is in the scene.
TEST_F(SceneObject, APendingNodeAppendedIntoItselfOrItsDescendantChangesNothing) {
  ScriptScene doc(kLayeredDocument);
  EXPECT_EQ(eval(doc,
                 "var S = __scene; var a = S.create('g'), b = S.create('g'), c = S.create('rect');"
                 "S.append(a, a); S.append(a, b); S.append(b, c); S.append(c, a); S.append(b, a);"
                 "var before = [S.children(a).length, S.parent(b) === a, S.parent(a)];"
                 "S.append(S.currentLayer(), a);"
                 "JSON.stringify(before.concat([S.descendants(a, 'rect').length]))"),
            "[1,true,0,1]");
}

// The layer of kLayeredDocument starts with the element children title, rect (id "r") and g, in
// that order; the expected lists follow from it. A shallow clone keeps the attributes, id
// included, which gives "r" + "rect" + "30". The last case moves a node from the scene into a
// pending group and back in with it, and its handle must still work.
TEST_F(SceneObject, InsertionMovesCopiesAndRemovals) {
  ScriptScene doc(kLayeredDocument);
  struct Case {
    const char* script;
    const char* value;
  } cases[] = {
      // Appending a parent's first element child moves it to the end.
      {"var L = S.currentLayer(); var first = S.firstChild(L); S.append(L, first);"
       "S.children(L).map(S.tag).join()",
       "rect,g,title"},
      // A reference that is no child of the parent appends.
      {"var L = S.currentLayer(); var n = S.create('path'); S.insertBefore(L, n, S.getElementById('svgcontent'));"
       "S.children(L).map(S.tag).join()",
       "title,rect,g,path"},
      {"var L = S.currentLayer(); var n = S.create('path'); S.insertBefore(L, n, S.getElementById('r'));"
       "S.children(L).map(S.tag).join()",
       "title,path,rect,g"},
      // "remove" ignores its first argument.
      {"S.remove(12345, S.getElementById('r')); S.getElementById('r')", "0"},
      // A deep copy of a text with a tspan holds the text twice.
      {"var t = S.create('text'); S.setText(t, 'A'); var sp = S.create('tspan'); S.setText(sp, 'B');"
       "S.append(t, sp); S.append(S.currentLayer(), t); var c = S.clone(t, true);"
       "[S.getText(c), S.getText(S.firstChild(c))].join('|')",
       "AB|B"},
      {"var c = S.clone(S.getElementById('r'), false); S.getAttr(c, 'id') + S.tag(c) + S.getAttr(c, 'width')",
       "rrect30"},
      {"var i = S.create('image'); S.setAttr(i, 'href', 'a.png'); S.setAttr(i, 'xlink:href', 'b.png');"
       "JSON.stringify([S.getAttr(i, 'href')])",
       "[\"b.png\"]"},
      {"var r = S.getElementById('r'); S.setText(r, 'a<b'); S.serialize().indexOf('a&lt;b') > 0 && S.getText(r)",
       "a<b"},
      {"var L = S.currentLayer(); S.descendants(S.getElementById('svgcontent'), 'rect, circle').map(S.tag).join()",
       "rect,circle"},
      {"JSON.stringify(S.descendants(S.getElementById('svgcontent'), ''))", "[]"},
      {"var n = S.create('rect'); S.append(S.currentLayer(), n); var p = S.create('g'); S.append(p, n);"
       "S.append(S.currentLayer(), p); S.children(p).length === 1 && S.tag(n)",
       "rect"},
  };
  // Every script gets a new document, since most of them reorder, add or remove nodes and the
  // expected orders assume the untouched layer.
  for (const Case& c : cases) {
    ScriptScene fresh(kLayeredDocument);
    EXPECT_EQ(eval(fresh, std::string("var S = __scene; ") + c.script), c.value) << c.script;
  }
  (void)doc;
}


// A definition is accepted when it is a JSON object with at least two stops. The stops themselves
// may be empty objects, and "type" may be left out; anything else tried here gives null.
TEST_F(SceneObject, GradientDefinitionsNeedTwoStopsAndAreShared) {
  struct Case {
    const char* definition;
    bool made;
  } cases[] = {
      {"{\"stops\":[{\"color\":\"#ff0000\"}]}", false},
      {"[1,2]", false},
      {"not json", false},
      {"{\"stops\":[{},{}]}", true},
      {"{\"type\":\"radial\",\"r\":0.5,\"stops\":[{\"offset\":0,\"color\":\"#fff\"},{\"offset\":1,\"color\":\"#000\"}]}",
       true},
  };
  // A new document per case, so that a definition made by one case cannot be found and shared by
  // another.
  for (const Case& c : cases) {
    ScriptScene doc(kLayeredDocument);
    const std::string script = std::string("JSON.stringify(__scene.gradientDef('") + c.definition + "'))";
    const std::string value = eval(doc, script);
    EXPECT_EQ(value != "null", c.made) << c.definition << " -> " << value;
  }
  // Two equal definitions must give the same result. "a === b && a" returns that shared value when
  // they match and false when they do not, hence the two checks on r.value.
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run("var a = __scene.gradientDef('{\"stops\":[{},{}]}'); var b = __scene.gradientDef('{\"stops\":[{},{}]}');"
                        "a === b && a");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.value.empty());
  EXPECT_NE(r.value, "false");
  // The gradient is written to the scene although no shape uses it. Without a type it is linear,
  // and a stop without a colour becomes black.
  const std::string xml = doc.scene->to_xml();
  EXPECT_NE(xml.find("linearGradient"), std::string::npos);
  EXPECT_NE(xml.find("stop-color=\"#000000\""), std::string::npos) << xml;
}

// Nested tspans are read as a flat list of runs, each with its text, style and fill. Writing a
// list replaces the content of the text element.
TEST_F(SceneObject, TextRunsReadAndWriteStyledRuns) {
  ScriptScene doc(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\">A<tspan style=\"font-weight:bold\">B"
      "<tspan fill=\"red\">C</tspan></tspan></text><text id=\"p\"><textPath>hidden</textPath></text>"
      "<text id=\"e\">a&amp;b</text></svg>");
  // C takes the bold style from the tspan around it and adds its own red fill, so a run carries
  // what it inherits and not only what its own tspan says.
  EXPECT_EQ(eval(doc, "JSON.stringify(__scene.textRuns(__scene.getElementById('t')))"),
            "[{\"text\":\"A\",\"style\":\"\",\"fill\":\"\"},{\"text\":\"B\",\"style\":\"font-weight:bold\",\"fill\":\"\"},"
            "{\"text\":\"C\",\"style\":\"font-weight:bold\",\"fill\":\"red\"}]");
  // Text inside a textPath is not offered as a run, so the list is empty rather than holding
  // "hidden".
  EXPECT_EQ(eval(doc, "JSON.stringify(__scene.textRuns(__scene.getElementById('p')))"), "[]");
  // Both readers return the decoded character: "a&amp;b" in the source is "a&b" from each, joined
  // here into one string.
  EXPECT_EQ(eval(doc, "__scene.textRuns(__scene.getElementById('e'))[0].text + __scene.getText(__scene.getElementById('e'))"),
            "a&ba&b");
  // The middle run has no text and is dropped, even though it has a fill.
  JsxResult r = doc.run(
      "var t = __scene.getElementById('t');"
      "__scene.setTextRuns(t, JSON.stringify([{text:'x'},{text:'',fill:'red'},{text:'y<',fill:'red'}]));"
      "JSON.stringify(__scene.textRuns(t))");
  EXPECT_EQ(r.value, "[{\"text\":\"x\",\"style\":\"\",\"fill\":\"\"},{\"text\":\"y<\",\"style\":\"\",\"fill\":\"red\"}]");
  // A run without style or fill is written as bare text; only the styled one gets a tspan. The "<"
  // is escaped in the XML and comes back plain when read.
  EXPECT_NE(doc.scene->to_xml().find("<text id=\"t\">x<tspan fill=\"red\" xml:space=\"preserve\">y&lt;</tspan></text>"),
            std::string::npos)
      << doc.scene->to_xml();
  // An object that is no list and a string that is no JSON are both ignored, so the text is still
  // the "xy<" written by the run before.
  EXPECT_EQ(eval(doc, "var t = __scene.getElementById('t'); __scene.setTextRuns(t, '{}'); __scene.setTextRuns(t, 'no');"
                      "__scene.getText(t)"),
            "xy<");
  // Runs can also be written to a created node that has not been put into the scene.
  EXPECT_EQ(eval(doc, "var n = __scene.create('text'); __scene.setTextRuns(n, JSON.stringify([{text:'a',fill:'red'},{text:'b'}]));"
                      "__scene.getText(n)"),
            "ab");
}

// Boxes are in the element's own coordinates. The group spans x from 10 to 110 and y from 20 to
// 110, giving [10,20,100,90]; its translate(100 100) would otherwise show in the first two
// numbers.
TEST_F(SceneObject, BoxesIgnoreTransformsAndMeasureTextAsOneLine) {
  ScriptScene doc(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"g\" transform=\"translate(100 100)\">"
      "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/><rect x=\"100\" y=\"100\" width=\"10\" height=\"10\"/></g>"
      "<g id=\"empty\"/><text id=\"end\" x=\"100\" y=\"50\" text-anchor=\"end\" style=\"font-size: 48px\">Wide</text>"
      "<text id=\"mid\" x=\"100\" y=\"50\" text-anchor=\"middle\" font-size=\"\" style=\"font-size:48px\">Wide</text>"
      "</svg>");
  EXPECT_EQ(eval(doc, "JSON.stringify(__scene.bbox(__scene.firstChild(__scene.getElementById('g'))))"), "[10,20,30,40]");
  EXPECT_EQ(eval(doc, "JSON.stringify(__scene.bbox(__scene.getElementById('g')))"), "[10,20,100,90]");
  EXPECT_EQ(eval(doc, "JSON.stringify(__scene.bbox(__scene.getElementById('empty')))"), "[0,0,0,0]");
  // With the anchor at the end, the right edge must fall on x = 100. The width above 48, one font
  // size, shows that the size in the style attribute was used.
  EXPECT_EQ(eval(doc, "var b = __scene.bbox(__scene.getElementById('end')); Math.abs(b[0] + b[2] - 100) < 1e-9 && b[2] > 48"),
            "true");
  // With a middle anchor the centre falls on 100. The equal widths show that the empty font-size
  // attribute does not override the 48px in the style.
  EXPECT_EQ(eval(doc, "var e = __scene.bbox(__scene.getElementById('end')), m = __scene.bbox(__scene.getElementById('mid'));"
                      "Math.abs(m[0] + m[2] / 2 - 100) < 1e-9 && Math.abs(m[2] - e[2]) < 1e-9"),
            "true");
  // A box is computed for a pending rect as well, from the attributes set so far.
  EXPECT_EQ(eval(doc, "var r = __scene.create('rect'); __scene.setAttr(r, 'x', '1'); __scene.setAttr(r, 'y', '2');"
                      "__scene.setAttr(r, 'width', '3'); __scene.setAttr(r, 'height', '4'); JSON.stringify(__scene.bbox(r))"),
            "[1,2,3,4]");
  // The C++ entry point must agree with what scripts see. The markup has no white space between
  // its tags, so children[0] is the group "g".
  double x = 0, y = 0, w = 0, h = 0;
  script_bbox(*doc.scene, doc.scene->svg_root()->children[0].id, &x, &y, &w, &h);
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({10, 20, 100, 90}));
}

// text_layout_box answers only for a text element with content. The group gets an empty box
// although it contains a text, unlike the script's bbox, which gathers the children of a group.
TEST_F(SceneObject, OnlyATextHasALaidOutBoxAndSpacesGiveItALine) {
  ScriptScene doc(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"spaces\" x=\"10\" y=\"50\" font-size=\"20\">   </text>"
      "<text id=\"empty\" x=\"10\" y=\"50\"/><g id=\"g\"><text x=\"0\" y=\"0\">Wide</text></g>"
      "<rect id=\"r\" width=\"5\" height=\"5\"/></svg>");
  // A missing id fails the test but still yields a box of zeros, so the callers can index the four
  // values without a null node being read.
  const auto box_of = [&doc](const char* id) {
    const Node* node = find_element_by_id(doc.scene->root, id);
    EXPECT_NE(node, nullptr) << id;
    const TextLayoutBox box = node ? text_layout_box(*doc.scene, node->id) : TextLayoutBox{};
    return std::vector<double>{box.x, box.y, box.width, box.height};
  };
  // The values are x, top, width and height. The text's y of 50 is its baseline, so it must lie
  // between the top and the bottom of the line.
  const std::vector<double> spaces = box_of("spaces");
  EXPECT_EQ(spaces[0], 10);
  EXPECT_GT(spaces[2], 0) << "spaces have advances";
  EXPECT_LT(spaces[1], 50) << "the line rises above the baseline";
  EXPECT_GT(spaces[1] + spaces[3], 50) << "and falls below it";
  // A group's or a shape's script box is not a laid-out text.
  for (const char* none : {"empty", "g", "r"}) EXPECT_EQ(box_of(none), std::vector<double>(4, 0)) << none;
}

// A 100 × 100 PNG whose top-left pixel is half-transparent red, the rest blue.
std::string png_data_url() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before its pixel memory is touched directly, and the mark_dirty call
  // after the write so that it does not go on using older contents.
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  // The word holds alpha, red, green and blue from the high byte down. Alpha 0x80 with a
  // premultiplied red of 0x80 reads back as red 128 * 255 / 128 = 255 and alpha 128 / 255 =
  // 0.50196, the value the raster test expects.
  px[0] = 0x80800000;  // premultiplied half red
  cairo_surface_mark_dirty(s);
  std::string bytes;
  // Cairo hands over the PNG in pieces, so the callback appends each one to "bytes". It captures
  // nothing, because it has to convert to a plain C function pointer, and gets the string through
  // the closure argument.
  cairo_surface_write_to_png_stream(
      s,
      [](void* out, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return "data:image/png;base64," + platform::base64_encode(bytes);
}

// Pixel positions are rounded down, so (0.7, 0.2) is the red corner pixel, and missing coordinates
// mean (0, 0). The image is 100 pixels wide, so 99 is the last valid column and 100 gives null.
TEST_F(SceneObject, RasterQueriesReadPixelsAndPlacement) {
  const std::string url = png_data_url();
  // The same square image is placed in 200 × 100 boxes under three aspect rules. By default it
  // keeps scale 1 and is centred: x = 10 + (200 - 100) / 2 = 60, y = 20. With "none" it is
  // stretched to scales 2 and 1. With "xMinYMax slice" it is scaled by 2 and aligned to the
  // bottom: y = 20 + 100 - 200 = -80.
  ScriptScene doc("<svg xmlns=\"http://www.w3.org/2000/svg\"><image id=\"i\" x=\"10\" y=\"20\" width=\"200\" height=\"100\" href=\"" +
                  url + "\"/><image id=\"none\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" preserveAspectRatio=\"none\" href=\"" +
                  url + "\"/><image id=\"slice\" x=\"10\" y=\"20\" width=\"200\" height=\"100\" preserveAspectRatio=\"xMinYMax slice\" href=\"" +
                  url + "\"/><image id=\"zero\" width=\"0\" height=\"10\" href=\"" + url +
                  "\"/><rect id=\"rect\" width=\"5\" height=\"5\"/><circle id=\"c\" cx=\"110\" cy=\"70\" r=\"20\"/></svg>");
  // rasterMatrix returns twelve numbers: first the matrix from the scene to the pixels, then its
  // inverse, which slice(6) picks out. A box of zero width has no such inverse and gives null.
  // rasterAverage takes scene coordinates: the rect at (70, 30) covers pixels from (10, 10), clear
  // of the red corner.
  struct Case {
    const char* call;
    const char* value;
  } cases[] = {
      {"rasterSize(I('i'))", "[100,100]"},
      {"rasterSize(I('rect'))", "null"},
      {"rasterPixel(I('i'), 0.7, 0.2)", "[255,0,0,0.5019607843137255]"},
      {"rasterPixel(I('i'), 2.7, 3.2)", "[0,0,255,1]"},
      {"rasterPixel(I('i'))", "[255,0,0,0.5019607843137255]"},
      {"rasterPixel(I('i'), -1, 0)", "null"},
      {"rasterPixel(I('i'), 100, 0)", "null"},
      {"rasterMatrix(I('i'))", "[1,0,0,1,-60,-20,1,0,0,1,60,20]"},
      {"rasterMatrix(I('none')).slice(6)", "[2,0,0,1,0,0]"},
      {"rasterMatrix(I('slice')).slice(6)", "[2,0,0,2,10,-80]"},
      {"rasterMatrix(I('zero'))", "null"},
      {"rasterAverage(I('i'), JSON.stringify({rect:[70, 30, 20, 20]}))", "[0,0,255,1]"},
      {"rasterAverage(I('i'), JSON.stringify({rect:[70, 30, 20]}))", "null"},
      {"rasterAverage(I('i'), JSON.stringify({node: I('c'), samples: 0}))", "[0,0,255,1]"},
      {"rasterAverage(I('i'), '[]')", "null"},
  };
  for (const Case& c : cases) {
    // Each run has its own globals, so the helper "I" is defined again in every script.
    EXPECT_EQ(eval(doc, std::string("function I(n) { return __scene.getElementById(n); } JSON.stringify(__scene.") +
                            c.call + ")"),
              c.value)
        << c.call;
  }
}

// The object model's document size and layer list over the documents
// scripts meet: the editor's own layers, Inkscape's (read as the editor reads
// a file), a raster document's paths, whose size only the caller knows.
TEST_F(SceneObject, TheDocumentTellsItsSizeAndLayers) {
  // The size is given in millimetres, but the expected 210x297 is that of the viewBox. The layers
  // stand bottom first in the file, while the script lists them top first, with the "&amp;" of the
  // label decoded.
  const std::string inkscape =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" width=\"210mm\" height=\"297mm\" "
      "viewBox=\"0 0 210 297\" version=\"1.1\" id=\"svg5\">"
      "<sodipodi:namedview id=\"namedview7\" inkscape:current-layer=\"layer3\"/><defs id=\"defs2\"/>"
      "<g inkscape:label=\"Background\" inkscape:groupmode=\"layer\" id=\"layer1\">"
      "<rect style=\"fill:#ff0000\" id=\"rect1\" width=\"50\" height=\"40\" x=\"10\" y=\"10\"/></g>"
      "<g inkscape:groupmode=\"layer\" id=\"layer2\" inkscape:label=\"Shapes &amp; Lines\">"
      "<circle id=\"path1\" cx=\"100\" cy=\"100\" r=\"20\"/></g>"
      "<g inkscape:groupmode=\"layer\" id=\"layer3\" inkscape:label=\"Text\"/></svg>";
  struct Case {
    const char* what;
    std::string svg;
    // Carries the size the caller knows; the 640 and 480 are used where the SVG itself states
    // none. Without either, the document reports 0x0.
    JsxRunPlace place;
    bool vector;  // read as the vector editor reads a file
    const char* seen;
  } cases[] = {
      {"the editor's layers", kLayeredDocument, {}, true, "400x300 [\"Layer 1\"]"},
      {"Inkscape's layers, top first", inkscape, {}, true, "210x297 [\"Text\",\"Shapes & Lines\",\"Background\"]"},
      {"a raster document's paths", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", {"", 640, 480}, false,
       "640x480 []"},
      {"no size anywhere", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", {}, false, "0x0 []"},
  };
  for (const Case& c : cases) {
    ScriptScene doc(c.svg);
    // Must come before the run, which reads the layers from the scene as it finds it.
    if (c.vector) identify_layers(*doc.scene, {});
    doc.place = c.place;
    EXPECT_EQ(eval(doc, "var d = app.activeDocument; d.width + 'x' + d.height + ' ' +"
                        " JSON.stringify(d.layers.map(function (l) { return l.name; }))"),
              c.seen)
        << c.what;
  }
}

// Request kinds 0, 1 and 2 come from alert, confirm and prompt. The run waits for each answer, so
// "asked" holds the requests in script order.
TEST_F(SceneObject, DialogAndPhotoBridgesPassTheHostsAnswers) {
  std::vector<DialogRequest> asked;
  set_dialog_host([&](const DialogRequest& q) {
    asked.push_back(q);
    if (q.kind == 1) return DialogResponse{false, false, ""};
    // For a prompt the second member tells an empty answer from a cancelled one: true gives the
    // script "", false gives it null.
    if (q.kind == 2 && q.message == "empty") return DialogResponse{true, true, ""};
    return DialogResponse{true, false, ""};
  });
  // The bytes ff fe are not valid UTF-8, so they cannot become a script string. The script then
  // gets a JSON error object in place of the reply, while a readable reply is passed on unchanged.
  set_divuz_host([](const std::string& request) {
    return request == "bad" ? std::string("\xff\xfe") : "{\"echo\":" + request + "}";
  });
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run(
      "alert(); JSON.stringify([confirm('sure?'), prompt('empty', 'd'), prompt('cancel', 'x'),"
      " __PS_host.call('bad'), __PS_host.call('1'), typeof photoshop])");
  ASSERT_TRUE(r.ok) << r.error;
  // The replies are strings inside a JSON list, so their own quotes appear escaped once more.
  EXPECT_EQ(r.value, "[false,\"\",null,\"{\\\"ok\\\":false,\\\"error\\\":\\\"the host reply could not be decoded\\\"}\","
                     "\"{\\\"echo\\\":1}\",\"object\"]");
  ASSERT_EQ(asked.size(), 4u);
  // alert() without an argument asks with an empty message, not with the word "undefined".
  EXPECT_EQ(asked[0].kind, 0);
  EXPECT_EQ(asked[0].message, "");
  EXPECT_EQ(asked[2].default_text, "d");
  EXPECT_EQ(asked[3].message, "cancel");
}

// A dialog's event loop may start another run, which sets and clears the
// hosts of its own window: the run waiting on the dialog keeps its own.
TEST_F(SceneObject, ARunKeepsTheHostsItStartedWithUntilItEnds) {
  const struct {
    const char* what;
    bool install_others;
    const char* next_run_sees;
  } cases[] = {
      {"hosts cleared during the dialog", false, "undefined,undefined"},
      {"other hosts installed during the dialog", true, "photo from later,files from later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Installed again for each case, because the dialog below replaces or clears both hosts.
    set_divuz_host([](const std::string& request) { return "photo for " + request; });
    set_file_host([](const std::string& request) { return "files for " + request; });
    // Runs while the script is held inside alert(), which stands in for another run changing the
    // hosts. An empty ScriptPhotoHost or ScriptFileHost clears the host.
    set_dialog_host([&c](const DialogRequest&) {
      set_divuz_host(c.install_others ? ScriptPhotoHost([](const std::string&) { return std::string("photo from later"); })
                                      : ScriptPhotoHost());
      set_file_host(c.install_others ? ScriptFileHost([](const std::string&) { return std::string("files from later"); })
                                     : ScriptFileHost());
      return DialogResponse{true, false, ""};
    });
    ScriptScene doc(kLayeredDocument);
    // Both calls come after the alert, when the hosts have already been changed, and must still
    // reach the ones present when the run began.
    EXPECT_EQ(eval(doc, "alert('wait'); [__PS_host.call('a'), __Wexo_files.call('b')].join(',')"), "photo for a,files for b");
    // A new run picks up the hosts as they are now. With none installed the bridge objects are not
    // defined at all, so the script tests typeof before calling them.
    EXPECT_EQ(eval(doc, "[typeof __PS_host === 'object' ? __PS_host.call('c') : typeof __PS_host,"
                        " typeof __Wexo_files === 'object' ? __Wexo_files.call('d') : typeof __Wexo_files].join(',')"),
              c.next_run_sees);
  }
}

}  // namespace
}  // namespace svgscene::testing
