/*
 * Runs the raster tools that an MCP client calls by name on one window. dispatch checks that the
 * window holds a raster document, finds the tool's row in a table built once, and calls its
 * handler with the window session; the answer is a JSON object. Many handlers pass the work to
 * tool functions that reach the window through small bundles of callbacks, made anew for the call.
 * Describing, saving, closing and printing are methods of the class itself. The asynchronous entry
 * handles two AI tools on its own and sends the other names through dispatch.
 */
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/dialogs/image/profile_name_order.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/mcp/mcp_actions_tool.h"
#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_color_profile_tool.h"
#include "Brenlow/models/mcp/mcp_color_table_tool.h"
#include "Brenlow/models/mcp/mcp_merge_channels_tool.h"
#include "Brenlow/models/mcp/mcp_separation_tool.h"
#include "Brenlow/models/mcp/mcp_brushes_tool.h"
#include "Brenlow/models/mcp/mcp_document_tools.h"
#include "Brenlow/models/mcp/mcp_export_tool.h"
#include "Brenlow/models/mcp/mcp_json_out.h"
#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/mcp/mcp_adjustment_layer_tool.h"
#include "Brenlow/models/mcp/mcp_channel_source_tools.h"
#include "Brenlow/models/mcp/mcp_channel_tools.h"
#include "Brenlow/models/mcp/mcp_colour_tools.h"
#include "Brenlow/models/window-controller/WexoDefineBrushCommand.h"
#include "Brenlow/models/window-controller/WexoFillCommands.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "Brenlow/models/mcp/mcp_layer_effects_tool.h"
#include "Brenlow/models/mcp/mcp_layer_mask_tool.h"
#include "Brenlow/models/mcp/mcp_text_tool.h"
#include "Brenlow/models/mcp/mcp_layer_tools.h"
#include "Brenlow/models/mcp/mcp_paint_tools.h"
#include "Brenlow/models/mcp/mcp_path_tools.h"
#include "Brenlow/models/mcp/mcp_place_tool.h"
#include "Brenlow/models/mcp/mcp_probe_tools.h"
#include "Brenlow/models/mcp/mcp_selection_tools.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/mcp/mcp_surround_tools.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/road_hooks.h"
#include "Brenlow/models/mcp/mcp_transform_tools.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "Brenlow/models/settings/print_settings.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

// A failed call is answered, not thrown: ok is false and error holds the sentence for the client.
// Rows that refresh the window test this same ok key.
json refusal(const std::string& error) { return {{"ok", false}, {"error", error}}; }

std::string lowered_name(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The window as the handlers see it: its colours at the moment of the call
// and the refreshes they ask for.
WexoMCPWindow window_of(WexoWindowSession& m) {
  // The callbacks that need the session keep a reference to it, so the bundle is only good while
  // the window lives; the handlers build one for the length of a call. Nothing is read until a
  // callback runs, so a colour changed during the call is seen at the next foreground().
  WexoMCPWindow window;
  window.foreground = [&m] { return hex_to_rgb_default_black(m.palettes().svg_info_panel_sui_vm()->fillHex()); };
  window.background = [&m] { return hex_to_rgb_default_white(m.palettes().svg_info_panel_sui_vm()->strokeHex()); };
  window.documentDidChange = [&m] { m.raster().divuz_document_did_change(); };
  window.selectAllLayers = [&m] { m.palettes().divuz_layers().selectAllLayers(); };
  window.refreshChannels = [&m] {
    // The Channels palette is one object shared by the windows, so it may be bound to another one.
    // It is bound to this session first, otherwise the refresh would show the other window's
    // planes.
    WexoChannelsVM& channels = WexoChannelsVM::shared();
    if (channels.boundDoc().get() != &m) channels.setDoc(m.weak_session().lock());
    channels.refreshNow();
  };
  window.refreshAfterGeometry = [&m] { m.document().sync_canvas_size(); };
  // refreshChannels is copied into this callback because window is a local that is returned; for
  // that reason it must be assigned above. The canvas size is synced before the change notice goes
  // out.
  window.documentConverted = [&m, refresh = window.refreshChannels] {
    m.document().sync_canvas_size();
    m.raster().divuz_document_did_change();
    // The Channels palette shows this window's new planes at once.
    refresh();
  };
  window.splitChannels = [&m] { return m.roads().raster_command_roads().channelCommands().splitChannels(); };
  window.hasUnsavedChanges = [&m] { return m.document().xdoc() && m.document().xdoc()->isDocumentEdited(); };
  window.visibleImageRect = [&m] {
    return visible_image_rect_of(m.weak_session()).value_or(std::array<double, 4>{});
  };
  // Stroke stands for the background colour and fill for the foreground, as in the two getters
  // above. The panel and the raster session colour are two stores, so both are written; setting
  // just one would leave them different.
  window.setColour = [&m](bool background, const std::string& hex) {
    SVGInfoPanelVM& paint = *m.palettes().svg_info_panel_sui_vm();
    if (background) {
      paint.strokeHex.set(hex);
      set_divuz_session_background(hex);
    } else {
      paint.fillHex.set(hex);
      set_divuz_session_foreground(hex);
    }
  };
  window.swapColours = [&m] { m.tools().swapColors(); };
  window.defaultColours = [&m] { m.tools().defaultColors(); };
  window.definePattern = [&m](const std::optional<std::string>& name) {
    return m.roads().raster_command_roads().fillCommands().definePattern(name);
  };
  window.defineBrush = [&m](const std::optional<std::string>& name) {
    return m.roads().raster_command_roads().defineBrushCommand().defineBrush(name);
  };
  // Only a document with a file has a folder. An unsaved or absent one gives an empty path, and
  // the export and colour table tools receive that empty path as it is.
  window.documentFolder = [&m] {
    return m.document().xdoc() && !m.document().xdoc()->fileURL().empty() ? m.document().xdoc()->fileURL().parent_path()
                                                                          : std::filesystem::path();
  };
  window.brushDiameter = [] { return WexoToolOptionsModel::shared().brushDiameter(); };
  window.autoWhiteBalance = [&m] { return m.roads().raster_command_roads().adjustCommands().autoWhiteBalance(); };
  return window;
}

// Serves bq_tool and bq_proof. The proof exists twice, as the view's state with a setter that goes
// through the proof road, and as a preset and on/off pair held by the raster model; documentProof
// reads the latter.
WexoMCPToolbox toolbox_of(WexoWindowSession& m) {
  WexoMCPToolbox toolbox;
  toolbox.currentTool = [&m] { return m.palettes().current_tool(); };
  toolbox.selectTool = [&m](wexo_tool tool) { m.tools().select_tool(tool); };
  toolbox.proofState = [&m] { return m.view().proof_state(); };
  toolbox.setProofState = [&m](const WexoProofState& state) { m.roads().color_proof().setProofState(state); };
  toolbox.documentProof = [&m] {
    return std::make_pair(m.raster().divuz_model()->colorProofPreset(), m.raster().divuz_model()->colorProofEnabled());
  };
  return toolbox;
}

// Hands the channel commands of this window to bq_apply_image and bq_calculate. The callbacks look
// the commands up again at each run instead of keeping a pointer to them.
WexoMCPChannelSources sources_of(WexoWindowSession& m) {
  WexoMCPChannelSources sources;
  sources.applyImageSources = [&m](std::int64_t rows, std::int64_t cols) {
    return m.roads().raster_command_roads().channelCommands().collectApplyImageSources(rows, cols);
  };
  sources.calculationSources = [&m](std::int64_t rows, std::int64_t cols) {
    return m.roads().raster_command_roads().channelCommands().collectCalculationSources(rows, cols);
  };
  sources.runCalculations = [&m](const WexoCalculateRequest& request,
                                 const std::vector<WexoChannelCommands::OpenDocument>& documents, std::int64_t rows,
                                 std::int64_t cols, double dpi) {
    return m.roads().raster_command_roads().channelCommands().runCalculations(request, documents, rows, cols, dpi);
  };
  sources.thisDocument = [&m]() -> const void* { return m.document().xdoc(); };
  // The Calculations result is the newest open document.
  sources.frontDocumentName = [] {
    std::string name;
    if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
      // The walk goes to the end and keeps overwriting name, so the last document that is not
      // closed wins. For A open, B open, C closed the result is B; with none open it is an empty
      // string.
      for (Document* document : documents->documents()) {
        if (!document->isClosed()) name = document->displayName();
      }
    }
    return name;
  };
  return sources;
}

// Merging runs in two calls: candidates lists the documents, and a list of the same type is handed
// back to merge with the chosen values. closing is passed through untouched to mergeChannels.
WexoMCPMergeRoad merge_road_of(WexoWindowSession& m) {
  WexoMCPMergeRoad road;
  road.candidates = [&m] { return m.roads().raster_command_roads().channelCommands().mergeCandidates(); };
  road.merge = [&m](const WexoMergeChannelsValues& values,
                    const std::vector<WexoChannelCommands::OpenDocument>& candidates, std::int64_t rows,
                    std::int64_t cols, double dpi, std::vector<const void*>* closing) {
    return m.roads().raster_command_roads().channelCommands().mergeChannels(values, candidates, rows, cols, dpi,
                                                                            closing);
  };
  return road;
}

using Handler = std::function<json(WexoMCPToolRoads&, WexoWindowSession&, const json&)>;

// One tool: the name a client sends and the function that answers it. A handler gets the road
// object for the tools that are its methods, the window session, and the arguments.
struct ToolRow {
  const char* name;
  Handler handler;
};

// The tools this build handles, in dispatch order.
const std::vector<ToolRow>& tool_rows() {
  // Built at the first call and shared by all windows afterwards, so a handler must capture
  // nothing of a window and take it from its parameters. Names have to be unique, since the search
  // in dispatch stops at the first match.
  static const std::vector<ToolRow> rows = {
      {"bq_get_document_info", [](WexoMCPToolRoads& r, WexoWindowSession&, const json& a) { return r.describeDocument(a); }},
      {"bq_save_tiff", [](WexoMCPToolRoads& r, WexoWindowSession&, const json& a) { return r.saveTIFF(a); }},
      {"bq_ai_isolate_background",
       [](WexoMCPToolRoads&, WexoWindowSession&, const json&) {
         // This row is reached only through a direct dispatch, because bq_dispatch_async takes the
         // name out beforehand. It keeps the tool known and tells the client which way to call it.
         return refusal("bq_ai_isolate_background waits on Nuvra and must be called through the asynchronous "
                        "dispatcher (mcp_bq_entry / mcp_bq_dispatch_async).");
       }},
      {"bq_ai_remove_object",
       [](WexoMCPToolRoads&, WexoWindowSession&, const json&) {
         return refusal("bq_ai_remove_object waits on Nuvra and must be called through the asynchronous dispatcher "
                        "(mcp_bq_entry / mcp_bq_dispatch_async).");
       }},
      {"bq_depth_map",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return m.roads().raster_command_roads().depthMapCommand().runDepthMapTool(a);
       }},
      {"bq_filter_gallery",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return m.roads().filter_roads().filterGallery().runFilterGalleryTool(a); }},
      {"bq_undo",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         // false means undo and true, in the next row, redo. An undone step can change the image
         // size, so the tool gets a callback that brings the canvas size in line.
         return mcp_undo_redo(*m.raster().divuz_model(), a, false, [&m] { m.document().sync_canvas_size(); });
       }},
      {"bq_redo",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_undo_redo(*m.raster().divuz_model(), a, true, [&m] { m.document().sync_canvas_size(); });
       }},
      {"bq_history",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_history_tool(*m.raster().divuz_model(), a, [&m] { m.raster().divuz_document_did_change(); });
       }},
      {"bq_layers",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         // The usual form of a row: the model to work on, the arguments, and a fresh window_of
         // through which the tool asks for its own refreshes. A tool in this form must call those
         // callbacks itself, as the row does nothing with the reply.
         return mcp_layers_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_adjust",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_adjust_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_filter",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_filter_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_mode",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_mode_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_image_size",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_image_size_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_canvas_size",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_canvas_size_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_rotate_flip",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_rotate_flip_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_crop",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_crop_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_trap",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_trap_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_transform",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_transform_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_channels",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_channels_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_split_channels",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json&) {
         return mcp_split_channels_tool(*m.raster().divuz_model(), window_of(m));
       }},
      {"bq_clipboard",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_clipboard_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_fill",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_fill_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_stroke",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_stroke_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_gradient",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_gradient_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_bucket",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_bucket_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_clear",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json&) { return mcp_clear_tool(*m.raster().divuz_model(), window_of(m)); }},
      {"bq_color", [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_color_tool(a, window_of(m)); }},
      {"bq_define_pattern",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_define_pattern_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_define_brush",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_define_brush_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_swatches",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_swatches_tool(a, m.palettes().svg_swatches_vm()->swatches(), window_of(m));
       }},
      {"bq_smart_object",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_smart_object_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_tool", [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_tool_tool(a, toolbox_of(m)); }},
      {"bq_proof", [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_proof_tool(a, toolbox_of(m)); }},
      {"bq_paths",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_paths_tool(*m.raster().divuz_model(), a, window_of(m));
       }},
      {"bq_apply_image",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_apply_image_tool(*m.raster().divuz_model(), a, sources_of(m));
       }},
      {"bq_calculate",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         return mcp_calculate_tool(*m.raster().divuz_model(), a, sources_of(m));
       }},
      {"bq_close", [](WexoMCPToolRoads& r, WexoWindowSession&, const json& a) { return r.closeDocument(a); }},
      {"bq_brushes",
       [](WexoMCPToolRoads&, WexoWindowSession&, const json& a) {
         // Works on the shared brush store and tool options, so a change made here is not limited
         // to the window that was asked.
         return mcp_bq_brushes(WexoDivuzBrushesStore::shared(), WexoToolOptionsModel::shared(), a);
       }},
      {"bq_print", [](WexoMCPToolRoads& r, WexoWindowSession&, const json& a) { return r.printDocument(a); }},
      {"bq_select",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         // mcp_select_tool gets no callbacks, so the row announces the change itself. A refused
         // call leaves the window alone, and a reply without an ok key counts as refused.
         json reply = mcp_select_tool(*m.raster().divuz_model(), a);
         if (reply.value("ok", false)) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_layer_mask",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_layer_mask(*m.raster().divuz_model(), a);
         if (reply.value("ok", false)) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_text",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_text(*m.raster().divuz_model(), a);
         if (reply.value("ok", false)) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_layer_effects",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_layer_effects(*m.raster().divuz_model(), a);
         // A successful call need not have changed anything. The refresh waits for a step key as
         // well, so a reply with ok but no step causes no change notice.
         if (reply.value("ok", false) && reply.contains("step")) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_adjustment_layer",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_adjustment_layer(*m.raster().divuz_model(), a);
         if (reply.value("ok", false) && reply.contains("step")) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_export",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         // The window bundle is built for its documentFolder alone, which gives the export the
         // folder of the saved document, or an empty path.
         return mcp_bq_export(*m.raster().divuz_model(), a, window_of(m).documentFolder());
       }},
      {"bq_screenshot",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         // A screenshot is an export with fixed arguments: only path is taken over and the format
         // is always png, so a client's format or other keys are dropped. A missing path becomes
         // an empty string and is left to the export to judge.
         const json png = {{"path", mcp_arg_string(a, "path").value_or("")}, {"format", "png"}};
         return mcp_bq_export(*m.raster().divuz_model(), png, window_of(m).documentFolder());
       }},
      {"bq_place",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_place(*m.raster().divuz_model(), a);
         if (reply.value("ok", false)) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_pixel", [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_pixel_tool(*m.raster().divuz_model(), a); }},
      {"bq_filter_list", [](WexoMCPToolRoads&, WexoWindowSession&, const json&) { return mcp_filter_list_tool(); }},
      {"bq_brush_stroke", [](WexoMCPToolRoads&, WexoWindowSession&, const json&) { return mcp_brush_stroke_tool(); }},
      {"bq_histogram",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_histogram_tool(*m.raster().divuz_model(), a); }},
      {"bq_guides",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_guides_tool(*m.raster().divuz_model(), a);
         if (reply.value("ok", false)) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_actions",
       [](WexoMCPToolRoads&, WexoWindowSession&, const json& a) {
         return mcp_bq_actions(WexoActionsStore::shared(), WexoActionsPlayer::shared(), a);
       }},
      {"bq_merge_channels",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) { return mcp_bq_merge_channels(*m.raster().divuz_model(), a, merge_road_of(m)); }},
      {"bq_color_table",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_color_table(*m.raster().divuz_model(), a, window_of(m).documentFolder());
         // Here step alone decides, whatever ok says: a reply that names a step is taken as a
         // change the window has to show.
         if (reply.contains("step")) m.raster().divuz_document_did_change();
         return reply;
       }},
      {"bq_color_profile",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json& a) {
         json reply = mcp_bq_color_profile(*m.raster().divuz_model(), a, skiabridge::installed_rgb_profiles(profile_name_order()));
         // After a recorded step the proof is applied to the views again, following the change
         // notice, because the colours it starts from may have changed with the profile.
         if (reply.contains("step")) {
           m.raster().divuz_document_did_change();
           m.roads().color_proof().applyToViews();
         }
         return reply;
       }},
      {"bq_separation",
       [](WexoMCPToolRoads&, WexoWindowSession&, const json& a) {
         // Gets the stored preferences and no document, although dispatch still asks for a raster
         // document first.
         return mcp_bq_separation(platform::UserDefaults::shared(), a);
       }},
      // Its arguments are never looked at.
      {"bq_quick_save",
       [](WexoMCPToolRoads&, WexoWindowSession& m, const json&) { return m.roads().quick_save_road().toolForm(m.raster().divuz_model()); }},
  };
  return rows;
}

}  // namespace

// The guard applies to all tools, including those that use only shared stores or preferences, and
// it is what lets the handlers dereference the model without a test. The name must match exactly,
// case included; an unknown one is refused with the name in the text.
json WexoMCPToolRoads::dispatch(const std::string& tool, const json& args) {
  if (!manager_.raster().divuz_model() || !manager_.raster().divuz_model()->hasDocument()) {
    return refusal("this window holds no raster document.");
  }
  for (const ToolRow& row : tool_rows()) {
    if (tool == row.name) return row.handler(*this, manager_, args);
  }
  return refusal("unknown raster tool: " + tool);
}

// The answer goes to reply and not to the caller. For the two AI tools it may come after this
// function has returned; for the others dispatch runs first and reply is called before the return.
void WexoMCPToolRoads::bq_dispatch_async(const std::string& tool, const json& args,
                                         std::function<void(const json&)> reply) {
  if (tool == "bq_ai_isolate_background" || tool == "bq_ai_remove_object") {
    // These two do not pass through dispatch, so its document check is repeated here.
    if (!manager_.raster().divuz_model() || !manager_.raster().divuz_model()->hasDocument()) {
      reply(refusal("this window holds no raster document."));
      return;
    }
    // reply is captured by value, since the filter may still be running when this function's
    // parameters are gone.
    manager_.roads().filter_roads().aiFilters().runTool(tool, args, [reply](const json& answer) { reply(answer); });
    return;
  }
  reply(dispatch(tool, args));
}

// Without a document both fields stay at their defaults. With one, an empty display name becomes
// Untitled and an unsaved document has an empty path, so a client can tell it has no file yet.
WexoMCPDocumentFacts WexoMCPToolRoads::documentFacts() const {
  WexoMCPDocumentFacts facts;
  if (Document* document = manager_.document().xdoc()) {
    facts.name = document->displayName().empty() ? std::string("Untitled") : document->displayName();
    facts.path = document->fileURL().empty() ? std::string() : document->fileURL().string();
  }
  return facts;
}

json WexoMCPToolRoads::describeDocument(const json& args) {
  return mcp_describe_document(*manager_.raster().divuz_model(), documentFacts(), args);
}

// Gives the answer as text and can be called without dispatch, so it makes the same check itself
// and returns the refusal as compact JSON.
std::string WexoMCPToolRoads::describeDocumentText(const json& args) {
  if (!manager_.raster().divuz_model() || !manager_.raster().divuz_model()->hasDocument()) {
    return mcp_compact_json(refusal("this window holds no raster document."));
  }
  return mcp_describe_document_text(*manager_.raster().divuz_model(), documentFacts(), args);
}

// Has two ways to save. With a path it writes a TIFF there through the raster session and leaves
// the document's Save out of it; without one it runs the document's own Save to the file it
// already has. Only the second reply carries saved_in_place.
json WexoMCPToolRoads::saveTIFF(const json& args) {
  Document* document = manager_.document().xdoc();
  if (std::optional<std::string> path = mcp_arg_string(args, "path")) {
    const std::filesystem::path folder =
        document && !document->fileURL().empty() ? document->fileURL().parent_path() : std::filesystem::path();
    std::string reason;
    // An existing file is replaced only on request, as overwrite counts as false when absent. The
    // checked target, and not the client's text, is what is written and reported.
    const std::optional<std::filesystem::path> target = mcp_checked_output_path(
        *path, mcp_output_roots(folder), mcp_arg_bool(args, "overwrite").value_or(false), &reason);
    if (!target) return refusal("bq_save_tiff: " + reason);
    std::string error;
    if (!manager_.raster().divuz_model()->files().writeTIFFToURL(*target, &error)) {
      return refusal("bq_save_tiff: " + (error.empty() ? std::string("the file could not be written.") : error));
    }
    utilities::WexoDebugLog::log("mcp", "bq_save_tiff \u2014 " + target->string());
    return {{"ok", true}, {"path", target->string()}, {"format", "tiff"}};
  }
  if (!document) return refusal("bq_save_tiff: this window has no document.");
  // Saving in place needs a file, so a document without one is refused before any save is started.
  if (document->fileURL().empty()) return refusal("bq_save_tiff: this document has never been saved \u2014 pass `path`.");
  // The document's own Save; its answer is the save's real outcome.
  std::optional<WexoSaveResult> outcome;
  document->runSaveOperation(WexoSaveOperation::save, [&outcome](const WexoSaveResult& result) { outcome = result; });
  if (!outcome) {
    return refusal("bq_save_tiff: the save is waiting on a question in the document window; its outcome shows there.");
  }
  // A cancelled save is reported apart from a failed one, and tested first, because it too may
  // come with saved unset and would then read as a failure.
  if (outcome->cancelled) return refusal("bq_save_tiff: the save was cancelled.");
  if (!outcome->saved) {
    return refusal("bq_save_tiff: " + (outcome->error.empty() ? std::string("the save failed.") : outcome->error));
  }
  return {{"ok", true}, {"path", document->fileURL().string()}, {"format", "tiff"}, {"saved_in_place", true}};
}

// Closes without a prompt, so it refuses to lose work silently: unsaved changes need discard, and
// then a recovery snapshot has to be written before anything is cleared or closed. A refusal
// leaves the document open and its change count as it was.
json WexoMCPToolRoads::closeDocument(const json& args) {
  Document* document = manager_.document().xdoc();
  if (!document) return refusal("bq_close: this window holds no document to close.");
  const std::string name = document->displayName().empty() ? std::string("Untitled") : document->displayName();
  const bool discard = mcp_arg_bool(args, "discard").value_or(false);
  // Read before the change count is cleared, since afterwards the document no longer counts as
  // edited and the reply could not say whether anything was thrown away.
  const bool edited = document->isDocumentEdited();
  if (edited && !discard) {
    return refusal("bq_close: \u201c" + name +
                   "\u201d has unsaved changes. Save it first (bq_save_tiff / bq_export) or re-run with discard:true, "
                   "which throws them away \u2014 there is no save prompt on a headless close.");
  }
  // What an outside client throws away stays recoverable: a snapshot the
  // next launch offers back.
  bool kept = false;
  if (edited) {
    kept = WexoAutoRecovery::shared().keep(document);
    if (!kept) {
      return refusal("bq_close: \u201c" + name +
                     "\u201d was not closed: its recovery snapshot could not be written, so discarding it would lose "
                     "the changes for good.");
    }
  }
  // Clearing the count comes after the snapshot and before close, so close finds no unsaved
  // changes to ask about.
  document->updateChangeCount(WexoChangeKind::cleared);
  document->close();
  utilities::WexoDebugLog::log("mcp", "bq_close \u2014 " + name + (discard ? " (discarded)" : ""));
  std::size_t open = 0;
  if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
    // The closed document may or may not still be listed, so it is left out by address, with
    // nothing called on it. Three entries with it among them give 2, and so do two entries without
    // it.
    for (Document* other : documents->documents()) open += other != document ? 1 : 0;
  }
  // discarded is true only when changes were really thrown away: discard:true on an unedited
  // document answers false.
  json reply = {{"ok", true},
                {"closed", name},
                {"discarded", discard && edited},
                {"open_documents", open},
                {"note", "the next bq_* call acts on whatever document is in front now (bq_get_document_info says which)."}};
  if (kept) reply["recovery_snapshot"] = true;
  return reply;
}

// Reads the stored settings anew at each call, so the reply to a print shows the copies it has
// just stored. A stored count below 1 is reported as 1, for example 0 becomes 1.
json WexoMCPToolRoads::printSettingsRecord() {
  const WexoStoredPrintSettings stored = readStoredPrintSettings(platform::UserDefaults::shared());
  return {{"scale_to_fit", stored.scaleToFit},
          {"copies", std::max<std::int64_t>(1, stored.copies)},
          {"marks",
           {{"crop", stored.marks.crop},
            {"registration", stored.marks.registration},
            {"color_bars", stored.marks.colourBars},
            {"label", stored.marks.label}}}};
}

// Prints straight away when no action is given; get has to be asked for and changes nothing. The
// action is lowered first, so GET works too.
json WexoMCPToolRoads::printDocument(const json& args) {
  const std::string action = lowered_name(mcp_arg_string(args, "action").value_or("print"));
  Document* document = manager_.document().xdoc();
  // A document's own print setup wins; without one, or without a document, the application's
  // shared setup is used.
  const WexoPrintInfo info =
      document && document->print_info ? *document->print_info : WexoPrintRoads::sharedPrintInfo();
  const std::string printer = info.printerName.empty() ? std::string("(default printer)") : info.printerName;
  skiabridge::RasterSession& model = *manager_.raster().divuz_model();
  if (action == "get") {
    return {{"ok", true},
            {"settings", printSettingsRecord()},
            {"paper", {{"width", info.paperWidth}, {"height", info.paperHeight}}},
            {"orientation", info.landscape ? "landscape" : "portrait"},
            {"printer", printer},
            {"document", {{"width", model.cols()}, {"height", model.rows()}, {"dpi", model.dpi()}}},
            {"note", "the page size is points (72 per inch); the image is laid out from the document's own dpi, "
                     "exactly as the Print Settings page previews it."}};
  }
  if (action != "print") return refusal("bq_print: unknown action '" + action + "' \u2014 get or print.");
  if (std::optional<std::int64_t> copies = mcp_arg_int(args, "copies")) {
    // Checked before anything is stored, so 0 or 100 is refused and leaves the settings as they
    // were.
    if (*copies < 1 || *copies > 99) return refusal("bq_print: `copies` must be 1\u202699.");
    // The count reaches the print run through the stored preferences and not as an argument. It
    // therefore stays for later prints too, even when this one fails.
    platform::UserDefaults::shared().set(kPrintCopiesKey, *copies);
  }
  if (!manager_.roads().print_roads().runPrintOperation(manager_.raster().divuz_model(), info)) {
    return refusal("bq_print: the page was not printed \u2014 the reason is in the Errors window.");
  }
  utilities::WexoDebugLog::log("mcp", "bq_print \u2014 " + std::to_string(model.cols()) + "\u00d7" +
                                          std::to_string(model.rows()) + " to " + printer);
  return {{"ok", true},
          {"printer", printer},
          {"settings", printSettingsRecord()},
          {"note", "this REALLY PRINTS: the page goes to the current printer with the Print Settings page's persisted "
                   "choices and no dialog (a progress panel only). Not a History step \u2014 nothing in the document "
                   "changes."}};
}

}  // namespace brenlow
