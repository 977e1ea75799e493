#pragma once

// Text positioning: a text element, its tspans and links, and its text
// paths become blocks of anchored chunks of styled spans for the text
// engine; and the outlines of one text element as path data, for Create
// Outlines. Positions, offsets and rotations apply per character (lists
// included); forced lengths and text references are noted as
// "text-advanced".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/render_context.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_on_path.h"

namespace svgscene {

// One glyph outline, colour layer or decoration of a text element.
struct OutlinePiece {
  const Node* source = nullptr;  // the character data that produced it; not owned
  std::string d;                 // path data
  std::string fill;              // a colour layer's colour; empty otherwise
  std::string opacity;           // a colour layer's alpha below 1; empty otherwise
};

// The text engine that outlining uses: one for the process, made on first
// use and kept until it ends.
TextEngine& text_outline_engine();

// In outline order; empty when there is nothing to outline (no engine, no svg
// root above the text, hidden text). Text paths whose target is missing
// give nothing; the text around them is outlined.
std::vector<OutlinePiece> text_outline_pieces(const Node& root, const Node& text);

namespace renderer {

// One piece of a text element: its content outside text paths on lines,
// or the content of one textPath child along its path.
struct TextBlock {
  std::vector<TextChunk> chunks;
  const Node* text_path = nullptr;  // the textPath element; null for lines
  ComputedStyle path_style;         // the textPath's, when there is one
};

// The blocks of the text element in document order; `style` is the text's
// own. Each block's first chunk starts at the text's "x" and "y" (lengths,
// 0 without), or, after a text path, where that path's text ends
// (continue_x and continue_y set). Text nodes reach the context's run sink
// once per span, in layout order. Draws nothing.
std::vector<TextBlock> layoutTextBlocks(Ctx& ctx, const Node& text, const ComputedStyle& style);

// Hands the blocks to `straight` (lines) or `along` (a text path: the
// block, the path's target, its content joined into one chunk, the measured
// path and the options) in order. The pen carries from block to
// block: a line block whose first chunk goes on from the text before it is
// moved there first; each callback leaves in `pen` where its text ended.
// A text path whose reference leads nowhere or whose path has no length is
// noted as "text-advanced" and skipped.
using StraightBlock = std::function<void(TextBlock& block, Point* pen)>;
using PathBlock = std::function<void(TextBlock& block, const Node& target, const TextChunk& joined,
                                     const TextPathGeom& geom, const TextPathOpts& opts, Point* pen)>;
void walk_text_blocks(Ctx& ctx, std::vector<TextBlock>& blocks, const StraightBlock& straight, const PathBlock& along);

// The text engine's font for a resolved style.
TextFont font_of(const ComputedStyle& style);

// One chunk at (0, 0) with the given anchor holding every span of the chunks
// (moved out of them), for text on a path.
TextChunk join_chunks(std::vector<TextChunk>& chunks, std::int32_t anchor);

// The text anchor of a style, start and end exchanged for right-to-left text.
std::int32_t effective_anchor(const ComputedStyle& style);

}  // namespace renderer

}  // namespace svgscene
