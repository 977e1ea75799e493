/*
 * Wires a window's canvas to its vector engine in both directions. Gestures, keys and edit
 * commands from the canvas become engine calls, menu rows or panel updates, and the engine's
 * notices become selection changes and repaints on the canvas. The closures hold the window weakly
 * and look it up at each call. Those that need the engine go through vector_window, which also
 * demands a vector document, while those that feed the view, the tools or the palettes only need a
 * live window. The drawing installer installs the key callbacks too; the engine's closures are
 * installed separately.
 */
#include "Brenlow/doc-manager/WexoVectorCanvasRoads.h"

#include <QMainWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/ViewController.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "Brenlow/doc-manager/WexoTextPencilRoad.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/doc-manager/WexoViewSwitchRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/windowing/menu_host.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// The controller while it lives and shows a vector document.
std::shared_ptr<WexoWindowSession> vector_window(const std::weak_ptr<WexoWindowSession>& weak) {
  // The result owns the window for the length of the callback, so it cannot go away halfway
  // through an engine call. A raster document wins over a vector one, as in the menu commands.
  std::shared_ptr<WexoWindowSession> self = weak.lock();
  if (!self || self->has_raster_document() || !self->has_vector_document()) return nullptr;
  return self;
}

// A pointer position rounded down to the pixel it lies in.
int whole_pixel(double value) {
  // NaN and infinities give 0, and the clamp keeps the value in the range of int, since casting
  // anything outside it is undefined. Rounding down matters below zero: 12.7 gives 12, but -0.5
  // gives -1, where a bare cast would give 0.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::floor(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// The window actions of the canvas's chords that the engine runs here;
// the others are left to the window's menus.
bool run_window_action(WexoSkiaEngine& engine, const std::string& action) {
  // The result says whether the action was recognised, not whether the engine changed anything:
  // "x_send_backward" becomes "down" and returns true whatever the engine does with it. On false
  // the caller goes on to the menu rows.
  static const std::map<std::string, std::string, std::less<>> z_order{{"x_bring_forward", "up"},
                                                                       {"x_bring_to_front", "top"},
                                                                       {"x_send_backward", "down"},
                                                                       {"x_send_to_back", "bottom"}};
  if (const auto it = z_order.find(action); it != z_order.end()) {
    engine.js_z_order_a(it->second);
    return true;
  }
  if (action == "x_transform_again_copy") {
    engine.js_transform_again_copy_a();
    return true;
  }
  if (action == "x_ungroup") {
    engine.js_ungroup_a();
    return true;
  }
  if (action == "x_group") {
    engine.js_group_a();
    return true;
  }
  if (action == "x_toggle_show_transparency") {
    // The transparency grid is switched through a static call, without this window's engine.
    WexoViewSwitchRoads::toggleTransparencyGrid();
    return true;
  }
  return false;
}

// Edit Original of a placed image by its link id (the image's element id).
void edit_original_link(WexoWindowSession& window, const std::string& id) {
  WexoLinksVM& links = *window.palettes().svg_links_vm();
  // Set first, so the list already has this window's engine when item and editOriginal run.
  links.js = window.vector().native_engine().weak_from_this();
  const WexoLinkItem* item = links.item(id);
  // An unknown id, an image that is not linked or an empty link ends here without a message.
  if (item && item->linked && !item->link.empty()) links.editOriginal(item->link);
}

// The window's own rows that the canvas's actions stand for: they run as the
// menu bar would send them, so also in a window without a vector engine.
bool run_window_row(WexoWindowSession& window, const std::string& action) {
  // Maps the canvas's own action names to menu actions: "toggle:rulers" is sent as
  // "x_view_rulers".
  static const std::map<std::string, std::string, std::less<>> rows{{"toggle:outline", "x_toggle_outline"},
                                                                    {"toggle:rulers", "x_view_rulers"}};
  const auto row = rows.find(action);
  if (row != rows.end()) {
    WexoMenuBarItem item;
    item.action = row->second;
    // Going through the menu host keeps the row's enabled test in force, so a disabled row does
    // not run from the canvas either.
    if (WexoMenuHost* menus = WexoMenuHost::current(); menus && window.document().current_vc()) {
      menus->performIfEnabled(item, window.document().current_vc());
    }
    // True even without a menu host or view controller: the action belongs here, and false would
    // pass it on to the editor actions.
    return true;
  }
  if (action == "open:gradient") {
    WexoPaletteHost::shared().showPalette("Gradient", window.document().current_vc());
    return true;
  }
  if (action.rfind("editoriginal:", 0) == 0) {
    // 13 is the length of the prefix, so "editoriginal:img5" leaves "img5".
    edit_original_link(window, action.substr(13));
    return true;
  }
  if (action == "areatypeoptions") {
    window.view().open_shape_or_guide_dialog("areatext", 0, 0, false);
    return true;
  }
  return false;
}

// The window must show a vector document, as the engine is taken without a test; the caller
// ensures this through vector_window. An action that no branch knows has no effect.
void run_editor_action(WexoWindowSession& window, const std::string& action) {
  WexoSkiaEngine& engine = window.vector().native_engine();
  double percent = 0;
  // The prefix is 8 characters long, so "opacity:50" parses as 50. When the rest is not a number
  // the test fails, no later branch matches the text, and nothing happens.
  if (action.rfind("opacity:", 0) == 0 && platform::parse_double(std::string_view(action).substr(8), &percent)) {
    engine.js_change_attribute_a("opacity", percent, true);
  } else if (action == "cut") {
    window.roads().vector_edit_roads().cut();
  } else if (action == "copy") {
    window.roads().vector_edit_roads().copy();
  } else if (action == "paste") {
    window.roads().vector_edit_roads().paste();
  } else if (action == "duplicate") {
    // A zero offset asks for the copy in place, unlike onDuplicateMove, which passes on the
    // distance of the move.
    engine.duplicateSelectionWithOffset(0, 0);
  } else if (action == "reset_transform") {
    engine.js_reset_transform_a();
  } else if (action == "delete") {
    engine.deleteSelection();
  } else if (action == "paint:switch") {
    engine.js_switch_paint_a();
  } else if (action == "paint:default") {
    engine.js_paint_default_a();
  } else if (action == "paint:none") {
    engine.js_set_paint_none_a();
  }
}

// Fills the slots for keys, text commands and window actions. Each closure copies the weak
// pointer, so the canvas can outlive the window without keeping it alive.
void install_vector_key_callbacks(const std::weak_ptr<WexoWindowSession>& weak, skiabridge::CanvasSinks& canvas) {
  canvas.onNudge = [weak](double dx, double dy, bool large) {
    if (auto self = vector_window(weak)) self->vector().native_engine().nudgeSelection(dx, dy, large);
  };
  canvas.onDuplicateMove = [weak](double dx, double dy) {
    if (auto self = vector_window(weak)) self->vector().native_engine().duplicateSelection(dx, dy);
  };
  canvas.onRotate = [weak](double degrees) {
    auto self = vector_window(weak);
    if (!self) return;
    // Only kind and angle are filled in; the other fields keep their defaults, the pivot included.
    WexoSkiaEngine::WexoLastTransform turn;
    turn.kind = "rotate";
    turn.angle = degrees;
    WexoSkiaEngine& engine = self->vector().native_engine();
    // Transform Again turns the selection of its time about its own centre,
    // not about the pivot this turn used.
    if (engine.transformAboutRecordedPivot(turn, false)) engine.last_transform = turn;
  };
  canvas.onCycleElement = [weak](bool forward) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_cycle_select_a(forward);
  };
  install_text_edit_notices(weak, canvas);
  canvas.onEditorAction = [weak](const std::string& action) {
    // A window row ends the action here and needs only a live window. The rest goes on only when
    // there is a vector document, because run_editor_action uses the engine at once.
    if (auto self = weak.lock(); self && run_window_row(*self, action)) return;
    if (auto self = vector_window(weak)) run_editor_action(*self, action);
  };
  canvas.onTextMetricNudge = [weak](const std::string& metric, double step) {
    // The step's result, and any refusal, are the engine's to show.
    if (auto self = vector_window(weak)) self->vector().native_engine().js_text_metric_nudge_a(metric, step, false);
  };
  canvas.onTextEditCommand = [weak](const skiabridge::TextEditCommand& command) {
    auto self = vector_window(weak);
    if (!self) return;
    WexoSkiaEngine& engine = self->vector().native_engine();
    // The meaning of name follows kind: it is the metric, the alignment or the style. Only
    // "metric" uses delta, "resetTracking" uses neither, and an unknown kind is ignored.
    if (command.kind == "metric") engine.js_text_edit_metric_a(command.nid, command.name, command.delta);
    else if (command.kind == "align") engine.js_text_edit_para_align_a(command.nid, command.name);
    else if (command.kind == "style") engine.js_text_edit_style_a(command.nid, command.name);
    else if (command.kind == "resetTracking") engine.js_text_edit_reset_tracking_a(command.nid);
  };
  canvas.onCanPaste = [weak] {
    // Without a vector window the answer is false, not an error.
    auto self = vector_window(weak);
    return self && self->roads().vector_edit_roads().canPaste();
  };
  // The palette chords the canvas reads before the menus (Ctrl+Alt+1,
  // Ctrl+2) are the Window menu's rows.
  canvas.onWindowAction = [weak](const std::string& action) {
    // The result tells the canvas whether the chord was taken. The engine's actions are tried
    // first and the palette rows after them.
    auto self = vector_window(weak);
    if (!self) return false;
    if (run_window_action(self->vector().native_engine(), action)) return true;
    for (const WexoMenuBarItem& row : palette_menu_items()) {
      if (row.action != action) continue;
      if (WexoMenuHost* menus = WexoMenuHost::current(); menus && self->document().current_vc()) {
        menus->performIfEnabled(row, self->document().current_vc());
      }
      // A matching row counts as taken even if it is disabled or there is no menu host, so the
      // search does not go on.
      return true;
    }
    return false;
  };
}

// The one installer a vector canvas needs: it also fills the text pencil slots at its start and
// the key slots at its end.
void install_vector_drawing_callbacks(const std::weak_ptr<WexoWindowSession>& weak, skiabridge::CanvasSinks& canvas) {
  install_text_pencil_callbacks(weak, canvas);
  canvas.onNativeCreateShape = [weak](const std::string& kind, double x, double y, double w, double h) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_create_shape_nid_a(kind, x, y, w, h);
  };
  canvas.onNativeCreatePolygon = [weak](double cx, double cy, double r, double rotation) {
    // Polygons and stars share one engine call and differ only in the kind string; radius and
    // rotation are passed on as they come.
    if (auto self = vector_window(weak))
      self->vector().native_engine().js_create_polygon_nid_a("polygon", cx, cy, r, rotation);
  };
  canvas.onNativeCreateStar = [weak](double cx, double cy, double r, double rotation) {
    if (auto self = vector_window(weak))
      self->vector().native_engine().js_create_polygon_nid_a("star", cx, cy, r, rotation);
  };
  canvas.onNativeCreatePath = [weak](const std::string& d, bool select) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_create_path_a(d, select);
  };
  canvas.onNativeSprayStroke = [weak](const std::vector<std::pair<double, double>>& points) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_spray_stroke_a(points);
  };
  canvas.onNativeEraseStroke = [weak](const std::vector<std::pair<double, double>>& points) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_erase_stroke_a(points);
  };
  canvas.onNativePencilStroke = [weak](const std::vector<std::pair<double, double>>& points,
                                       const std::vector<double>& times, double zoom) {
    if (auto self = vector_window(weak)) self->vector().native_engine().js_pencil_stroke_a(points, times, zoom);
  };
  canvas.onBrushWidth = [weak](bool spray) {
    auto self = vector_window(weak);
    // 0 stands both for a missing vector window and for a width the engine does not give.
    return self ? self->vector().native_engine().js_get_brush_width_a(spray).value_or(0) : 0.0;
  };
  canvas.onNativeMeasure = [weak](double x1, double y1, double x2, double y2, double dx, double dy, double dist,
                                  double angle) {
    // A plain lock is enough, because the measurement goes to the view and not to the engine; a
    // raster window gets it as well.
    if (auto self = weak.lock()) {
      self->view().update_measurement(
          {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"dx", dx}, {"dy", dy}, {"dist", dist}, {"angle", angle}});
    }
  };
  canvas.onNativeShapeDialog = [weak](const std::string& kind, double x, double y) {
    auto self = vector_window(weak);
    if (!self) return;
    // A click with a shape tool asks the size with no modifier held; the
    // guide and area-type requests keep their own road.
    if (kind.rfind("guide:", 0) == 0 || kind == "areatext") {
      self->view().open_shape_or_guide_dialog(kind, x, y);
    } else {
      WexoVectorTransformRoads(*self).show_shape_dialog_from_canvas(kind, x, y);
    }
  };
  canvas.onSelectTool = [weak](const std::string& id) {
    auto self = weak.lock();
    if (!self) return;
    // An id that names no tool is ignored and the current tool stays selected.
    if (std::optional<wexo_tool> tool = wexo_tool_from_raw(id)) self->tools().select_tool(*tool);
  };
  canvas.onRecordGesture = [weak](const skiabridge::WexoGestureRecord& gesture) {
    auto self = vector_window(weak);
    if (!self) return;
    // Built from scratch for each gesture and assigned whole at the end, so no field of an earlier
    // transform survives in it.
    WexoSkiaEngine::WexoLastTransform record;
    record.kind = gesture.kind;
    // Thus "duplicate_move" with copy set is recorded with copy false, while "rotate" with copy
    // set keeps it.
    const bool move = gesture.kind == "move" || gesture.kind == "duplicate_move";
    // A move's copying is its kind; only transforms carry the flag.
    record.copy = !move && gesture.copy;
    record.dx = gesture.dx;
    record.dy = gesture.dy;
    record.sx = gesture.sx;
    record.sy = gesture.sy;
    record.angle = gesture.angle;
    // An empty axis leaves the record's default in place.
    if (!gesture.axis.empty()) record.axis = gesture.axis;
    // A turn repeats about the same point while the selection it left is
    // kept, else about the same place in the new selection's box.
    if (!move) {
      // For a move hasPivot keeps its default, and no pivot field is filled in.
      record.hasPivot = true;
      record.px = gesture.px;
      record.py = gesture.py;
      record.pfx = gesture.pfx;
      record.pfy = gesture.pfy;
      // The ids are kept along with the pivot so that a repeat can tell whether the selection is
      // still the one this gesture left.
      record.pivotNids = gesture.nids;
    }
    self->vector().native_engine().last_transform = record;
  };
  canvas.onDivuzCursor = [weak](bool inside, double x, double y) {
    auto self = weak.lock();
    if (!self) return;
    // Published also when the pointer is outside, with inside false, so the panel hears of its
    // leaving. The coordinates are floored: 3.9 is shown as 3.
    self->palettes().svg_info_panel_sui_vm()->publish_divuz_cursor({inside, whole_pixel(x), whole_pixel(y)});
  };
  canvas.onLiveMetrics = [weak](bool active, double x, double y, double w, double h, double angle, bool has_angle) {
    auto self = weak.lock();
    if (!self) return;
    SVGInfoPanelVM& info = *self->palettes().svg_info_panel_sui_vm();
    // The end of a gesture clears the panel; the numbers that come with it are not read.
    if (!active) {
      info.clear_live_metrics();
      return;
    }
    WexoLiveGestureMetrics metrics{x, y, w, h, std::nullopt};
    // The angle has a flag of its own because 0 is a real angle: without the flag it stays empty
    // instead of reading as 0.
    if (has_angle) metrics.angle = angle;
    info.publish_live_metrics(metrics);
  };
  install_vector_key_callbacks(weak, canvas);
}

// The way back, from engine to canvas. The engine's slots are assigned here, so installing again
// replaces the closures set below.
void install_engine_canvas_closures(const std::weak_ptr<WexoWindowSession>& weak, WexoSkiaEngine& engine) {
  // The canvas is looked up at each call and not captured, so an engine that outlives its window,
  // or a window without a canvas, gets null and the notice is dropped.
  auto canvas_of = [weak]() -> skiabridge::WexoSkiaView* {
    auto self = weak.lock();
    return self ? self->canvas() : nullptr;
  };
  // Only the selection's ids cross over; the view resolves them itself.
  engine.onApplySelectionNids = [canvas_of](const std::vector<std::string>& nids) {
    if (skiabridge::WexoSkiaView* view = canvas_of()) view->applySelectionNids(nids);
  };
  engine.onTransformPreviewRepaint = [canvas_of] {
    if (skiabridge::WexoSkiaView* view = canvas_of()) view->refreshAfterExternalPreview();
  };
  engine.onPreviewRepaintNow = [canvas_of] {
    if (skiabridge::WexoSkiaView* view = canvas_of()) view->refreshAfterExternalPreviewNow();
  };
  // The canvas reads the stored width itself; it only needs to know.
  engine.onBrushWidthChanged = [canvas_of](bool, double) {
    if (skiabridge::WexoSkiaView* view = canvas_of()) view->brushWidthChanged();
  };
  install_text_edit_slots(weak, engine);
  engine.onSetNativeRulers = [weak](bool visible) {
    auto self = weak.lock();
    if (!self) return;
    ViewController* content = ViewController::of(self->document().current_vc());
    // The content view and its ruler container can each be absent, and both are tested before use.
    // Comparing first means that a repeated request with the same visibility leaves the container
    // untouched.
    if (content && content->skia_container && content->skia_container->rulersVisible() != visible) {
      content->skia_container->setRulersVisible(visible);
    }
  };
}

}  // namespace brenlow
