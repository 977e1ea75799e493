#pragma once

// The measured picture of the text being edited on the vector canvas, in
// the text element's own user space: each line's top, height and caret
// stops, the baselines of multi-line text, the caret stops of text on a
// path and the byte offsets of the caret stops. Caret drawing, selection,
// hit testing and the input client read these instead of shaping again;
// they are rebuilt on change only. Also the font and anchor of a text node
// resolved down its ancestors. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_font.h"

namespace svgscene {
class Scene;
class TextEditor;
class TextEngine;
}  // namespace svgscene

namespace skiabridge {

// One caret stop of text on a path: its ends on the ascent and descent
// sides and the point on the path.
struct WexoTPCaret {
  double topX = 0;
  double topY = 0;
  double bottomX = 0;
  double bottomY = 0;
  double baseX = 0;
  double baseY = 0;
};

// One line's metrics: the line box and the x of every caret stop (one more
// than the line's graphemes, the first its left edge).
using TextLineMetrics = svgscene::CanvasTextLine;

struct MultiLineMetrics {
  std::vector<TextLineMetrics> lines;  // top line first
};

// A positioned chunk of text gathered from a node and its tspans.
struct TextRunChunk {
  struct Run {
    std::string text;  // references decoded
    svgscene::TextFont font;
  };
  double x = 0;
  double y = 0;
  std::int32_t anchor = 0;
  std::vector<Run> runs;
};

// Applies one node's font properties (its style declaration, else its
// attribute) to `font`; `anchor` is physical (0 left, 1 centre, 2 right)
// in and out.
void te_apply_font_props(const svgscene::Node& node, svgscene::TextFont& font, std::int32_t& anchor);
// Font and anchor of the node from the root down; defaults when the node
// is not found.
void te_resolve_text_font(const svgscene::Node& root, std::uint64_t id, svgscene::TextFont& font,
                          std::int32_t& anchor);
svgscene::TextFont te_font_with_char_style(const svgscene::TextFont& base, const svgscene::StyleMap& style);
// Equal for grouping clusters into runs measured together.
bool te_same_run_font(const svgscene::TextFont& a, const svgscene::TextFont& b);
// Gathers the node's text into positioned chunks of runs; false when a
// textPath, tref or altGlyph lies inside.
bool te_collect_styled_runs(const svgscene::Node& node, const svgscene::TextFont& font, std::int32_t anchor,
                            std::vector<TextRunChunk>& chunks, std::size_t& current, double& x, double& y);
// A CSS length of letter or word spacing in user units.
double te_spacing_length(std::string_view value, double font_size);
// Every UTF-8 code point start, then the length.
std::vector<std::size_t> te_code_point_bounds(std::string_view text);

class TextEditMetrics {
 public:
  // Resets the font and anchor, then resolves them through the node's
  // ancestors when there is a scene.
  static void resolveTextFontFor(const svgscene::Scene* scene, std::uint64_t id, svgscene::TextFont& font,
                                 std::int32_t& anchor);

  // Recomputes everything below from the editor, teFont, teAnchor, teElemX
  // and teElemY. The editor may be null (nothing engaged).
  void rebuildTextMetrics(const svgscene::Scene* scene, svgscene::TextEditor* editor, svgscene::TextEngine& engine);

  const TextLineMetrics* teFocusLineMetrics(const svgscene::TextEditor* editor) const;
  double teFocusLineBaselineY(const svgscene::TextEditor* editor) const;
  double teFocusCaretLocalX(const svgscene::TextEditor* editor) const;
  // The grapheme index a local point lands on.
  std::size_t teHitToCaretAtLocal(const svgscene::TextEditor* editor, svgscene::Point local) const;
  // The caret's index in UTF-16 code units.
  std::size_t caretJSIndex(const svgscene::TextEditor* editor) const;

  svgscene::TextFont teFont;
  std::int32_t teAnchor = 0;
  double teElemX = 0;
  double teElemY = 0;
  TextLineMetrics teMetrics;
  MultiLineMetrics teML;
  std::vector<double> teMLBaseline;
  bool teMulti = false;
  bool teArea = false;
  bool teTextPath = false;
  std::vector<WexoTPCaret> teTPCaret;
  std::vector<std::size_t> teGraphemeBytes;

 private:
  void rebuildPointLineMetrics(const svgscene::Scene* scene, svgscene::TextEditor& editor,
                               svgscene::TextEngine& engine);
  void rebuildTextPathMetrics(const svgscene::Scene* scene, svgscene::TextEditor& editor,
                              svgscene::TextEngine& engine);
  void adoptBounds(svgscene::TextEditor& editor, std::vector<std::size_t> bounds);
};

}  // namespace skiabridge
