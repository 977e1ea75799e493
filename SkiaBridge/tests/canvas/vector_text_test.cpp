// The text job of the vector facade: attribute commands with their anchor
// rule and re-layout, character and paragraph sets, text-on-path options,
// area text and threads, the palette reports and the live preview. Every
// command is one undo step that undo and redo restore byte for byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/text_measure.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/text/text_editor.h"
#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/scene/number_text.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The text starts at x 10 with no anchor set, which is the left edge that the anchor tests expect
// to keep. The rectangle with nid 2 is the target that is not a text.
const char* kPointText =
    "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"20\">Hello</text>"
    "<rect id=\"r\" data-wexo-nid=\"2\" width=\"5\" height=\"5\"/>";

// An area text 120 wide made by the facade itself, as the text tool makes it.
struct AreaFixture : ModelFixture {
  // The current font and size are set before the text is created, because the new text takes them
  // over. A refused creation leaves nid empty, which a test can assert on before it uses the text.
  AreaFixture() : ModelFixture(in_layer("")) {
    model.setCurrentTextFontFamily("DejaVu Sans");
    model.setCurrentTextFontSize(16);
    nid = model.text().createAreaText(10, 20, 120, 200, false, std::nullopt).value_or("");
  }
  // Looks the node up afresh at each call, so a test does not hold a pointer across an edit that
  // rebuilds the tree.
  const svgscene::Node* text() { return by_nid(nid); }
  // Counts the element children, since each laid-out line is an element. The text has to exist
  // when this is called.
  std::size_t lines() {
    std::size_t n = 0;
    for (const svgscene::Node& child : text()->children) n += child.type == svgscene::NodeType::element;
    return n;
  }
  std::string nid;
};

// Reads the number at the front of an attribute and ignores what follows it, such as a unit.
double number_of(const std::string& text) {
  double v = 0;
  svgscene::parse_leading_number(text, &v);
  return v;
}

TEST(VectorTextAttrs, a_command_names_its_step_and_undo_and_redo_restore_the_text_byte_for_byte) {
  // Each row holds its command as a function of model and nids, so the same row can run on a point
  // text and on an area text, whose layout has to be restored as well.
  struct Case {
    const char* what;
    std::function<bool(WexoSkiaModel&, const std::vector<std::string>&)> run;
    const char* label;
  } cases[] = {
      {"family", [](auto& m, auto& n) { return m.text().setTextAttr(n, "font-family", "DejaVu Serif", false); },
       "Font"},
      {"size", [](auto& m, auto& n) { return m.text().setTextAttrNum(n, "font-size", 30, false); }, "Font Size"},
      {"anchor", [](auto& m, auto& n) { return m.text().setTextAttr(n, "text-anchor", "end", true); }, "Alignment"},
      {"fill", [](auto& m, auto& n) { return m.text().setTextAttr(n, "fill", "#ff0000", true); }, "Fill Color"},
      {"alignment", [](auto& m, auto& n) { return m.text().setTextParaAlign(n, "c"); }, "Alignment"},
      {"reset tracking", [](auto& m, auto& n) { return m.text().resetTextTracking(n); }, "Reset tracking"},
      {"case", [](auto& m, auto& n) { return m.text().setTextCase(n, "upper"); }, "Change Case"},
      {"character set", [](auto& m, auto& n) { return m.text().setTextChar(n, {{"tracking", 50}}); },
       "Text character"},
      {"paragraph set", [](auto& m, auto& n) { return m.text().setTextPara(n, {{"indentLeft", 4}}); },
       "Text paragraph"},
      {"bold and italic", [](auto& m, auto& n) {
         // Two attributes set together still make one step, and its label joins their two names
         // with "and".
         return m.text().setTextAttrs(n, {{"font-weight", "bold"}, {"font-style", "italic"}}, true);
       }, "Font Weight and Font Style"},
  };
  for (const Case& c : cases) {
    for (const bool area : {false, true}) {
      AreaFixture a;
      ModelFixture p(in_layer(kPointText));
      // Both fixtures are built for each pass and the reference picks the one under test, so the
      // code below needs no second branch.
      ModelFixture& f = area ? static_cast<ModelFixture&>(a) : p;
      const std::vector<std::string> nids = {area ? a.nid : "1"};
      const std::string before = *f.model.serializeMaster();
      // The area fixture already has the step that created its text, so the history is compared
      // with this count and not with zero.
      const std::size_t steps = f.model.undoStackLabels().size();
      ASSERT_TRUE(c.run(f.model, nids)) << c.what;
      const std::string after = *f.model.serializeMaster();
      // Without this check a command that recorded a step but changed nothing would pass the undo
      // and redo comparisons below.
      EXPECT_NE(after, before) << c.what;
      ASSERT_EQ(f.model.undoStackLabels().size(), steps + 1) << c.what;
      EXPECT_EQ(f.model.undoLabel(), c.label) << c.what;
      ASSERT_TRUE(f.model.undo());
      EXPECT_EQ(*f.model.serializeMaster(), before) << c.what << (area ? " (area)" : "");
      ASSERT_TRUE(f.model.redo());
      EXPECT_EQ(*f.model.serializeMaster(), after) << c.what << (area ? " (area)" : "");
    }
  }
}

TEST(VectorTextAttrs, refusals_write_nothing_and_leave_no_step) {
  ModelFixture f(in_layer(kPointText));
  const std::string before = *f.model.serializeMaster();
  VectorText& t = f.model.text();
  // No text among the nids, even for a plain attribute on every element.
  EXPECT_FALSE(t.setTextAttr({"2"}, "font-family", "Serif", false));
  // The numeric form refuses in the same way, also when an unknown nid stands beside the
  // rectangle.
  EXPECT_FALSE(t.setTextAttrNum({"2", "99"}, "font-size", 12, false));
  // Names scripts could use to reach event handlers or to break the markup.
  for (const char* name : {"onclick", "ONLOAD", "xlink:onload", "fill\"", "a b", "style;x", "font size", ""}) {
    // The text is a valid target here, so the refusal comes from the name alone. The list covers
    // handlers in lower and upper case, one behind a namespace prefix, characters that would end
    // the name in markup, and the empty name.
    EXPECT_FALSE(t.setTextAttr({"1"}, name, "x", true)) << name;
    EXPECT_FALSE(t.setTextAttrPreview({"1"}, name, "x", true)) << name;
  }
  // Case names are matched exactly: "upper" is accepted in the table above, while "UPPER" is not.
  EXPECT_FALSE(t.setTextCase({"1"}, "UPPER"));
  EXPECT_FALSE(t.setTextParaAlign({"1"}, ""));
  // An empty set is refused, in contrast to the set with an unknown key below, which is accepted
  // but has nothing to write.
  EXPECT_FALSE(t.setTextChar({"1"}, nlohmann::json::object()));
  EXPECT_EQ(*f.model.serializeMaster(), before);
  EXPECT_TRUE(f.model.undoStackLabels().empty());
  // A set that names nothing the command knows is taken, with no step.
  EXPECT_TRUE(t.setTextChar({"1"}, {{"colour", "red"}}));
  EXPECT_TRUE(f.model.undoStackLabels().empty());
}

TEST(VectorTextAttrs, a_text_and_a_rectangle_take_a_plain_attribute_only_where_text_only_allows) {
  ModelFixture f(in_layer(kPointText));
  // The last argument restricts the command to texts. With false the rectangle gets the attribute
  // too, as long as a text is among the nids.
  ASSERT_TRUE(f.model.text().setTextAttr({"1", "2"}, "font-family", "DejaVu Serif", false));
  EXPECT_EQ(f.attr("r", "font-family"), "DejaVu Serif");
  // With true the rectangle is passed over silently and the command still succeeds for the text.
  ASSERT_TRUE(f.model.text().setTextAttr({"1", "2"}, "letter-spacing", "2px", true));
  EXPECT_EQ(f.attr("t", "letter-spacing"), "2px");
  EXPECT_FALSE(f.has("r", "letter-spacing"));
  // No value removes the attribute.
  ASSERT_TRUE(f.model.text().setTextAttr({"1"}, "letter-spacing", std::nullopt, true));
  EXPECT_FALSE(f.has("t", "letter-spacing"));
}

TEST(VectorTextAttrs, a_point_text_keeps_its_span_when_its_anchor_changes) {
  ModelFixture f(in_layer(kPointText));
  // The expected positions use the facade's own measure and the text's own font, so the test does
  // not depend on fixed glyph widths.
  const double width = wexo_area_measure()("Hello", wexo_text_own_font(*f.node("t")));
  // Guards against a font that measures as nothing, since with a width near zero the anchors would
  // all give the same x.
  ASSERT_GT(width, 20);
  // The span runs from 10 to 10 + width. If the width were 50, "middle" would put x at 35 and
  // "end" at 60. "MIDDLE" is not recognised as an anchor, so the text counts as starting at x and
  // goes back to 10, although the attribute is stored as typed.
  struct Step {
    const char* anchor;
    double x;
  } steps[] = {{"middle", 10 + width / 2}, {"end", 10 + width}, {"MIDDLE", 10}, {"start", 10}};
  // The steps build on one another: each starts from the x and anchor the last one left, so an
  // error in one move would carry into the next.
  for (const Step& s : steps) {
    ASSERT_TRUE(f.model.text().setTextAttr({"1"}, "text-anchor", s.anchor, true)) << s.anchor;
    EXPECT_NEAR(number_of(f.attr("t", "x")), s.x, 1e-9) << s.anchor;
    EXPECT_EQ(f.attr("t", "text-anchor"), s.anchor);
  }
  // Paragraph codes set the anchor with the same rule.
  ASSERT_TRUE(f.model.text().setTextParaAlign({"1"}, "jr"));
  EXPECT_EQ(f.attr("t", "data-wexo-align"), "jr");
  EXPECT_EQ(f.attr("t", "text-anchor"), "end");
  EXPECT_NEAR(number_of(f.attr("t", "x")), 10 + width, 1e-9);
}

TEST(VectorTextAttrs, area_text_reflows_inside_its_frame_and_aligns_there) {
  AreaFixture f;
  ASSERT_FALSE(f.nid.empty());
  // The line count at size 16 is the base for the comparison after the size is doubled.
  const std::size_t before = f.lines();
  ASSERT_TRUE(f.model.text().setTextAttrNum({f.nid}, "font-size", 32, false));
  EXPECT_GT(f.lines(), before) << "a larger size breaks the story into more lines";
  // The font is read after the command, so the lines are measured at the new size of 32.
  const svgscene::AreaFont font = wexo_text_own_font(*f.text());
  const svgscene::AreaMeasureFn measure = wexo_area_measure();
  for (const svgscene::Node& line : f.text()->children) {
    const double x = number_of(line.attr("x"));
    EXPECT_GE(x, 10);
    // The frame starts at x 10 and is 120 wide, so no line may end beyond 130. The decoded content
    // is measured, because an escaped character has to count as the single glyph it shows. The
    // small allowance absorbs rounding.
    EXPECT_LE(x + measure(wexo_decoded_text_content(line), font), 130.0 + 1e-6);
    // The frame starts at y 20 and is 200 high, so baselines have to stay at or above 220. Lines
    // that no longer fit must not be drawn below it.
    EXPECT_LE(number_of(line.attr("y")), 220);
  }
  // An anchor on area text moves no "x": the frame aligns the lines.
  const std::string x = f.text()->attr("x");
  ASSERT_TRUE(f.model.text().setTextAttr({f.nid}, "text-anchor", "middle", true));
  EXPECT_EQ(f.text()->attr("x"), x);
  // A paragraph code on area text keeps the anchor at start and drops the
  // paragraphs' own alignments.
  ASSERT_TRUE(f.model.text().setTextParaAlign({f.nid}, "jr"));
  // On a point text the same code sets the anchor to "end". Here the frame does the aligning, so
  // an anchor other than "start" would shift the lines a second time.
  EXPECT_EQ(f.text()->attr("text-anchor"), "start");
  EXPECT_EQ(f.text()->attr("data-wexo-align"), "jr");
}

TEST(VectorTextChar, options_write_their_attributes) {
  // Tracking is counted in thousandths of an em, so 100 becomes 0.1em. A horizontal scale of 100
  // is the neutral value and removes the attribute, while 0 is not usable and leaves the stored 50
  // alone.
  struct Case {
    const char* start;  // attributes of the text
    // Switches also accept words: "no", "OFF" and "false" read as off and "yes" as on. Turning on
    // an underline that is already listed twice leaves one, and the other decoration keeps its
    // place.
    nlohmann::json options;
    std::vector<std::pair<const char*, const char*>> expect;  // "-" for absent
  } cases[] = {
      {"", {{"tracking", 100}}, {{"data-wexo-tracking", "100"}, {"letter-spacing", "0.1em"}}},
      {"data-wexo-hscale=\"50\"", {{"hscale", 100}}, {{"data-wexo-hscale", "-"}}},
      {"data-wexo-hscale=\"50\"", {{"hscale", 0}}, {{"data-wexo-hscale", "50"}}},
      {"text-decoration=\"line-through underline underline\"", {{"underline", true}},
       {{"text-decoration", "line-through underline"}}},
      {"text-decoration=\"line-through underline\"", {{"underline", false}, {"strike", false}},
       {{"text-decoration", "-"}}},
      {"", {{"underline", "no"}}, {{"text-decoration", "-"}}},
      {"", {{"underline", "OFF"}}, {{"text-decoration", "-"}}},
      {"", {{"underline", "false"}}, {{"text-decoration", "-"}}},
      {"", {{"underline", "yes"}}, {{"text-decoration", "underline"}}},
      {"", {{"super", true}, {"sub", true}}, {{"baseline-shift", "super"}}},
      {"baseline-shift=\"3\"", {{"super", false}}, {{"baseline-shift", "3"}}},
      {"baseline-shift=\"sub\"", {{"sub", false}}, {{"baseline-shift", "-"}}},
      {"font-variant=\"small-caps\"", {{"caps", "all"}}, {{"text-transform", "uppercase"}, {"font-variant", "-"}}},
      {"", {{"liga", false}}, {{"font-variant-ligatures", "none"}}},
      {"", {{"dlig", true}}, {{"font-variant-ligatures", "common-ligatures discretionary-ligatures"}}},
      {"font-variant-ligatures=\"none\"", {{"liga", true}, {"dlig", false}}, {{"font-variant-ligatures", "-"}}},
      {"data-wexo-digits=\"hindi\"", {{"digits", "default"}}, {{"data-wexo-digits", "-"}}},
      {"", {{"digits", " Arabic-Indic "}}, {{"data-wexo-digits", "hindi"}}},
      {"", {{"direction", "RTL"}}, {{"direction", "rtl"}, {"unicode-bidi", "embed"}}},
      {"", {{"direction", "auto"}}, {{"direction", "-"}}},
      {"", {{"leading", "auto"}, {"kerning", "none"}}, {{"data-wexo-leading", "auto"}, {"data-wexo-kerning", "auto"}}},
      {"", {{"family", "DejaVu Serif"}, {"baseline", 2.5}}, {{"font-family", "DejaVu Serif"}, {"data-wexo-baseline", "2.5"}}},
  };
  // Turning super or sub off removes just its own value, so a numeric baseline shift of 3
  // survives. When both are on, super wins. Digits and direction are matched without regard to
  // case, and digits are trimmed too, so " Arabic-Indic " is stored as "hindi".
  for (const Case& c : cases) {
    // The text carries just the attributes of its row, so an attribute found afterwards was either
    // there at the start or written by the command.
    ModelFixture f(in_layer("<text id=\"t\" data-wexo-nid=\"1\" x=\"0\" y=\"20\" " + std::string(c.start) +
                            ">Text</text>"));
    ASSERT_TRUE(f.model.text().setTextChar({"1"}, c.options)) << c.options.dump();
    for (const auto& [name, value] : c.expect) {
      // The dash is checked as a missing attribute, which is stricter than an empty value: a
      // default has to be removed and not blanked.
      if (std::string(value) == "-") {
        EXPECT_FALSE(f.has("t", name)) << c.options.dump() << " " << name;
      } else {
        EXPECT_EQ(f.attr("t", name), value) << c.options.dump() << " " << name;
      }
    }
  }
}

TEST(VectorTextPara, options_write_their_attributes_and_point_text_takes_the_anchor) {
  ModelFixture f(in_layer(kPointText));
  // The four options go in together and have to come out as one step, including the anchor that
  // follows from the alignment code.
  ASSERT_TRUE(f.model.text().setTextPara({"1"}, {{"align", "jc"}, {"indentLeft", 12}, {"spaceAfter", 2.5},
                                                 {"hyphenate", 2}}));
  EXPECT_EQ(f.attr("t", "text-anchor"), "middle");
  EXPECT_EQ(f.attr("t", "data-wexo-align"), "jc");
  EXPECT_EQ(f.attr("t", "data-wexo-indent-left"), "12");
  EXPECT_EQ(f.attr("t", "data-wexo-space-after"), "2.5");
  // Hyphenation is a switch, so the number 2 counts as on and is stored as 1.
  EXPECT_EQ(f.attr("t", "data-wexo-hyphenate"), "1");
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Text paragraph"});
}

TEST(VectorTextNumbers, numbers_are_written_with_a_point_under_a_comma_locale) {
  // The C library would write 12.5 as "12,5" under this locale, which SVG and JSON readers would
  // not take as that number. The assertion stops the test when the locale is missing, because it
  // would otherwise pass without testing anything.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  {
    ModelFixture f(in_layer(kPointText));
    ASSERT_TRUE(f.model.text().setTextAttrNum({"1"}, "font-size", 12.5, false));
    ASSERT_TRUE(f.model.text().setTextChar({"1"}, {{"tracking", 12.5}, {"baseline", -1.25}}));
    EXPECT_EQ(f.attr("t", "font-size"), "12.5");
    // Dividing the tracking of 12.5 by 1000 gives 0.0125em, so a value that was calculated is
    // covered as well as values passed through.
    EXPECT_EQ(f.attr("t", "letter-spacing"), "0.0125em");
    EXPECT_EQ(f.attr("t", "data-wexo-baseline"), "-1.25");
    // Reading is checked too: a parser that follows the locale would stop at the point and report
    // 12.
    EXPECT_EQ(f.model.text().textAttrs({"1"})["size"], 12.5);
    AreaFixture a;
    // The fallback "null" parses to a JSON null, so a missing answer shows up as a failed
    // comparison and not as a parse exception.
    EXPECT_EQ(nlohmann::json::parse(a.model.text().areaTextBox(a.nid).value_or("null")),
              nlohmann::json({{"x", 10}, {"y", 20}, {"w", 120}, {"h", 200}, {"identity", 1}}));
  }
  // The locale belongs to the whole process, so it is set back before other tests format or parse
  // numbers.
  std::setlocale(LC_ALL, "C");
}

TEST(VectorTextOnPath, options_read_and_write_their_attributes) {
  const std::string body =
      "<path id=\"p\" d=\"M0 0 L200 0\"/>"
      "<text id=\"t\" data-wexo-nid=\"1\"><textPath id=\"tp\" xlink:href=\"#p\" %s>On a path</textPath></text>";
  // Offsets are kept within the path: -10 becomes 0, which is the default and so not written, and
  // 500 becomes 200. Allowing overhang lets -10 stand. Values are rounded to two decimals, so
  // 12.345 is stored as 12.35. An end offset of 200 equals the end of the path and removes the
  // attribute, whereas an end offset of 0 has to be written.
  struct Case {
    const char* start;
    nlohmann::json options;
    std::vector<std::pair<const char*, const char*>> expect;  // on the textPath, "-" for absent
  } cases[] = {
      {"", {{"startOffset", -10}}, {{"startOffset", "-"}}},
      {"", {{"startOffset", -10}, {"allowOverhang", true}}, {{"startOffset", "-10"}}},
      {"", {{"startOffset", 500}}, {{"startOffset", "200"}}},
      {"", {{"startOffset", 12.345}, {"endOffset", 0}}, {{"startOffset", "12.35"}, {"data-wexo-tp-end", "0"}}},
      {"data-wexo-tp-end=\"5\"", {{"endOffset", 200}}, {{"data-wexo-tp-end", "-"}}},
      {"dominant-baseline=\"central\"", {{"align", "baseline"}}, {{"dominant-baseline", "-"}, {"data-wexo-tp-align", "-"}}},
      {"", {{"align", "ascender"}}, {{"dominant-baseline", "text-before-edge"}, {"data-wexo-tp-align", "ascender"}}},
      {"data-wexo-tp-effect=\"skew\"", {{"effect", "rainbow"}}, {{"data-wexo-tp-effect", "-"}}},
      {"", {{"flip", true}, {"spacing", 3}}, {{"data-wexo-tp-flip", "1"}, {"letter-spacing", "3"}}},
  };
  for (const Case& c : cases) {
    char buffer[512];
    // The row's attributes are passed as an argument and not as part of the format, so a percent
    // sign in them, as in the call after the loop, is copied literally.
    std::snprintf(buffer, sizeof buffer, body.c_str(), c.start);
    ModelFixture f(in_layer(buffer));
    ASSERT_TRUE(f.model.text().setTextOnPathOptions({"1"}, c.options)) << c.options.dump();
    for (const auto& [name, value] : c.expect) {
      // Default choices such as the baseline alignment and the rainbow effect are stored by
      // absence, so choosing them has to clear an earlier value.
      if (std::string(value) == "-") {
        EXPECT_FALSE(f.has("tp", name)) << c.options.dump() << " " << name;
      } else {
        EXPECT_EQ(f.attr("tp", name), value) << c.options.dump() << " " << name;
      }
    }
  }
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, body.c_str(), "startOffset=\"50%\" data-wexo-tp-end=\"25%\"");
  ModelFixture f(in_layer(buffer));
  // Percentages are reported as lengths along the path: 50% of 200 is 100 and 25% is 50.
  const nlohmann::json options = *f.model.text().textOnPathOptions({"1"});
  EXPECT_NEAR(options["pathLength"].get<double>(), 200, 1e-6);
  EXPECT_NEAR(options["startOffset"].get<double>(), 100, 1e-6);
  EXPECT_NEAR(options["endOffset"].get<double>(), 50, 1e-6);
  // No alignment or effect is stored on this textPath, so the report has to fill in the defaults
  // that the command stores by absence.
  EXPECT_EQ(options["align"], "baseline");
  EXPECT_EQ(options["effect"], "rainbow");
  EXPECT_EQ(options["canFlip"], 1);
  EXPECT_TRUE(f.model.text().selectionIsTextOnPath({"1"}));
  // An empty label falls back to the standard name of the step.
  ASSERT_TRUE(f.model.text().setTextOnPathOptions({"1"}, {{"startOffset", 5}, {"label", ""}}));
  EXPECT_EQ(f.model.undoLabel(), "Type on a Path Options");
  // A text whose path is gone still counts; flipping it is ignored.
  ModelFixture lost(in_layer("<text id=\"t\" data-wexo-nid=\"1\"><textPath id=\"tp\" href=\"#gone\">x</textPath></text>"));
  EXPECT_EQ((*lost.model.text().textOnPathOptions({"1"}))["canFlip"], 0);
  EXPECT_TRUE(lost.model.text().setTextOnPathOptions({"1"}, {{"flip", true}}));
  EXPECT_FALSE(lost.has("tp", "data-wexo-tp-flip"));
  // The same nid given twice is already two entries, and the query answers for exactly one.
  EXPECT_FALSE(f.model.text().textOnPathOptions({"1", "1"}).has_value()) << "one element only";
}

TEST(VectorAreaText, creation_writes_the_frame_and_the_text_in_one_step) {
  ModelFixture f(in_layer(""));
  const std::optional<std::string> nid = f.model.text().createAreaText(10, 20, 200, 100, false, std::nullopt);
  ASSERT_TRUE(nid);
  const svgscene::Node* text = f.by_nid(*nid);
  ASSERT_NE(text, nullptr);
  // The text refers to its frame as "#id", so the first character is cut off before the lookup.
  // The frame points back in the same form, and the pair is recognised through these two
  // attributes.
  const svgscene::Node* frame = f.node(text->attr("data-wexo-area-shape").substr(1).c_str());
  ASSERT_NE(frame, nullptr);
  // The frame is drawn half a unit inside the requested box on each side: 10 + 0.5 = 10.5 for x
  // and 200 - 1 = 199 for the width. The text keeps the full box in its own attributes, so the two
  // are not expected to match.
  EXPECT_EQ(frame->attr("x"), "10.5");
  EXPECT_EQ(frame->attr("y"), "20.5");
  EXPECT_EQ(frame->attr("width"), "199");
  EXPECT_EQ(frame->attr("height"), "99");
  EXPECT_EQ(frame->attr("data-wexo-area-text"), "#" + text->attr("id"));
  EXPECT_EQ(text->attr("x"), "10");
  EXPECT_EQ(text->attr("data-wexo-area"), "200,100");
  EXPECT_EQ(text->attr("data-wexo-inset"), "4");
  // No current font was set in this fixture, so these are the defaults, unlike the values that the
  // area fixture sets first.
  EXPECT_EQ(text->attr("font-family"), "Helvetica");
  EXPECT_EQ(text->attr("font-size"), "24");
  EXPECT_EQ(text->attr("fill"), "#000000");
  EXPECT_EQ(text->attr("stroke"), "#000");
  EXPECT_GT(text->children.size(), 1u) << "the placeholder story breaks into lines";
  EXPECT_EQ(f.model.undoStackLabels(), std::vector<std::string>{"Create Area Text"});
  // The new text becomes the selection, without the frame that was created along with it.
  EXPECT_EQ(f.model.masterSelectionNids(), std::vector<std::string>{*nid});
  EXPECT_TRUE(f.model.text().isAreaTextWithFrame(*nid));
  EXPECT_TRUE(f.model.text().selectionIsAreaText({*nid}));
  // A list of two entries is not a single area text, even when both name the same one.
  EXPECT_FALSE(f.model.text().selectionIsAreaText({*nid, *nid}));

  // Small boxes get a smaller inset than the usual 4. The values match half of what is left of the
  // shorter side after taking off 1: (5 - 1) / 2 = 2 and (2 - 1) / 2 = 0.5. A width of 0 is raised
  // to 1, which leaves an inset of 0.
  struct Inset {
    double w, h;
    const char* inset;
    const char* area_start;
  } insets[] = {{5, 5, "2", "5,"}, {2, 8, "0.5", "2,"}, {0, 50, "0", "1,"}};
  for (const Inset& c : insets) {
    ModelFixture g(in_layer(""));
    const svgscene::Node* t = g.by_nid(*g.model.text().createAreaText(0, 0, c.w, c.h, true, std::nullopt));
    EXPECT_EQ(t->attr("data-wexo-inset"), c.inset) << c.w << "x" << c.h;
    // Searching backwards from position 0 can match just at the start, so this tests the prefix,
    // which is the width.
    EXPECT_EQ(t->attr("data-wexo-area").rfind(c.area_start, 0), 0u) << t->attr("data-wexo-area");
    // The fifth argument was true for these boxes, and this attribute is where that choice is
    // recorded.
    EXPECT_EQ(t->attr("data-wexo-para-engine"), "skia");
  }
  // A coordinate that is not a number is refused before it could be written into the document.
  EXPECT_FALSE(f.model.text().createAreaText(NAN, 0, 10, 10, false, std::nullopt));
}

// A story typed with quotes, markup characters and a line break into
// threaded area text is saved in a file that other XML readers parse, and
// opens again with the same story.
TEST(VectorAreaText, a_threaded_story_with_quotes_and_markup_saves_as_xml_and_reopens_equal) {
  AreaFixture f;
  // The second box is linked before typing, so the story is saved from a thread and not from a
  // single box.
  ASSERT_TRUE(f.model.text().threadNewAreaBox(f.nid, 200, 20, 120, 200));
  // The typed "&amp;" is five characters of the story and must not come back as a lone "&". The
  // line break and the tab matter as well, because XML parsers turn them into spaces when they
  // stand unescaped in an attribute.
  const std::string story = "He said \"it's <b> & co\"\nNext line \t&amp; 'done'";
  std::string typed;
  {
    // The editor lives in this inner block, so it is gone before the step label is checked and the
    // document is saved. Its content is copied out first.
    svgscene::TextEditor editor(f.scene(), f.text()->id);
    ASSERT_TRUE(editor.is_area);
    // The editor is given the facade's measure before anything is typed, so its line breaks rest
    // on the same widths as the facade's own layout.
    editor.area_measure = wexo_area_measure();
    // Selecting everything makes the insertion replace the placeholder story. Without it the
    // content would hold more than the typed text.
    editor.select_all();
    editor.insert_text(story);
    typed = editor.content;
  }
  ASSERT_EQ(typed, story);
  ASSERT_EQ(f.model.undoLabel(), "Text");
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "story.svg";
  const std::string saved = f.model.serializeMasterForSave().value_or("");
  ASSERT_TRUE(platform::write_file_atomically(file, saved));
  std::string error;
  // The two command line tools are tried when they are installed, while the Python parser below is
  // required, so at least one outside reader has to accept the file.
  if (korvi::testing::program_on_path("xmllint")) {
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error << saved;
  }
  if (korvi::testing::program_on_path("rsvg-convert")) {
    EXPECT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", (dir.path() / "story.png").string(), file.string()},
                                            {}, &error))
        << error;
  }
  std::string stories;
  // The script fails on a file that is not well formed. It prints each stored story in quoted
  // form, so a line break inside a story does not split the output.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"/usr/bin/python3", "-c",
       "import sys, xml.etree.ElementTree as E\n"
       "for e in E.parse(sys.argv[1]).iter():\n"
       "  v = e.get('data-wexo-text')\n"
       "  if v: sys.stdout.write(repr(v) + '\\n')\n",
       file.string()},
      &stories, {}, &error))
      << error << saved;
  // Empty output would mean that the file parses but that no element carries the story.
  EXPECT_NE(stories, "") << saved;
  ModelFixture reopened(korvi::testing::svg_document(""));
  ASSERT_TRUE(reopened.model.loadMasterSVG(saved));
  // The head is found again by its id, which is written into the file. The scene's internal node
  // id belongs to the first model and says nothing about the reopened one.
  const std::string head_id = f.text()->attr("id");
  ASSERT_FALSE(head_id.empty());
  const svgscene::Node* head = reopened.node(head_id.c_str());
  ASSERT_NE(head, nullptr);
  // A new editor on the reopened text reads the story the way a user would meet it, which closes
  // the loop from typing through saving to loading.
  svgscene::TextEditor again(reopened.scene(), head->id);
  EXPECT_EQ(again.content, story) << saved;
}

TEST(VectorAreaText, a_new_threaded_box_copies_the_source_and_undo_removes_it_with_the_link) {
  AreaFixture f;
  // A style and a transform are put on the source first to show which of them a new box takes
  // over: the look is copied, but the transform is not.
  ASSERT_TRUE(f.model.text().setTextAttr({f.nid}, "style", "opacity:0.5", true));
  ASSERT_TRUE(f.model.text().setTextAttr({f.nid}, "transform", "translate(5 5)", true));
  // The text is taken after those two edits, so the undo below has to return to the styled source
  // and not to the fresh one.
  const std::string before = *f.model.serializeMaster();
  const std::optional<std::string> box = f.model.text().threadNewAreaBox(f.nid, 200, 20, 120, 200);
  ASSERT_TRUE(box);
  const svgscene::Node* next = f.by_nid(*box);
  EXPECT_EQ(next->attr("font-size"), "16");
  EXPECT_EQ(next->attr("style"), "opacity:0.5");
  EXPECT_FALSE(next->find_attr("transform"));
  // The link names the next box by its bare id, without the "#" that the frame references carry.
  EXPECT_EQ(f.text()->attr("data-wexo-thread-next"), next->attr("id"));
  EXPECT_EQ(f.model.undoLabel(), "Link New Threaded Text");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  // Only area text threads.
  ModelFixture p(in_layer(kPointText));
  // A point text and a rectangle are both refused as sources, and a link is refused from a point
  // text to itself and to the rectangle. The empty history shows that no attempt left a step.
  EXPECT_FALSE(p.model.text().threadNewAreaBox("1", 0, 0, 50, 50));
  EXPECT_FALSE(p.model.text().threadNewAreaBox("2", 0, 0, 50, 50));
  EXPECT_FALSE(p.model.text().threadLink("1", "1"));
  EXPECT_FALSE(p.model.text().threadLink("1", "2"));
  EXPECT_TRUE(p.model.undoStackLabels().empty());
}

TEST(VectorAreaText, linking_two_area_texts_flows_the_story_on) {
  AreaFixture f;
  // The larger size makes the story need more room than at the fixture's 16, before there is a
  // second box for it to continue in.
  ASSERT_TRUE(f.model.text().setTextAttrNum({f.nid}, "font-size", 40, false));
  // The second box is made on its own and has its own step, so the label checked below belongs to
  // the link alone.
  const std::optional<std::string> second = f.model.text().createAreaText(200, 20, 120, 200, false, std::nullopt);
  ASSERT_TRUE(second);
  ASSERT_TRUE(f.model.text().threadLink(f.nid, *second));
  EXPECT_EQ(f.model.undoLabel(), "Link Threaded Text");
  EXPECT_EQ(f.text()->attr("data-wexo-thread-next"), f.by_nid(*second)->attr("id"));
}

TEST(VectorTextReports, the_first_text_is_described_with_the_others_marking_what_differs) {
  WexoSkiaModel none;
  // A model without a document still answers with the complete set of keys, so a palette can read
  // a key without testing for it and goes by isText to see whether there is a text.
  const nlohmann::json base = none.text().textAttrs({"1"});
  EXPECT_EQ(base.size(), 43u);
  EXPECT_EQ(base["isText"], 0);

  // A size of 0 is reported as 24, and automatic leading follows it: 24 * 1.2 = 28.8. Weights
  // count as bold from 600 upwards, so 500 is not bold. The font shorthand in a style is read for
  // weight and slant too. An em is multiplied by the size, so 0.5em at size 20 gives 10.
  struct Case {
    const char* attrs;
    const char* key;
    nlohmann::json value;
  } cases[] = {
      {"font-size=\"0\"", "size", 24},
      {"font-size=\"0\"", "leadingComputed", 28.8},
      {"data-wexo-leading=\"0\"", "leading", "auto"},
      {"data-wexo-leading=\"30\"", "leadingComputed", 30},
      {"font-weight=\"700\"", "bold", 1},
      {"font-weight=\"600\"", "bold", 1},
      {"font-weight=\"500\"", "bold", 0},
      {"font-weight=\"bolder\"", "bold", 1},
      {"style=\"font:italic bold 12px serif\"", "bold", 1},
      {"style=\"font:italic bold 12px serif\"", "italic", 1},
      {"font-style=\"italic\"", "italic", 1},
      {"text-anchor=\"end\"", "align", "r"},
      {"data-wexo-digits=\"2\"", "digits", "farsi"},
      {"font-variant-ligatures=\"none\"", "liga", 0},
      {"direction=\" RTL \"", "direction", "rtl"},
      {"data-wexo-hscale=\"-3\"", "hscale", 100},
      // Spacing in px, an em counted in the size, other units and words as 0.
      {"letter-spacing=\"3px\"", "letterSpacing", 3},
      {"style=\"letter-spacing:-1.5\"", "letterSpacing", -1.5},
      {"font-size=\"20\" word-spacing=\"0.5em\"", "wordSpacing", 10},
      {"word-spacing=\"2mm\"", "wordSpacing", 0},
      {"letter-spacing=\"normal\"", "letterSpacing", 0},
  };
  for (const Case& c : cases) {
    // The row's attributes are the only ones that style this text, so the reported value comes
    // from them or from a default.
    ModelFixture f(in_layer("<text id=\"t\" data-wexo-nid=\"1\" " + std::string(c.attrs) + ">Text</text>"));
    const nlohmann::json report = f.model.text().textAttrs({"1"});
    EXPECT_EQ(report[c.key], c.value) << c.attrs << " " << c.key;
    EXPECT_EQ(report["isText"], 1);
  }

  // The comparison is made on what the texts show and not on how it is written: 700 and "bold"
  // agree, and a fill in an attribute is compared with a fill in a style.
  struct Pair {
    const char* first;
    const char* second;
    const char* key;
    int mixed;
  } pairs[] = {
      {"font-size=\"12\"", "font-size=\"14\"", "sizeMixed", 1},
      // Absent is the 24 a text shows.
      {"", "font-size=\"24\"", "sizeMixed", 0},
      {"font-weight=\"700\"", "font-weight=\"bold\"", "boldMixed", 0},
      {"font-weight=\"700\"", "", "boldMixed", 1},
      {"fill=\"#f00\"", "style=\"fill:#00f\"", "fillMixed", 1},
      {"font-family=\"A\"", "font-family=\"A\"", "familyMixed", 0},
  };
  for (const Pair& c : pairs) {
    ModelFixture f(in_layer("<text id=\"a\" data-wexo-nid=\"1\" " + std::string(c.first) + ">A</text><text id=\"b\" "
                            "data-wexo-nid=\"2\" " + c.second + ">B</text>"));
    EXPECT_EQ(f.model.text().textAttrs({"1", "2"})[c.key], c.mixed) << c.first << " / " << c.second;
  }

  // The sample stops before a character that byte 512 cuts.
  const std::string story = std::string(511, 'a') + "\xC3\xA9" + "tail";
  ModelFixture s(in_layer("<text id=\"t\" data-wexo-nid=\"1\">" + story + "</text>"));
  EXPECT_EQ(s.model.text().textAttrs({"1"})["sampleText"], std::string(511, 'a'));
}

TEST(VectorTextReports, character_reports_merge_and_paint_targets_follow_area_pairs) {
  // Nids 3 and 4 are a true pair, because the frame names the text and the text names the frame.
  // Nid 5 names text "a", but "a" does not point back, so that one-sided link must not count as a
  // pair.
  ModelFixture f(in_layer(
      "<text id=\"a\" data-wexo-nid=\"1\" font-family=\"A\" font-size=\"12\">A</text>"
      "<text id=\"b\" data-wexo-nid=\"2\" font-family=\"B\" font-size=\"12\">B</text>"
      "<rect id=\"fr\" data-wexo-nid=\"3\" data-wexo-area-text=\"#at\" width=\"50\" height=\"50\"/>"
      "<text id=\"at\" data-wexo-nid=\"4\" data-wexo-area-shape=\"#fr\" data-wexo-area=\"50,50\">C</text>"
      "<rect id=\"other\" data-wexo-nid=\"5\" data-wexo-area-text=\"#a\" width=\"5\" height=\"5\"/>"));
  const std::map<std::string, std::string> merged = f.model.text().textCharReport({"1", "2"});
  // The families differ and give the marker, which begins with a space, while the shared size is
  // reported as it is.
  EXPECT_EQ(merged.at("ff"), " mixed");
  EXPECT_EQ(merged.at("fs"), "12");
  // A selection without a text gives an empty report and not one filled with defaults.
  EXPECT_TRUE(f.model.text().textCharReport({"3"}).empty());
  struct Case {
    std::vector<std::string> nids;
    const char* family;
    std::vector<std::string> targets;
  } cases[] = {{{"4", "3", "1", "5", ""}, "shape", {"3", "3", "1", "5", ""}}, {{"4", "3", "5"}, "text", {"4", "4", "5"}}};
  // For "shape" the area text 4 becomes its frame 3, and for "text" the frame 3 becomes its text
  // 4. Other entries pass through in place, including the empty one, and duplicates are kept, so
  // the answer lines up with the input position by position.
  for (const Case& c : cases) {
    EXPECT_EQ(f.model.text().paintTargetNids(c.nids, c.family), c.targets) << c.family;
    // Handed their resolution, or a list that is not one, the answer is the same.
    const std::vector<std::uint64_t> ids = wexo_resolve_nids(*f.model.masterScene(), c.nids);
    EXPECT_EQ(f.model.text().paintTargetNids(c.nids, ids, c.family), c.targets) << c.family;
    EXPECT_EQ(f.model.text().paintTargetNids(c.nids, {}, c.family), c.targets) << c.family;
  }
}

TEST(VectorTextPreview, a_preview_shows_at_once_never_reaches_the_history_and_clears_to_the_document) {
  AreaFixture f;
  const std::string before = *f.model.serializeMaster();
  const std::size_t steps = f.model.undoStackLabels().size();
  // Several previews in a row stand for a pointer moving through a font list. Each one replaces
  // the last in the scene.
  for (const char* family : {"DejaVu Serif", "DejaVu Sans Mono", "Liberation Serif"}) {
    ASSERT_TRUE(f.model.text().setTextAttrPreview({f.nid}, "font-family", family, false));
    EXPECT_TRUE(f.model.hasPreview());
    EXPECT_EQ(f.text()->attr("font-family"), family);
  }
  EXPECT_EQ(f.model.undoStackLabels().size(), steps);
  f.model.text().clearTextPreview();
  EXPECT_FALSE(f.model.hasPreview());
  // Clearing has to return to the document before the first preview, not to the family shown just
  // before the last one.
  EXPECT_EQ(*f.model.serializeMaster(), before);
  // A preview without a text target leaves none open.
  ASSERT_TRUE(f.model.text().setTextAttrPreview({f.nid}, "font-family", "DejaVu Serif", false));
  // The preview opened in the line above is closed even though this call refuses, so moving on to
  // a target that is not there cannot leave an old preview showing.
  EXPECT_FALSE(f.model.text().setTextAttrPreview({"999"}, "font-family", "DejaVu Serif", false));
  EXPECT_FALSE(f.model.hasPreview());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  // A command rolls the preview back before its own step.
  ASSERT_TRUE(f.model.text().setTextAttrPreview({f.nid}, "font-family", "DejaVu Serif", false));
  // If the command started from the previewed state, its undo would bring back "DejaVu Serif". The
  // comparison after the undo shows that the step begins from the document itself.
  ASSERT_TRUE(f.model.text().setTextAttr({f.nid}, "font-family", "Liberation Sans", false));
  EXPECT_FALSE(f.model.hasPreview());
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);
  // The saved text never holds a preview.
  ASSERT_TRUE(f.model.text().setTextAttrPreview({f.nid}, "font-family", "DejaVu Serif", false));
  // The preview is still open at this point, so the save has to leave it out by itself, without a
  // clear beforehand.
  EXPECT_EQ(f.model.serializeMasterForSave()->find("DejaVu Serif"), std::string::npos);
}

}  // namespace

}  // namespace skiabridge
