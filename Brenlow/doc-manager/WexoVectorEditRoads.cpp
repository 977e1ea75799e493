/*
 * Carries clipboard, selection, guide and linked-image commands from the menu to a window's native
 * vector engine. A command fetches the engine afresh when it runs and keeps no pointer to it
 * between calls. The checks in the same class decide whether a row is enabled, while the table at
 * the end ties each check to its command and finds the window from the widget at call time. Linked
 * images take a different path: their id comes from the info panel's record, and the Links model
 * opens the file.
 */
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"

#include <utility>

#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "Brenlow/doc-manager/WexoTextEditSlots.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

// A raster document wins when a window holds both kinds. Null then makes the calling command do
// nothing instead of editing the vector artwork.
WexoSkiaEngine* WexoVectorEditRoads::engine() const {
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.vector().native_engine()
                                                                           : nullptr;
}

bool WexoVectorEditRoads::applies() const { return engine() != nullptr; }

bool WexoVectorEditRoads::hasSelection() const {
  WexoSkiaEngine* e = engine();
  // The selection is read from the engine's model, not from the info panel's record, so several
  // selected elements count as well as one.
  return e && !e->native_model->masterSelectionNids().empty();
}

bool WexoVectorEditRoads::canPaste() const {
  // Outside artwork is asked about only when there is no SVG text to paste in place, the same
  // order paste() follows.
  return canPasteInPlace() || manager_.roads().artwork_paste().hasOutsideArtwork();
}

bool WexoVectorEditRoads::canPasteInPlace() const {
  WexoSkiaEngine* e = engine();
  return e && e->pasteboardSVGText().has_value();
}

void WexoVectorEditRoads::copy() {
  if (WexoSkiaEngine* e = engine()) e->js_copy_a();
}

void WexoVectorEditRoads::cut() {
  if (WexoSkiaEngine* e = engine()) e->js_cut_a();
}

// The window's own SVG text first, then what other programs copied.
void WexoVectorEditRoads::paste() {
  WexoSkiaEngine* e = engine();
  if (!e) return;
  if (e->pasteboardSVGText()) {
    // The centre may be empty, for instance without a canvas, and is handed to the engine that
    // way.
    e->js_paste_a(visibleCentre());
  } else {
    manager_.roads().artwork_paste().pasteOutsideArtwork();
  }
}

void WexoVectorEditRoads::pasteInFront() {
  if (WexoSkiaEngine* e = engine()) e->js_paste_in_a("front");
}

void WexoVectorEditRoads::pasteInBack() {
  if (WexoSkiaEngine* e = engine()) e->js_paste_in_a("back");
}

void WexoVectorEditRoads::selectAll() {
  if (WexoSkiaEngine* e = engine()) e->js_select_all_a();
}

void WexoVectorEditRoads::deselectAll() {
  if (WexoSkiaEngine* e = engine()) e->js_deselect_all_a();
}

namespace {

// The id of the one element the info panel's selection record names, or
// none.
std::optional<std::string> selected_element_id(const WexoWindowSession& manager) {
  const std::optional<SVGSelectedPanel>& panel = manager.palettes().svg_info_panel_sui_vm()->svg_panel();
  // Each level of the record can be absent, so the levels are tested from the outside in before
  // the id is read.
  if (!panel || !panel->svgElement || !panel->svgElement->attributes) return std::nullopt;
  return panel->svgElement->attributes->id;
}

}  // namespace

bool WexoVectorEditRoads::hasLinkedImageSelected() const {
  if (!engine()) return false;
  const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
  if (!panel || panel->tagName != "image") return false;
  const std::optional<std::string> id = selected_element_id(manager_);
  if (!id || id->empty()) return false;
  const WexoLinkItem* item = manager_.palettes().svg_links_vm()->item(*id);
  // A missing file disables the row here, although editOriginal() itself leaves that case to the
  // Links model.
  return item && item->linked && !item->missing;
}

void WexoVectorEditRoads::editOriginal() {
  const std::string id = selected_element_id(manager_).value_or("");
  WexoLinksVM& links = *manager_.palettes().svg_links_vm();
  // Cleared first, so that a window without a vector engine does not leave the Links model
  // pointing at an earlier one. The new reference is weak and does not keep the engine alive.
  links.js.reset();
  if (WexoSkiaEngine* e = engine()) links.js = e->weak_from_this();
  // With nothing selected the id is empty, and the null test below covers a lookup that finds no
  // item.
  const WexoLinkItem* item = links.item(id);
  // Embedded images have nothing to open; the Links model opens only a
  // picture file and says when it is missing.
  if (item && item->linked && !item->link.empty()) links.editOriginal(item->link);
}

void WexoVectorEditRoads::makeGuides() {
  if (WexoSkiaEngine* e = engine()) e->js_make_guides_a();
}

void WexoVectorEditRoads::clearGuides() {
  if (WexoSkiaEngine* e = engine()) e->js_clear_guides_a();
}

std::optional<WexoSkiaEngine::DocumentPoint> WexoVectorEditRoads::visibleCentre() const {
  skiabridge::WexoSkiaView* view = manager_.canvas();
  if (!view) return std::nullopt;
  const skiabridge::WexoPoint centre = view->navigation().viewCentrePoint();
  // The negated comparisons refuse NaN as well as zero. A centre of (400, 300) passes, while (0,
  // 300), from a canvas with no width, gives none.
  if (!(centre.x > 0) || !(centre.y > 0)) return std::nullopt;
  const skiabridge::WexoPoint world = view->worldFromView(centre);
  return WexoSkiaEngine::DocumentPoint{world.x, world.y};
}

WexoMenuRowCommands WexoVectorEditRoads::menuCommands() {
  WexoMenuRowCommands t;
  // A vector window's Edit and View rows go to its engine; other windows
  // keep the row's raster road, where it has one.
  const auto vector = [](QWidget* w) -> WexoVectorEditRoads* {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().vector_edit_roads().applies() ? &c->roads().vector_edit_roads() : nullptr;
  };
  // This helper borrows the local table by reference and must not outlive the function. The
  // handlers it stores copy what they capture, so they can run long after it has returned.
  const auto add = [&t, vector](const char* action, void (WexoVectorEditRoads::*run)(),
                                bool (WexoVectorEditRoads::*can)() const) {
    t[action] = {[vector, run](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoVectorEditRoads* roads = vector(w)) (roads->*run)();
                 },
                 [vector, can](const WexoMenuBarItem&, QWidget* w) {
                   WexoVectorEditRoads* roads = vector(w);
                   return roads && (roads->*can)();
                 },
                 nullptr, [vector](QWidget* w) { return vector(w) != nullptr; }};
  };
  add("copy:", &WexoVectorEditRoads::copy, &WexoVectorEditRoads::hasSelection);
  add("cut:", &WexoVectorEditRoads::cut, &WexoVectorEditRoads::hasSelection);
  add("paste:", &WexoVectorEditRoads::paste, &WexoVectorEditRoads::canPaste);
  add("x_paste_in_front", &WexoVectorEditRoads::pasteInFront, &WexoVectorEditRoads::canPasteInPlace);
  add("x_paste_in_back", &WexoVectorEditRoads::pasteInBack, &WexoVectorEditRoads::canPasteInPlace);
  // Select All and Clear Guides ask only for a vector document, because neither depends on
  // something being selected.
  add("x_select_all", &WexoVectorEditRoads::selectAll, &WexoVectorEditRoads::applies);
  add("x_deselect_all", &WexoVectorEditRoads::deselectAll, &WexoVectorEditRoads::hasSelection);
  add("x_edit_original", &WexoVectorEditRoads::editOriginal, &WexoVectorEditRoads::hasLinkedImageSelected);
  add("x_make_guides", &WexoVectorEditRoads::makeGuides, &WexoVectorEditRoads::hasSelection);
  add("x_clear_guides", &WexoVectorEditRoads::clearGuides, &WexoVectorEditRoads::applies);
  // The text edited on the canvas takes the clipboard rows and Select All.
  for (const auto& [action, command] : {std::pair{"copy:", "copy"}, {"cut:", "cut"}, {"paste:", "paste"},
                                        {"x_select_all", "selectall"}}) {
    // Wrapping has to follow the add calls: it takes the finished entry and puts it back inside
    // the text-first one, which a later add for the same action would overwrite.
    t[action] = text_edit_first(command, std::move(t[action]));
  }
  return t;
}

}  // namespace brenlow
