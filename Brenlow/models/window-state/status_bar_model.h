#pragma once

// What a document window's status row and scrollbars show and do, without
// Qt: the readout modes and their texts, the zoom field's text and entry,
// the zoom presets, and the scroll thumbs' geometry and drags. Lengths are
// view points along the bar's axis.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Brenlow/models/window-state/window_state_records.h"

namespace brenlow {

class SVGBottomPanelVM;

enum class WexoStatusMode {
  current_tool,
  canvas_size,
  undo_count,
  zoom_level,
  document_sizes,
  document_profile,
  document_dimensions,
};

// The seven modes in menu order.
std::span<const WexoStatusMode> wexo_status_modes();
// The mode's raw value, also its menu title ("Current Tool", …).
std::string_view wexo_status_mode_title(WexoStatusMode mode);
std::optional<WexoStatusMode> wexo_status_mode_named(std::string_view title);

// The readout of `mode` from the window's models; `tool_title` is the
// current tool's title.
std::string status_text(WexoStatusMode mode, const SVGBottomPanelVM& bottom, std::string_view tool_title);

inline constexpr float kMinZoomPercent = 6;
inline constexpr float kMaxZoomPercent = 1600;
// 25, 50, 66, 100, 150, 200, 300, 400, 600, 800.
std::span<const int> zoom_presets();

// The zoom rounded half away from zero, then "%": 33.5 reads "34%".
std::string zoom_field_text(double zoom_percent);
// A typed zoom: every "%" removed, white space trimmed, the rest one number
// in C syntax; "inf" clamps to the largest zoom. None for anything else.
std::optional<double> parse_zoom_entry(std::string_view text);
double clamp_zoom_percent(double percent);

// The thumb of one scrollbar over a track of `track` points.
struct WexoScrollThumb {
  double length = 0;
  double offset = 0;
};
// `content`, `view` and `scroll` along the bar's axis.
struct WexoScrollAxis {
  double content = 0;
  double view = 0;
  double scroll = 0;
};
std::optional<WexoScrollAxis> scroll_axis(const std::optional<WexoWorkareaScroll>& record, bool vertical);
WexoScrollThumb scroll_thumb(double track, const std::optional<WexoScrollAxis>& axis);
// The scroll position a thumb drag of `translation` points from `origin`
// gives; none when the content fits or the thumb fills the track.
std::optional<double> thumb_drag_position(double track, const std::optional<WexoScrollAxis>& axis, double origin,
                                          double translation);

// Each arrow press moves the view 40 points.
inline constexpr double kScrollArrowStep = 40;

}  // namespace brenlow
