#pragma once

// The tool catalogue's enumeration: every tool of the vector editor (0…29)
// and of the raster editor (30…57), stored as its index, with its editor mode
// name and English title.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenlow {

enum class wexo_tool : std::uint8_t {
  tool_fhpath, tool_spray, tool_eraser, tool_line, tool_rect, tool_ellipse, tool_rounded_rect, tool_polygon,
  tool_star, tool_path, tool_add_anchor, tool_del_anchor, tool_convert_anchor, tool_text, tool_text_path,
  tool_text_paragraph, tool_text_paragraph_skia, tool_text_pencil, tool_zoom, tool_eyedropper, tool_scissor,
  tool_measure, tool_gradient, tool_selection, tool_direct_select, tool_rotate, tool_scale, tool_reflect,
  tool_shear, tool_hand, tool_marquee_rect, tool_marquee_ellipse, tool_lasso, tool_lasso_polygonal, tool_wand,
  tool_move_layer, tool_pencil_raster, tool_paintbrush, tool_airbrush, tool_eraser_raster, tool_stamp,
  tool_smudge, tool_blur, tool_sharpen, tool_dodge, tool_burn, tool_sponge, tool_spot_heal, tool_heal,
  tool_bucket, tool_gradient_raster, tool_line_raster, tool_rect_raster, tool_rounded_rect_raster,
  tool_ellipse_raster, tool_polygon_raster, tool_crop, tool_straighten,
};

inline constexpr int wexo_tool_count = 58;

// The editor mode name the canvas understands ("select", "marqueerect").
std::string_view wexo_tool_raw_value(wexo_tool tool);
// The English display title ("Selection", "Rectangular Marquee").
std::string_view wexo_tool_title(wexo_tool tool);
// Exact match of a raw value only.
std::optional<wexo_tool> wexo_tool_from_raw(std::string_view raw);
// The name of the tool's own icon image ("bq_tool_crop").
std::string_view wexo_tool_image_name(wexo_tool tool);
// The system symbol name, mapped to a theme icon by the icon table.
std::string_view wexo_tool_symbol_name(wexo_tool tool);
// Whether the Tools palette draws the tool's own image rather than the symbol.
bool wexo_tool_uses_own_image(wexo_tool tool);
// The one upper-case letter shown in a raster window; empty when none.
std::string_view wexo_tool_shortcut_key(wexo_tool tool);
// The one lower-case key of a vector window; empty when none.
std::string_view wexo_tool_vector_key(wexo_tool tool);
// The hint on a tool button: the raster key in a raster window, else the
// vector key upper-cased.
std::string wexo_tool_button_shortcut(wexo_tool tool, bool raster_document);

// Whether the tool works on a raster document: the pen and its anchor
// tools, zoom, eyedropper, direct selection, hand and every tool from the
// rectangular marquee through straighten.
bool wexo_tool_works_on_raster(wexo_tool tool);

// The raster Tools palette's flyouts: lead tool, then the group's members.
const std::vector<std::pair<wexo_tool, std::vector<wexo_tool>>>& raster_groups();
// The raster palette's top-level tools: the palette order without the tools
// that appear only inside a flyout.
std::vector<wexo_tool> raster_palette_tools();
// The vector toolbox's order, the pen's anchor tools and the other type
// tools left to their slots' flyouts.
const std::vector<wexo_tool>& vector_toolbox_order();

}  // namespace brenlow
