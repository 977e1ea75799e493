// Text positioning: text elements and tspans become chunks of styled spans;
// and the outline pieces of one text element.

#include <gtest/gtest.h>

#include "vector-engine/render/draw_routines.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/test_trees.h"
#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

using renderer::Ctx;
using renderer::FrameState;

// A document, and a context to lay out its text in.
struct Layout {
  Scene scene;
  RenderResult result;
  FrameState frame;
  Ctx ctx;
  std::vector<TextChunk> chunks;

  explicit Layout(const std::string& body)
      : scene(parse_svg("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>" + body +
                        "</svg>")) {
    renderer::collect_ids(scene.root, frame.ids);
    ctx.result = &result;
    ctx.frame = &frame;
  }

  const Node& element(const char* id) const { return *testing::by_element_id(scene.root, id); }

  // Lays the element out as the renderer does; `chunks` gathers the chunks
  // of its lines, `blocks` every block.
  void lay_out(const char* id, const ComputedStyle& style = ComputedStyle{}) {
    const Node& e = element(id);
    for (renderer::TextBlock& block : renderer::layoutTextBlocks(ctx, e, resolve_style(style, e))) {
      if (block.text_path == nullptr) {
        for (TextChunk& c : block.chunks) chunks.push_back(std::move(c));
      }
      blocks.push_back(std::move(block));
    }
  }
  std::vector<renderer::TextBlock> blocks;
  int notes(const char* kind) const {
    auto it = result.unresolved_kinds.find(kind);
    return it == result.unresolved_kinds.end() ? 0 : it->second;
  }
};

// Each value of a list belongs to one character; a character with an
// absolute position starts a chunk, one with an offset or a new rotation a
// span; an inner element's values win over its ancestors'.
TEST(TextLayout, positions_offsets_and_rotations_go_to_their_characters) {
  Layout l(R"(<text id="t" x="10 20 30" y="40" rotate="5 6">ab<tspan>cd</tspan><tspan x="70" rotate="0">ef</tspan>gh<tspan dy="3 1">ij</tspan>k</text>)");
  l.lay_out("t");
  ASSERT_EQ(l.chunks.size(), 4u);
  const double xs[] = {10, 20, 30, 70};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(l.chunks[i].x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(l.chunks[i].y, 40) << i;
    EXPECT_FALSE(l.chunks[i].continue_x) << i;
  }
  ASSERT_EQ(l.chunks[0].spans.size(), 1u);
  EXPECT_EQ(l.chunks[0].spans[0].text, "a");
  EXPECT_DOUBLE_EQ(l.chunks[0].spans[0].rotate, 5);
  EXPECT_DOUBLE_EQ(l.chunks[1].spans[0].rotate, 6);
  // The last rotation goes on for the text's other characters.
  ASSERT_EQ(l.chunks[2].spans.size(), 1u);
  EXPECT_EQ(l.chunks[2].spans[0].text, "cd");
  EXPECT_DOUBLE_EQ(l.chunks[2].spans[0].rotate, 6);
  const std::vector<TextSpan>& last = l.chunks[3].spans;
  std::vector<std::string> texts;
  for (const TextSpan& s : last) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ef", "gh", "i", "j", "k"}));
  EXPECT_DOUBLE_EQ(last[0].rotate, 0);
  EXPECT_DOUBLE_EQ(last[1].rotate, 6);
  EXPECT_DOUBLE_EQ(last[2].dy, 3);
  EXPECT_DOUBLE_EQ(last[3].dy, 4);
  EXPECT_DOUBLE_EQ(last[4].dy, 4);
  EXPECT_EQ(l.notes("text-advanced"), 0);
}

// Lengths take their units; percentages measure the viewport, em the
// element's font size. A chunk started by y alone goes on where the text
// before it ends.
TEST(TextLayout, positions_are_lengths_and_y_alone_goes_on_from_the_pen) {
  Layout l(R"(<text id="t" x="1in" y="50%" dx="2em" font-size="10">a<tspan y="5mm" dx="1 2">bc</tspan></text>)");
  l.ctx.viewport_width = 200;
  l.ctx.viewport_height = 100;
  l.lay_out("t");
  ASSERT_EQ(l.chunks.size(), 2u);
  EXPECT_DOUBLE_EQ(l.chunks[0].x, 96);
  EXPECT_DOUBLE_EQ(l.chunks[0].y, 50);
  EXPECT_DOUBLE_EQ(l.chunks[0].spans[0].dx, 20);
  EXPECT_TRUE(l.chunks[1].continue_x);
  EXPECT_NEAR(l.chunks[1].y, 5 * 96 / 25.4, 1e-9);
  ASSERT_EQ(l.chunks[1].spans.size(), 2u);
  EXPECT_DOUBLE_EQ(l.chunks[1].spans[0].dx, 1);
  EXPECT_DOUBLE_EQ(l.chunks[1].spans[1].dx, 2);
}

// Links and alternate glyphs inside text are laid out as the text around
// them; white space collapses across elements before characters are counted.
TEST(TextLayout, links_lay_out_as_text_and_white_space_collapses_first) {
  Layout l(R"(<text id="t" x="0 10 20 30">a  <a href="#x"><tspan> b</tspan></a>  c</text>)");
  l.lay_out("t");
  std::vector<std::string> texts;
  for (const TextChunk& c : l.chunks) {
    for (const TextSpan& s : c.spans) texts.push_back(s.text);
  }
  // "a", " ", "b", " ", "c": the third value goes to "b", the fourth to the space.
  ASSERT_GE(l.chunks.size(), 4u);
  EXPECT_EQ(l.chunks[2].spans.at(0).text, "b");
  EXPECT_DOUBLE_EQ(l.chunks[2].x, 20);
  EXPECT_EQ(texts.back(), " c");
}

// The text before, between and after text paths is laid out in blocks of
// its own; the block after a path goes on from where its text ends.
TEST(TextLayout, text_paths_are_blocks_between_lines) {
  Layout l(R"(<path id="p" d="M0 0 L100 0"/><text id="t" x="5" y="6">a<textPath href="#p">b</textPath>c<textPath href="#p" text-anchor="end">d</textPath><tspan x="9">e</tspan></text>)");
  l.lay_out("t");
  ASSERT_EQ(l.blocks.size(), 5u);
  EXPECT_EQ(l.blocks[0].text_path, nullptr);
  EXPECT_NE(l.blocks[1].text_path, nullptr);
  EXPECT_EQ(l.blocks[1].chunks.at(0).spans.at(0).text, "b");
  EXPECT_TRUE(l.blocks[2].chunks.at(0).continue_x);
  EXPECT_TRUE(l.blocks[2].chunks.at(0).continue_y);
  EXPECT_EQ(l.blocks[3].path_style.text_anchor, 2);
  EXPECT_DOUBLE_EQ(l.blocks[4].chunks.at(0).x, 9);
  EXPECT_TRUE(l.blocks[4].chunks.at(0).continue_y);
  EXPECT_DOUBLE_EQ(l.blocks[0].chunks.at(0).x, 5);
  EXPECT_DOUBLE_EQ(l.blocks[0].chunks.at(0).y, 6);
}

// The text is one line: the collapsible spaces at its end go, across the
// spans that hold them, as far as a character or a preserved space.
TEST(TextLayout, spaces_at_the_line_end_are_dropped) {
  struct Case {
    const char* body;
    std::string shown;
  } cases[] = {
      {"<text id='t'>\n  a <tspan>b  </tspan><tspan> </tspan>\n</text>", "a b"},
      {"<text id='t'>a <tspan xml:space='preserve'>b </tspan> </text>", "a b "},
      {"<text id='t' x='0 10 20 30'>a b <tspan text-decoration='underline'>c </tspan></text>", "a b c"},
  };
  for (const Case& c : cases) {
    Layout l(c.body);
    l.lay_out("t");
    std::string shown;
    for (const TextChunk& chunk : l.chunks) {
      for (const TextSpan& span : chunk.spans) shown += span.text;
    }
    EXPECT_EQ(shown, c.shown) << c.body;
  }
}

// A text's rotations count its characters on through its text paths and
// the lines after them: a glyph on a path is turned by its value too.
TEST(TextLayout, rotations_reach_the_characters_of_text_paths) {
  Layout l(R"(<path id="p" d="M0 0 L100 0"/><text id="t" rotate="10 20 30 40">ab<textPath href="#p">c<tspan rotate="5">d</tspan></textPath>ef</text>)");
  l.lay_out("t");
  ASSERT_EQ(l.blocks.size(), 3u);
  using Turns = std::vector<std::pair<std::string, double>>;
  const auto turns_of = [](const std::vector<TextChunk>& chunks) {
    Turns turns;
    for (const TextChunk& chunk : chunks) {
      for (const TextSpan& span : chunk.spans) turns.emplace_back(span.text, span.rotate);
    }
    return turns;
  };
  EXPECT_EQ(turns_of(l.chunks), (Turns{{"a", 10}, {"b", 20}, {"ef", 40}}));
  EXPECT_EQ(turns_of(l.blocks[1].chunks), (Turns{{"c", 30}, {"d", 5}}));
}

TEST(TextLayout, right_to_left_text_swaps_start_and_end) {
  Layout l(R"(<text id="s" direction="rtl">a</text><text id="m" direction="rtl" text-anchor="middle">a</text>
              <text id="e" direction="rtl" text-anchor="end">a</text>)");
  for (const char* id : {"s", "m", "e"}) l.lay_out(id);
  ASSERT_EQ(l.chunks.size(), 3u);
  EXPECT_EQ(l.chunks[0].anchor, 2);
  EXPECT_EQ(l.chunks[1].anchor, 1);
  EXPECT_EQ(l.chunks[2].anchor, 0);
  EXPECT_EQ(l.chunks[0].spans[0].font.bidi_level, 1);
}

TEST(TextLayout, text_paths_inside_spans_and_references_are_noted_not_laid_out) {
  Layout l(R"(<text id="t">a<tspan><textPath href="#p">b</textPath></tspan><tref href="#x"/>c</text>)");
  l.lay_out("t");
  ASSERT_EQ(l.chunks.size(), 1u);
  ASSERT_EQ(l.chunks[0].spans.size(), 2u);
  EXPECT_EQ(l.chunks[0].spans[1].text, "c");
  EXPECT_EQ(l.notes("text-advanced"), 2);
}

TEST(TextLayout, spans_take_the_computed_style) {
  Layout l(R"(<text id="t" font-family="Liberation Serif, serif" font-size="20" font-weight="bold"
                    fill="#ff0000" fill-opacity="0.5" stroke="blue" stroke-width="2" stroke-dasharray="3 1"
                    letter-spacing="2" text-decoration="underline" font-variant="small-caps"
                    xml:space="preserve">&lt;a&#x20AC;<tspan baseline-shift="super" fill="none">b</tspan></text>)");
  l.ctx.text_stroke_factor = 2;
  l.lay_out("t");
  ASSERT_EQ(l.chunks.size(), 1u);
  ASSERT_EQ(l.chunks[0].spans.size(), 2u);
  const TextSpan& a = l.chunks[0].spans[0];
  EXPECT_EQ(a.text, "<a\xE2\x82\xAC");
  EXPECT_EQ(a.font.family, "Liberation Serif, serif");
  EXPECT_EQ(a.font.size, 20);
  EXPECT_EQ(a.font.weight, 700);
  EXPECT_TRUE(a.has_fill);
  EXPECT_EQ(a.fill.color, 0x80FF0000u);
  EXPECT_TRUE(a.has_stroke);
  EXPECT_TRUE(a.stroke.stroke);
  EXPECT_EQ(a.stroke.stroke_width, 4);
  EXPECT_EQ(a.stroke.dashes, (std::vector<double>{6, 2}));
  EXPECT_EQ(a.stroke.color, 0xFF0000FFu);
  EXPECT_EQ(a.letter_spacing, 2);
  EXPECT_EQ(a.decoration, 1);
  EXPECT_TRUE(a.small_caps);
  EXPECT_TRUE(a.preserve_space);
  const TextSpan& b = l.chunks[0].spans[1];
  EXPECT_FALSE(b.has_fill);
  ASSERT_EQ(b.shifts.size(), 1u);
  EXPECT_EQ(b.shifts[0].kind, 1);
}

TEST(TextLayout, outline_mode_fills_black_without_strokes) {
  Layout l(R"(<text id="t" fill="red" stroke="blue">a</text>)");
  l.ctx.outline_mode = true;
  l.lay_out("t");
  const TextSpan& a = l.chunks[0].spans[0];
  EXPECT_TRUE(a.has_fill);
  EXPECT_EQ(a.fill.color, 0xFF000000u);
  EXPECT_FALSE(a.has_stroke);
}

TEST(TextLayout, each_text_node_is_handed_to_the_run_sink) {
  Layout l(R"(<text id="t">a<!-- note --><tspan>b</tspan>  </text>)");
  std::vector<const Node*> sink;
  l.ctx.run_sink = &sink;
  l.lay_out("t");
  ASSERT_EQ(sink.size(), 3u);
  EXPECT_EQ(sink[1]->text, "b");
  EXPECT_EQ(sink[2]->text, "  ");
}

TEST(TextOutlinePieces, straight_text_pairs_pieces_with_their_text_nodes) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  Layout l(R"(<g><text id="t" x="10" y="50" font-family="DejaVu Sans">H<tspan fill="red">I</tspan></text></g>)");
  const std::vector<OutlinePiece> pieces = text_outline_pieces(l.scene.root, l.element("t"));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].source->text, "H");
  EXPECT_EQ(pieces[1].source->text, "I");
  EXPECT_EQ(pieces[0].d.substr(0, 1), "M");
  EXPECT_TRUE(pieces[0].fill.empty());
}

TEST(TextOutlinePieces, nothing_to_outline_gives_no_pieces) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  Layout l(R"(<text id="missing"><textPath href="#nowhere">abc</textPath></text>
              <g visibility="hidden"><text id="hidden">abc</text></g>
              <text id="empty"> </text>)");
  for (const char* id : {"missing", "hidden", "empty"}) {
    EXPECT_TRUE(text_outline_pieces(l.scene.root, l.element(id)).empty()) << id;
  }
  Scene outside(parse_svg("<text id='t'>abc</text>"));
  EXPECT_TRUE(text_outline_pieces(outside.root, *testing::by_element_id(outside.root, "t")).empty());
}

TEST(TextOutlinePieces, text_on_a_path_follows_the_path) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  Layout l(R"(<path id="p" d="M0 100 H400"/>
              <text id="t" font-family="DejaVu Sans"><textPath xlink:href="#p" startOffset="100">II</textPath></text>)");
  const std::vector<OutlinePiece> pieces = text_outline_pieces(l.scene.root, l.element("t"));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].source->text, "II");
  EXPECT_EQ(pieces[0].d.substr(0, 1), "M");
}

}  // namespace
}  // namespace svgscene
