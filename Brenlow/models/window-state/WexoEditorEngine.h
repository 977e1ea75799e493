#pragma once

// What the window models ask of a document's editor engine. The info-panel
// model holds its engine weakly as an `SVGInfoPanelVMProtocol` and treats it
// as a `WexoEditorEngine` for the paint target; the window controller and
// the palettes hold the window's engine weakly as a `WexoEditorEngine` and
// never ask which implementation they have. Every requirement not overridden
// answers its empty result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/WexoScriptResult.h"
#include "Brenlow/models/window-state/window_state_records.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// What the info panel and the Font menus ask of the engine. Every
// requirement returns at once; its change happens later, and the caller
// learns nothing of the outcome. A requirement not overridden does nothing.
class SVGInfoPanelVMProtocol {
 public:
  virtual ~SVGInfoPanelVMProtocol() = default;
  // A slider or field drag is bracketed by these.
  virtual void begin_undo(std::string /*label*/) {}
  virtual void end_undo() {}
  // The drag given up (Escape): its held value is dropped and what it
  // showed live is taken back; no step.
  virtual void cancel_undo() {}
  virtual void change_attribute(std::string /*name*/, double /*value*/, bool /*commit*/) {}
  virtual void change_angle(std::int64_t /*angle*/) {}
  virtual void change_blur(double /*blur*/) {}
  virtual void align_element(std::string /*code*/) {}
  virtual void distribute(std::string /*type*/) {}
  virtual void change_stroke_style(std::string /*dash*/) {}
  virtual void set_text_anchor(std::string /*anchor*/) {}
  virtual void set_stroke_attr(std::string /*name*/, std::string /*value*/) {}
  virtual void set_stroke_align(std::string /*mode*/) {}
  virtual void set_blend_mode(std::string /*mode*/) {}
  virtual void set_nonscaling_stroke(bool /*on*/) {}
  virtual void set_scale_strokes(bool /*on*/) {}
  virtual void switch_paint() {}
  // family "fill" or "stroke"; value "none" or a colour.
  virtual void set_paint(std::string /*family*/, std::string /*value*/) {}
  virtual void set_font_family(std::string /*family*/) {}
  virtual void set_font_size(std::int64_t /*size*/) {}
  virtual void nudge_font_size(double /*delta*/) {}
  virtual void set_font_bold_italic(bool /*bold*/, bool /*italic*/) {}
  // Opens the window's colour picker on the paint (the raster foreground or
  // background colour), seeded with `hex`; the picks come back to the engine.
  virtual void pick_color(std::string /*hex*/, SVGPanelEnumColorType /*target*/) {}
};

// One opening of a window's colour picker. `initial` is normally
// "#RRGGBB"; `target` "fill" or "stroke" only for the vector selection's
// paints. `apply` takes every live colour and the final one ("#RRGGBB");
// `done` runs once per opening, true after OK only.
struct WexoColorPickRequest {
  std::optional<std::string> initial;
  std::string title;
  std::optional<std::string> target;
  std::function<void(bool ok)> done;
  std::function<void(const std::string& hex)> apply;
};

class WexoEditorEngine {
 public:
  virtual ~WexoEditorEngine() = default;
  // The paint the engine's colour commands address from now on.
  virtual void setActivePaintTarget(SVGPanelEnumColorType target) = 0;
  // "text" or "shape": what the colour edits of an in-place text address.
  virtual void js_set_paint_family_a(std::string_view /*family*/) {}
  // The engine takes commands.
  virtual bool bridge_ready() const { return false; }
  // Whether the command behind a menu feature code runs; the controller
  // disables the rows of the features the engine does not support.
  virtual bool supportsFeature(int /*code*/) const { return false; }
  // The labels of the document's undo steps, oldest first.
  virtual std::vector<std::string> undoStackLabels() const { return {}; }
  // Edit ▸ Undo; true when a step was undone.
  virtual bool js_menu_undo() { return false; }
  // Runs a script on the document; `label` names its undo step. An engine
  // without a document to run on answers "no webview".
  virtual WexoScriptResult js_run_jsx(const std::string& /*script*/, const std::optional<std::string>& /*label*/) {
    return WexoScriptResult{false, "", std::string("no webview"), std::nullopt, false, 0};
  }

  // ---- Text attributes ----

  // The attribute dictionary of the selected (or edited) text; the
  // completion runs once, on the main thread. An engine without text
  // answers the empty dictionary.
  using TextAttrsCompletion = std::function<void(const nlohmann::json& attributes)>;
  virtual void js_text_get_attrs(TextAttrsCompletion completion) {
    if (completion) completion(nlohmann::json::object());
  }
  // A character options dictionary (one changed attribute; switches as 1
  // and 0). False with a sentence in `error` when the command failed.
  virtual bool js_text_set_char_a(const nlohmann::json& /*options*/, std::string* /*error*/ = nullptr) { return true; }
  // A paragraph options dictionary; failures are the engine's own.
  virtual void js_text_set_para_a(const nlohmann::json& /*options*/) {}

  // ---- Live font preview ----

  // A session starts; each apply shows a family on the selected text
  // without an undo step; the end keeps `family` as one undo step, or
  // (none or empty) restores the text's own fonts.
  virtual void js_font_preview_begin_now() {}
  virtual void js_font_preview_apply_now(std::string_view /*family*/) {}
  virtual void js_font_preview_end_now(const std::optional<std::string>& /*family*/) {}
  // The same for CSS font-variation-settings text.
  virtual void preview_font_variations(std::string_view /*settings*/) {}
  virtual void end_font_variation_preview(const std::optional<std::string>& /*settings*/) {}
};

// The window controller as its models and its engine see it. Every report
// the engine makes after a change of its master comes through here.
class WexoDocManagerProtocol {
 public:
  virtual ~WexoDocManagerProtocol() = default;
  virtual void refresh_workarea_scroll() = 0;
  // The master's new undo position.
  virtual void note_undo_stack_pointer(std::optional<std::int64_t> /*pointer*/) {}
  // The selection's description (none when it could not be described).
  virtual void refresh_menu_availability(const std::optional<SVGSelectedPanel>& /*panel*/) {}
  // The chips' paint texts ("#rrggbb", "url(…)", "none" or "mixed").
  virtual void set_selection_paint(const std::optional<std::string>& /*fill*/,
                                   const std::optional<std::string>& /*stroke*/) {}
  // After a master step: the Links and Layers palettes re-read the document
  // when they are shown for this window.
  virtual void refresh_shown_palettes() {}
  // The Links palette's rows, one record per image element of the document.
  virtual void update_links_palette(const nlohmann::json& /*records*/) {}
  // The window has finished booting its editor.
  virtual bool editor_is_ready() const { return false; }
  // Marks the document edited, or clean, unless it is still booting.
  virtual void set_document_edited(bool /*edited*/) {}
  virtual void note_canvas_size(double /*width*/, double /*height*/) {}
  // What a script run needs of the window: its raster model when it shows a
  // raster document (null otherwise), the folder of its document, the name
  // it shows for it and its file, and the answer to a photo-host request.
  virtual skiabridge::RasterSession* script_raster_model() { return nullptr; }
  virtual std::string document_folder() const { return {}; }
  struct ScriptDocument {
    std::string name;  // empty: "Untitled"
    std::string path;  // empty: never saved
  };
  virtual ScriptDocument script_document() const { return {}; }
  // The foreground (false) or background (true) colour, "#rrggbb".
  virtual std::string script_host_colour(bool background) const { return background ? "#ffffff" : "#000000"; }
  // A script's raster tool request ("bq_…"), answered as the window's
  // dispatcher answers it; a window without a raster document refuses.
  virtual nlohmann::json raster_tool(const std::string& /*tool*/, const nlohmann::json& /*args*/) {
    return {{"ok", false}, {"error", "this window holds no raster document."}};
  }
  // A vector script's file write (exportFile, saveAs), answered as JSON; a
  // window that writes none for scripts refuses.
  virtual std::string script_file_request(const std::string& /*request*/) {
    return R"({"ok":false,"error":"this window writes no files for scripts."})";
  }
  // The window's colour picker; a window that cannot show one ignores it.
  virtual void present_color_picker(WexoColorPickRequest /*request*/) {}
  // The window holds a raster document (its paints are the foreground and
  // background colours).
  virtual bool shows_raster_document() const { return false; }
  // The raster foreground (false) or background (true) colour becomes `hex`.
  virtual void set_raster_colour(bool /*background*/, const std::string& /*hex*/) {}
};

}  // namespace brenlow
