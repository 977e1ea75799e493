#pragma once

// The page bridge of a vector document window: the application side of the
// web editor page, with one page call per editor command. Korvi has no such
// page, so no window ever gives its bridge one: every call then takes the
// no-page road (a warning, one dead-path report per page function in a run,
// and the command's default answer) and changes nothing. A page can be
// handed in as an evaluator, which is how the call texts and the reply
// decoding are checked. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoTextEditResult.h"
#include "Brenlow/models/engine/hex_error_throws.h"
#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {

class WexoEditorJS : public HexErrorProtocol,
                     public SVGInfoPanelVMProtocol,
                     public std::enable_shared_from_this<WexoEditorJS> {
 public:
  // What a page answers one call: its value (none for undefined) or the
  // evaluation's error sentence.
  struct PageReply {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
  };
  using PageEvaluator = std::function<PageReply(const std::string& script)>;

  struct ClipCaps {
    bool make = false, release = false;
    bool operator==(const ClipCaps&) const = default;
  };
  struct PathfinderOperands {
    std::int64_t total = 0, boolable = 0;
    bool expanded = false;
    bool operator==(const PathfinderOperands&) const = default;
  };
  struct UndoNames {
    std::string undo, redo;
    bool operator==(const UndoNames&) const = default;
  };
  struct OutlineStrokeOutcome {
    std::int64_t done = 0, skipped = 0;
    bool operator==(const OutlineStrokeOutcome&) const = default;
  };

  std::weak_ptr<WexoDocManagerProtocol> gui_delegatex;
  std::weak_ptr<HexErrorProtocol> error_delegatex;
  // The page, when one is shown; never in the application.
  PageEvaluator wk_view;
  bool deallocated_jsc = false;
  // The page announced it takes calls.
  bool bridge_ready = false;

  // ---- Evaluation ----
  // The page's value; none without a page (the no-page road) or when the
  // evaluation failed, whose sentence goes to `error`.
  std::optional<nlohmann::json> run_editor_jsx(const std::string& script, std::string* error = nullptr);
  // The short name a lost call is reported by: the trimmed text before its
  // first "(", without "main.", at most 80 characters.
  static std::string dead_path_id(std::string_view script);
  // Hands the text to a ready page without waiting; false otherwise.
  bool eval_immediate(const std::string& script);
  // The bridge lets go of its page.
  void teardown_web_view();
  void present_hex_error(const std::optional<hex_error_throws>& error) override;

  // ---- Scripts ----
  // The page runs the script (its UTF-8 bytes in base64) and answers a JSON
  // text {ok, output, error, value}; any other answer counts as the script's
  // output. None when the evaluation failed, with its sentence in `error`.
  std::optional<WexoScriptResult> js_run_jsx(const std::string& script, std::string* error = nullptr);

  // ---- Commands without arguments ----
  std::vector<WexoLayer> js_get_layers_a(std::string* error = nullptr);
  std::map<std::string, std::vector<double>> js_layer_bboxes_a(std::string* error = nullptr);
  std::map<std::string, std::string> js_mesh_previews_a(std::string* error = nullptr);
  ClipCaps js_clip_caps_a(std::string* error = nullptr);
  PathfinderOperands js_pathfinder_operands_a(std::string* error = nullptr);
  UndoNames js_get_undo_names_a(std::string* error = nullptr);
  OutlineStrokeOutcome js_outline_stroke_a(std::string* error = nullptr);
  bool js_can_outline_stroke_a(std::string* error = nullptr);
  bool js_can_reset_bounding_box_a(std::string* error = nullptr);
  std::int64_t js_make_guides_a(std::string* error = nullptr);
  std::int64_t js_smooth_path_a(std::string* error = nullptr);
  std::int64_t js_seed_node_ids_a(std::string* error = nullptr);
  std::string js_paste_target_a(std::string* error = nullptr);
  std::optional<std::string> js_get_svg_string_a(std::string* error = nullptr);
  std::optional<std::string> js_get_svg_string_nids_a(std::string* error = nullptr);

  // ---- Commands with arguments; false when the evaluation failed ----
  bool js_layer_set_options_a(std::string_view name, std::string_view new_name, std::string_view colour, bool visible,
                              bool locked, std::string* error = nullptr);
  bool js_layer_set_locked_a(std::string_view name, bool locked, std::string* error = nullptr);
  bool js_layer_set_visible_a(std::string_view name, bool visible, std::string* error = nullptr);
  bool js_layer_select_a(std::string_view name, std::string* error = nullptr);
  bool js_layer_create_a(std::string_view name, std::string* error = nullptr);
  bool js_layer_delete_a(std::string_view name, std::string* error = nullptr);
  bool js_layer_move_a(std::string_view name, std::int64_t delta, std::string* error = nullptr);
  bool js_layer_select_all_a(std::string_view name, std::string* error = nullptr);
  bool js_layer_clone_a(std::string_view name, std::string_view new_name, std::string* error = nullptr);
  bool js_layer_merge_a(std::string_view name, std::string* error = nullptr);
  // An empty id list evaluates nothing.
  bool js_element_set_visible_a(const std::vector<std::string>& ids, bool visible, std::string* error = nullptr);
  bool js_element_set_locked_a(const std::vector<std::string>& ids, bool locked, std::string* error = nullptr);
  bool js_select_element_ids_a(const std::vector<std::string>& ids, bool flag, std::string* error = nullptr);
  bool js_distribute_a(std::string_view mode, std::string* error = nullptr);
  bool js_reorder_a(std::string_view direction, std::int64_t steps, std::string* error = nullptr);
  bool js_set_text_anchor_a(std::string_view anchor, std::string* error = nullptr);
  bool js_set_text_case_a(std::string_view mode, std::string* error = nullptr);
  bool js_set_text_tracking_a(double tracking, std::string* error = nullptr);
  bool js_set_text_leading_a(double leading, std::string* error = nullptr);
  bool js_set_text_word_spacing_a(double spacing, std::string* error = nullptr);
  WexoTextEditResult js_nudge_font_size_a(double step, std::string* error = nullptr);
  bool js_set_paint_a(std::string_view target, std::string_view paint, std::string* error = nullptr);
  bool js_pathfinder_a(std::string_view operation, std::string* error = nullptr);
  // The Object menu's fallbacks (WexoEditorJS+ObjectCalls.cpp). A radius
  // that is not finite is refused with a sentence and never sent.
  bool js_pathfinder_ex_a(std::string_view operation, std::string* error = nullptr);
  bool js_round_corners_a(double radius, std::string* error = nullptr);
  // Their call texts: the operation as a JSON string literal, the radius
  // in its shortest form with a fraction; none for a radius not finite.
  static std::string pathfinderExScript(std::string_view operation);
  static std::optional<std::string> roundCornersScript(double radius);
  bool js_set_marker_a(std::string_view position, std::string_view marker, std::string* error = nullptr);
  bool js_set_marker_scale_a(double scale, std::string* error = nullptr);
  bool js_move_selected_points_a(double dx, double dy, std::string* error = nullptr);
  std::int64_t js_fillet_selected_points_a(double radius, std::string* error = nullptr);
  std::int64_t js_offset_path_a(double distance, std::string_view join, std::string* error = nullptr);
  bool js_filter_colors_a(std::string_view filter, std::string* error = nullptr);
  std::optional<nlohmann::json> js_get_gradient_fill_a(std::string_view target, std::string* error = nullptr);
  std::optional<nlohmann::json> js_get_mesh_gradient_a(std::string_view target, std::string* error = nullptr);
  bool js_set_mesh_corner_color_a(std::int64_t row, std::int64_t column, std::string_view target,
                                  std::string_view colour, std::string* error = nullptr);
  bool js_set_svgstring_a(std::string_view svg, std::int64_t mode, std::string* error = nullptr);
  bool js_move_selected_a(double dx, double dy, std::string* error = nullptr);
  bool js_update_preferences_a(std::string* error = nullptr);
  bool js_set_image_filter_a(const nlohmann::json& settings, std::string* error = nullptr);
  bool js_adjust_colors_a(double hue, double saturation, double brightness, std::string* error = nullptr);
  bool js_set_gradient_fill_a(const nlohmann::json& gradient, std::string* error = nullptr);
  bool js_set_pattern_fill_a(const nlohmann::json& pattern, std::string* error = nullptr);
  std::string js_apply_mesh_gradient_a(const nlohmann::json& mesh, std::string* error = nullptr);
  bool js_set_paint_memory_a(std::string* error = nullptr);
  // `hex` "#RRGGBB"; none or a text of two characters or fewer evaluates nothing.
  bool js_set_colorx_a(std::string_view target, const std::optional<std::string>& hex, std::string* error = nullptr);
  bool js_text_set_para_a(std::string_view alignment, std::string* error = nullptr);
  // An empty map evaluates nothing.
  bool js_set_cursor_uris_a(const std::map<std::string, std::string>& cursors, std::string* error = nullptr);
  bool js_import_svg_a(std::string_view svg, std::string* error = nullptr);
  bool js_paste_smart_a(std::string_view svg, std::string_view system_svg, std::optional<bool> prefer_system,
                        std::string* error = nullptr);
  bool js_import_pdf_a(std::string_view pdf, std::int64_t page, std::string* error = nullptr);
  bool js_apply_native_move_a(const std::vector<std::string>& ids, double dx, double dy, std::string* error = nullptr);
  bool js_apply_native_rotate_a(const std::vector<std::string>& ids, double angle, std::string* error = nullptr);
  bool js_apply_native_set_attr_a(const std::vector<std::string>& ids, std::string_view name, std::string_view value,
                                  std::string* error = nullptr);
  bool js_gpu_text_edit_begin_a(std::string_view id, std::int64_t pass, std::string* error = nullptr);
  bool js_apply_native_text_edit_a(std::string_view id, std::string_view text, std::int64_t pass,
                                   std::string* error = nullptr);
  bool js_gpu_text_edit_end_a(std::string_view id, std::string* error = nullptr);
  std::int64_t js_select_by_nids_a(const std::vector<std::string>& nids, std::string* error = nullptr);
  bool js_set_paint_family_a(std::string_view family, std::string* error = nullptr);
  bool js_set_pixel_perfect_a(bool on, std::string* error = nullptr);
  bool js_set_native_rulers_a(bool on, std::string* error = nullptr);
  bool js_wexo_debug_a(std::string_view line, std::string* error = nullptr);
  bool js_set_diagnostics_enabled_a(bool on, std::string* error = nullptr);
  bool js_set_host_name_a(std::string_view host, std::string* error = nullptr);

  // ---- Panel commands ----
  bool js_set_compact_mode_a(std::int64_t mode, std::string* error = nullptr);
  bool js_set_scale_strokes_a(bool on, std::string* error = nullptr);
  bool js_set_transform_pattern_tiles_a(bool on, std::string* error = nullptr);
  bool js_align_element_a(std::string_view alignment, std::string* error = nullptr);
  bool js_change_angle_a(std::int64_t angle, std::string* error = nullptr);
  bool js_change_blur_a(double blur, std::string* error = nullptr);
  bool js_change_attribute_a(std::string_view name, double value, bool flag, std::string* error = nullptr);
  bool js_set_segtype_a(std::int64_t type, std::string* error = nullptr);
  bool js_change_stroke_style_a(std::string_view style, std::string* error = nullptr);
  bool js_set_stroke_attr_a(std::string_view name, std::string_view value, std::string* error = nullptr);
  bool js_set_nonscaling_stroke_a(bool on, std::string* error = nullptr);
  bool js_set_blend_mode_a(std::string_view mode, std::string* error = nullptr);
  bool js_set_font_family_a(std::string_view family, std::string* error = nullptr);
  bool js_set_font_size_a(std::int64_t size, std::string* error = nullptr);
  bool js_set_font_bold_italic_a(bool bold, bool italic, std::string* error = nullptr);
  bool js_begin_undo_a(std::string_view label, std::string* error = nullptr);
  bool js_deselect_all_a(std::string* error = nullptr);
  bool js_move_up_a(std::string* error = nullptr);
  bool js_move_down_a(std::string* error = nullptr);
  bool js_sync_selection_color_a(std::string* error = nullptr);
  bool js_merge_all_layers_a(std::string* error = nullptr);
  bool js_reverse_layer_order_a(std::string* error = nullptr);
  // The size change: "width", then "height" only when the first succeeded.
  bool js_change_size_a(double width, double height, std::string* error = nullptr);

  // ---- Immediate and posted calls ----
  void js_font_preview_begin_now();
  void js_font_preview_apply_now(std::string_view family);
  void js_font_preview_end_now(const std::optional<std::string>& family);
  // Each posts one call to the main queue; a bridge gone by then sends nothing.
  void menuUndo();
  void menuRedo();
  void paint_preview_begin();
  void paint_preview_end(bool committed);
  void begin_undo(std::string label) override;
  void end_undo() override;
  void change_attribute(std::string name, double value, bool flag) override;
  void change_angle(std::int64_t angle) override;
  void change_blur(double blur) override;
  void align_element(std::string alignment) override;
  void distribute(std::string mode) override;
  void change_stroke_style(std::string style) override;
  void set_text_anchor(std::string anchor) override;
  void set_stroke_attr(std::string name, std::string value) override;
  void set_stroke_align(std::string alignment) override;
  void set_marker(std::string position, std::string marker);
  void set_marker_scale(double scale);
  void set_blend_mode(std::string mode) override;
  void set_nonscaling_stroke(bool on) override;
  void set_scale_strokes(bool on) override;
  void switch_paint() override;
  void set_paint(std::string target, std::string paint) override;
  void set_segtype(std::int64_t type);
  void set_font_family(std::string family) override;
  void set_font_size(std::int64_t size) override;
  void nudge_font_size(double step) override;
  void set_font_bold_italic(bool bold, bool italic) override;
  void node_clone();
  void node_delete();
  void open_close_path();

 private:
  // Evaluates and discards the value; false when the evaluation failed.
  bool run_discarding(const std::string& script, std::string* error);
  // The value as a text, else `fallback`.
  std::string reply_text(const std::string& script, std::string_view fallback, std::string* error);
  std::optional<nlohmann::json> reply_json(const std::string& script, std::string_view fallback, std::string* error);
  std::int64_t reply_number(const std::string& script, std::string* error);
  bool reply_bool(const std::string& script, std::string* error);
  void post(std::function<void(WexoEditorJS&)> task);
};

}  // namespace brenlow
