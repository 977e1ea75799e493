#include "SkiaBridge/master/text_measure.h"

#include <mutex>
#include <vector>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"

namespace skiabridge {

void wexo_install_text_measure() {
  static std::once_flag once;
  std::call_once(once, [] {
    svgscene::set_text_measure_hook([](const svgscene::Node& root, const svgscene::Node& text, svgscene::Rect& box) {
      svgscene::Rect ink;
      for (const svgscene::OutlinePiece& piece : svgscene::text_outline_pieces(root, text)) {
        ink.unite(svgscene::path_bounds(svgscene::parse_path_data(piece.d)));
      }
      if (ink.empty()) return false;
      box = ink;
      return true;
    });
  });
}

}  // namespace skiabridge
