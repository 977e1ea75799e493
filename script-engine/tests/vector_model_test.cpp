// The vector object model as its users write scripts: each script's result
// is checked in the document, and its one undo step restores the file.

#include <gtest/gtest.h>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/base64.h"
#include "script_support.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/layers.h"

namespace svgscene::testing {
namespace {

// Three layers as Inkscape writes them: labels, no titles, hidden by style.
const char* const kInkscapeDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
    " width=\"200\" height=\"100\">"
    "<g inkscape:groupmode=\"layer\" id=\"layer1\" inkscape:label=\"Back\"><rect id=\"a\" x=\"0\" y=\"0\" width=\"10\""
    " height=\"10\"/></g>"
    "<g inkscape:groupmode=\"layer\" id=\"layer2\" inkscape:label=\"Middle\" style=\"display:inline\">"
    "<path id=\"p\" d=\"M10 20 L30 20 L30 40 Z\" fill=\"#00ff00\"/></g>"
    "<g inkscape:groupmode=\"layer\" id=\"layer3\" inkscape:label=\"Front\"/></svg>";

// The settings outlive a test, so each one starts by restoring them. A file host left behind by a
// test that stopped early at an ASSERT is dropped here before the next script runs.
class VectorModel : public ::testing::Test {
 protected:
  void SetUp() override { use_source_assets(); }
};

// One script with the traces it must leave. The texts are searched for in the serialized document,
// so they also fix the order and form of attributes, not just their values.
struct Case {
  const char* what;
  const char* svg;
  const char* script;
  const char* value;                   // the script's last value; null: not checked
  std::vector<const char*> in_file;    // each must be in the document afterwards
  // Texts that must be gone or must never appear, such as an old name or an attribute the script
  // should not have added.
  std::vector<const char*> not_in_file;
};

// Runs the case's script (one undo step) and checks its value and the
// document afterwards.
JsxResult run_case(ScriptScene& doc, const Case& c) {
  // The scene is left as the script made it, so the caller can go on to examine the history or
  // undo the step.
  JsxResult r = doc.run(c.script, "Run Script");
  EXPECT_TRUE(r.ok) << c.what << ": " << r.error;
  // A null value is for scripts that end in an assignment, where only the effect on the file
  // matters.
  if (c.value) EXPECT_EQ(r.value, c.value) << c.what;
  const std::string after = doc.scene->to_xml();
  // A missing text prints the whole document, since the fault is usually a slightly different form
  // of the same markup.
  for (const char* text : c.in_file) EXPECT_NE(after.find(text), std::string::npos) << c.what << ": " << text << "\n" << after;
  for (const char* text : c.not_in_file) EXPECT_EQ(after.find(text), std::string::npos) << c.what << ": " << text;
  return r;
}

// A script that must fail, with the beginning of the sentence the user reads.
struct Refusal {
  const char* script;
  const char* error;  // the start of the run's error
};

// Each script, run on its own copy of the document, fails with its sentence.
template <std::size_t N>
void expect_refusals(const char* svg, const Refusal (&refusals)[N]) {
  for (const Refusal& c : refusals) {
    // A fresh scene for each script means that no refusal depends on what an earlier script did.
    ScriptScene doc(svg);
    JsxResult r = doc.run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    // Both sides are cut to the expected length, so the line number a run may add at the end need
    // not be listed.
    EXPECT_EQ(r.error.substr(0, std::string(c.error).size()), c.error) << c.script;
  }
}

// Scripts count y upwards while the file counts it downwards, so the point [10, -20] is written as
// "L10 20". Bounds are left, top, right, bottom: the rect at 10,20 with size 30 by 40 moved by (5,
// -5) has the bounds 15,-25,45,-65.
TEST_F(VectorModel, ScriptsChangeTheDocumentAndOneUndoRestoresIt) {
  // Derived numbers in this table: an opacity of 40 percent is written as 0.4, tracking of 100
  // thousandths at size 20 is a letter-spacing of 2, and gray 50 is half of 255, rounded to 128 or
  // hexadecimal 80. The star with radii 10 and 5 and three points has its first inner corner 60
  // degrees on, at 5 * sin 60 = 4.3301 and -5 * cos 60 = -2.5.
  const Case cases[] = {
      {"Inkscape's layers are the document's layers and take new names, visibility, locks and opacity",
       kInkscapeDocument,
       "var L = app.activeDocument.layers; for (var i = 0; i < L.length; i++) L[i].name = 'Renamed ' + i;"
       "L[1].visible = false; L[2].locked = true; L[0].opacity = 40;"
       "L.length + ':' + L[1].visible + L[2].locked + L[0].opacity + ':' + L.getByName('Renamed 2').name",
       "3:falsetrue40:Renamed 2",
       {"inkscape:label=\"Renamed 0\"", "inkscape:label=\"Renamed 1\"", "inkscape:label=\"Renamed 2\"",
        "style=\"display:none\"", "data-wexo-locked=\"true\"", "opacity=\"0.4\""},
       {"Back", "Middle", "Front"}},
      {"the editor's layers are renamed by their title", kLayeredDocument,
       "var l = app.activeDocument.layers[0]; l.name = 'Art'; l.name", "Art", {"<title>Art</title>"}, {"Layer 1"}},
      {"a new layer on top, named after the others", kLayeredDocument,
       "var l = app.activeDocument.layers.add(); l.pathItems.rectangle(0, 0, 5, 5); "
       "app.activeDocument.layers.length + ' ' + l.name + ' ' + l.pathItems.length",
       "2 Layer 2 1", {"<title>Layer 2</title><rect"}, {}},
      {"a path added and given its points", kLayeredDocument,
       "var p = app.activeDocument.pathItems.add(); p.setEntirePath([[0, 0], [10, -20], [30, 0]]); p.closed = true;"
       "p.filled = true; p.stroked = false; p.pathPoints.length + ' ' + p.pathPoints[1].anchor",
       "3 10,-20", {"fill=\"#000000\" stroke=\"none\" d=\"M0 0 L10 20 L30 0 Z\""}, {}},
      {"curved points through their direction handles", kLayeredDocument,
       "var p = app.activeDocument.pathItems.add(); p.setEntirePath([[0, 0], [100, 0]]);"
       "var q = p.pathPoints[0]; q.rightDirection = [0, -50]; p.pathPoints[1].leftDirection = [100, -50];"
       "p.pathPoints[1].pointType", "PointType.SMOOTH", {"d=\"M0 0 C0 50 100 50 100 0\""}, {}},
      {"an anchor moved takes its handles along", kInkscapeDocument,
       "var p = app.activeDocument.pathItems.getByName('p'); p.pathPoints[0].anchor = [0, 0];"
       "p.pathPoints.length", "3", {"d=\"M0 0 L30 20 L30 40 Z\""}, {"M10 20"}},
      {"shapes: rounded rectangle, polygon and star", kLayeredDocument,
       "var d = app.activeDocument; d.pathItems.roundedRectangle(-10, 10, 40, 20, 4, 3);"
       "d.pathItems.polygon(50, -50, 10, 4); d.pathItems.star(0, 0, 10, 5, 3); d.pathItems.length",
       "5", {"rx=\"4\" ry=\"3\"", "d=\"M50 40 L60 50 L50 60 L40 50 Z\"", "M0 -10 L4.3301 -2.5 L8.6603 5"}, {}},
      {"colours: CMYK, gray, spot and a real gradient", kLayeredDocument,
       "var d = app.activeDocument; var a = d.pathItems.rectangle(0, 0, 5, 5);"
       "var c = new CMYKColor(); c.cyan = 100; a.fillColor = c;"
       "var g = new GrayColor(); g.gray = 50; a.strokeColor = g; a.strokeWidth = 2;"
       "var s = new SpotColor(); s.spot = new Spot(); s.spot.color.green = 128; d.pathItems.rectangle(0, 0, 1, 1).fillColor = s;"
       "var gr = new Gradient(); var s0 = gr.gradientStops.add(); s0.rampPoint = 0; var s1 = gr.gradientStops.add();"
       "s1.rampPoint = 100; s1.color.blue = 255; var gc = new GradientColor(); gc.gradient = gr;"
       "d.pathItems.ellipse(0, 0, 4, 4).fillColor = gc; var n = new NoColor(); a.filled + ' ' + a.fillColor.green",
       "true 255", {"fill=\"#00ffff\"", "stroke=\"#808080\" stroke-width=\"2\"", "fill=\"#008000\"", "fill=\"url(#",
                   "<linearGradient"}, {}},
      {"text: point, area and along a path, with character attributes", kInkscapeDocument,
       "var d = app.activeDocument; var t = d.textFrames.pointText([10, -20]); t.contents = 'Hi';"
       "var a = t.textRange.characterAttributes; a.size = 20; a.tracking = 100; a.textFont = {family: 'Serif'};"
       "var c = new RGBColor(); c.red = 255; a.fillColor = c;"
       "var along = d.textFrames.pathText(d.pathItems.getByName('p')); along.contents = 'On';"
       "d.textFrames.areaText(d.pathItems.getByName('p')).contents = 'Box';"
       "[t.kind, along.kind, d.textFrames.length, a.size, a.tracking].join(' ')",
       "TextType.POINTTEXT TextType.PATHTEXT 3 20 100",
       {"font-size=\"20\"", "letter-spacing=\"2\"", "font-family=\"Serif\"", "<textPath href=\"#p\">On</textPath>",
        ">Hi</text>", ">Box</text>"}, {}},
      {"transforms, duplicates, moves and bounds", kLayeredDocument,
       "var d = app.activeDocument; var r = d.pathItems.getByName('r'); r.translate(5, -5);"
       "var b = r.geometricBounds; var v = r.visibleBounds; var copy = r.duplicate(); copy.name = 'copy';"
       "copy.move(d.groupItems.getByName('g'), ElementPlacement.PLACEATBEGINNING); r.position = [0, 0];"
       "r.zOrder(ZOrderMethod.SENDTOBACK); b.join(',') + ' ' + v.join(',') + ' ' + r.position.join(',')",
       "15,-25,45,-65 15,-25,45,-65 0,0",
       {"<circle cx=\"50\" cy=\"50\" r=\"10\"/><rect id=\"copy\"", "<title>Layer 1</title><rect id=\"r\""}, {}},
      {"the selection set by a script", kLayeredDocument,
       "var d = app.activeDocument; d.selection = [d.pathItems.getByName('r')];"
       "d.selection.length + ' ' + d.selection[0].name + ' ' + d.pathItems.getByName('r').selected",
       "1 r true", {}, {}},
  };
  // Layers are numbered from the top, so in the first case L[1] is the middle one that gets
  // display:none, L[2] the lowest that is locked, and L[0] the topmost that becomes translucent.
  for (const Case& c : cases) {
    ScriptScene doc(c.svg);
    const std::string before = doc.scene->to_xml();
    const JsxResult r = run_case(doc, c);
    // Undo is checked only for runs that report a commit. Without one there is no step to take
    // back.
    if (r.committed) {
      // However many writes a script made, they must form exactly one step, since a single undo is
      // expected to restore the file.
      ASSERT_EQ(doc.scene->history.size(), 1u) << c.what;
      doc.scene->undo();
      EXPECT_EQ(doc.scene->to_xml(), before) << c.what;
    }
  }
}

// Paint as Inkscape writes it, in "style", over a presentation attribute
// that says otherwise, and inherited from a layer's style.
const char* const kStyledDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
    " width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
    "<g inkscape:groupmode=\"layer\" id=\"layer1\" inkscape:label=\"Back\" style=\"fill:#123456\">"
    "<rect id=\"kid\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></g>"
    "<g inkscape:groupmode=\"layer\" id=\"layer2\" inkscape:label=\"Front\">"
    "<circle id=\"dot\" cx=\"50\" cy=\"50\" r=\"5\" fill=\"#00ff00\""
    " style=\"fill:#ff0000;fill-opacity:1;stroke:#0000ff;stroke-width:2.5px\"/>"
    "<rect id=\"plain\" x=\"80\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<text id=\"label\" x=\"10\" y=\"90\" style=\"font-size:18px;font-family:Serif;fill:#333333\">Hi</text>"
    "</g></svg>";

// Where both forms are present, the style declaration outranks the attribute. Reading must follow
// that rank, and writing must change the form that is in force, or the new paint would have no
// visible effect.
TEST_F(VectorModel, PaintIsReadAndWrittenAsCssRanksItInTheFormTheFileUsed) {
  // The circle's left visible edge is 50 - 5 - 2.5 / 2 = 43.75, as half the stroke lies outside
  // the shape. The inherited #123456 reads as 18 52 86 and the text's #333333 as 51. The circle's
  // style declares no display, so hiding it adds the attribute instead.
  const Case cases[] = {
      {"the style's paint is read over the attribute", kStyledDocument,
       "var d = app.activeDocument, p = d.pathItems.getByName('dot');"
       "[p.fillColor.typename, p.fillColor.red, p.fillColor.green, p.strokeColor.blue, p.strokeWidth, p.filled,"
       " p.stroked, p.visibleBounds[0]].join(' ')",
       "RGBColor 255 0 255 2.5 true true 43.75", {}, {}},
      {"a recolour changes the style's declaration and leaves the rest", kStyledDocument,
       "var c = new RGBColor(); c.green = 128; app.activeDocument.pathItems.getByName('dot').fillColor = c;",
       nullptr, {"fill=\"#00ff00\" style=\"fill:#008000;fill-opacity:1;stroke:#0000ff;stroke-width:2.5px\""}, {}},
      {"a stroke script sets colour and width where the file keeps them", kStyledDocument,
       "var p = app.activeDocument.pathItems.getByName('dot'), c = new RGBColor(); c.red = 255;"
       "p.strokeColor = c; p.strokeWidth = 4; p.stroked = true;",
       nullptr, {"style=\"fill:#ff0000;fill-opacity:1;stroke:#ff0000;stroke-width:4\""}, {"stroke=\""}},
      {"delete by colour finds the red items whichever form they use", kStyledDocument,
       "var items = app.activeDocument.pathItems, gone = 0;"
       "for (var i = items.length - 1; i >= 0; i--) { var f = items[i].fillColor;"
       " if (f.typename === 'RGBColor' && f.red === 255 && f.green === 0 && f.blue === 0) { items[i].remove(); gone++; } }"
       "gone + ' ' + items.length",
       "2 1", {"id=\"kid\""}, {"id=\"dot\"", "id=\"plain\""}},
      {"an unset fill comes from the layer's style", kStyledDocument,
       "var f = app.activeDocument.pathItems.getByName('kid').fillColor; [f.red, f.green, f.blue].join(' ')", "18 52 86",
       {}, {}},
      {"the editor's attributes stay attributes", kStyledDocument,
       "var p = app.activeDocument.pathItems.getByName('plain'); p.filled = false; p.strokeWidth = 3;",
       nullptr, {"fill=\"none\" stroke-width=\"3\""}, {"id=\"plain\" style"}},
      {"text attributes in the style", kStyledDocument,
       "var a = app.activeDocument.textFrames.getByName('label').textRange.characterAttributes; var s = a.size;"
       "a.size = 30; s + ' ' + a.textFont.family + ' ' + a.fillColor.red",
       "18 Serif 51", {"style=\"font-size:30;font-family:Serif;fill:#333333\""}, {}},
      {"hidden by the style's display", kStyledDocument,
       "var p = app.activeDocument.pathItems.getByName('dot'); p.hidden = true; p.hidden", "true",
       {"stroke-width:2.5px\" display=\"none\""}, {}},
  };
  // The deleting script walks backwards because the list shrinks with each removal. It takes the
  // circle and the plain rect, and the one item left is the rect that inherits its layer's colour.
  for (const Case& c : cases) {
    ScriptScene doc(c.svg);
    run_case(doc, c);
  }
}

// Moves, turns and scalings compose: each works about the item's bounds as
// they are after the ones before it.
TEST_F(VectorModel, TransformsComposeAboutTheCurrentBounds) {
  // The rect starts with the bounds 10,-20,40,-60. Moved by 100 its centre is (125, -40), and a
  // quarter turn about it swaps 30 by 40 into 40 by 30: 105 to 145 across and -25 to -55 down.
  // Turning about the old centre would give other numbers.
  const struct {
    const char* script;
    const char* value;  // the rect's geometricBounds afterwards
  } cases[] = {
      {"r.translate(100, 0); r.rotate(90);", "105,-25,145,-55"},
      {"r.rotate(90); r.translate(100, 0); r.rotate(-90);", "110,-20,140,-60"},
      {"r.translate(0, -50); r.resize(200, 50);", "-5,-80,55,-100"},
      {"r.resize(50, 50, true, true, true, true, 50, Transformation.TOPLEFT);", "10,-20,25,-40"},
      {"r.rotate(180, true, true, true, true, Transformation.BOTTOMRIGHT);", "40,-60,70,-100"},
  };
  for (const auto& c : cases) {
    // Each case starts from the untouched rect, so only the transforms of its own script are
    // composed.
    ScriptScene doc(kLayeredDocument);
    // The script's last expression reads the bounds back through the model, so reading has to take
    // the new transforms into account as well.
    JsxResult r = doc.run(std::string("var r = app.activeDocument.pathItems.getByName('r');") + c.script +
                          "r.geometricBounds.join(',')");
    ASSERT_TRUE(r.ok) << c.script << ": " << r.error;
    // Scaling to 200 and 50 percent about the centre (25, -90) makes 30 by 40 into 60 by 20, hence
    // -5,-80,55,-100. With a named corner that corner stays fixed: a half turn about the bottom
    // right one at (40, -60) gives 40,-60,70,-100.
    EXPECT_EQ(r.value, c.value) << c.script;
  }
  ScriptScene doc(kLayeredDocument);
  JsxResult r = doc.run("app.activeDocument.pathItems.getByName('r').rotate(10, true, true, true, true, 'MIDDLE')");
  // The expected beginning is 46 characters long and ends just before the value that was passed,
  // whose printed form is left open.
  EXPECT_EQ(r.error.substr(0, 46), "TypeError: rotate needs a Transformation, not ");
}

// Members scripts assign as often as they read: each assignment changes the
// document, or throws a sentence naming the member.
TEST_F(VectorModel, WritableMembersChangeTheDocumentOrSayWhyNot) {
  // In the resize case a null height takes over the 50 percent given for the width, so 30 by 40
  // becomes 15 by 20. In the zOrder case pageItems counts from the back: the layer holds two
  // items, so index 1 is the front and index 0 the back.
  const Case cases[] = {
      {"left, top, width and height move and scale the item", kLayeredDocument,
       "var r = app.activeDocument.pathItems.getByName('r'); r.left = 0; r.top = 0; r.width = 60; r.height = 20;"
       "[r.left, r.top, r.width, r.height].join(' ')", "0 0 60 20", {}, {}},
      {"a point made a corner loses its handles", kLayeredDocument,
       "var p = app.activeDocument.pathItems.add(); p.setEntirePath([[0, 0], [100, 0]]);"
       "p.pathPoints[0].rightDirection = [0, -50]; p.pathPoints[1].leftDirection = [100, -50];"
       "p.pathPoints[0].pointType = PointType.CORNER; p.pathPoints[1].pointType = PointType.CORNER; p.pathPoints[0].pointType",
       "PointType.CORNER", {"d=\"M0 0 L100 0\""}, {" C"}},
      {"a text's range writes its contents", kLayeredDocument,
       "var t = app.activeDocument.textFrames.add(); t.textRange.contents = 'Caption'; t.contents", "Caption",
       {">Caption</text>"}, {}},
      {"null for a side keeps the proportions", kLayeredDocument,
       "var r = app.activeDocument.pathItems.getByName('r'); r.resize(50, null); [r.width, r.height].join(' ')", "15 20",
       {}, {}},
      {"enumerations print by name and compare with ==", kLayeredDocument,
       "var t = app.activeDocument.textFrames.add(); [String(ZOrderMethod.BRINGTOFRONT), String(t.kind),"
       " t.kind == TextType.POINTTEXT, t.kind === TextType.POINTTEXT, 'kind ' + t.kind, String(app.activeDocument.layers[0]),"
       " String(t.typename),"
       " String(new RGBColor())].join(' | ')",
       "ZOrderMethod.BRINGTOFRONT | TextType.POINTTEXT | true | true | kind TextType.POINTTEXT | [Layer Layer 1] | TextFrame |"
       " [RGBColor]", {}, {}},
      {"names of an enumeration's members still place items", kLayeredDocument,
       "var r = app.activeDocument.pathItems.getByName('r'); r.zOrder(ZOrderMethod.BRINGTOFRONT);"
       "var front = app.activeDocument.layers[0].pageItems[1].name; r.zOrder('SENDTOBACK');"
       "front + ' ' + app.activeDocument.layers[0].pageItems[0].name", "r r", {}, {}},
      {"new items go into the layer made active", kInkscapeDocument,
       "var d = app.activeDocument; d.activeLayer = d.layers.getByName('Back'); d.pathItems.rectangle(0, 0, 5, 5).name = 'in';"
       "d.activeLayer.name", "Back", {"height=\"10\"/><rect id=\"in\""}, {}},
  };
  // These cases check the value and the text only; undoing such scripts is covered by the first
  // test of this fixture.
  for (const Case& c : cases) {
    ScriptScene doc(c.svg);
    run_case(doc, c);
  }
  // The sentences tell several situations apart: a member that is not offered at all, one that can
  // only be read, one that is a method, and a value that is out of range or of the wrong kind. A
  // plain JavaScript object would accept such an assignment silently, and the script would go on
  // as if it had worked.
  const Refusal refusals[] = {
      {"app.activeDocument.pathItems.getByName('r').pathPoints[0].pointType = PointType.SMOOTH",
       "TypeError: PathPoint.pointType is not available in Korvi: set leftDirection and rightDirection"},
      {"app.activeDocument.pathItems.getByName('r').width = -4", "RangeError: width cannot be negative: -4"},
      {"app.activeDocument.activeLayer = app.activeDocument.pathItems[0]", "TypeError: activeLayer takes a layer of the document"},
      {"app.activeDocument.saveAs(new File('/tmp/a.ai'), new IllustratorSaveOptions())",
       "TypeError: Document.saveAs is not available in Korvi: Illustrator files are not written"},
      // Writes to members the model does not offer, on each of its objects.
      {"app.activeDocument.rulerOrigin = [0, 0]", "TypeError: Document.rulerOrigin is not a member Korvi offers"},
      {"app.activeDocument.layers[0].blendingMode = 1", "TypeError: Layer.blendingMode is not a member Korvi offers"},
      {"app.activeDocument.pathItems[0].blendingMode = 1", "TypeError: PathItem.blendingMode is not a member Korvi offers"},
      {"app.activeDocument.groupItems[0].clipped = true", "TypeError: GroupItem.clipped is not a member Korvi offers"},
      {"app.activeDocument.textFrames.add().textRange.justification = 1",
       "TypeError: TextRange.justification is not a member Korvi offers"},
      {"app.activeDocument.textFrames.add().textRange.characterAttributes.leading = 1",
       "TypeError: CharacterAttributes.leading is not a member Korvi offers"},
      {"app.activeDocument.pathItems[0].pathPoints[0].selected = 1", "TypeError: PathPoint.selected is not a member Korvi offers"},
      {"app.activeDocument.artboards[0].rulerOrigin = [0, 0]", "TypeError: Artboard.rulerOrigin is not a member Korvi offers"},
      {"app.activeDocument.width = 10", "TypeError: Document.width is read-only"},
      {"app.activeDocument.pathItems[0].area = 10", "TypeError: PathItem.area is read-only"},
      {"app.activeDocument.pathItems[0].remove = 10", "TypeError: PathItem.remove is a method, not a value one sets"},
      {"app.activeDocument.pathItems.selected = 1", "TypeError: pathItems.selected is not a member Korvi offers"},
      {"app.activeDocument.layers.current = 1", "TypeError: layers.current is not a member Korvi offers"},
      {"app.userInteractionLevel = 1", "TypeError: Application.userInteractionLevel is not a member Korvi offers"},
      {"new RGBColor().alpha = 1", "TypeError: RGBColor.alpha is not a member Korvi offers"},
      {"new RGBColor().typename = 'CMYKColor'", "TypeError: RGBColor.typename is read-only"},
      {"new GradientColor().typename = 'RGBColor'", "TypeError: GradientColor.typename is read-only"},
      {"new ExportOptionsPNG24().qualitySetting = 1", "TypeError: ExportOptionsPNG24.qualitySetting is not a member Korvi offers"},
      {"new File('/tmp/a').encoding = 'UTF8'", "TypeError: File.encoding is not a member Korvi offers"},
      {"new File('/tmp/a').name = 'b'", "TypeError: File.name is read-only"},
      {"new Folder('/tmp').fsName = '/'", "TypeError: Folder.fsName is read-only"},
      {"app.textFonts[0].name = 'x'", "TypeError: TextFont.name is read-only"},
      {"ZOrderMethod.SIDEWAYS = 1", "TypeError: ZOrderMethod.SIDEWAYS is not a member Korvi offers"},
  };
  // The scripts end at the refused assignment, so what is compared is the sentence for that very
  // member.
  expect_refusals(kLayeredDocument, refusals);
}

// The document's own file, its layers top first, the makers of a layer's
// text and the page as the one artboard.
TEST_F(VectorModel, TheDocumentsFileLayersAndArtboardAreThoseItsUsersExpect) {
  std::vector<nlohmann::json> asked;
  // The host only records what it is asked and agrees, so nothing is written to the path named
  // below.
  set_file_host([&](const std::string& request) {
    asked.push_back(nlohmann::json::parse(request));
    return std::string(R"({"ok":true})");
  });
  ScriptScene doc(kInkscapeDocument);
  // The name and path are given to the run from outside, through place. The scene itself holds
  // neither.
  doc.place.name = "three.svg";
  doc.place.path = "/home/ann/art/three.svg";
  // L is taken before the fourth layer is added and must still give the Front layer at index 0,
  // while a fresh d.layers has Newest there. A loop over a stored list thus keeps its numbering
  // when layers are added.
  JsxResult r = doc.run(
      "var d = app.activeDocument, L = d.layers; d.exportFile(new File(d.path + '/out.png'), ExportType.PNG24);"
      "var t = L[0].textFrames.add(); t.contents = 'Top'; var p = L[2].textFrames.pointText([5, -7]); p.contents = 'Low';"
      "var a = d.artboards[0]; var before = a.artboardRect.join(','); a.artboardRect = [0, 0, 400, -150];"
      "var n = d.layers.add(); n.name = 'Newest';"
      "[d.fullName.fsName, d.fullName.name, d.path, L[0].name, L[2].name, d.layers[0].name, d.layers.length,"
      " L[0].textFrames.length, before, d.artboards.length, a.artboardRect.join(',')].join(' | ')");
  // The host refers to the local vector, so it is removed before an ASSERT can leave the function.
  set_file_host({});
  ASSERT_TRUE(r.ok) << r.error;
  // The page of 200 by 100 reads as the artboard 0,0,200,-100, because its bottom lies below zero
  // in script coordinates. The assigned rectangle reads back in the same form.
  EXPECT_EQ(r.value,
            "/home/ann/art/three.svg | three.svg | /home/ann/art | Front | Back | Newest | 4 | 1 | 0,0,200,-100 | 1 | "
            "0,0,400,-150");
  ASSERT_EQ(asked.size(), 1u);
  // The script built this path from d.path and "/out.png", so it also shows that the folder comes
  // without a trailing slash.
  EXPECT_EQ(asked[0]["path"], "/home/ann/art/out.png");
  const std::string after = doc.scene->to_xml();
  // The point [5, -7] is written as x 5 and y 7. Changing the artboard must update the size and
  // the viewBox together, or the artwork would be scaled.
  for (const char* text : {"inkscape:label=\"Front\"><text", ">Top</text>", "x=\"5\" y=\"7\"", ">Low</text></g>",
                           "width=\"400\" height=\"150\"", "viewBox=\"0 0 400 150\""}) {
    EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after;
  }
  // The scenes made for these scripts have no place set, which is what an unsaved document looks
  // like to a run.
  const Refusal refusals[] = {
      {"app.activeDocument.path", "TypeError: Document.path is not available in Korvi: the document has not been saved"},
      {"app.activeDocument.fullName", "TypeError: Document.fullName is not available in Korvi: the document has not been saved"},
      {"app.activeDocument.artboards.add([0, 0, 10, -10])", "TypeError: artboards.add is not available in Korvi"},
      {"app.activeDocument.artboards[0].artboardRect = [0, 0, -5, -10]",
       "RangeError: artboardRect needs right beyond left and bottom below top"},
  };
  expect_refusals(kInkscapeDocument, refusals);
}

// The Star Burst demo draws where the user draws: in the top layer that is
// not the guides layer, which print, export and the Layers palette leave out.
TEST_F(VectorModel, TheStarBurstDemoDrawsInTheTopLayerAndNeverInTheGuides) {
  // The demo is read from the source tree, so the test follows the script as it stands there and
  // not a copy.
  std::ifstream file(KORVI_SCRIPT_RESOURCES "/illustrator/demo/01_star-burst.jsx");
  const std::string demo{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file that could not be opened gives an empty string. Stopping here names that cause, where
  // otherwise only a count of zero stars would be seen.
  ASSERT_NE(demo.find("pathItems.star"), std::string::npos);
  // The guides layer is recognized by its marks and is locked. It is placed above the art in one
  // case and below it in the other, so its position must not matter.
  const std::string guides =
      "<g id=\"wexo_guides_layer\" data-wexo-locked=\"true\" data-wexo-guides-layer=\"1\"><title>Guides</title></g>";
  const struct {
    const char* what;
    std::string svg;
    const char* layer;  // the title of the layer the stars go into
  } cases[] = {
      {"guides on top", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                        "<g class=\"layer\"><title>Art</title></g>" + guides + "</svg>", "Art"},
      {"guides below two layers", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">" + guides +
                                      "<g class=\"layer\"><title>Back</title></g><g class=\"layer\"><title>Front</title></g></svg>",
       "Front"},
  };
  for (const auto& c : cases) {
    ScriptScene doc(c.svg);
    // The parameters are put in front as a plain variable, and count asks for three stars, the
    // number expected at the end.
    JsxResult r = doc.run("var Wexo_PARAMS = { count: 3 };\n" + demo, "Run Script: Star Burst");
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    // This stays zero if the expected layer is not among those listed, so a missing layer fails
    // the final check as well.
    int stars = 0;
    for (const LayerInfo& layer : list_layers(*doc.scene)) {
      const Node* group = doc.scene->find(layer.id);
      // The pointer is used in the next lines, so a layer that cannot be found ends the test here.
      ASSERT_NE(group, nullptr);
      int paths = 0;
      // Only direct children count, and each match adds 1. The node type is tested first because
      // the tag is meaningful for elements only, and local_name lets a prefixed path count too.
      for (const Node& child : group->children) paths += child.type == NodeType::element && local_name(child.tag) == "path";
      // Stars in another listed layer are reported with its name, which tells more than a wrong
      // total would.
      if (layer.name == c.layer) stars = paths;
      else EXPECT_EQ(paths, 0) << c.what << ": stars in " << layer.name;
    }
    EXPECT_EQ(stars, 3) << c.what << "\n" << doc.scene->to_xml();
  }
}

TEST_F(VectorModel, AnAddedPathDrawsNothingUntilItHasPoints) {
  ScriptScene doc(kLayeredDocument);
  const std::string before = doc.scene->to_xml();
  // The path gets a paint but no points. Until it has some it must neither be counted among the
  // items nor appear in the file.
  JsxResult r = doc.run("var p = app.activeDocument.pathItems.add(); p.filled = true; app.activeDocument.pathItems.length");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "2") << "the rect and the circle only";
  // With the text unchanged there must be no undo step either. A user would otherwise find an undo
  // that does nothing.
  EXPECT_EQ(doc.scene->to_xml(), before);
  EXPECT_FALSE(r.committed);
}

// The window tells a run the name its title shows: "Untitled", the opened
// or saved file's name, or the name New Document gave.
TEST_F(VectorModel, TheDocumentsNameIsTheOneItsWindowShows) {
  // The first member is what the window passes in. The second joins the name read from the active
  // document, the name read from the documents list, and whether it is a real string.
  const struct {
    const char* window_shows;
    const char* seen;
  } cases[] = {
      {"", "Untitled Untitled true"},
      {"shapes.svg", "shapes.svg shapes.svg true"},
      {"Poster \u2013 draft.svg", "Poster \u2013 draft.svg Poster \u2013 draft.svg true"},
      {"Untitled-2", "Untitled-2 Untitled-2 true"},
  };
  for (const auto& c : cases) {
    ScriptScene doc(kLayeredDocument);
    // An empty name stands for a window that has none to tell, and the model then answers
    // "Untitled".
    doc.place.name = c.window_shows;
    // typeof is checked because a String object would print the same text and yet fail comparisons
    // with === in scripts.
    const JsxResult r = doc.run(
        "var d = app.activeDocument; [d.name, app.documents[0].name, typeof d.name === 'string'].join(' ')");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, c.seen) << c.window_shows;
  }
}

TEST_F(VectorModel, DocumentsListsEveryOpenWindowWithTheRunsOwnFirst) {
  // The host answers the question about open documents with two names and refuses anything else,
  // so an unexpected request would show up as an error.
  set_file_host([](const std::string& request) {
    return nlohmann::json::parse(request).contains("documents") ? std::string(R"({"ok":true,"others":["Scan.png","Card"]})")
                                                                 : std::string(R"({"ok":false,"error":"unexpected"})");
  });
  ScriptScene doc(kLayeredDocument);
  doc.place.name = "Poster.svg";
  // The length is 3: the run's own document and the two the host names. Comparing with === shows
  // that the list holds the active document itself, also when it is found by name, and not a
  // second object for it.
  JsxResult r = doc.run(
      "var l = app.documents; [l.length, l[0] === app.activeDocument, l[1].name, l[2].typename,"
      " l.getByName('Card').name, l.getByName('Poster.svg') === app.activeDocument].join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "3 true Scan.png Document Card true");
  // Another window's document can be listed and named, but its contents cannot be reached from
  // this run.
  r = doc.run("app.documents[2].pathItems.length");
  set_file_host({});
  EXPECT_FALSE(r.ok);
  // The sentence is searched for anywhere in the error, so its surroundings are left open.
  EXPECT_NE(r.error.find("TypeError: Document.pathItems is not available in Korvi: a script works in the document it "
                         "was run on"),
            std::string::npos)
      << r.error;
  // A run without a window lists its own document alone.
  r = doc.run("app.documents.length");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "1");
}

TEST_F(VectorModel, ExportsAndSavesGoToTheFileHostWithTheDocumentsText) {
  // Every request is kept in order, including the refused one, so the test can compare what was
  // sent with what the script asked for.
  std::vector<nlohmann::json> asked;
  set_file_host([&](const std::string& request) {
    asked.push_back(nlohmann::json::parse(request));
    // The refusal depends on the path alone. It lets one script show both the accepted requests
    // and how a refusal reaches it.
    return asked.back()["path"] == "/etc/x.png" ? std::string(R"({"ok":false,"error":"/etc is not a folder scripts may write to"})")
                                                : std::string(R"({"ok":true})");
  });
  ScriptScene doc(kLayeredDocument);
  // The rectangle named "new" is added before the first export, so that its presence in the
  // requests can be checked. The try statement comes last, which makes the caught message the
  // run's value.
  JsxResult r = doc.run(
      "var d = app.activeDocument; d.pathItems.rectangle(0, 0, 5, 5).name = 'new';"
      "var o = new ExportOptionsPNG24(); o.horizontalScale = 200; o.verticalScale = 50; o.transparency = false;"
      "o.antiAliasing = false; o.artBoardClipping = true;"
      "d.exportFile(new File('/tmp/out.png'), ExportType.PNG24, o); d.exportFile(new File('/tmp/out.svg'), ExportType.SVG);"
      "var p = new PDFSaveOptions(); p.compatibility = PDFCompatibility.ACROBAT5;"
      "d.saveAs(new File('/tmp/out.pdf'), p); d.saveAs(new File('/tmp/copy.svg'));"
      "try { d.exportFile(new File('/etc/x.png')); } catch (e) { e.message }");
  // The host is removed before the first ASSERT, as it refers to the local vector.
  set_file_host({});
  ASSERT_TRUE(r.ok) << r.error;
  // The host's own words reach the script as an ordinary exception with the method's name in
  // front, so a script can catch it and go on.
  EXPECT_EQ(r.value, "exportFile: /etc is not a folder scripts may write to");
  // Two exports, two saves and the refused export make five. The size is asserted because the
  // entries are read by index below.
  ASSERT_EQ(asked.size(), 5u);
  // The fourth entry shows that saveAs without options writes SVG, and the last that exportFile
  // without a type writes PNG.
  const char* const formats[] = {"png", "svg", "pdf", "svg", "png"};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i]["format"], formats[i]) << i;
    // The text is sent while the script is still running, so it must already hold the changes the
    // run has not committed yet.
    EXPECT_NE(asked[i]["svg"].get<std::string>().find("id=\"new\""), std::string::npos) << "the run's own changes";
  }
  // Scripts give percentages and the request carries factors: 200 becomes 2 and 50 becomes 0.5,
  // separately for each direction.
  EXPECT_EQ(asked[0]["scale"], 2);
  EXPECT_EQ(asked[0]["scale_y"], 0.5);
  EXPECT_EQ(asked[0]["transparent"], false);
  EXPECT_EQ(asked[0]["antialias"], false);
  EXPECT_EQ(asked[0]["clip_to_artboard"], true);
  // ACROBAT5 means PDF 1.4, and the request carries the 4 after the point.
  EXPECT_EQ(asked[2]["pdf_version"], 4);
  EXPECT_EQ(asked[3]["path"], "/tmp/copy.svg");
  // Without options: the document's size, antialiased on transparency,
  // the artwork's bounds as the options' defaults ask.
  EXPECT_EQ(asked[4]["scale"], 1);
  EXPECT_EQ(asked[4]["scale_y"], 1);
  EXPECT_EQ(asked[4]["transparent"], true);
  EXPECT_EQ(asked[4]["antialias"], true);
  EXPECT_EQ(asked[4]["clip_to_artboard"], false);
}

// What an export draws is what the run may read: a picture the user placed
// and one in the document's folder travel inside the text the window
// draws; a link the script wrote to any other file draws nothing, in the
// run that wrote it and in a later one.
TEST_F(VectorModel, AnExportDrawsOnlyThePicturesTheRunMayRead) {
  korvi::testing::TempDir dir;
  std::filesystem::create_directory(dir / "doc");
  // This file lies next to the document's folder and not inside it. Nothing but the script names
  // it, so neither of the two permissions covers it.
  const std::string secret = (dir / "secret.png").string(), placed = (dir / "placed.png").string();
  // One-pixel pictures, each marked by the bytes after its end.
  std::string png;
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_surface_write_to_png_stream(
      pixel,
      [](void* out, const unsigned char* data, unsigned int n) {
        // The picture arrives in pieces that hold zero bytes, hence the append with a length.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(pixel);
  // A PNG reader stops at the end chunk, so the extra bytes do no harm to the picture. They travel
  // along when the file's bytes are embedded as they are, which tells the three equal pictures
  // apart.
  std::ofstream(secret) << png << "SECRET-BYTES";
  std::ofstream(placed) << png << "PLACED-BYTES";
  std::ofstream(dir / "doc" / "beside.png") << png << "BESIDE-BYTES";
  std::vector<std::string> drawn;
  // Only the document text of each request is kept. That text is all the window has for drawing,
  // so whatever it lacks cannot appear in an export.
  set_file_host([&](const std::string& request) {
    drawn.push_back(nlohmann::json::parse(request)["svg"].get<std::string>());
    return std::string(R"({"ok":true})");
  });
  // Both pictures are in the document before any script runs, which makes them the user's: one by
  // an absolute path outside the folder, the other by a relative link inside it.
  ScriptScene doc("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                  "<g class=\"layer\"><title>Layer 1</title><image href=\"" + placed +
                  "\" width=\"1\" height=\"1\"/><image href=\"beside.png\" width=\"1\" height=\"1\"/></g></svg>");
  doc.place.base_dir = (dir / "doc").string();
  // The same file is linked by its plain path, by a file link and by a relative path, and once
  // more from a style sheet. The last takes another way, since a url() in CSS is not an image's
  // href.
  const std::string link = "var L = app.activeDocument.layers[0].pathItems.rectangle(0, 0, 1, 1);"
                           "function image(href) { var i = __scene.create('image'); __scene.setAttr(i, 'href', href);"
                           " __scene.setAttr(i, 'width', '1'); __scene.setAttr(i, 'height', '1');"
                           " __scene.append(__scene.getElementById('svgcontent'), i); }"
                           "image(" + nlohmann::json(secret).dump() + "); image('file://' + " + nlohmann::json(secret).dump() +
                           "); image('../secret.png');"
                           "var s = __scene.create('style'); __scene.setText(s, 'rect { fill: url(" + secret + "#p) }');"
                           " __scene.append(__scene.getElementById('svgcontent'), s);";
  // Three requests go through the model's methods. The fourth calls the file host directly with
  // the text of toSVG(), so that text must already be free of the refused links.
  const std::string exports = "var d = app.activeDocument; d.exportFile(new File('/tmp/a.png'), ExportType.PNG24);"
                              "d.exportFile(new File('/tmp/a.svg'), ExportType.SVG); d.saveAs(new File('/tmp/a.pdf'), new PDFSaveOptions());"
                              "__Wexo_files.call(JSON.stringify({ path: '/tmp/b.png', format: 'png', svg: d.toSVG() }));";
  // The second round runs the exports alone on the same scene. The links are then part of the
  // document and no longer fresh writes of the run, and they must still draw nothing.
  for (const std::string& script : {link + exports, exports}) {
    SCOPED_TRACE(script);
    // The list is emptied for each round, so that the count of four belongs to this run only.
    drawn.clear();
    JsxResult r = doc.run(script);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(drawn.size(), 4u);
    for (const std::string& text : drawn) {
      // The record of the links a run wrote names them and leads nowhere.
      const std::string svg = std::regex_replace(text, std::regex(" se:script-link=\"[^\"]*\""), "");
      EXPECT_EQ(svg.find("secret"), std::string::npos) << svg;
      EXPECT_EQ(svg.find(placed), std::string::npos) << "the user's picture travels inside the text";
      EXPECT_EQ(svg.find("beside.png"), std::string::npos);
      // The payloads of all embedded pictures are decoded and joined into one string, so the marks
      // can be searched for regardless of which image carried them.
      std::string pictures;
      constexpr std::string_view kData = "data:image/png;base64,";
      // The marks cannot be searched for in the encoded text, as base64 gives other letters
      // depending on where in the data a word begins.
      for (std::size_t at = svg.find(kData); at != std::string::npos; at = svg.find(kData, at + 1)) {
        // The payload runs from the end of the prefix up to the attribute's closing quote.
        const std::size_t from = at + kData.size();
        pictures += platform::base64_decode(svg.substr(from, svg.find('"', from) - from));
      }
      // Both permitted pictures must be present. Without these two checks an export that dropped
      // every image would pass as well.
      EXPECT_NE(pictures.find("PLACED-BYTES"), std::string::npos) << svg;
      EXPECT_NE(pictures.find("BESIDE-BYTES"), std::string::npos) << svg;
      EXPECT_EQ(pictures.find("SECRET-BYTES"), std::string::npos) << svg;
    }
  }
  set_file_host({});
}

TEST_F(VectorModel, SaveAndCloseAreAskedAtOnceAndDoneByTheWindowOnlyAfterARunThatSucceeded) {
  std::vector<nlohmann::json> asked;
  // The host reads this flag at each call, so clearing it later turns the same host into that of a
  // document never saved.
  bool has_file = true;
  // A request is recorded before it is answered, so a refused check is counted too.
  set_file_host([&](const std::string& request) {
    asked.push_back(nlohmann::json::parse(request));
    return has_file ? std::string(R"({"ok":true})")
                    : std::string(R"({"ok":false,"error":"the document has no file yet"})");
  });
  // Each call sends a check at once, so the script can learn of a refusal, and the deed itself
  // follows only when the run has succeeded. In the first case both checks come before both deeds,
  // which keep the order of the calls.
  const struct {
    const char* script;
    bool ok;
    const char* error;
    std::vector<std::string> requests;  // after_run, then "check" or "do", then "save" when it saves first
  } cases[] = {
      {"var d = app.activeDocument; d.save(); d.close(SaveOptions.SAVECHANGES); d.layers.length", true, "",
       {"save check", "close check save", "save do", "close do save"}},
      {"app.activeDocument.close(SaveOptions.DONOTSAVECHANGES)", true, "", {"close check", "close do"}},
      {"app.activeDocument.save(); throw new Error('late')", false, "Error: late", {"save check"}},
      {"app.activeDocument.close(SaveOptions.SAVECHANGES); Promise.resolve().then(function () { throw new Error('later'); })",
       false, "Unhandled promise rejection: Error: later", {"close check save"}},
  };
  // The last case fails in a promise job, after the script's own text has ended without an error.
  // Even so no "do" may follow, so the deeds have to wait for the jobs as well.
  for (const auto& c : cases) {
    // The host and its list serve all cases, so the requests of the previous one are removed
    // first.
    asked.clear();
    ScriptScene doc(kLayeredDocument);
    JsxResult r = doc.run(c.script);
    EXPECT_EQ(r.ok, c.ok) << c.script << " " << r.error;
    if (!c.ok) EXPECT_EQ(r.error.substr(0, std::string(c.error).size()), c.error) << c.script;
    std::vector<std::string> seen;
    for (const nlohmann::json& a : asked) {
      // A request becomes a short phrase: the action named by after_run, "check" or "do", and
      // "save" if the flag is set. That flag may be absent, so it is read with a default, while
      // the other two must be present.
      seen.push_back(a["after_run"].get<std::string>() + (a["check"].get<bool>() ? " check" : " do") +
                     (a.value("save", false) ? " save" : ""));
    }
    // Comparing whole lists checks the order and the number of requests at once, including that
    // nothing follows a failed run.
    EXPECT_EQ(seen, c.requests) << c.script;
  }
  has_file = false;
  asked.clear();
  ScriptScene doc(kLayeredDocument);
  // The refused check must fail the script on the spot, with the host's words after the method's
  // name.
  JsxResult r = doc.run("app.activeDocument.save()");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.substr(0, 40), "Error: save: the document has no file ye");
  EXPECT_EQ(asked.size(), 1u) << "a refused check leaves nothing for after the run";
  set_file_host({});
  // With no file host there is no window to carry out the request, so close() itself has to refuse
  // instead of quietly doing nothing.
  r = doc.run("app.activeDocument.close()");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.substr(0, 58), "TypeError: Document.close is not available in Korvi: this ");
}

TEST_F(VectorModel, BadArgumentsAndMembersKorviCannotHonourThrowSentencesThatNameThem) {
  // These runs have no file host, and still GIF, the zero scale and the PDF version get sentences
  // of their own. Such complaints must come before the one about the missing host, so the script's
  // author learns of the mistake itself. Limits are part of the sentences: 0 to 100 for opacity, 3
  // to 10000 for sides, and above 0 up to 10000 for a scale.
  const Refusal cases[] = {
      {"app.activeDocument.layers[0].opacity = 140", "RangeError: Layer.opacity must lie between 0 and 100, not 140"},
      {"app.activeDocument.layers[0].name = ''", "Error: A layer needs a name."},
      {"var L = app.activeDocument.layers.add(); L.name = 'Layer 1'", "Error: Another layer is named \u201cLayer 1\u201d."},
      {"app.activeDocument.layers[0].remove()", "Error: The last layer cannot be removed."},
      {"app.activeDocument.pathItems.rectangle(0, 0, 'wide', 5)", "TypeError: rectangle must be a number, not wide"},
      {"app.activeDocument.pathItems.polygon(0, 0, 5, 2)", "RangeError: polygon takes 3 to 10000 sides, not 2"},
      {"app.activeDocument.pathItems.add().setEntirePath([[0, 0], [1]])", "TypeError: setEntirePath needs [x, y], not 1"},
      {"app.activeDocument.pathItems.getByName('g')", "Error: No item is named \u201cg\u201d."},
      {"app.activeDocument.exportFile(new File('/tmp/x.png'), ExportType.PNG24)",
       "TypeError: Document.exportFile is not available in Korvi: this run writes no files"},
      {"app.activeDocument.exportFile(new File('/tmp/x.gif'), ExportType.GIF)",
       "TypeError: Document.exportFile is not available in Korvi: ExportType.GIF (PNG24, PNG8, SVG and PDF are written)"},
      {"app.documents.add()", "TypeError: documents.add is not available in Korvi: a script works in the document it was run on"},
      {"app.activeDocument.pathItems[0].fillColor = 'red'", "TypeError: a colour object is needed, not red"},
      {"app.activeDocument.pathItems.getByName('r').strokeWidth = -1", "RangeError: strokeWidth cannot be negative: -1"},
      {"app.activeDocument.selection = [1]", "TypeError: selection takes page items, not 1"},
      {"var o = new ExportOptionsPNG24(); o.verticalScale = 0;"
       "app.activeDocument.exportFile(new File('/tmp/x.png'), ExportType.PNG24, o)",
       "RangeError: verticalScale must lie above 0 and up to 10000, not 0"},
      {"var p = new PDFSaveOptions(); p.compatibility = PDFCompatibility.ACROBAT4;"
       "app.activeDocument.saveAs(new File('/tmp/x.pdf'), p)",
       "TypeError: PDFSaveOptions.compatibility is not available in Korvi: PDF 1.3 (Acrobat 4) is not written; Acrobat 5 "
       "and later are"},
      {"var p = new PDFSaveOptions(); p.compatibility = 7; app.activeDocument.saveAs(new File('/tmp/x.pdf'), p)",
       "TypeError: compatibility needs a PDFCompatibility, not 7"},
      {"new ExportOptionsPNG24().typename = 'ExportOptionsSVG'", "TypeError: ExportOptionsPNG24.typename is read-only"},
  };
  // The sample document suits the table: it has a single layer, which therefore cannot be removed,
  // and its "g" is a group, so looking for that name among the path items finds nothing.
  expect_refusals(kLayeredDocument, cases);
}

}  // namespace
}  // namespace svgscene::testing
