#pragma once

// The single object through which the vector editor turns font requests into
// typefaces and fonts, shapes and measures text, draws it and outlines it.
// Each module that lays out text keeps its own engine. Shaping, measuring,
// drawing and outlining may run on several threads at once: the typeface
// cache and the font manager lock, the rest holds no state between calls.

#include <cairo.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vector-engine/text/font.h"
#include "vector-engine/text/text_chunk.h"
#include "vector-engine/text/text_font.h"
#include "vector-engine/text/text_shaper.h"
#include "vector-engine/text/webkit_compat_font_mgr.h"

namespace svgscene {

struct TextPathGeom;
struct TextPathOpts;
struct GlyphPlacement;

class TextEngine {
 public:
  // Least recently used typefaces by style key; null typefaces are kept too.
  class TypefaceCache {
   public:
    static constexpr std::size_t kCapacity = 128;

    bool find(const std::string& key, TypefaceRef& out);
    void put(const std::string& key, TypefaceRef typeface);
    std::size_t size() const;

   private:
    using Entry = std::pair<std::string, TypefaceRef>;
    mutable std::mutex lock_;
    std::list<Entry> recency_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  };

  // Builds the font manager over the fonts installed now and the shaper;
  // never fails (a missing piece stays empty and the engine is not ready).
  TextEngine();
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Has a font manager and a shaper: without them every operation gives
  // empty or zero results.
  bool ready() const { return font_mgr != nullptr && shaper != nullptr; }

  // Null only without a font manager or when not even the default family
  // gives a face. A face with an optical size axis is set to the request's
  // size on it (font-optical-sizing auto) unless its variations name opsz.
  TypefaceRef typeface(const TextFont& request);
  // Unhinted, subpixel-positioned, with the engine's edging.
  Font make_font(const TextFont& request);
  // The axes of the family's face for the weight and slant; empty without a
  // font manager, for an empty family, or for a face without axes.
  std::vector<VariationAxis> variation_axes(const std::string& family, std::int32_t weight, std::int32_t slant);

  // Shapes the bytes with `font` (made by make_font of `request`, which gives
  // the features, the direction and the fallback style) into `handler`.
  void shape(const char* utf8, std::size_t length, const Font& font, RunHandler& handler,
             const TextFont& request) const;

  // Advance, ascent, descent and grapheme boxes of the string.
  TextMeasure measure(const std::string& text, const TextFont& request);
  // measure(text, request).advance, without the grapheme boxes when no
  // spacing needs them: the measure of line breaking, called once per
  // candidate line.
  double advance(const std::string& text, const TextFont& request);

  // The box of the chunks' lines where draw_runs puts them: each laid-out
  // span's advance by its font's ascent and descent. Empty without text.
  // `end`, here and below, receives where the last chunk's pen ended.
  Rect line_box(const std::vector<TextChunk>& chunks, Point* end = nullptr);

  // Draws the chunks on the canvas in its current matrix and clip; returns
  // how many span records were drawn. Leaves the canvas's state as it was.
  std::int32_t draw_runs(cairo_t* canvas, const std::vector<TextChunk>& chunks, Point* end = nullptr);

  // One outline per glyph (per layer of a colour glyph) and per decoration
  // rectangle, chunk by chunk and span by span.
  std::vector<TextOutlineRun> collect_text_runs(const std::vector<TextChunk>& chunks, Point* end = nullptr);

  // Lays the chunk along the path: draws it on the canvas when given, lists
  // every glyph's placement and collects placed outlines when asked. Returns
  // the glyphs drawn (0 without a canvas).
  std::int32_t layout_on_path(cairo_t* canvas, const TextChunk& chunk, const TextPathGeom& geom,
                              const TextPathOpts& opts, std::vector<GlyphPlacement>* placements,
                              std::vector<TextOutlineRun>* runs);

  void set_edging(Edging e) { edging.store(e, std::memory_order_relaxed); }

  std::shared_ptr<wexofont::WebKitCompatFontMgr> font_mgr;
  std::unique_ptr<TextShaper> shaper;
  TypefaceCache cache;
  std::atomic<Edging> edging{Edging::antialias};
};

// The typeface cache's key of a request: the family list as written, then
// "weight,width,slant,stretch" of the normalised style, then "tag=value" for
// each variation, without separators. Numbers as C's "%.9g" writes them.
// A face with an optical size axis is also kept once per size, under this
// key followed by "@opsz=" and the size on the axis.
std::string typeface_cache_key(const TextFont& request);

// The face at the request's variation coordinates, in order, and, when the
// stretch is not 100 and no explicit wdth is given, at wdth = stretch on a
// face whose wdth axis reaches 50 or more. The face itself when nothing
// applies or it has no axes.
TypefaceRef apply_request_variations(TypefaceRef face, const TextFont& request);

// Whether the request's variations name the optical size axis.
bool optical_size_is_set(const TextFont& request);

// The face with a synthetic bold (a weight of 600 or more asked of a lighter
// face) and a synthetic oblique (a slant asked of an upright face), so that
// a family without those faces still shows them; a face with a weight or
// slant axis is left as it is.
TypefaceRef with_synthetic_style(TypefaceRef face, const wexofont::FontStyle& style);

}  // namespace svgscene
