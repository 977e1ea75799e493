/*
 * Builds the table that maps View menu action names to handlers for running a row, enabling it,
 * and giving its title or check mark. Stored switches go through flip, which inverts a boolean in
 * the user defaults; the handler then asks open windows to re-apply their preferences, so the
 * store must be written first. Outline, rulers and the zoom rows act on the window found from the
 * row's widget. Titles and check marks are computed from current state at each call, so nothing
 * here caches a switch.
 */
#include "Brenlow/doc-manager/WexoViewSwitchRoads.h"

#include <cmath>
#include <optional>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/canvas_navigation.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// `absent` is what a missing key reads as, so callers of one key must pass the same value, or the
// check mark and the flip would disagree about an untouched switch.
bool stored(std::string_view key, bool absent) { return platform::UserDefaults::shared().get_bool(key, absent); }

// False for a null controller, and also for a window that holds both a vector and a raster
// document.
bool vector_window(WexoWindowSession* c) { return c && c->has_vector_document() && !c->has_raster_document(); }

}  // namespace

// Writes the opposite of the effective value, not of the raw entry: with nothing stored and
// `absent` true, the switch reads as true, so the first flip stores false. It refreshes no window;
// that is left to the caller.
void WexoViewSwitchRoads::flip(std::string_view key, bool absent) {
  platform::UserDefaults::shared().set(key, !stored(key, absent));
}

// 7200 is 72 points times 100 percent: 72 dpi gives 100, 300 dpi gives 24 and 144 dpi gives 50.
std::optional<double> WexoViewSwitchRoads::printSizePercent(double dpi) {
  // The negated comparison also rejects NaN, which `dpi <= 0` would let through. Infinity needs
  // the second test, as it would otherwise yield a zoom of 0.
  if (!(dpi > 0) || !std::isfinite(dpi)) return std::nullopt;
  return 7200.0 / dpi;
}

void WexoViewSwitchRoads::toggleTransparencyGrid() {
  flip("wexo_show_transparency", false);
  WexoDocManager::apply_view_preferences_to_all_windows();
}

// Outline is a state of this window's view, toggled without flip, so other windows keep their own
// mode.
void WexoViewSwitchRoads::toggleOutline(WexoWindowSession& window) {
  window.view().set_wireframe(!window.view().is_wireframe());
  window.view().sync_window_titles();
  window.view().apply_view_preferences();
}

void WexoViewSwitchRoads::toggleRulers(WexoWindowSession& window) {
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  // Edits a copy of the whole settings record and writes it back, so the other settings keep their
  // values. Only the given window's view is asked to re-apply here.
  utilities::CRSettings record = prefs.settings();
  record.view_rulers = !record.view_rulers;
  prefs.set_settings(record);
  window.view().apply_view_preferences();
}

void WexoViewSwitchRoads::zoomToSelection(WexoWindowSession& window) {
  if (skiabridge::CanvasNavigation* navigation = window.canvas_navigation()) navigation->fitSelection();
}

// The returned handlers run long after this function ends. They therefore capture their keys,
// titles and flags by value; only the helper lambdas that fill the table, called before the
// return, hold `t` by reference.
WexoMenuRowCommands WexoViewSwitchRoads::menuCommands() {
  WexoMenuRowCommands t;
  // Enables the zoom rows only with a canvas. Their handlers still test the navigation pointer,
  // which is fetched separately.
  const auto has_canvas = [](const WexoMenuBarItem&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return c && c->canvas();
  };
  // A stored switch shown by its check mark.
  const auto checked_switch = [&t](const char* action, const char* key, bool absent, bool snapping_only) {
    t[action].perform = [key, absent, snapping_only](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*) {
      flip(key, absent);
      // A snapping-only switch asks each window for just its snap preferences; the others trigger
      // the full view refresh.
      if (snapping_only) {
        if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
          // Documents without a window controller are skipped. The flip has already been stored,
          // so it holds even when no window can be refreshed.
          for (Document* document : documents->documents())
            if (document && document->doc_gui) document->doc_gui->view().apply_snap_preferences();
        }
      } else {
        WexoDocManager::apply_view_preferences_to_all_windows();
      }
    };
    t[action].validate = menu_row_has_controller;
    t[action].checked = [key, absent](const WexoMenuBarItem&, QWidget*) { return stored(key, absent); };
  };
  // The two booleans are the value when nothing is stored, then whether a snap refresh is enough.
  // Smart guides and point snapping thus start checked, grid snapping unchecked.
  checked_switch("x_toggle_smart_guides", "wexo_smart_guides", true, false);
  checked_switch("x_toggle_snap_grid", "wexo_snap_grid", false, true);
  checked_switch("x_toggle_snap_point", "wexo_snap_point", true, false);
  // A stored switch of a show/hide pair, titled by what it does next.
  const auto titled_switch = [&t](const char* action, const char* key, const char* when_on, const char* when_off) {
    t[action].perform = [key](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*) {
      flip(key, false);
      WexoDocManager::apply_view_preferences_to_all_windows();
    };
    t[action].validate = menu_row_has_controller;
    // Shares the key and the false default with perform, so the title names the action that the
    // next click will carry out.
    t[action].title = [key, when_on, when_off](const WexoMenuBarItem&, QWidget*) {
      return std::string(stored(key, false) ? when_on : when_off);
    };
  };
  titled_switch("x_toggle_show_grid", "wexo_show_grid", "Hide Grid", "Show Grid");
  // The key stores hiding, not showing, so a true value offers "Show Guides"; the titles run
  // opposite to the grid row above.
  titled_switch("x_toggle_hide_guides", "wexo_hide_guides", "Show Guides", "Hide Guides");
  t["x_toggle_bounding_box"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*) {
                                  // This flag is a static shared by all windows and is not written
                                  // to the user defaults here, unlike the switches made through
                                  // flip.
                                  WexoDocManager::bounding_box_hidden = !WexoDocManager::bounding_box_hidden;
                                  WexoDocManager::apply_view_preferences_to_all_windows();
                                },
                                menu_row_has_controller};
  t["x_toggle_bounding_box"].title = [](const WexoMenuBarItem&, QWidget*) {
    return std::string(WexoDocManager::bounding_box_hidden ? "Show Bounding Box" : "Hide Bounding Box");
  };
  // A raster window's Hide Edges hides its marching ants (its own road).
  WexoMenuRowCommand edges;
  edges.perform = [](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*) {
    flip("wexo_hide_edges", false);
    WexoDocManager::apply_view_preferences_to_all_windows();
  };
  edges.validate = menu_row_always;
  // The claim limits this entry to vector windows, leaving the same action name free for the
  // raster handler.
  edges.claims = [](QWidget* w) { return vector_window(document_controller(w)); };
  edges.title = [](const WexoMenuBarItem&, QWidget*) {
    return std::string(stored("wexo_hide_edges", false) ? "Show Edges" : "Hide Edges");
  };
  t["x_toggle_hide_edges"] = std::move(edges);
  t["x_view_rulers"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                          if (WexoWindowSession* c = document_controller(w)) toggleRulers(*c);
                        },
                        menu_row_has_controller};
  t["x_view_rulers"].title = [](const WexoMenuBarItem&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    // Reads the window's own view settings when there is a controller and falls back to the shared
    // record without one.
    const bool on = c ? c->view().settings().view_rulers : utilities::CRPrefUIObj::shared().settings().view_rulers;
    return std::string(on ? "Hide Rulers" : "Show Rulers");
  };
  t["x_toggle_outline"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                             if (WexoWindowSession* c = document_controller(w)) toggleOutline(*c);
                           },
                           menu_row_has_controller};
  t["x_toggle_outline"].title = [](const WexoMenuBarItem&, QWidget* w) {
    WexoWindowSession* c = document_controller(w);
    return std::string(c && c->view().is_wireframe() ? "Preview" : "Outline");
  };
  t["x_set_display_performance:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget*) {
                                       // One action serves several rows: the chosen row's id is
                                       // stored as the value. The check mark compares each row's
                                       // id with it, so at most the matching row is checked, and
                                       // "typical" counts as chosen until something is stored.
                                       platform::UserDefaults::shared().set("WexoDisplayPerformance", item.row_id);
                                       WexoDocManager::apply_view_preferences_to_all_windows();
                                     },
                                     menu_row_has_controller};
  t["x_set_display_performance:"].checked = [](const WexoMenuBarItem& item, QWidget*) {
    return platform::UserDefaults::shared().get_string("WexoDisplayPerformance", "typical") == item.row_id;
  };
  t["x_zoom_fit_layers_menu"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                   if (WexoWindowSession* c = document_controller(w)) zoomToSelection(*c);
                                 },
                                 has_canvas};
  // A raster window frames its layers, which is not built here.
  t["x_zoom_fit_layers_menu"].claims = [](QWidget* w) { return vector_window(document_controller(w)); };
  t["x_zoom_200_menu"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                            WexoWindowSession* c = document_controller(w);
                            if (skiabridge::CanvasNavigation* navigation = c ? c->canvas_navigation() : nullptr)
                              navigation->setZoomPercent(200);
                          },
                          has_canvas};
  t["x_zoom_print_size_menu"] = {[](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                   WexoWindowSession* c = document_controller(w);
                                   skiabridge::CanvasNavigation* navigation = c ? c->canvas_navigation() : nullptr;
                                   if (!navigation) return;
                                   // A document resolution that gives no percentage leaves the
                                   // current zoom unchanged.
                                   if (std::optional<double> percent = printSizePercent(navigation->rulerDocumentDPI()))
                                     navigation->setZoomPercent(*percent);
                                 },
                                 has_canvas};
  return t;
}

}  // namespace brenlow
