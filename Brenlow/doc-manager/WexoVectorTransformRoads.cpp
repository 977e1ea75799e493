/*
 * Collects the numbers for moves, transforms and new shapes in a dialog and carries them to the
 * vector engine or, for scaling, to the raster canvas. Dialog callbacks hold the window weakly and
 * build a fresh WexoVectorTransformRoads when they fire, so nothing is kept between opening a
 * dialog and pressing a button except what the callbacks capture. Most vector work goes through
 * later(), which posts it to the main queue and looks the engine up again before running it.
 * Raster previews and commits call the canvas directly. A move or transform drops its live preview
 * before it changes the document, and changes made on the master are then mirrored to the page.
 */
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"

#include <utility>

#include "Brenlow/dialogs/vector/WexoMoveDialogView.h"
#include "Brenlow/dialogs/vector/WexoShapeDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoTransformEachDialogView.h"
#include "Brenlow/dialogs/vector/WexoTransformPreviewDialogView.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include <nlohmann/json.hpp>
#include "Brenlow/models/dialogs/WexoMoveDialog.h"
#include "Brenlow/models/dialogs/WexoTransformPreviewDialog.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Minus half pi, a quarter turn in radians; every createNativeShape call below starts from it.
constexpr double kShapeStartAngle = -1.5707963267948966;

std::string shape_dialog_title(std::string_view kind) {
  if (kind == "ellipse") return "Ellipse";
  if (kind == "rect") return "Rectangle";
  if (kind == "roundedrect") return "Rounded Rectangle";
  if (kind == "polygon") return "Polygon";
  if (kind == "star") return "Star";
  return "Shape";
}

// The raster tools of a window showing a raster document; none otherwise.
skiabridge::CanvasRasterHost* raster_canvas(WexoWindowSession& manager) {
  // Null has two meanings: no raster document, or a raster document whose canvas is not there.
  // Callers therefore ask has_raster_document() again before they go on to the vector path.
  if (!manager.has_raster_document()) return nullptr;
  return manager.canvas_raster();
}

// The weak capture keeps an open dialog from holding its window alive; once the window is gone the
// callback does nothing.
std::function<void()> closer(const std::weak_ptr<WexoWindowSession>& weak) {
  return [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
}

// Tries one recovery when the master is missing and then asks the model again, so a recovery that
// did not work still gives false and the caller stops.
bool master_ready(WexoSkiaEngine& engine) {
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  return engine.native_model->hasMaster();
}

void repaint_preview(WexoSkiaEngine& engine) {
  if (engine.onTransformPreviewRepaint) engine.onTransformPreviewRepaint();
}

}  // namespace

WexoSkiaEngine* WexoVectorTransformRoads::vectorEngine(WexoWindowSession& manager) {
  // A raster document rules the engine out even when the window also reports a vector one.
  return manager.has_vector_document() && !manager.has_raster_document() ? &manager.vector().native_engine() : nullptr;
}

WexoSkiaEngine* WexoVectorTransformRoads::engine() const { return vectorEngine(manager_); }

bool WexoVectorTransformRoads::hasSelection() const {
  WexoSkiaEngine* e = engine();
  return e && e->native_model->hasMaster() && !e->currentSelectionNids().empty();
}

// The work is dropped silently when the window or its vector engine has gone by the time the queue
// reaches it. Both references passed to it are looked up on that turn, so work should use them and
// not capture an engine or a window of its own.
void WexoVectorTransformRoads::later(std::function<void(WexoWindowSession&, WexoSkiaEngine&)> work) const {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  platform::main_queue_post([weak, work = std::move(work)] {
    const std::shared_ptr<WexoWindowSession> manager = weak.lock();
    if (!manager) return;
    if (WexoSkiaEngine* e = vectorEngine(*manager)) work(*manager, *e);
  });
}

WexoVectorTransformRoads::TransformParams WexoVectorTransformRoads::transformParams(const nlohmann::json& params) {
  TransformParams p;
  if (!params.is_object()) return p;
  // Leaves the default in place when the key is absent or holds something other than a string.
  const auto text = [&params](const char* key, std::string& out) {
    const auto found = params.find(key);
    if (found != params.end() && found->is_string()) out = found->get<std::string>();
  };
  // Reports whether a number was found, which lets sy tell a missing value from one that was
  // given.
  const auto number = [&params](const char* key, double& out) {
    const auto found = params.find(key);
    if (found == params.end() || !found->is_number()) return false;
    out = found->get<double>();
    return true;
  };
  text("kind", p.kind);
  text("axis", p.axis);
  number("sx", p.sx);
  // Must come after sx is read. With sx 50 and no sy, both become 50; with sx 50 and sy 80 they
  // stay apart; an empty object leaves both at 100.
  if (!number("sy", p.sy)) p.sy = p.sx;
  number("angle", p.angle);
  return p;
}

// ---- Move ----

void WexoVectorTransformRoads::openMove() {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  WexoMoveModel seeded;
  // A plain move and a duplicating one both seed the offsets. The polar values are worked out from
  // them, so they are updated only after both offsets are set.
  if (e->last_transform && (e->last_transform->kind == "move" || e->last_transform->kind == "duplicate_move")) {
    seeded.horizontal = e->last_transform->dx;
    seeded.vertical = e->last_transform->dy;
    seeded.updatePolarFromXY();
  }
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The engine is looked up at each request: the window may have lost it.
  const auto reach = [weak](std::function<void(WexoSkiaEngine&)> work) {
    // True means the request was queued, not that it has run: later() checks the engine once more
    // and may still drop it.
    const std::shared_ptr<WexoWindowSession> m = weak.lock();
    if (!m || !vectorEngine(*m)) return false;
    WexoVectorTransformRoads(*m).later([work = std::move(work)](WexoWindowSession&, WexoSkiaEngine& e) { work(e); });
    return true;
  };
  WexoMoveEngineRoad road{
      [reach](double dx, double dy) { return reach([dx, dy](WexoSkiaEngine& e) { e.js_preview_move_a(dx, dy); }); },
      [reach] { return reach([](WexoSkiaEngine& e) { e.js_clear_preview_transform_a(); }); },
      [reach](double dx, double dy) {
        // Both calls share one queued turn, with the preview cleared before the selection is
        // duplicated.
        return reach([dx, dy](WexoSkiaEngine& e) {
          e.js_clear_preview_transform_a();
          e.duplicateSelection(dx, dy);
        });
      }};
  auto dialog = std::make_shared<WexoMoveDialog>(
      seeded, closer(weak),
      [weak](double h, double v, bool copy) {
        if (auto m = weak.lock()) {
          // Queued before the dialog is closed but run on a later turn, so the move finds the
          // dialog already told to close. The values are captured by copy and do not depend on it.
          WexoVectorTransformRoads(*m).later(
              [h, v, copy](WexoWindowSession& window, WexoSkiaEngine&) {
                WexoVectorTransformRoads(window).apply_move(h, v, copy);
              });
          m->dialogs().close_aux_dialog();
        }
      },
      std::move(road));
  auto* view = new WexoMoveDialogView(
      dialog, manager_.view().settings().units.empty() ? "pt" : manager_.view().settings().units);
  // The callback shares ownership of the dialog model, so the model is still there to be told that
  // its view has disappeared.
  manager_.dialogs().present_aux_dialog(view, utilities::localized("Move"), [dialog] { dialog->disappeared(); });
}

void WexoVectorTransformRoads::apply_move(double horizontal, double vertical, bool copy) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  // Comes before the branches, so none of the three outcomes leaves the preview showing.
  e->js_clear_preview_transform_a();
  if (copy) {
    e->duplicateSelection(horizontal, vertical);
    return;
  }
  // Tested after the copy branch, so a copy duplicates whole objects even while points are
  // selected. The count is an optional hook; where it is not set, no points count as selected.
  if (e->pathEditSelectedCount && e->pathEditSelectedCount() > 0) {
    // Without a page there is no other road for the points.
    if (e->pathEditMovePoints) e->pathEditMovePoints(horizontal, vertical);
    return;
  }
  const std::int64_t before = e->native_model->undoCursor();
  e->js_move_selected_a(horizontal, vertical);
  // An unchanged undo cursor means the move recorded no step, so the page's record of the last
  // transform must not be replaced by one that did nothing.
  if (e->native_model->undoCursor() == before) return;
  // The page's own record for its Transform Again; without a page this only
  // reports the dead path.
  manager_.view().evaluateJS("window.wexo_last_transform={kind:'move',dx:" + page_call::number(horizontal) +
                             ",dy:" + page_call::number(vertical) + "}");
}

// ---- Transform ----

void WexoVectorTransformRoads::open_transform_dialog(const std::string& kind) {
  const bool raster = manager_.has_raster_document();
  if (!raster && !engine()) return;
  const SVGInfoPanelVM& info = *manager_.palettes().svg_info_panel_sui_vm();
  // The reference point is read once, when the dialog opens, and captured by every callback, so
  // preview and commit work from the same anchor. Minus one stands for no placed point.
  const std::int64_t anchor = info.reference_anchor_placed() ? info.reference_anchor_index() : -1;
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // Goes through later(), so in a raster window, which has no vector engine, the request is simply
  // dropped.
  const auto push_scale_strokes = [weak](bool on) {
    if (auto m = weak.lock())
      WexoVectorTransformRoads(*m).later([on](WexoWindowSession&, WexoSkiaEngine& e) { e.js_set_scale_strokes_a(on); });
  };
  auto dialog = std::make_shared<WexoTransformPreviewDialog>(
      kind,
      [weak, anchor] {
        if (auto m = weak.lock()) {
          // No parameters means the preview ends; that is asked for before the dialog closes.
          WexoVectorTransformRoads(*m).preview_transform(std::nullopt, anchor);
          m->dialogs().close_aux_dialog();
        }
      },
      [weak, anchor](const std::optional<nlohmann::json>& params) {
        if (auto m = weak.lock()) WexoVectorTransformRoads(*m).preview_transform(params, anchor);
      },
      [weak, anchor](const nlohmann::json& params, bool copy) {
        if (auto m = weak.lock()) {
          WexoVectorTransformRoads(*m).commit_transform(params, copy, anchor);
          m->dialogs().close_aux_dialog();
        }
      },
      push_scale_strokes, defaults);
  // Sends the dialog's starting value once, so the engine agrees with the checkbox even if the
  // user never touches it.
  if (kind == "scale") push_scale_strokes(dialog->scaleStrokes());
  manager_.dialogs().present_aux_dialog(new WexoTransformPreviewDialogView(dialog), utilities::localized("Transform"),
                                        [dialog] { dialog->disappeared(); });
}

// Raster windows are answered at once, vector windows on a later turn. The anchor is used on the
// vector path only.
void WexoVectorTransformRoads::preview_transform(const std::optional<nlohmann::json>& params, std::int64_t anchor) {
  if (skiabridge::CanvasRasterHost* canvas = raster_canvas(manager_)) {
    const TransformParams p = params ? transformParams(*params) : TransformParams{};
    // Kinds other than scale have no raster preview, so they clear the old one just as missing
    // parameters do.
    if (params && p.kind == "scale") {
      canvas->divuzPreviewScaleActiveLayer(p.sx, p.sy);
    } else {
      canvas->divuzClearScalePreview();
    }
    return;
  }
  // Reached with a raster document only when its canvas is missing; there is then nothing to
  // preview on.
  if (manager_.has_raster_document()) return;
  std::optional<TransformParams> p;
  if (params) p = transformParams(*params);
  // The parameters are read before posting and captured by value, so the queued work does not
  // refer to the caller's dictionary.
  later([p, anchor](WexoWindowSession&, WexoSkiaEngine& e) {
    skiabridge::WexoSkiaModel& model = *e.native_model;
    if (p) {
      model.masterTransformPreview(model.masterSelectionNids(), p->kind, p->sx, p->sy, p->angle, p->axis, anchor);
    } else {
      model.masterTransformClearPreview();
    }
    // Needed after both branches: a cleared preview stays on screen until something repaints.
    repaint_preview(e);
  });
}

// The raster path hands scale to the canvas and returns, leaving last_transform alone. The vector
// path commits on a later turn and records the transform there.
void WexoVectorTransformRoads::commit_transform(const nlohmann::json& params, bool copy, std::int64_t anchor) {
  const TransformParams p = transformParams(params);
  if (skiabridge::CanvasRasterHost* canvas = raster_canvas(manager_)) {
    if (p.kind == "scale") {
      canvas->divuzScaleActiveLayer(p.sx, p.sy, copy);
    } else {
      canvas->divuzClearScalePreview();
    }
    return;
  }
  if (manager_.has_raster_document()) return;
  later([p, copy, anchor](WexoWindowSession&, WexoSkiaEngine& e) {
    skiabridge::WexoSkiaModel& model = *e.native_model;
    // Dropped and repainted before the checks below, so an early return for a missing master or an
    // empty selection leaves no preview behind.
    model.masterTransformClearPreview();
    repaint_preview(e);
    const std::string label = transformUndoLabel(p.kind);
    if (!master_ready(e)) return;
    const std::vector<std::string> nids = e.currentSelectionNids();
    if (nids.empty()) return;
    const std::vector<std::string> changed =
        model.masterTransformCommit(nids, p.kind, p.sx, p.sy, p.angle, p.axis, anchor, copy, label);
    // When nothing changed, the page, the selection and last_transform all stay as they were.
    if (changed.empty()) return;
    e.mirrorMasterToPage(changed);
    if (e.onApplySelectionNids) e.onApplySelectionNids(changed);
    // Written only after a successful commit, so it describes the last transform that had an
    // effect. It keeps the anchor and the copy flag along with the numbers, since a repeat needs
    // the same reference point.
    WexoSkiaEngine::WexoLastTransform record;
    record.kind = p.kind;
    record.sx = p.sx;
    record.sy = p.sy;
    record.angle = p.angle;
    record.axis = p.axis;
    record.anchor = anchor;
    record.copy = copy;
    e.last_transform = record;
  });
}

// ---- Transform Each ----

void WexoVectorTransformRoads::openTransformEach() {
  if (!engine()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoTransformEachDialogView(
      std::make_shared<WexoTransformEachModel>(), closer(weak),
      [weak](const WexoTransformEachModel& model, bool copy) {
        const std::shared_ptr<WexoWindowSession> m = weak.lock();
        if (!m) return;
        // The model is captured by value because the dialog is closed just below, before the
        // queued work runs.
        WexoVectorTransformRoads(*m).later([model, copy](WexoWindowSession&, WexoSkiaEngine& e) {
          if (!master_ready(e)) return;
          const std::vector<std::string> nids = e.currentSelectionNids();
          if (nids.empty()) return;
          // The ids returned are mirrored to the page and become the selection. Unlike
          // commit_transform, this leaves last_transform untouched.
          const std::vector<std::string> made = e.native_model->masterTransformEach(
              nids, model.scaleH, model.scaleV, model.moveH, model.moveV, model.angle, model.random, copy);
          if (made.empty()) return;
          e.mirrorMasterToPage(made);
          if (e.onApplySelectionNids) e.onApplySelectionNids(made);
        });
        m->dialogs().close_aux_dialog();
      });
  manager_.dialogs().present_aux_dialog(view, utilities::localized("Transform Each"));
}

// ---- Shapes ----

void WexoVectorTransformRoads::show_shape_dialog_from_canvas(const std::string& kind, double x, double y) {
  if (!engine()) return;
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoShapeDialogWidget(kind, utilities::unitIndex(manager_.view().settings().units), closer(weak),
                                         [weak, kind, x, y](const std::map<std::string, double>& values) {
                                           // Creates the shape at once through the view, without
                                           // later(), and closes the dialog afterwards. The
                                           // clicked point was captured when the dialog opened.
                                           if (auto m = weak.lock()) {
                                             m->view().create_shape_from_dialog(kind, values, x, y);
                                             m->dialogs().close_aux_dialog();
                                           }
                                         });
  manager_.dialogs().present_aux_dialog(view, utilities::localized(shape_dialog_title(kind)));
}

void WexoVectorTransformRoads::open_shape_dialog(const std::string& kind) {
  if (!engine()) return;
  // The page size is read when the dialog opens and travels with the callbacks, so the shape is
  // centred on the page as it was then.
  const WexoSize page = manager_.palettes().svg_bottom_panel_sui_vm()->svg_canvas_size();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoShapeDialogWidget(
      kind, utilities::unitIndex(manager_.view().settings().units), closer(weak),
      [weak, kind, page](const std::map<std::string, double>& values) {
        if (auto m = weak.lock()) {
          WexoVectorTransformRoads(*m).later([kind, values, page](WexoWindowSession& window, WexoSkiaEngine&) {
            WexoVectorTransformRoads(window).create_page_centred_shape(kind, values, page.width, page.height);
          });
          m->dialogs().close_aux_dialog();
        }
      });
  manager_.dialogs().present_aux_dialog(view, utilities::localized(shape_dialog_title(kind)));
}

void WexoVectorTransformRoads::create_page_centred_shape(const std::string& kind,
                                                         const std::map<std::string, double>& values, double width,
                                                         double height) {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  // No page can say its resolution; the size handed over holds.
  if (!(width > 0)) width = 612;
  // Written as a negated comparison so that NaN gets the default too, along with zero and negative
  // sizes.
  if (!(height > 0)) height = 792;
  // A missing entry counts as zero, so dialogs need not supply values their kind does not use.
  const auto value = [&values](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? 0.0 : found->second;
  };
  const double w = value("w"), h = value("h");
  // The top left corner that centres the box. On a page of 612 by 792, a box of 100 by 50 starts
  // at x 306 - 50 = 256 and y 396 - 25 = 371.
  const double x = width * 0.5 - w * 0.5, y = height * 0.5 - h * 0.5;
  // A rectangle with an rx above zero is built as a rounded one; the roundedrect kind takes that
  // road even with no radius.
  const bool rounded = (kind == "rect" && value("rx") > 0) || kind == "roundedrect";
  // Plain boxes go straight to the engine call and skip the master check, which guards the native
  // shapes below.
  if (!rounded && (kind == "rect" || kind == "ellipse")) {
    e->js_create_shape_nid_a(kind, x, y, w, h);
    return;
  }
  if (!master_ready(*e)) return;
  // A rounded rectangle is placed by its corner; other kinds get the page centre, 306 by 396 on
  // the default page.
  const std::optional<std::string> made =
      rounded ? WexoSkiaEngine::createNativeShape("roundedrect", *e, values, x, y, kShapeStartAngle)
              : WexoSkiaEngine::createNativeShape(kind, *e, values, width * 0.5, height * 0.5, kShapeStartAngle);
  // An absent or empty id means no shape was made, so there is nothing to mirror.
  if (made && !made->empty()) e->mirrorMasterAndSelectionToPage("commit");
}

}  // namespace brenlow
