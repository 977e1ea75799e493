/*
 * Supplies text measuring: one text engine for the whole process, a width callback for area text
 * built on it, and a box measure that unites the outlines of a text. The engine and the memo of
 * widths are allocated once and never deleted, so callbacks handed out earlier stay usable until
 * the process ends. The box measure is only returned by its own function;
 * wexo_install_text_measure is what hooks it into the scene library.
 */
#include "SkiaBridge/master/text_measure.h"

#include <mutex>
#include <vector>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"
#include "vector-engine/text/area_measure.h"
#include "vector-engine/text/area_measure_memo.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

svgscene::TextEngine* wexo_shared_text_engine() {
  // Never destroyed, so no callback made from it can outlive it.
  static std::once_flag once;
  static svgscene::TextEngine* engine = nullptr;
  std::call_once(once, [] { engine = new svgscene::TextEngine(); });
  return engine;
}

svgscene::AreaMeasureFn wexo_area_measure() {
  svgscene::TextEngine* engine = wexo_shared_text_engine();
  if (engine == nullptr) return [](const std::string&, const svgscene::AreaFont&) { return 0.0; };
  // Kept as long as the engine: its fonts, and so every advance, never change.
  static svgscene::AreaMeasureMemo* const memo = new svgscene::AreaMeasureMemo();
  return svgscene::memoised(svgscene::area_measure(*engine), *memo);
}

svgscene::TextMeasureHook wexo_glyph_ink_measure() {
  return [](const svgscene::Node& root, const svgscene::Node& text, svgscene::Rect& box) {
    svgscene::Rect ink;
    for (const svgscene::OutlinePiece& piece : svgscene::text_outline_pieces(root, text)) {
      ink.unite(svgscene::path_bounds(svgscene::parse_path_data(piece.d)));
    }
    // The box is written only when some outline has an extent. For a text without ink, false is
    // returned and the caller's box keeps its value.
    if (ink.empty()) return false;
    box = ink;
    return true;
  };
}

void wexo_install_text_measure() {
  static std::once_flag once;
  std::call_once(once, [] { svgscene::set_text_measure_hook(wexo_glyph_ink_measure()); });
}

}  // namespace skiabridge
