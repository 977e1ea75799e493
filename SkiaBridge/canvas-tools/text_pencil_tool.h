#pragma once

// The Text Pencil: a drag records a freehand stroke (world points and their
// times) and previews as much of the text as fits it along the pointer's
// path; at the release the stroke is fitted with a smooth path and that
// piece of the text goes to the window to be written along it. The next
// stroke goes on where this one stopped when auto-advance is on. The text
// is shaped once per text, family and size; each frame only slices it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/freehand_stroke.h"
#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "vector-engine/text/text_pencil.h"

namespace skiabridge {

// ARGB of a colour token read strictly: "#" and six hex digits (a longer
// text uses the first six) or "#" and three (each digit times 17), opaque;
// anything else gives `fallback`.
std::uint32_t text_pencil_colour(std::string_view token, std::uint32_t fallback);

// The slicer's options for a stroke drawn at `zoom` view points per world
// unit: placement from the settings and, when size or colour follows the
// speed, the arc length and speed (view points per second) at each point.
svgscene::TextPencilOptions text_pencil_speed_profile(const TextPencilSettings& settings,
                                                      const std::vector<WexoPoint>& points,
                                                      const std::vector<double>& times, double zoom);

// A stroke drawn leftwards that is wider than tall is turned round so the
// text reads left to right; times are measured back from the end so they
// still increase. True when it was turned.
bool text_pencil_reading_order(std::vector<WexoPoint>& points, std::vector<double>& times);

class TextPencilTool : public CanvasTool {
 public:
  // Choosing the tool has the window hand its stored settings over.
  explicit TextPencilTool(ToolRoles canvas);

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  bool recording() const { return stroke_.recording(); }
  // The slice a stroke of `length` world units drawn so far would take;
  // none without text, fonts or room for a letter.
  std::optional<svgscene::TextPencilSlice> sliceForLength(double length, double zoom);

 private:
  bool ensureMetrics(const TextPencilSettings& settings);
  void commit(double zoom);

  FreehandStroke stroke_;
  // The measured text: its key (text, family, size), the advance of each
  // grapheme and the byte offsets of their boundaries.
  std::string metricsKey_;
  std::vector<double> advances_;
  std::vector<std::size_t> boundaries_;
};

}  // namespace skiabridge
