#pragma once

// The native vector engine of one document window. It owns the window's
// master model (`native_model`, the sole owner of the vector scene), boots it
// from the document text, rebuilds it from the last known text when it is
// lost, and runs the editor commands on it.
//
// Every command takes one road frame (the private `run…` helpers below):
// make sure of a master, rebuilding a lost one first; for selection commands
// read the selection right before the master call; call the master; on
// success run the commit tail (`noteMasterCommit`: debug-log line, undo
// position to the window controller, palette refresh, edited mark, selection
// report). No window has an editor page, so the page road of every command
// is its empty result (false, none, 0, an empty list or text) and nothing is
// evaluated. A command whose master selector is not built yet answers its
// empty result the same way; `supportsFeature` keeps the menu rows of such
// commands disabled.
//
// Main thread only. The controller installs the callback slots with
// closures that hold it weakly; an absent slot counts as a refusal, an empty
// report or a zero answer, never as a failure.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoEditorJS.h"
#include "Brenlow/models/engine/WexoTextEditResult.h"
#include "Brenlow/models/engine/hex_error_throws.h"
#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/palettes/WexoLayersEngine.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/swatches/WexoGradientPayload.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "packages/utilities/settings/CRSettings.h"

namespace skiabridge {
class WexoPasteboard;
class WexoSkiaModel;
}

namespace utilities {
class CRPrefUIObj;
}

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoSprayStore;

class WexoSkiaEngine : public WexoEditorEngine,
                       public SVGInfoPanelVMProtocol,
                       public WexoLayersEngine,
                       public std::enable_shared_from_this<WexoSkiaEngine> {
 public:
  // The last natively committed move or transform, for Transform Again.
  struct WexoLastTransform {
    std::string kind;
    double sx = 100, sy = 100, angle = 0;
    std::string axis = "vertical";
    double dx = 0, dy = 0;
    std::int64_t anchor = -1;
    bool copy = false;
    bool hasPivot = false;
    double px = 0, py = 0, pfx = 0.5, pfy = 0.5;
    std::vector<std::string> pivotNids;
    bool operator==(const WexoLastTransform&) const = default;
  };

  // A panel drag coalesced into one undo step: only the last intermediate
  // value is kept, and the gesture's end commits it once.
  struct PanelUndoGesture {
    struct Attribute {
      std::string name;
      double value = 0;
      bool operator==(const Attribute&) const = default;
    };
    struct Blur {
      double radius = 0;
      bool operator==(const Blur&) const = default;
    };
    struct Angle {
      std::int64_t degrees = 0;
      bool operator==(const Angle&) const = default;
    };
    using Pending = std::variant<Attribute, Blur, Angle>;
    std::string attr;
    std::optional<Pending> pending;
  };

  struct AnchorInfo {
    std::int64_t count = 0;
    double x = 0, y = 0;
    bool operator==(const AnchorInfo&) const = default;
  };

  struct UndoNames {
    std::string undo, redo;
    bool operator==(const UndoNames&) const = default;
  };

  // Short-key style dictionaries of the canvas's in-place text session.
  using SessionStyle = std::map<std::string, std::string>;

  // Where the engine reads and writes the settings record and the user
  // defaults; the process's own unless a test hands in its own.
  struct Stores {
    utilities::CRPrefUIObj* prefs = nullptr;
    platform::UserDefaults* defaults = nullptr;
    // The general pasteboard; the one the application installed when none.
    skiabridge::WexoPasteboard* pasteboard = nullptr;
    // The spray settings every stroke takes; the process's own when none.
    WexoSprayStore* spray = nullptr;
  };

  // The feature codes whose commands run natively; the window controller
  // disables a menu row whose feature the engine does not support.
  static const std::set<int>& supportedFeatureCodes();

  // An engine without a page, with a master model holding no scene yet.
  static std::shared_ptr<WexoSkiaEngine> create();
  static std::shared_ptr<WexoSkiaEngine> create(Stores stores);
  explicit WexoSkiaEngine(Stores stores);
  ~WexoSkiaEngine() override;
  WexoSkiaEngine(const WexoSkiaEngine&) = delete;
  WexoSkiaEngine& operator=(const WexoSkiaEngine&) = delete;

  // ---- State ----
  // The master; never replaced for the engine's life.
  const std::shared_ptr<skiabridge::WexoSkiaModel> native_model;
  std::optional<WexoLastTransform> last_transform;

  // Callback slots, installed by the window controller.
  std::function<void(bool spray, double width)> onBrushWidthChanged;
  std::function<void()> onTransformPreviewRepaint;
  std::function<void(double x, double y)> onXformPivotChanged;
  // The document's last known text (none or empty when unknown).
  std::function<std::optional<std::string>()> lastKnownDocumentSVG;
  // The canvas is rebound to a master scene that was loaded again.
  std::function<void()> onMasterReloaded;
  std::function<void()> onPreviewRepaintNow;
  std::function<void(const std::vector<std::string>& nids)> onApplySelectionNids;
  std::function<void(bool visible)> onSetNativeRulers;
  // The canvas fits the page into the window.
  std::function<void()> onZoomToFit;
  std::function<std::int64_t()> pathEditSelectedCount;
  std::function<bool(double dx, double dy)> pathEditMovePoints;
  std::function<AnchorInfo()> pathEditAnchorInfo;
  std::function<bool(double x, double y)> pathEditSetAnchorXY;
  std::function<bool(const SessionStyle& style)> textEditCharStyle;
  std::function<std::optional<std::string>()> textEditTargetNid;
  std::function<SessionStyle()> textEditCharReport;
  std::function<bool(const SessionStyle& style)> textEditCharPreview;
  std::function<void()> textEditCharPreviewClear;
  std::function<std::optional<std::string>()> textEditSampleText;
  std::function<bool(const SessionStyle& style)> textEditParaStyle;
  std::function<SessionStyle()> textEditParaReport;
  std::function<bool(const std::string& case_name)> textEditChangeCase;
  // Commits the typing not yet an undo step, before another edit of the text.
  std::function<void()> textEditSealBurst;
  std::function<bool(std::optional<double> width, std::optional<double> height)> areaTextSetBoxSize;

  // "fill" or "stroke": the chip of the fill/stroke proxy that is active.
  std::string gpu_active_paint_target = "fill";
  // "text" or "shape"; changed only through setPaintFamily.
  std::string gpu_paint_family = "shape";
  // The editor mode name of the window's current tool.
  std::string gpu_active_tool;
  // The selection the last "select" log line named.
  std::vector<std::string> lastLoggedSelectionNids;
  // The colour window previews a colour on the master.
  bool paintPreviewActive = false;
  std::optional<PanelUndoGesture> panel_undo_gesture;

  // The window controller and the error presenter, held weakly; none when
  // gone, and every step that needs them is then skipped.
  std::shared_ptr<WexoDocManagerProtocol> gui_delegatex() const { return gui_delegatex_store.lock(); }
  void set_gui_delegatex(std::weak_ptr<WexoDocManagerProtocol> controller) {
    gui_delegatex_store = std::move(controller);
  }
  std::shared_ptr<HexErrorProtocol> error_delegatex() const { return error_delegatex_store.lock(); }
  void set_error_delegatex(std::weak_ptr<HexErrorProtocol> presenter) {
    error_delegatex_store = std::move(presenter);
  }

  // ---- Paint family and defaults of new objects ----

  // "text" for exactly "text", else "shape"; publishes it and, when it
  // changed, shows the paint an edit would change on the chips.
  void setPaintFamily(std::string_view mode_or_context);
  // A shape paint while an area text is being edited: its frame takes it.
  bool isAreaTextSelection() const;
  // Target "fill" or "stroke" and a non-empty paint: the saved default of the
  // current family, the master's default, and (notify) the chips.
  void setCurrentPaint(std::string_view target, std::string_view paint, bool notify);
  void setCurrentStrokeWidth(double width);
  void setCurrentFontFamily(std::string_view family);
  void setCurrentFontSize(double size);
  void applyPreferencesToMaster();

  // ---- Master lifecycle ----

  // A master scene exists afterwards; a lost one is rebuilt from
  // `lastKnownDocumentSVG`.
  bool recoverMasterIfMissing();
  // Replaces the master with the text; a text that does not parse is
  // reported. Node ids are seeded either way. True when the text loaded.
  bool bootMaster(std::string_view svg);
  // The native form of setting the document text: nothing for empty text,
  // else `bootMaster` and `onMasterReloaded`.
  void loadDocumentText(std::string_view svg);

  // ---- The commit tail ----

  // No page exists, so the three mirrors differ only in the step name and in
  // that the last does nothing without a master scene.
  void mirrorMasterToPage(const std::vector<std::string>& selection);
  void mirrorMasterToPageAsync();
  void mirrorMasterAndSelectionToPage(std::string_view step);
  void noteMasterCommit(std::string_view step);
  // Describes the selection to the window controller (and the debug log
  // when it changed); `ids` its master resolution when known, else resolved.
  void selectedPanel(const std::vector<std::string>& selection, const std::vector<std::uint64_t>& ids = {});

  // ---- Document text for saving ----

  // Main thread: the master's save text; without a scene (and none can be
  // rebuilt) the last known text, else none. Each fallback is reported.
  std::optional<std::string> js_get_svg_string_a() override;
  // The save road: the completion runs exactly once before the call returns,
  // with the text or with the sentence of the failure. Off the main thread
  // nothing is serialised: a document object is touched on the main thread
  // only, so the completion then gets the last known text or the failure.
  using SaveTextCompletion =
      std::function<void(const std::optional<std::string>& text, const std::optional<std::string>& error)>;
  void js_get_svg_string_block(const SaveTextCompletion& completion);
  // The sentence a save that found nothing to write fails with.
  static const std::string& saveFailureSentence();

  // ---- Editor-engine interface ----

  bool bridge_ready() const override { return true; }
  bool supportsFeature(int code) const override;
  std::vector<std::string> undoStackLabels() const override;
  void setActivePaintTarget(SVGPanelEnumColorType target) override;
  void js_set_paint_family_a(std::string_view mode) override { setPaintFamily(mode); }
  void js_sync_selection_color_a();
  void js_set_native_rulers_a(bool visible);
  bool js_deselect_all_a() override;
  // Sizes below 1 remove the saved width.
  void js_set_spray_params_a(std::int64_t size);
  void js_set_eraser_params_a(std::int64_t size);
  std::optional<double> js_get_brush_width_a(bool spray) const;
  void js_set_svgstring_a(std::string_view svg, std::int64_t flag);
  void js_preview_move_a(double dx, double dy);
  void js_clear_preview_transform_a();
  void js_set_selected_anchor_xy_a(double x, double y);
  AnchorInfo js_selected_anchor_info_a();
  // Page-only requirements: no window has a page, so the call is an
  // unexpected path, reported once per run, and does nothing else.
  void js_update_preferences_a();
  void js_set_host_name_a(std::string_view host);
  void js_set_diagnostics_enabled_a(bool enabled);

  // ---- Scripts ----

  // Runs a script on the window's document: a raster document's paths
  // scene with the photo host, else the master (rebuilt when lost). A run
  // that changed something is one undo step `label` ("Run script" when
  // none); the outcome is logged.
  WexoScriptResult js_run_jsx_a(const std::string& script, const std::optional<std::string>& stepLabel);
  WexoScriptResult js_run_jsx(const std::string& script, const std::optional<std::string>& label) override {
    return js_run_jsx_a(script, label);
  }
  // The photo host's answer to one request of a script for the window.
  static std::string divuzHostReply(const std::shared_ptr<WexoDocManagerProtocol>& controller,
                                    const std::string& request);

  // ---- Shapes and lines ----

  // "roundedrect" (w, h, rx), "polygon" (r, sides) or "star" (r, r2,
  // points); x, y the top-left corner or the centre; rotation in radians for
  // polygons and stars. The master only: the caller runs the commit tail.
  static std::optional<std::string> createNativeShape(std::string_view kind, WexoSkiaEngine& engine,
                                                      const std::map<std::string, double>& params, double x,
                                                      double y, double rotation);
  // The new element's nid; empty when nothing was made.
  std::string js_create_shape_nid_a(std::string_view kind, double x, double y, double w, double h);
  std::string js_create_line_nid_a(double x1, double y1, double x2, double y2);
  // "polygon" or "star" about a centre, rotation in radians, one undo step.
  std::string js_create_polygon_nid_a(std::string_view kind, double cx, double cy, double r, double rotation);
  // The page size, read from the master root's own width and height
  // ("px" allowed), else its viewBox; 612 by 792 when neither says.
  std::pair<double, double> masterDocumentSize() const;

  // ---- Selection edits ----

  void nudgeSelection(double dx, double dy, bool large);
  void deleteSelection();
  void duplicateSelectionWithDefaultOffset();
  void duplicateSelectionWithOffset(double dx, double dy);
  // The editor-engine interface's duplicate: `duplicateSelection`.
  void js_duplicate_selection_a(double dx, double dy);
  // A successful move is kept as the last transform.
  void js_move_selected_a(double dx, double dy);
  // The selection without empty entries; no master test.
  std::vector<std::string> currentSelectionNids() const;

  // ---- Path operations ----

  struct OutlineAnswer {
    std::int64_t done = 0, skipped = 0;
    bool operator==(const OutlineAnswer&) const = default;
  };
  // With a master the master decides, also for an empty selection.
  bool js_can_outline_stroke_a();
  // (1, 0) when outlines were made, and they become the selection.
  OutlineAnswer js_outline_stroke_a();
  // 1 when offset paths were made (they become the selection), else 0. An
  // absent join is "miter".
  std::int64_t js_offset_path_a(double distance, std::optional<std::string_view> join);
  // 1 when a selected path changed, as one step "Smooth".
  std::int64_t js_smooth_path_a();

  // ---- Panel attribute edits ----

  // Intermediate values (commit false) never reach the master. A stroke
  // width that no selected element took becomes the width of new shapes.
  void js_change_attribute_a(std::string_view name, double value, bool commit);
  void js_change_stroke_style_a(std::string_view dash);
  // The name "knockout" sets the knockout of selected groups ("true" on).
  void js_set_stroke_attr_a(std::string_view name, std::string_view value);
  void js_set_stroke_align_a(std::string_view mode);
  void js_set_nonscaling_stroke_a(bool on);
  void js_set_blend_mode_a(std::string_view mode);
  // The first selected element's rotation, in whole degrees.
  void js_change_angle_a(std::int64_t angle);
  // Typed X or Y moves the selection, W or H resizes it on that axis so
  // that its painted box takes the size and keeps its reference point; one
  // area text without a transform resizes its frame. True when handled.
  bool applyGeometryAttribute(std::string_view name, double value);

  // ---- Arrangement (WexoSkiaEngine+Attributes.cpp) ----

  bool js_move_up_a() override;
  bool js_move_down_a() override;
  // "top", "bottom", "up" or "down".
  bool js_z_order_a(std::string_view op);
  void js_align_element_a(std::string_view code);
  void js_align_page_a(std::string_view code);
  void js_distribute_a(std::string_view type);

  // ---- Visibility and boxes (WexoSkiaEngine+Attributes.cpp) ----

  bool js_element_set_visible_a(const std::vector<std::string>& ids, bool visible) override;
  bool js_element_set_locked_a(const std::vector<std::string>& ids, bool locked) override;
  // False when no id names an element. The canvas is told the new selection.
  bool js_select_element_ids_a(const std::vector<std::string>& ids, bool toggle) override;
  std::map<std::string, std::vector<double>> js_layer_bboxes_a() override;

  // ---- Typed X, Y, W and H (WexoSkiaEngine+Geometry.cpp) ----

  // The uniform resize about the reference point, so that the painted
  // width (or height) becomes the value; true when handled (a factor of
  // exactly 1 commits nothing). One area text is left to the attribute road,
  // which resizes its frame.
  bool resizeSelectionUniformly(std::string_view name, double value);
  // The uniform resize first, else the attribute command (for the size,
  // the width and then the height).
  void js_set_selection_dimension_a(std::string_view name, double value);
  void js_set_selection_size_a(double width, double height);

  // ---- Paint (WexoSkiaEngine+Paint.cpp) ----

  void js_switch_paint_a();
  // `paint` "none" in any case or an optional "#" and 3, 6 or 8 hexadecimal
  // digits; anything else is refused. The paint becomes the current paint
  // of new objects of the family whether or not a selected element took it.
  // True when an element, a gradient stop or edited characters took it.
  bool js_set_paint_a(std::string_view target, std::string_view paint);
  // `colour` the six hexadecimal digits ("RRGGBB", a "#" allowed) of a
  // colour matched to device RGB; none (or no digits) when it could not be
  // matched, which changes nothing. While the colour window previews
  // (`paintPreviewActive`) a colour only previews.
  bool js_set_colorx_a(std::string_view target, const std::optional<std::string>& colour);
  // The colour window's live colour on the paint targets of the selection
  // (or the selected gradient stop): no step, no current paint.
  void applyColorPreview(std::string_view target, std::string_view hex_digits);
  // The stop the Gradient palette selected, of the gradient on the paint
  // targets' fill or stroke, while the gradient tool is active; false (none)
  // for another tool, target or no gradient.
  bool setGradientStopColor(std::string_view target, std::string_view colour, bool preview);
  std::optional<std::string> selectedGradientStopColor(std::string_view target);
  // The element being edited in place takes the colour as one step.
  bool applyColorToTextEditTarget(std::string_view target, std::string_view hex_body);
  void js_set_eyedropper_options_a(bool fill, bool stroke, bool stroke_weight, bool opacity);
  // The picked element's paint onto the selection, one step "Eyedropper".
  bool eyedropperApply(std::string_view source_nid);
  // The background fill "#ffffff" onto the selection, one step "Eyedropper".
  bool eyedropperApplyBackground();
  // Hue in degrees, saturation and lightness in percentage points.
  bool js_adjust_colors_a(double hue, double saturation, double lightness);
  // Exactly "invert" inverts; any other filter converts to grayscale.
  bool js_filter_colors_a(std::string_view filter);
  // axis "frontback", "horizontal" or "vertical"; three objects or more.
  bool js_blend_colors_a(std::string_view axis);
  struct BlendColorsCaps {
    bool front_back = false, horizontal = false, vertical = false;
    bool operator==(const BlendColorsCaps&) const = default;
  };
  BlendColorsCaps js_blend_colors_caps_a();

  // ---- Gradients and meshes (WexoSkiaEngine+Paint.cpp) ----
  //
  // Requests are the palettes' JSON objects; a key missing or of another
  // type takes its default ("target" "fill", "type" "linear", "angle" 0,
  // "spreadMethod" "pad", no stops; "rows" and "cols" 2).

  bool js_set_gradient_fill_a(const nlohmann::json& request);
  // The gradient shown live in the master's one preview; no step. Nothing
  // without a master (none is rebuilt) or a selection.
  void setGradientPreview(const nlohmann::json& request);
  // With a request: its final values previewed and committed as one step;
  // true when a preview was committed or held no change. Without one (or
  // with no preview open) the preview is rolled back and the answer false.
  bool endGradientPreview(const std::optional<nlohmann::json>& request);
  std::optional<nlohmann::json> js_get_gradient_fill_a(std::string_view target);
  // "mesh" when the selection took the mesh, else empty.
  std::string js_apply_mesh_gradient_a(const nlohmann::json& request);
  std::optional<nlohmann::json> js_get_mesh_gradient_a(std::string_view target);
  bool js_set_mesh_corner_color_a(std::int64_t row, std::int64_t column, std::string_view colour,
                                  std::string_view target);
  // The plain colour a new mesh on the selection starts from; empty when
  // it can take none. Changes nothing.
  std::string js_mesh_seed_fill_a();
  // {shape id: overlay markup} of the document's mesh fills; empty without
  // a master or when the report does not read as an object of texts.
  std::map<std::string, std::string> js_mesh_previews_a() override;

  // ---- Swatches (WexoSkiaEngine+Paint.cpp) ----
  //
  // The library commands look at the master once and never rebuild a lost
  // one. A change made without an undo step still marks the document edited.

  // Empty without a master.
  std::string js_swatch_get_library_a();
  void js_swatch_set_library_a(std::string_view json, bool undoable);
  std::string js_swatch_get_tombs_a();
  void js_swatch_set_tombs_a(std::string_view json, bool undoable = true);
  // `hex` "none" in any case, or hexadecimal digits with or without "#".
  void js_swatch_apply_a(std::string_view target, std::string_view id, std::string_view hex);
  // Undoable: one "Update Swatch" step; else the live preview, repainted.
  void js_swatch_update_a(std::string_view id, std::string_view hex, bool undoable);
  void js_swatch_delete_refs_a(std::string_view id);
  void js_swatch_set_gradient_a(const WexoGradientPayload& payload, std::string_view target);
  std::int32_t js_swatch_autocreate_a();
  std::map<std::string, std::int32_t> js_swatch_usage_a();
  bool applySwatchToEditedText(std::string_view target, std::string_view id, std::string_view hex);

  // ---- Layers ----

  // None when the master has no layer list (the page road's empty result).
  std::vector<WexoLayer> js_get_layers_a() override;
  bool js_layer_set_options_a(std::string_view name, std::string_view new_name, std::string_view color, bool visible,
                              bool locked) override;
  bool js_layer_select_a(std::string_view name) override;
  bool js_layer_set_locked_a(std::string_view name, bool locked) override;
  bool js_layer_set_visible_a(std::string_view name, bool visible) override;
  bool js_layer_create_a(std::string_view name) override;
  bool js_layer_delete_a(std::string_view name) override;
  bool js_layer_move_a(std::string_view name, std::int64_t delta) override;
  bool js_layer_select_all_a(std::string_view name) override;
  bool js_layer_clone_a(std::string_view name, std::string_view new_name) override;
  bool js_layer_merge_down_a(std::string_view name) override;
  bool js_layer_merge_all_a() override;
  bool js_layers_reverse_a() override;

  // ---- Undo ----

  // Synchronous: the master has changed when they return, and the commit
  // tail follows on a later turn of the main queue. No master is rebuilt.
  void menuUndo();
  void redoMaster();
  // Undoes or redoes towards the undo cursor `step`, stopping where the
  // stack ends.
  void historyJumpTo(std::int64_t step);
  // The interface's undo: true when a step was undone.
  bool js_menu_undo() override;
  UndoNames js_get_undo_names_a() const;
  void js_begin_undo_a(std::string_view attr);
  // Commits the gesture's last pending value once; false when there was none.
  bool js_end_undo_a();
  // The panel edit entry point while a gesture is open: keeps the value as
  // the gesture's pending one; false (commit at once) without a gesture.
  bool notePanelGestureValue(PanelUndoGesture::Pending value);

  // ---- In-place text session ----

  // These change the canvas's own session through its style callbacks.
  bool editSessionNudgeFontSize(double step);
  bool editSessionNudgeTracking(double step);
  bool editSessionSetTracking(double value);

  // ---- Text commands (WexoSkiaEngine+Text.cpp) ----
  //
  // Each tries, in order and up to the first that takes the change: the
  // canvas's in-place session (its selected characters or paragraphs), the
  // master's selection (one undo step), the text element being edited as a
  // whole; no window has a page, so nothing comes after. Each answers
  // whether one of them took it.

  // The size step rule: 16 stands in for a size of 0 or less; the result is
  // held between 6 and 288, but a size already outside never moves further.
  static double fontSizeStep(double current, double step);

  bool js_set_font_family_a(std::string_view family);
  bool js_set_font_size_a(std::int64_t size);
  // Weight and style of the selection change together, as one step.
  bool js_set_font_bold_italic_a(bool bold, bool italic);
  bool js_set_text_tracking_a(double spacing);
  // "start", "middle" or "end"; anything else changes nothing.
  bool js_set_text_anchor_a(std::string_view anchor);
  bool js_set_text_align_a(std::string_view code);
  bool js_set_text_leading_a(double leading);
  bool js_set_text_word_spacing_a(double spacing);
  // "upper", "lower", "title" or "sentence"; anything else changes nothing.
  bool js_set_text_case_a(std::string_view mode);

  // Master operations on a list of nids.
  bool setTextBold(const std::vector<std::string>& nids, bool bold);
  bool setTextItalic(const std::vector<std::string>& nids, bool italic);
  bool setTextAttrPx(const std::vector<std::string>& nids, std::string_view attr, double value);
  // The font and size of new text, kept in the settings record too.
  void rememberTextFontFamily(std::string_view family) { setCurrentFontFamily(family); }
  void rememberTextFontSize(double size) { setCurrentFontSize(size); }

  // The text element being edited in place, as a whole: none being edited
  // or a refusing master answers false.
  bool applyFontFamilyToEditedText(std::string_view family);
  bool applyFontSizeToEditedText(double size);
  bool applyLetterSpacingToEditedText(double spacing);
  bool applyLeadingToEditedText(double leading);
  bool applyWordSpacingToEditedText(double spacing);
  bool applyParaAlignToEditedText(std::string_view code);
  // Empty settings remove the variations.
  bool applyFontVariationToEditedText(std::string_view settings);
  bool applyCharSettingsToEditedText(const nlohmann::json& settings);
  bool applyParaSettingsToEditedText(const nlohmann::json& settings);

  // Steps: sizes by points, tracking (thousandths of an em, or set with
  // `absolute`) and leading by units.
  WexoTextEditResult js_nudge_font_size_a(double step);
  WexoTextEditResult js_text_metric_nudge_a(std::string_view key, double amount, bool absolute);
  // The in-place editing keys, each on the text element `nid`: "bold" or
  // "italic" toggles; "size", "leading" or "tracking" steps; an alignment
  // code; tracking back to 0.
  void js_text_edit_style_a(std::string_view nid, std::string_view key);
  void js_text_edit_metric_a(std::string_view nid, std::string_view key, double step);
  void js_text_edit_para_align_a(std::string_view nid, std::string_view code);
  void js_text_edit_reset_tracking_a(std::string_view nid);
  // Selects the next (or previous) object of the current layer, round.
  void js_cycle_select_a(bool forward);

  // Whole sets from the Character and Paragraph palettes: the session takes
  // the groups it understands, the rest goes to the master.
  // The character set never fails here: without a master it is reported
  // and changes nothing.
  bool js_text_set_char_a(const nlohmann::json& settings, std::string* error = nullptr) override;
  void js_text_set_para_a(const nlohmann::json& settings) override;
  bool setEditedTextBaselineShift(double value);
  bool setEditedTextDecorations(const nlohmann::json& settings);

  // The font menus' live preview: a highlighted family shows at once with
  // no undo step; the end commits the chosen one as one step on a later
  // turn of the main queue, or rolls the preview back.
  // Without a master the begin, apply and end are dead paths, reported.
  void js_font_preview_begin_now() override;
  void js_font_preview_apply_now(std::string_view family) override;
  void js_font_preview_end_now(const std::optional<std::string>& family) override;
  void js_font_variation_preview_apply_now(std::string_view settings);
  void js_font_variation_preview_end_now(const std::optional<std::string>& settings);
  void preview_font_variations(std::string_view settings) override { js_font_variation_preview_apply_now(settings); }
  void end_font_variation_preview(const std::optional<std::string>& settings) override {
    js_font_variation_preview_end_now(settings);
  }
  bool js_set_font_variation_settings_a(std::string_view settings);
  // The selection, else the element being edited, else none.
  std::vector<std::string> fontPreviewTargetNids();
  bool selectionIsText();
  bool selectionIsAreaText();

  // The Control palette's text record: the master's report of the selection
  // (or of the edited element) with the session's live state laid over it.
  // js_text_get_attrs serves it.
  nlohmann::json textAttributesForPalette();
  // Answers at once, before returning.
  void js_text_get_attrs(TextAttrsCompletion completion) override;
  struct FillDescription {
    std::string fill;  // "#…", "none" or "mixed"
    std::optional<WexoPaintPreview> paint;  // when the fill came from the master
  };
  std::optional<FillDescription> editedTextFillPaint();

  // ---- Transform Again (WexoSkiaEngine+TransformAgain.cpp) ----
  //
  // `last_transform` is replaced whole after each repeat that changed
  // something, so the next repeat continues from the new state; a refusal
  // leaves it as it was.

  // The painted box of elements, document units.
  struct PageBox {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PageBox&) const = default;
  };
  // Without a remembered transform nothing happens (no window has a page).
  void js_transform_again_a();
  // Without a remembered transform the selection is duplicated at the
  // default offset.
  void js_transform_again_copy_a();
  // One move (or moved copies) of the selection under `label`; a move that
  // happened becomes the last transform.
  bool moveSelectionRecorded(bool copy, std::string_view label, double dx, double dy);
  // None for an empty list or elements without painted bounds.
  std::optional<PageBox> selectionPageBox(const std::vector<std::string>& nids);
  // The record's transform about its pivot: the remembered point while the
  // selection is the set the last repeat left, else the same fractions of
  // the new selection's painted box.
  bool transformAboutRecordedPivot(const WexoLastTransform& record, bool copy);
  // Copies of the selection moved by the offset, one step "Duplicate",
  // remembered for Transform Again.
  void duplicateSelection(double dx, double dy);

  // ---- Path points (WexoSkiaEngine+PathPoints.cpp) ----

  // True when the selected paths gained points, as one step.
  bool js_add_anchor_points_a();
  bool js_subdivide_path_a();

  // ---- Patterns, markers, filters and object effects (WexoSkiaEngine+Effects.cpp) ----
  //
  // Native only. The counting commands answer how many elements the master
  // made or changed (they become the selection), 0 for a refusal, and 0
  // before any master call for an argument that is not finite.

  // Request keys of the Pattern palette: "target", "children", "cellW",
  // "cellH", "patternTransform", "tile", "color", "background", "size",
  // "href", "width", "height".
  void js_set_pattern_fill_a(const nlohmann::json& request);
  // Scales are set apart, by js_set_marker_scale_a.
  void js_set_marker_a(std::string_view pos, std::string_view type);
  void js_set_marker_scale_a(double percent);
  void js_change_blur_a(double deviation);
  // "grayscale", "sepia", "invert", "brightness", "contrast", "saturation",
  // "blur" and "remove"; a value of another type reads as false or 0.
  bool js_set_image_filter_a(const nlohmann::json& settings);
  // Empty without a master.
  nlohmann::json js_get_image_filter_a();
  std::optional<nlohmann::json> js_define_pattern_a();
  struct BlendCaps {
    bool make = false, release = false;
    std::int64_t steps = -1;
    bool operator==(const BlendCaps&) const = default;
  };
  using CropMarkCaps = WexoEditorJS::ClipCaps;
  struct MosaicTarget {
    double width = 0, height = 0;
    bool operator==(const MosaicTarget&) const = default;
  };
  // The steps given after a change, else 0.
  std::int64_t js_blend_make_a(std::int64_t steps);
  std::int64_t js_blend_set_steps_a(std::int64_t steps);
  std::int64_t js_blend_release_a();
  BlendCaps js_blend_caps_a();
  std::int64_t js_expand_appearance_a();
  bool js_can_expand_appearance_a();
  bool js_crop_marks_make_a();
  bool js_crop_marks_release_a();
  CropMarkCaps js_crop_marks_caps_a();
  bool js_flatten_transparency_a(std::optional<std::string_view> background);
  bool js_can_flatten_transparency_a();
  std::optional<MosaicTarget> js_mosaic_target_a();
  std::int64_t js_roughen_a(double segLength, double deviation, std::uint32_t seed);
  std::int64_t js_trim_path_a(double start, double stop, bool complement);
  std::int64_t js_hatch_fill_a(double angle, double spacing, double lineWidth);
  std::int64_t js_punk_bloat_a(double amount);
  std::int64_t js_twirl_a(double angle);
  // Ridges outside 0..1000 answer 0.
  std::int64_t js_zig_zag_a(double size, std::int64_t ridges, bool smooth);
  std::int64_t js_tweak_a(double h, double v, bool anchors, bool inCtrl, bool outCtrl, std::uint32_t seed);
  // Exactly eight offsets, dx and dy of each corner of the selection's box.
  std::int64_t js_free_distort_a(const std::vector<double>& offsets);
  bool js_selection_is_text_on_path_a();
  std::optional<nlohmann::json> js_text_on_path_options_a();
  bool js_set_text_on_path_options_a(const nlohmann::json& options);

  // ---- Canvas tool and paint commits (WexoSkiaEngine+ToolCommits.cpp) ----
  //
  // Native only: without a master (after recovery), with an empty
  // selection where one is needed, or on a refusal nothing happens.

  // Black stroke, then white fill on the selection's paint targets (one
  // step, as "Default Fill and Stroke"); the current paint becomes both in
  // every case, shown on the chips for a side no element took.
  void js_paint_default_a();
  // No paint on the active paint target of the selection's paint targets.
  void js_set_paint_none_a();
  void js_pencil_stroke_a(const std::vector<std::pair<double, double>>& points,
                          const std::optional<std::vector<double>>& times, double zoom);
  void js_create_path_a(std::string_view d, bool select);
  // The widths come from "WexoSpraySize" and "WexoEraserSize", negative
  // values read as 0; the spray's other settings from the spray store.
  void js_spray_stroke_a(const std::vector<std::pair<double, double>>& points);
  void js_erase_stroke_a(const std::vector<std::pair<double, double>>& points);
  void js_eyedropper_apply_a(std::string_view source_nid);
  void js_eyedropper_background_fill_a();
  // The swatch on the fill of that element alone, whatever is selected.
  void js_swatch_apply_to_node_a(std::string_view nid, std::string_view swatch_id, std::string_view hex);
  // Orientation "h" or "v".
  void js_add_guide_a(std::string_view orientation, double coordinate);

  // ---- Symbols, linked images and object edits (WexoSkiaEngine+Symbols.cpp) ----

  struct WexoSymbolDef {
    std::string id, name, previewSvg;
    std::int64_t uses = 0;
    bool operator==(const WexoSymbolDef&) const = default;
  };
  // One symbol element of a document text: its attributes and inner markup.
  struct ElementBlock {
    std::map<std::string, std::string> attributes;
    std::string inner;
  };
  struct ImageUpdate {
    std::string id, href, link, name;
    bool proxy = false, restore = false;
    std::optional<std::string> orig;
    std::optional<bool> preview;
  };
  // The Symbols palette's list is read again after these change symbols.
  std::function<void()> onSymbolsChanged;

  bool js_rename_symbol_a(std::string_view symbol_id, std::string_view title);
  // The number of elements that replaced the instances; they are selected.
  std::int64_t js_break_symbol_link_a();
  // A library shape as a document symbol with one instance centred on the
  // page; a symbol of that library id already in the document is placed again.
  void js_place_library_symbol_a(std::string_view path_data, std::string_view name, std::string_view library_id,
                                 double size);
  // One instance of the document symbol, its viewBox's size, centred on the
  // page, one step "Place Symbol".
  void js_place_symbol_a(std::string_view symbol_id);
  void js_select_image_a(std::string_view element_id);
  void js_embed_image_a(std::string_view element_id);
  void js_update_image_a(const ImageUpdate& request);
  // The href is the window's business, never the master's.
  void js_extract_image_a(std::string_view element_id, std::string_view href, std::string_view link,
                          std::string_view name);
  // "divide", "crop", "trim" or "merge".
  void js_pathfinder_ex_a(std::string_view operation);
  void js_round_corners_a(double radius);
  static std::optional<WexoSymbolDef> symbolDefFromBlock(const ElementBlock& block, std::string_view definitions,
                                                         const std::map<std::string, std::int64_t>& usage);

  // ---- Document size and image link records (WexoSkiaEngine+DocumentSize.cpp) ----

  // One Links palette row: "id", "name", "linked", "link", "href", "orig",
  // "w", "h", "preview".
  static nlohmann::json imageLinkRecord(const std::map<std::string, std::string>& attributes);
  // The link records of every image of the master, in document order, to
  // the window controller.
  void refreshLinksPalette();
  // Width, height and viewBox as one step "Change Image Dimensions"; the
  // window controller hears the size in any case.
  void setDocumentSize(double width, double height);

  // ---- View, guides and host (WexoSkiaEngine+Guides.cpp) ----

  // Page-only: reported once per run, nothing else.
  void js_init_probe_a();
  // "cmyk" for exactly "cmyk", else "rgb"; the history does not hold it, so
  // a change marks the document edited by itself.
  void js_set_color_mode_a(std::string_view mode);
  // "W,H" of the new page; none when nothing changed.
  std::optional<std::string> js_page_to_selection_a();
  // Select All and Zoom to Fit have no page to go to, so they run natively:
  // the current layer's selectable objects become the views' selection; the
  // canvas fits the page.
  void js_select_all_a();
  void js_zoom_fit_a();
  // The number of guides made from the selection.
  std::int64_t js_make_guides_a();
  void js_clear_guides_a();
  void js_set_guide_position_a(std::string_view guide_id, double coord);

  // ---- Visibility, locking and stacking (WexoSkiaEngine+Stacking.cpp) ----

  // The pasteboard's artwork in front of ("front") or behind (any other
  // place) the last selected element, one step "Paste in Front" or "Paste
  // in Back".
  void js_paste_in_a(std::string_view place);
  void js_hide_selection_a();
  void js_show_all_a();
  void js_lock_selection_a();
  void js_unlock_all_a();
  void js_move_to_front_a();
  void js_move_to_back_a();
  // `direction` exactly "Up" raises; any other text lowers.
  bool js_reorder_a(std::string_view direction, std::int64_t steps) override;
  // The element named by its "id"; true when it moved.
  bool js_reorder_element_a(std::string_view element_id, std::string_view direction, std::int64_t steps) override;

  // ---- Structure, paths and Rasterize (WexoSkiaEngine+Structure.cpp) ----

  // The page bridge's records: both engines answer the same queries.
  using ClipCaps = WexoEditorJS::ClipCaps;
  using PathfinderOperands = WexoEditorJS::PathfinderOperands;
  // Rasterize renders at most this wide and high, and at most this many
  // pixels; a larger request is rendered at a lower resolution.
  static constexpr double kRasterizeMaxWidth = 30720;
  static constexpr double kRasterizeMaxHeight = 32767;
  static constexpr double kRasterizeMaxPixels = 16384.0 * 16384.0;
  // The dots per inch a request renders at: 144 for a value below 1 or not
  // finite, at most 2400.
  static double rasterizeResolution(double requested);
  // The resolution a box of `width` by `height` points renders at within
  // the limits above; `requested` when it fits.
  static double rasterizeFittedResolution(double width, double height, double requested);

  // The number of elements the expansion made.
  std::int64_t js_expand_selection_a(bool outlineStroke);
  std::int64_t js_create_outlines_a();
  // The selection becomes one embedded PNG image in its painted box.
  void js_rasterize_selection_a(bool whiteBackground, double resolution);
  void js_path_join_a();
  void js_compound_make_a();
  void js_compound_release_a();
  bool js_group_a();
  bool js_ungroup_a();
  bool js_reset_transform_a();
  void js_clip_make_a();
  void js_clip_release_a();
  // Asked of the master also for an empty selection.
  ClipCaps js_clip_caps_a();
  // "unite", "subtract", "intersect", "exclude", "subtract_back", "divide",
  // "crop", "trim" or "merge".
  void js_pathfinder_a(std::string_view op);
  PathfinderOperands js_pathfinder_operands_a();
  bool js_convert_to_path_a();

  // ---- Placing images and SVG markup (WexoSkiaEngine+Placing.cpp) ----

  struct DocumentPoint {
    double x = 0, y = 0;
    bool operator==(const DocumentPoint&) const = default;
  };
  struct PlaceRequest {
    std::string href;  // written as "xlink:href", often a data URL
    double width = 0, height = 0;  // 0 or less (or not a number): 100
    std::optional<std::string> linkHref, linkName, origHref;
    bool previewScaled = false;
    std::optional<DocumentPoint> center;  // none: the page's centre
  };
  // The one-image SVG document a placement pastes, for a page of the size.
  static std::string placeImageMarkup(const PlaceRequest& request, std::pair<double, double> page);
  // One step "Place Image" on top of the current layer; the image selected.
  void js_place_linked_image_a(const PlaceRequest& request);
  // One step "Import SVG"; the markup unchanged. False when nothing was
  // imported.
  bool js_import_svg_a(std::string_view markup);
  // One step `label`: the document swapped for a width × height page holding
  // the markup (its layers kept as layers). False, the document untouched,
  // when the markup brings nothing.
  bool js_replace_document_a(std::string_view markup, double width, double height, std::string_view label);

  // ---- Clipboard (WexoSkiaEngine+Clipboard.cpp) ----

  // The artwork types in the order they are written and read.
  static const std::vector<std::string>& artworkPasteboardTypes();
  // The application's own type whole; else the system SVG type, else plain
  // text, either only when it holds "<svg".
  std::optional<std::string> pasteboardSVGText() const;
  static std::optional<std::string> pasteboardSVGText(const skiabridge::WexoPasteboard* board);
  // The text under the three artwork types, replacing the board.
  void writeSVGToPasteboard(const std::string& text);
  static void writeSVGToPasteboard(skiabridge::WexoPasteboard* board, const std::string& text);
  void js_copy_a();
  // One step "Cut Elements".
  void js_cut_a();
  // One step "Paste elements" on top of the current layer, centred on
  // `centre` (none keeps the artwork's own place).
  void js_paste_a(std::optional<DocumentPoint> centre);

  // ---- Info panel (WexoSkiaEngine+InfoPanel.cpp) ----
  // The panel's requirements return at once: each starts one task on the main
  // queue, holding the engine weakly, that runs the command. While a panel
  // drag is open only its last value is kept (an opacity shown live as the
  // facade's preview), its end commits it once and its cancel takes it back.
  void begin_undo(std::string label) override;
  void end_undo() override;
  void cancel_undo() override;
  void change_attribute(std::string name, double value, bool commit) override;
  void change_angle(std::int64_t angle) override;
  void change_blur(double blur) override;
  void align_element(std::string code) override;
  void distribute(std::string type) override;
  void change_stroke_style(std::string dash) override;
  void set_text_anchor(std::string anchor) override;
  void set_stroke_attr(std::string name, std::string value) override;
  void set_stroke_align(std::string mode) override;
  void set_blend_mode(std::string mode) override;
  void set_nonscaling_stroke(bool on) override;
  void set_scale_strokes(bool on) override;
  void switch_paint() override;
  void set_paint(std::string family, std::string value) override;
  void set_font_family(std::string family) override;
  void set_font_size(std::int64_t size) override;
  void nudge_font_size(double delta) override;
  void set_font_bold_italic(bool bold, bool italic) override;
  void pick_color(std::string hex, SVGPanelEnumColorType target) override;

  // ---- Switches the window sets ----

  // Process-wide: scaling also scales stroke widths and effects.
  void js_set_scale_strokes_a(bool on);
  // Page-only: reported once per run; 0 and none.
  std::int64_t js_seed_node_ids_a();
  std::optional<std::string> js_get_svg_string_nids_a();

 private:
  // Starts `command` on a later turn of the main queue while the engine
  // lives.
  void postPanelTask(std::function<void(WexoSkiaEngine&)> command);
  skiabridge::WexoPasteboard* pasteboard() const;

  // The road frames. Each answers whether the master took the edit; a
  // refusal anywhere ends the command with its empty result.

  // Document command: master (rebuilt when lost), then `edit`; a success
  // runs `tail`.
  bool runDocumentCommand(const std::function<bool(skiabridge::WexoSkiaModel&)>& edit,
                          const std::function<void()>& tail);
  // Selection command: master, a non-empty selection read right before the
  // master call, `edit`; a success mirrors with the selection.
  bool runSelectionCommand(const std::function<bool(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>& edit);
  // As runSelectionCommand for an edit answering the nids of the changed or
  // new elements, which the mirror then names; empty on refusal.
  std::vector<std::string> runSelectionCommandNids(
      const std::function<std::vector<std::string>(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>& edit);
  // The edited-text road: the edit on the list of the one nid being edited
  // in place; a success mirrors it and repaints.
  bool applyToEditedText(
      const std::function<bool(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>& edit);
  // Starts the commit tail on a later turn; the engine is held weakly.
  void postMirror(std::string step);
  // Hands the chips the paint of the selection's paint targets when they
  // differ from the selection; `ids` are its master ids, if known (else {}).
  void showPaintOfTargets(const std::vector<std::string>& selection, const std::vector<std::uint64_t>& ids);
  // A change the history does not hold: the document is marked edited all
  // the same, so it is saved.
  void noteUntrackedChange();
  // The tail of a stored swatch library or tombs text that changed.
  void noteSwatchStore(bool changed, bool undoable);
  // The selection's paint targets for the current family; empty without a
  // master or a selection.
  std::vector<std::string> selectionPaintTargets();
  // The one-axis resize of a typed W or H about the reference point.
  bool resizeSelectionOnAxis(std::string_view name, double value, double x, double y, double w, double h);
  // The "Resize" step of the fields: the fresh selection scaled in percent
  // about the pivot, mirrored; false when nothing was scaled.
  bool commitResize(double sx, double sy, double pivot_x, double pivot_y);
  void storeBrushWidth(bool spray, std::int64_t size);
  utilities::CRSettings settings() const;
  void saveSettingsIfChanged(const utilities::CRSettings& changed);

  Stores stores_;
  std::weak_ptr<WexoDocManagerProtocol> gui_delegatex_store;
  std::weak_ptr<HexErrorProtocol> error_delegatex_store;
};

// The paint texts the engine hands on: none for absent or blank text,
// "none" for any case of it, "#" before exactly six hexadecimal digits; any
// other text ("#abc", a colour name, "url(#g)") unchanged.
std::optional<std::string> normalizedPaintText(std::optional<std::string_view> text);

}  // namespace brenlow
