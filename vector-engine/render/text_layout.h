#pragma once

// Text positioning: a text element and its tspans become anchored chunks of
// styled spans for the text engine; and the outlines of one text element as
// path data, for Create Outlines. Only absolute chunk positions are applied:
// position lists, relative offsets, rotations, forced lengths, text
// references and alternate glyphs are noted as "text-advanced".

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/render/computed_style.h"
#include "vector-engine/render/render_context.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_engine.h"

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
// root above the text, hidden text, a text path whose target is missing).
std::vector<OutlinePiece> text_outline_pieces(const Node& root, const Node& text);

namespace renderer {

// Appends the element's runs to `chunks`: a new chunk starts where "x" or "y"
// is given (and when there is none yet). `chunk` is the index of the current
// chunk (-1 for none); x and y are the current position. Draws nothing.
void layoutText(Ctx& ctx, const Node& element, const ComputedStyle& style, std::vector<TextChunk>& chunks,
                std::int32_t& chunk, double& x, double& y);

// The text engine's font for a resolved style.
TextFont font_of(const ComputedStyle& style);

// The element's first element child named textPath (any case), or null.
const Node* findTextPath(const Node& element);

// One chunk at (0, 0) with the given anchor holding every span of the chunks
// (moved out of them), for text on a path.
TextChunk join_chunks(std::vector<TextChunk>& chunks, std::int32_t anchor);

// The text anchor of a style, start and end exchanged for right-to-left text.
std::int32_t effective_anchor(const ComputedStyle& style);

}  // namespace renderer

}  // namespace svgscene
