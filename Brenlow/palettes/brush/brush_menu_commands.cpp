/*
 * Fills the menu rows that act on vector brushes, tying each to one method of the shared
 * WexoBrushesStore. A row's callbacks get the window it was chosen in and resolve it through
 * vector_window(), which gives none for a raster window or one without a document. When a row
 * runs, on_window() swaps the store's document hook for that window and puts the old hook back
 * afterwards.
 */
#include "Brenlow/palettes/brush/brush_menu_commands.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/palettes/brush/WexoBrushesPaletteView.h"

namespace brenlow {

namespace {

constexpr const char* kSelectArtTip = "Select one or more objects on the canvas first.";
constexpr const char* kPickBrushTip = "Click a brush in the Brushes palette to make it the active one first.";
constexpr const char* kNothingToSaveTip =
    "Select the artwork to save as a brush, or click a brush in the Brushes palette to save a copy of it.";

// The vector window the row was chosen in; raster windows answer Define
// Brush themselves.
std::optional<WexoBrushesDocument> vector_window(QWidget* w) {
  Document* document = window_document(w);
  if (!document || !document->doc_gui || document->session()->has_raster_document()) return std::nullopt;
  return WexoBrushesPaletteView::brushesDocument(document->session());
}

bool can_take_selection(const std::optional<WexoBrushesDocument>& doc) {
  return doc && doc->engine && doc->has_vector_selection;
}

// Runs `operation` on the store with the row's window as its document: the
// store's own hook names the palette's window, which may be another one.
void on_window(QWidget* w, const std::function<void(WexoBrushesStore&)>& operation) {
  std::optional<WexoBrushesDocument> doc = vector_window(w);
  if (!doc) return;
  WexoBrushesStore& store = WexoBrushesStore::shared();
  // Moved out and restored after the call, so the replacement holds just while the operation runs.
  // The operation has to ask for its document before it returns; later calls get the palette's
  // window again.
  std::function<std::optional<WexoBrushesDocument>()> saved = std::move(store.active_document);
  store.active_document = [doc] { return doc; };
  operation(store);
  store.active_document = std::move(saved);
}

WexoMenuRowCommand command(void (WexoBrushesStore::*run)(), std::function<bool(QWidget*)> can,
                           std::function<std::optional<std::string>(QWidget*)> why) {
  WexoMenuRowCommand c;
  c.perform = [run](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
    on_window(w, [run](WexoBrushesStore& store) { (store.*run)(); });
  };
  c.validate = [can](const WexoMenuBarItem&, QWidget* w) { return can(w); };
  c.unavailableTip = [can, why](QWidget* w) -> std::optional<std::string> {
    if (can(w)) return std::nullopt;
    return why(w);
  };
  // Depends on the window alone and not on `can`: a vector window claims the row even while
  // validate has it off.
  c.claims = [](QWidget* w) { return vector_window(w).has_value(); };
  return c;
}

}  // namespace

WexoMenuRowCommands brush_menu_commands() {
  WexoMenuRowCommands t;
  const auto active = [] { return WexoBrushesStore::shared().activeBrush().has_value(); };
  // Either source is enough here: selected artwork, or an active brush to copy.
  t["x_new_brush"] = command(
      &WexoBrushesStore::newBrush, [active](QWidget* w) { return can_take_selection(vector_window(w)) || active(); },
      [](QWidget*) -> std::optional<std::string> { return kNothingToSaveTip; });
  t["x_apply_brush_to_selection"] = command(
      &WexoBrushesStore::applyToSelection,
      [active](QWidget* w) { return can_take_selection(vector_window(w)) && active(); },
      [](QWidget* w) -> std::optional<std::string> {
        // Asked only when the row is off, so with usable artwork selected the missing part must be
        // the brush. With both missing, the artwork is named first.
        return can_take_selection(vector_window(w)) ? kPickBrushTip : kSelectArtTip;
      });
  t["x_define_brush"] = command(
      &WexoBrushesStore::defineFromSelection, [](QWidget* w) { return can_take_selection(vector_window(w)); },
      [](QWidget*) -> std::optional<std::string> { return kSelectArtTip; });
  return t;
}

}  // namespace brenlow
