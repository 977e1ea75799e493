/*
 * Checks how SVG attributes and style declarations become a ComputedStyle. The first tests call
 * the small parsers directly, for declarations, paints and numbers; the later ones parse a short
 * SVG fragment and look at the resolved style of single elements. StyleChain does that by walking
 * down from the root svg and handing the style of each element to its children as the parent
 * style, so inherited values are part of what is checked. Each test builds its own document, and
 * they share no state.
 */
#include "vector-engine/render/computed_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

using renderer::parseNumberOrPercent;
using renderer::parsePaint;
using renderer::parseStyle;
using renderer::styleOrAttr;

// Resolves every element on the path from the root svg down to the first
// element with the given id.
class StyleChain {
 public:
  explicit StyleChain(const std::string& body) : doc_(parse_svg("<svg>" + body + "</svg>")) {}

  // Starts from a default ComputedStyle as the parent of the svg element and walks the tree anew
  // at each call. An id that does not occur gives the default style and no error, so a misspelt id
  // shows up only as a wrong value.
  ComputedStyle of(const std::string& id) const {
    ComputedStyle out;
    const Node& svg = doc_.root.children[0];
    find(svg, resolve_style(ComputedStyle{}, svg), id, &out);
    return out;
  }

 private:
  // Searches depth first; style is already resolved for node itself. Returning true ends the
  // search at each level above, so a later element with the same id cannot overwrite the result.
  static bool find(const Node& node, const ComputedStyle& style, const std::string& id, ComputedStyle* out) {
    if (node.attr("id") == id) {
      *out = style;
      return true;
    }
    for (const Node& child : node.children) {
      // The whitespace between tags in the fragments may be kept as nodes, so anything that is not
      // an element is stepped over before its style is resolved.
      if (child.type == NodeType::element && find(child, resolve_style(style, child), id, out)) return true;
    }
    return false;
  }
  Document doc_;
};

TEST(ParseStyle, declarations) {
  // Empty declarations are skipped, and the last of two equal properties wins.
  EXPECT_EQ(parseStyle("fill:red;;fill:blue").at("fill"), "blue");
  // A piece without a colon is dropped, which leaves only stroke.
  EXPECT_EQ(parseStyle("red; stroke : none ").size(), 1u);
  // Only the first colon separates name from value.
  EXPECT_EQ(parseStyle("a:b:c").at("a"), "b:c");
  EXPECT_TRUE(parseStyle(":red").empty());
  // Property names are lowered for lookup, but values keep their case, which matters for ids and
  // font names.
  EXPECT_EQ(parseStyle("FILL: Blue").at("fill"), "Blue");
}

TEST(ParsePaint, references_fallbacks_and_keywords) {
  for (const char* text : {"url(#a)", "URL(#a)", "url('#a')", "url(\"#a\")", " url( #a ) "}) {
    const PaintValue p = parsePaint(text);
    EXPECT_EQ(p.ref, "a") << text;
    EXPECT_FALSE(p.none || p.has_color) << text;
  }
  // A missing closing bracket does not lose the reference.
  EXPECT_EQ(parsePaint("url(#a").ref, "a");
  EXPECT_FALSE(parsePaint("url(#a").has_color);
  const PaintValue with_none = parsePaint("url(#a) none");
  // The server still paints; "none" only names the lack of a fallback colour.
  EXPECT_FALSE(with_none.none || with_none.has_color);
  EXPECT_EQ(with_none.ref, "a");
  const PaintValue with_blue = parsePaint("url(#a) blue");
  EXPECT_TRUE(with_blue.has_color);
  // Colours are packed as alpha, red, green, blue from the high byte down, so opaque blue is
  // 0xFF0000FF.
  EXPECT_EQ(with_blue.color, 0xFF0000FFu);
  // Transparent counts as a colour with alpha 0. Its packed value is 0, so has_color is what tells
  // it from a paint without a colour.
  EXPECT_TRUE(parsePaint("transparent").has_color);
  EXPECT_EQ(parsePaint("transparent").color, 0u);
  EXPECT_TRUE(parsePaint("currentColor").current_color);
  // The parser leaves every field unset for inherit, since it does not know the parent.
  const PaintValue inherit = parsePaint("inherit");
  EXPECT_FALSE(inherit.none || inherit.has_color || inherit.current_color || !inherit.ref.empty());
}

TEST(ParseNumberOrPercent, fractions_and_defaults) {
  EXPECT_DOUBLE_EQ(parseNumberOrPercent("50%", 1), 0.5);
  EXPECT_DOUBLE_EQ(parseNumberOrPercent("0.3", 1), 0.3);
  EXPECT_DOUBLE_EQ(parseNumberOrPercent("abc", 0.7), 0.7);
  // The default stands in for the unreadable number before the percent sign is applied: 70 / 100 =
  // 0.7. Without a percent sign, as in the cases around it, the default comes back as it is.
  EXPECT_DOUBLE_EQ(parseNumberOrPercent("x%", 70), 0.7);
  EXPECT_DOUBLE_EQ(parseNumberOrPercent("  ", 2), 2);
}

TEST(StyleOrAttr, declaration_wins_and_valueless_attributes_do_not_count) {
  const Document doc = parse_svg(R"(<svg><rect fill="red" stroke style="fill:blue"/></svg>)");
  const Node& rect = doc.root.children[0].children[0];
  const renderer::StyleDecls decls = renderer::element_decls(rect);
  EXPECT_EQ(styleOrAttr(decls, rect, "fill"), "blue");
  // An attribute without a value gives the same empty result as one that is absent, so callers
  // need not tell the two apart.
  EXPECT_FALSE(styleOrAttr(decls, rect, "stroke").has_value());
  EXPECT_FALSE(styleOrAttr(decls, rect, "opacity").has_value());
}

TEST(ResolveStyle, paints) {
  // The raw string needs the ~ delimiter because url(#g)" contains the two characters that would
  // end a plain one.
  const StyleChain c(R"~(<g id="p" color="red" fill="none">
      <rect id="attr" fill="red" style="fill:blue"/>
      <rect id="caps" style="FILL: blue"/>
      <rect id="empty" fill=""/>
      <rect id="cur" fill="currentColor" color="lime"/>
      <rect id="cur_parent" fill="currentColor"/>
      <rect id="ref" fill="url(#g)"/>
      <rect id="ref_blue" fill="url(#g) blue"/>
      <rect id="ref_none" fill="url(#g) none"/>
    </g>)~");
  EXPECT_EQ(c.of("attr").fill_color, 0xFF0000FFu);
  EXPECT_EQ(c.of("caps").fill_color, 0xFF0000FFu);
  // An empty fill does not take the parent's none; it resolves to opaque black.
  EXPECT_FALSE(c.of("empty").fill_none);
  EXPECT_EQ(c.of("empty").fill_color, 0xFF000000u);
  // currentColor uses the element's own color when it has one, here lime, and otherwise the
  // inherited red.
  EXPECT_EQ(c.of("cur").fill_color, 0xFF00FF00u);
  EXPECT_EQ(c.of("cur_parent").fill_color, 0xFFFF0000u);
  EXPECT_EQ(c.of("ref").fill_ref, "g");
  // A server reference without a fallback colour falls back to nothing.
  EXPECT_EQ(c.of("ref").fill_color, 0u);
  EXPECT_EQ(c.of("ref_blue").fill_color, 0xFF0000FFu);
  EXPECT_FALSE(c.of("ref_none").fill_none);
  EXPECT_EQ(c.of("ref_none").fill_ref, "g");
  EXPECT_EQ(c.of("ref_none").fill_color, 0u);
}

TEST(ResolveStyle, important_declarations_current_color_and_context_paints) {
  const StyleChain c(R"~(<g color="red" fill="currentColor" stroke="blue">
      <rect id="important" fill="green" style="fill:#ffffff !important; fill: black"/>
      <rect id="follows" color="lime"/>
      <g id="kept" fill="#123456"><rect id="inner" color="lime"/></g>
      <path id="marker_attr" marker="url(#m)" marker-end="url(#e)"/>
      <path id="marker_style" style="marker: url(#m)"/>
      <rect id="percent" stroke-width="5%"/>
    </g>)~");
  // The !important white beats both the later black in the same style and the green attribute.
  EXPECT_EQ(c.of("important").fill_color, 0xFFFFFFFFu);
  // A currentColor fill is the colour of each element below it.
  EXPECT_EQ(c.of("follows").fill_color, 0xFF00FF00u);
  // The fixed colour on the parent replaces the inherited currentColor, so lime has no effect on
  // this fill.
  EXPECT_EQ(c.of("inner").fill_color, 0xFF123456u);
  // "marker" is a shorthand of style declarations only.
  EXPECT_EQ(c.of("marker_attr").marker_start, "");
  EXPECT_EQ(c.of("marker_attr").marker_end, "e");
  EXPECT_EQ(c.of("marker_style").marker_mid, "m");
  // resolve_style is given no viewport size, so a percentage stays the bare number 5 and the flag
  // tells the user of the style to scale it.
  EXPECT_TRUE(c.of("percent").stroke_width_percent);
  EXPECT_EQ(c.of("percent").stroke_width, 5);

  ComputedStyle context;
  context.fill_color = 0xFF112233;
  context.stroke_none = false;
  context.stroke_ref = "grad";
  ComputedStyle in_marker;
  // The context has to be set on the parent style before resolving, as that is where resolve_style
  // finds it. The paints are crossed on purpose: the fill must come out as the context's stroke
  // reference and the stroke as its fill colour, so mixing up the two would show.
  set_context_paint(in_marker, context);
  Document doc = parse_svg("<svg><path fill='context-stroke' stroke='context-fill'/></svg>");
  const ComputedStyle s = resolve_style(in_marker, doc.root.children[0].children[0]);
  EXPECT_EQ(s.fill_ref, "grad");
  EXPECT_FALSE(s.stroke_none);
  EXPECT_EQ(s.stroke_color, 0xFF112233u);
}

TEST(ResolveStyle, numbers_dashes_and_keywords) {
  const StyleChain c(R"~(<g id="root">
      <rect id="op" fill-opacity="50%" stroke-opacity="2"/>
      <rect id="neg" fill-opacity="-1"/>
      <rect id="d1" stroke-dasharray="5,-1"/>
      <rect id="d2" stroke-dasharray="0 0"/>
      <rect id="d3" stroke-dasharray="5"/>
      <rect id="d4" stroke-dasharray="4 2 1"/>
      <rect id="d5" stroke-dasharray="10px 5px"/>
      <rect id="caps" stroke-linecap="ROUND " stroke-linejoin="bevel" stroke-miterlimit="9x"/>
      <rect id="w1" font-weight="bolder"/>
      <g font-weight="600"><rect id="w2" font-weight="bolder"/></g>
      <rect id="w3" font-weight="lighter"/>
      <g font-weight="700"><rect id="w4" font-weight="lighter"/></g>
      <rect id="w5" font-weight="0"/>
      <rect id="w6" font-weight="1200"/>
      <rect id="w7" font-weight="550.5"/>
      <g font-weight="300"><rect id="w8" font-weight="bolder"/></g>
      <g font-weight="900"><rect id="w9" font-weight="lighter"/></g>
      <g font-weight="800"><rect id="w10" font-weight="500px"/><rect id="w11" font-weight="bold x"/></g>
      <rect id="ls" font-size="20" letter-spacing="0.1em" word-spacing="5%"/>
      <rect id="hs" data-wexo-hscale="0" data-wexo-vscale="50"/>
      <rect id="deco" text-decoration="Underline line-through"/>
      <rect id="vis" visibility="collapse"/>
      <g xml:space="preserve"><rect id="sp_kept"/><rect id="sp_default" xml:space="default"/><rect id="sp_style" style="space:default"/></g>
      <text id="t"><tspan id="sup" baseline-shift="super"><tspan id="inner"/></tspan></text>
      <rect id="digits" data-wexo-digits="farsi" font-variant-ligatures="no-common-ligatures discretionary-ligatures"/>
      <rect id="stretch" font-stretch="condensed" font-variation-settings="'wght' 500, 'wdth' 80"/>
    </g>)~");
  EXPECT_DOUBLE_EQ(c.of("op").fill_opacity, 0.5);
  // Opacities are clamped to the range 0 to 1: 2 becomes 1 and -1 becomes 0.
  EXPECT_DOUBLE_EQ(c.of("op").stroke_opacity, 1);
  EXPECT_DOUBLE_EQ(c.of("neg").fill_opacity, 0);
  // One negative entry voids the whole dash list, and so does a list of zeros only; an empty list
  // is the result.
  EXPECT_TRUE(c.of("d1").stroke_dasharray.empty());
  EXPECT_TRUE(c.of("d2").stroke_dasharray.empty());
  // A list with an odd count is repeated once so that dashes and gaps pair up: 4 2 1 becomes 4 2 1
  // 4 2 1.
  EXPECT_EQ(c.of("d3").stroke_dasharray, (std::vector<float>{5, 5}));
  EXPECT_EQ(c.of("d4").stroke_dasharray, (std::vector<float>{4, 2, 1, 4, 2, 1}));
  EXPECT_EQ(c.of("d5").stroke_dasharray, (std::vector<float>{10, 5}));
  // Keywords match in any case and with spaces around them.
  EXPECT_EQ(c.of("caps").stroke_linecap, 1);
  EXPECT_EQ(c.of("caps").stroke_linejoin, 2);
  EXPECT_DOUBLE_EQ(c.of("caps").stroke_miterlimit, 9);
  // bolder and lighter go by steps from the inherited weight, not by a fixed amount: bolder takes
  // 300 to 400, 400 to 700 and 600 to 900, while lighter takes 900 to 700, 700 to 400 and 400 to
  // 100.
  EXPECT_EQ(c.of("w1").font_weight, 700);
  EXPECT_EQ(c.of("w2").font_weight, 900);
  EXPECT_EQ(c.of("w3").font_weight, 100);
  EXPECT_EQ(c.of("w4").font_weight, 400);
  EXPECT_EQ(c.of("w5").font_weight, 400);
  EXPECT_EQ(c.of("w6").font_weight, 400);  // out of range: inherited
  // Fractions are rounded to the nearest whole weight, 550.5 to 551.
  EXPECT_EQ(c.of("w7").font_weight, 551);
  EXPECT_EQ(c.of("w8").font_weight, 400);
  EXPECT_EQ(c.of("w9").font_weight, 700);
  // Trailing text makes a weight invalid, so the inherited 800 stays, whereas the miter limit
  // above reads 9 from "9x".
  EXPECT_EQ(c.of("w10").font_weight, 800);
  EXPECT_EQ(c.of("w11").font_weight, 800);
  // 0.1em at font size 20 is 2. A percentage is not taken for word spacing, which stays 0.
  EXPECT_DOUBLE_EQ(c.of("ls").letter_spacing, 2);
  EXPECT_DOUBLE_EQ(c.of("ls").word_spacing, 0);
  // The scales are percentages stored as factors, so 50 gives 0.5. A scale of 0 is refused and
  // leaves 1.
  EXPECT_DOUBLE_EQ(c.of("hs").hscale, 1);
  EXPECT_DOUBLE_EQ(c.of("hs").vscale, 0.5);
  // The lines are bits: underline 1, overline 2, line-through 4, so underline with line-through is
  // 5.
  EXPECT_EQ(c.of("deco").text_decoration, 5);
  EXPECT_FALSE(c.of("vis").visible);
  EXPECT_TRUE(c.of("sp_kept").preserve_space);
  EXPECT_FALSE(c.of("sp_default").preserve_space);
  // Only the xml:space attribute counts; a style declaration named space leaves the inherited
  // value.
  EXPECT_TRUE(c.of("sp_style").preserve_space);
  EXPECT_EQ(c.of("sup").baseline_shift_kind, 1);
  // The shift kind describes the element's own setting and is not inherited.
  EXPECT_EQ(c.of("inner").baseline_shift_kind, 0);
  EXPECT_EQ(c.of("digits").digits, 2);
  EXPECT_FALSE(c.of("digits").common_ligatures);
  EXPECT_TRUE(c.of("digits").discretionary_ligatures);
  EXPECT_EQ(c.of("stretch").font_width_class, 3);
  EXPECT_DOUBLE_EQ(c.of("stretch").font_stretch_percent, 75);
  EXPECT_EQ(c.of("stretch").font_variations,
            (std::vector<FontVariation>{{make_axis_tag('w', 'g', 'h', 't'), 500}, {make_axis_tag('w', 'd', 't', 'h'), 80}}));
}

// "inherit" takes the parent's value for every property, as browsers do.
TEST(ResolveStyle, inherit_takes_the_parents_value) {
  const StyleChain c(R"~(<g fill="none" stroke="red" stroke-linecap="round" marker-end="url(#m)" visibility="hidden"
                          baseline-shift="sub" stroke-dasharray="3 1">
      <rect id="r" fill="inherit" stroke="inherit" stroke-linecap="inherit" marker-end="inherit"
            visibility="inherit" style="stroke-dasharray: inherit"/>
      <tspan id="ts" baseline-shift="inherit"/>
    </g>)~");
  const ComputedStyle r = c.of("r");
  EXPECT_TRUE(r.fill_none);
  EXPECT_FALSE(r.stroke_none);
  EXPECT_EQ(r.stroke_color, 0xFFFF0000u);
  EXPECT_EQ(r.stroke_linecap, 1);
  EXPECT_EQ(r.marker_end, "m");
  EXPECT_FALSE(r.visible);
  EXPECT_EQ(r.stroke_dasharray, (std::vector<float>{3, 1}));
  // A baseline shift kind does not pass to children by itself, so the value 2, for sub, can only
  // come from the keyword.
  EXPECT_EQ(c.of("ts").baseline_shift_kind, 2);
}

// Lengths in em, ex and absolute units convert; a font size in em or percent
// is relative to the parent's size.
TEST(ResolveStyle, lengths_in_units) {
  const StyleChain c(R"~(<g font-size="20">
      <rect id="em" font-size="2em"/>
      <rect id="pct" font-size="50%"/>
      <rect id="pt" font-size="12pt"/>
      <rect id="kw" font-size="larger"/>
      <rect id="kw2" font-size="x-large"/>
      <rect id="bad" font-size="abc"/>
      <rect id="sw" stroke-width="0.5em" stroke-dashoffset="1em" stroke-dasharray="1em, 5"/>
      <g font-size="10"><rect id="sw2" style="stroke-width: 2mm"/></g>
      <rect id="pct_w" stroke-width="5%"/>
    </g>)~");
  EXPECT_DOUBLE_EQ(c.of("em").font_size, 40);
  EXPECT_DOUBLE_EQ(c.of("pct").font_size, 10);
  // 12pt is 12 * 96 / 72 = 16 pixels.
  EXPECT_DOUBLE_EQ(c.of("pt").font_size, 16);
  // larger multiplies the parent's 20 by 1.2. x-large on the next line is an absolute size that
  // happens to be 24 too.
  EXPECT_DOUBLE_EQ(c.of("kw").font_size, 24);
  EXPECT_DOUBLE_EQ(c.of("kw2").font_size, 24);
  EXPECT_DOUBLE_EQ(c.of("bad").font_size, 20);
  // For properties other than the font size, em refers to the element's own font size, here the
  // inherited 20, so 0.5em is 10.
  EXPECT_DOUBLE_EQ(c.of("sw").stroke_width, 10);
  EXPECT_DOUBLE_EQ(c.of("sw").stroke_dashoffset, 20);
  EXPECT_EQ(c.of("sw").stroke_dasharray, (std::vector<float>{20, 5}));
  // One inch is 96 pixels or 25.4 mm, so 2mm is about 7.56. The division is not exact, hence the
  // tolerance.
  EXPECT_NEAR(c.of("sw2").stroke_width, 96 / 25.4 * 2, 1e-9);
  EXPECT_DOUBLE_EQ(c.of("pct_w").stroke_width, 5);
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

TEST(TextUsesPaintServer, text_and_tspans_only) {
  const Document doc = parse_svg(
      "<svg><text id='a'><tspan><tspan fill='url(#g)'/></tspan></text>"
      "<text id='b'><textPath fill='url(#g)'/></text><text id='c' stroke='url(#g)'/></svg>");
  const Node& svg = doc.root.children[0];
  auto uses = [&](int i) {
    const Node& text = svg.children[static_cast<std::size_t>(i)];
    return renderer::textUsesPaintServer(text, resolve_style(ComputedStyle{}, text));
  };
  // The reference sits two tspans deep, so the search must go down through nested tspans.
  EXPECT_TRUE(uses(0));
  // The same fill on a textPath does not count.
  EXPECT_FALSE(uses(1));
  // Here the text element itself has the reference, and a stroke counts as well as a fill.
  EXPECT_TRUE(uses(2));
}

// text-decoration takes none or each line once, with a style and colour
// allowed; anything else keeps the inherited lines. The element that sets
// lines is the decorating one its descendants remember.
TEST(ResolveStyle, decoration_lists_and_the_decorating_element) {
  const StyleChain c(R"~(<g text-decoration="overline" fill="#f00" font-size="30">
      <rect id="ok" text-decoration=" underline  LINE-THROUGH "/>
      <rect id="styled" text-decoration="underline wavy #00f"/>
      <rect id="junk" text-decoration="underline foo"/>
      <rect id="twice" text-decoration="underline underline"/>
      <rect id="mixed" text-decoration="none underline"/>
      <rect id="glued" text-decoration="xunderlinex"/>
      <rect id="none" text-decoration="none"/>
      <g id="child" fill="#0f0" font-size="10"/>
    </g>)~");
  // A new list replaces the inherited overline and is not added to it: 1 + 4 = 5, not 7.
  EXPECT_EQ(c.of("ok").text_decoration, 5);
  EXPECT_EQ(c.of("styled").text_decoration, 1);
  // One bad, repeated or contradictory word rejects the whole value, so the result is the
  // inherited 2 and not the underline that was read first.
  for (const char* id : {"junk", "twice", "mixed", "glued"}) EXPECT_EQ(c.of(id).text_decoration, 2) << id;
  EXPECT_EQ(c.of("none").text_decoration, 0);
  EXPECT_EQ(c.of("none").decorating, nullptr);
  const ComputedStyle child = c.of("child");
  // The child sets no decoration, so its decorating style is that of the outer group, with red and
  // size 30 instead of the child's own green and 10.
  ASSERT_NE(child.decorating, nullptr);
  EXPECT_EQ(child.decorating->fill_color, 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(child.decorating->font_size, 30);
  // An element that sets its own lines becomes the decorating one, in place of its ancestor.
  EXPECT_EQ(c.of("ok").decorating->text_decoration, 5);
}

// Baseline shifts pile up from ancestor to descendant, each with the font
// it was set under.
TEST(ResolveStyle, baseline_shifts_add_up_down_the_tree) {
  const StyleChain c(R"~(<g baseline-shift="super" font-size="20"><g id="plain"/>
      <g id="inner" baseline-shift="-5" font-size="10"/></g>)~");
  // An element without a shift of its own still carries its ancestor's entry in the list, though
  // its own kind is 0.
  ASSERT_EQ(c.of("plain").baseline_shifts.size(), 1u);
  EXPECT_EQ(c.of("plain").baseline_shift_kind, 0);
  const ComputedStyle inner = c.of("inner");
  ASSERT_EQ(inner.baseline_shifts.size(), 2u);
  // Entries run from the outermost ancestor inwards. The first keeps font size 20 although the
  // inner group changes it to 10; the second has kind 3, a length, with its amount.
  EXPECT_EQ(inner.baseline_shifts[0].kind, 1);
  EXPECT_DOUBLE_EQ(inner.baseline_shifts[0].font_size, 20);
  EXPECT_EQ(inner.baseline_shifts[1].kind, 3);
  EXPECT_DOUBLE_EQ(inner.baseline_shifts[1].amount, -5);
}

// The font shorthand resets the font properties it covers; longhands of
// the same element still win; text it cannot read changes nothing.
TEST(ResolveStyle, the_font_shorthand) {
  const StyleChain c(R"~(<g font-weight="900" font-style="italic" font-size="20">
      <rect id="full" style="font: italic small-caps bold condensed 12px/30px 'A B', serif"/>
      <rect id="plain" style="font: 150% Sans"/>
      <rect id="keyword" style="font: 300 large Serif"/>
      <rect id="override" style="font: 12px Sans; font-size: 8px"/>
      <rect id="bad" style="font: bold Sans"/>
      <rect id="bad2" style="font: 12px"/>
    </g>)~");
  // The size ends at the slash, so the 30px line height does not disturb it. The family is the
  // rest of the text, with quotes and commas kept.
  const ComputedStyle full = c.of("full");
  EXPECT_EQ(full.font_style, 1);
  EXPECT_TRUE(full.small_caps);
  EXPECT_EQ(full.font_weight, 700);
  EXPECT_EQ(full.font_width_class, 3);
  EXPECT_DOUBLE_EQ(full.font_size, 12);
  EXPECT_EQ(full.font_family, "'A B', serif");
  const ComputedStyle plain = c.of("plain");
  // Weight 900 and italic on the parent are reset to normal because the shorthand does not name
  // them. The size 150% is still relative to the parent: 20 * 1.5 = 30.
  EXPECT_EQ(plain.font_weight, 400);
  EXPECT_EQ(plain.font_style, 0);
  EXPECT_DOUBLE_EQ(plain.font_size, 30);
  EXPECT_EQ(plain.font_family, "Sans");
  // A number before the size is read as the weight. large is an absolute size and does not depend
  // on the parent's 20.
  EXPECT_EQ(c.of("keyword").font_weight, 300);
  EXPECT_DOUBLE_EQ(c.of("keyword").font_size, 18);
  EXPECT_DOUBLE_EQ(c.of("override").font_size, 8);
  // "bold Sans" has no size and "12px" has no family. The shorthand needs both, so it is dropped
  // as a whole: the weight does not become 700, nor the size 12.
  for (const char* id : {"bad", "bad2"}) {
    EXPECT_EQ(c.of(id).font_weight, 900) << id;
    EXPECT_DOUBLE_EQ(c.of(id).font_size, 20) << id;
  }
}

}  // namespace
}  // namespace svgscene
