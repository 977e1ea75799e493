/*
 * Turns the window's status values into readout texts, reads a typed zoom back into a number, and
 * computes the scroll thumbs. The status row's text comes from `status_text`, which draws on the
 * bottom panel model and the tool title. For scrolling, `scroll_axis` picks one axis of the
 * record, `scroll_thumb` maps a scroll position to the thumb, and `thumb_drag_position` runs the
 * same proportion backwards for a drag. Nothing here keeps state between calls.
 */
#include "Brenlow/models/window-state/status_bar_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"

namespace brenlow {

namespace {

struct ModeRow {
  WexoStatusMode mode;
  std::string_view title;
};

// Searched in both directions, so the titles must stay unique. A new mode needs a row here and a
// place in `kModeOrder`.
constexpr ModeRow kModes[] = {
    {WexoStatusMode::current_tool, "Current Tool"},         {WexoStatusMode::canvas_size, "Canvas Size"},
    {WexoStatusMode::undo_count, "Undo Count"},             {WexoStatusMode::zoom_level, "Zoom Level"},
    {WexoStatusMode::document_sizes, "Document Sizes"},     {WexoStatusMode::document_profile, "Document Profile"},
    {WexoStatusMode::document_dimensions, "Document Dimensions"},
};

constexpr std::array<WexoStatusMode, 7> kModeOrder = {
    WexoStatusMode::current_tool,   WexoStatusMode::canvas_size,      WexoStatusMode::undo_count,
    WexoStatusMode::zoom_level,     WexoStatusMode::document_sizes,   WexoStatusMode::document_profile,
    WexoStatusMode::document_dimensions};

constexpr std::array<int, 10> kPresets = {25, 50, 66, 100, 150, 200, 300, 400, 600, 800};

std::string whole(double value) {
  const double rounded = round_half_away(value);
  // A cast to `long long` outside its range is undefined, so non-finite and huge values read "0"
  // instead.
  if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e18) return "0";
  return std::to_string(static_cast<long long>(rounded));
}

std::string truncated(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return "0";
  // The cast drops the fraction: a width of 799.9 reads "799".
  return std::to_string(static_cast<long long>(value));
}

constexpr std::string_view kNone = "\u2014";

}  // namespace

std::span<const WexoStatusMode> wexo_status_modes() { return kModeOrder; }

std::string_view wexo_status_mode_title(WexoStatusMode mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return row.title;
  }
  return {};
}

std::optional<WexoStatusMode> wexo_status_mode_named(std::string_view title) {
  for (const ModeRow& row : kModes) {
    if (row.title == title) return row.mode;
  }
  return std::nullopt;
}

std::string status_text(WexoStatusMode mode, const SVGBottomPanelVM& bottom, std::string_view tool_title) {
  const std::optional<WexoDivuzStatus>& photo = bottom.svg_divuz_status();
  switch (mode) {
    case WexoStatusMode::current_tool:
      return std::string(tool_title);
    case WexoStatusMode::canvas_size: {
      const WexoSize size = bottom.svg_canvas_size();
      return truncated(size.width) + " x " + truncated(size.height) + " px";
    }
    case WexoStatusMode::undo_count:
      return "Undo Count: " + std::to_string(bottom.svg_undo_stack());
    case WexoStatusMode::zoom_level:
      return "Zoom: " + whole(bottom.svg_zoom()) + "%";
    case WexoStatusMode::document_sizes:
      return "Doc: " + (photo ? photo->sizes : std::string(kNone));
    case WexoStatusMode::document_profile:
      return photo ? photo->profile : std::string(kNone);
    case WexoStatusMode::document_dimensions:
      return photo ? photo->dimensions : std::string(kNone);
  }
  return {};
}

std::span<const int> zoom_presets() { return kPresets; }

std::string zoom_field_text(double zoom_percent) { return whole(zoom_percent) + "%"; }

double clamp_zoom_percent(double percent) { return std::clamp(percent, double(kMinZoomPercent), double(kMaxZoomPercent)); }

std::optional<double> parse_zoom_entry(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != '%') kept += c;
  }
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const std::size_t first = kept.find_first_not_of(kSpace);
  if (first == std::string::npos) return std::nullopt;
  std::string_view number(kept);
  number = number.substr(first, kept.find_last_not_of(kSpace) - first + 1);
  // `from_chars` takes no leading plus, so one is removed here: " +150 % " ends up as "150".
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty() || number.front() == '-' && number.size() > 1 && number[1] == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be the number, so "50px" gives none, as does "nan". Infinity passes and is
  // left to `clamp_zoom_percent`.
  if (error != std::errc() || end != number.data() + number.size() || std::isnan(value)) return std::nullopt;
  return value;
}

std::optional<WexoScrollAxis> scroll_axis(const std::optional<WexoWorkareaScroll>& record, bool vertical) {
  if (!record) return std::nullopt;
  if (vertical) return WexoScrollAxis{record->content_h, record->view_h, record->scroll_y};
  return WexoScrollAxis{record->content_w, record->view_w, record->scroll_x};
}

WexoScrollThumb scroll_thumb(double track, const std::optional<WexoScrollAxis>& axis) {
  // Content must exceed the view by more than one point to get a moving thumb; the negated test
  // also catches NaN.
  if (!axis || !(axis->view + 1 < axis->content)) return {track, 0};
  // For track 400, view 500 and content 2000 the thumb is 100 long with 300 to travel, and scroll
  // 750 of 1500 puts it at 150. Very long content still gets a thumb of 24.
  const double length = std::max(24.0, track * axis->view / axis->content);
  const double travel = std::max(0.0, track - length);
  const double offset = std::min(travel, std::max(0.0, axis->scroll / (axis->content - axis->view) * (track - length)));
  return {length, offset};
}

std::optional<double> thumb_drag_position(double track, const std::optional<WexoScrollAxis>& axis, double origin,
                                          double translation) {
  if (!axis || !(axis->view + 1 < axis->content)) return std::nullopt;
  const WexoScrollThumb thumb = scroll_thumb(track, axis);
  // Keeps the divisor below positive: a 20-point track has a 24-point thumb.
  if (!(thumb.length < track)) return std::nullopt;
  const double room = axis->content - axis->view;
  // The inverse of the offset in `scroll_thumb`: with 300 points of travel for 1500 of scroll, a
  // drag of 150 from origin 0 gives 750.
  return std::clamp(origin + room * (translation / (track - thumb.length)), 0.0, room);
}

}  // namespace brenlow
