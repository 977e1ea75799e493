#pragma once

// The raster options bar's rows as data: which row each tool shows, and the
// controls of every row in order, each bound to one raster tool option. The
// rows hold no state: `options_row_controls` reads the options every time
// and resolves what depends on them (the marquee's W and H, the eraser's
// well in Block mode, the arrowhead fields, the brush well's tip). The
// widgets in Brenlow/palettes/options-bar build themselves from this list.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/brushes/brush_well_face.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {

enum class WexoOptionsBarRow {
  marquee, lasso, wand, move, crop, eyedropper, pencil, brush, airbrush, eraser, stamp, smudge, blur, sharpen,
  dodge, burn, sponge, spotHeal, heal, bucket, gradient, line, shape, roundedRect, polygon, type, pen,
  pathSelect, hand, zoom, none,
};

// The row of a tool, by exact comparison of its raw value.
WexoOptionsBarRow optionsBarRow(wexo_tool tool);
// "marquee", "spotHeal" …: the case's name, for messages and tests.
std::string_view options_bar_row_name(WexoOptionsBarRow row);

enum class WexoOptionsControlKind {
  // The brush well button (38 × 22) that opens the brush popover.
  brushWell,
  // The blend-mode pop-up over a blend-mode text option (118 wide, small).
  blendMode,
  number,
  check,
  popup,
  // An 18-point vertical separator.
  divider,
  // 11-point secondary text.
  caption,
  // 11-point secondary text with an accessibility identifier.
  hint,
  // 10-point secondary text, no identifier.
  helpLine,
  // The gradient tool's preview of its ramp.
  gradientChip,
  // A small push button acting on the active document window.
  button,
  // "No options for this tool."
  empty,
  // The Type tools' own row: family, style, size, colour and alignment of
  // the edited text, and the Character palette's button.
  typeRow,
};

enum class WexoOptionsButtonAction { none, actualPixels, fitOnScreen };

struct WexoOptionsControl {
  WexoOptionsControlKind kind = WexoOptionsControlKind::empty;
  // Caption of a field or pop-up, title of a check box or button, text of a
  // caption, hint or help line.
  std::string label;
  // The bound option; none for the well, dividers, texts and buttons.
  std::optional<WexoToolOption> option;
  std::string unit;
  double minValue = 0;
  double maxValue = 0;
  // Points; 0 where the control sizes itself.
  double width = 0;
  std::string axID;
  std::string toolTip;
  // Pop-up entries: (stored text, title), in the kind's case order.
  std::vector<std::pair<std::string, std::string>> items;
  bool enabled = true;
  // Pop-up entries (stored texts) that stay listed but disabled: no tool reads them.
  std::vector<std::string> unreadItems;
  WexoOptionsButtonAction action = WexoOptionsButtonAction::none;
  // The brush well's accessibility value ("13 px").
  std::string a11yValue;
  // The gradient chip's source and stop list.
  WexoGradientSource chipSource = WexoGradientSource::fgbg;
  std::string chipStops;

  bool operator==(const WexoOptionsControl&) const = default;
};

inline constexpr const char* kOptionsBarEmptyText = "No options for this tool.";
inline constexpr const char* kOptionsBarEmptyAxID = "wexo.optionsbar.empty";
// The tip of a control whose option no canvas tool reads yet.
inline constexpr const char* kOptionUnreadTip = "No tool reads this option yet, so changing it has no effect.";
// The tip of a blend mode a painting tool cannot paint in.
inline constexpr const char* kPaintBlendUnreadTip =
    "Blur, sharpen and smudge work on the pixels beneath them and blend in no mode; this one would paint as Normal.";

// Whether the raster canvas uses the row's options for the tool: false for
// the vector tools that share a raster tool's row (Free Hand shows the
// pencil row), whose own gestures never read these options.
bool options_row_works_for(wexo_tool tool);
// Why a row is disabled, for its tip; empty when it works.
std::string options_row_disabled_reason(wexo_tool tool);

// Options no canvas tool reads: their controls show disabled.
bool option_read_by_a_tool(WexoToolOption option);
// False for a pop-up entry of `option` its tool reads as another (a blend mode
// the paint engine cannot composite a dab in).
bool option_item_read_by_a_tool(WexoToolOption option, std::string_view item);

// The controls of the row for `tool`, as the options stand now, in order.
// Every control is disabled, with the reason as its tip, when the row does
// not work for the tool.
std::vector<WexoOptionsControl> options_row_controls(WexoOptionsBarRow row, wexo_tool tool,
                                                     const WexoToolOptionsModel& opts);

// The tool label: tip "Options — Title" and accessibility label "Options for Title".
std::string options_bar_label_tip(wexo_tool tool);
std::string options_bar_label_a11y(wexo_tool tool);

}  // namespace brenlow
