#include "Brenlow/doc-manager/session_menu_commands.h"

#include <algorithm>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {

namespace {

bool has_canvas(const WexoMenuBarItem&, QWidget* window) {
  WexoDocManager* controller = document_controller(window);
  return controller && controller->main_skia_view;
}

// A vector window's canvas titles and enables its own Edit rows: an open pen
// path can take back anchors when the history is empty.
skiabridge::WexoSkiaView* vector_canvas(QWidget* window) {
  WexoDocManager* controller = document_controller(window);
  if (!controller || !controller->main_skia_view || !controller->vector_edit_roads().applies()) return nullptr;
  return &controller->main_skia_view->canvas();
}

bool history_row_enabled(QWidget* window, bool redo) {
  if (skiabridge::WexoSkiaView* canvas = vector_canvas(window)) {
    return canvas->validateMenuItem(redo ? "redo:" : "undo:").enabled;
  }
  WexoDocManager* controller = document_controller(window);
  return controller && controller->history_can_step(redo);
}

void zoom_by(QWidget* window, double factor) {
  if (WexoDocManager* controller = document_controller(window)) {
    controller->set_zoom_percent(static_cast<float>(std::clamp(controller->current_zoom * factor, 1.0, 6400.0)));
  }
}

}  // namespace

WexoMenuRowCommands session_menu_commands() {
  WexoMenuRowCommands t;
  const auto always = menu_row_always;
  t["x_free_transform"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                             WexoDocManager* c = document_controller(w);
                             if (c && c->main_skia_view) c->main_skia_view->canvas().divuzBeginFreeTransform();
                           },
                           [](const auto&, QWidget* w) {
                             WexoDocManager* c = document_controller(w);
                             return c && c->main_skia_view && c->main_skia_view->canvas().divuzCanBeginFreeTransform();
                           }};
  // Locks or unlocks the guides of every open window at once.
  t["x_toggle_lock_guides:"] = {[](WexoMenuBuilder&, const auto&, QWidget*) { WexoDocManager::toggle_lock_guides(); },
                                always};
  // Through the canvas, which first takes back an open pen path's anchors.
  t["undo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                  WexoDocManager* c = document_controller(w);
                  if (c && c->main_skia_view) {
                    c->main_skia_view->canvas().undo();
                  } else if (c) {
                    c->divuz_undo();
                  }
                },
                [](const auto&, QWidget* w) { return history_row_enabled(w, false); }};
  t["redo:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                  WexoDocManager* c = document_controller(w);
                  if (c && c->main_skia_view) {
                    c->main_skia_view->canvas().redo();
                  } else if (c) {
                    c->divuz_redo();
                  }
                },
                [](const auto&, QWidget* w) { return history_row_enabled(w, true); }};
  t["x_actual_size_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                               if (WexoDocManager* c = document_controller(w)) c->set_zoom_percent(100);
                             },
                             has_canvas};
  t["x_zoom_200_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->set_zoom_percent(200);
                          },
                          has_canvas};
  t["x_zoom_fit_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                            if (WexoDocManager* c = document_controller(w)) c->zoom_to_fit();
                          },
                          has_canvas};
  t["x_zoom_in_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 2); }, has_canvas};
  t["x_zoom_out_menu"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) { zoom_by(w, 0.5); }, has_canvas};
  return t;
}

}  // namespace brenlow
