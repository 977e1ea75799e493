#include "Brenlow/doc-manager/WexoVectorEditRoads.h"

#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoLinksVM.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {

WexoSkiaEngine* WexoVectorEditRoads::engine() const {
  return manager_.has_vector_document() && !manager_.has_raster_document() ? &manager_.native_engine() : nullptr;
}

bool WexoVectorEditRoads::applies() const { return engine() != nullptr; }

bool WexoVectorEditRoads::hasSelection() const {
  WexoSkiaEngine* e = engine();
  return e && !e->native_model->masterSelectionNids().empty();
}

bool WexoVectorEditRoads::canPaste() const {
  return canPasteInPlace() || manager_.artwork_paste().hasOutsideArtwork();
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
    e->js_paste_a(visibleCentre());
  } else {
    manager_.artwork_paste().pasteOutsideArtwork();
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

// The one selected element, when exactly one is selected.
const svgscene::Node* single_selected(WexoSkiaEngine& engine) {
  const std::vector<std::string> nids = engine.native_model->masterSelectionNids();
  if (nids.size() != 1 || !engine.native_model->masterScene()) return nullptr;
  const std::vector<std::uint64_t> ids = engine.native_model->masterNodeIdsForNids(nids);
  return ids.size() == 1 ? engine.native_model->masterScene()->find(ids.front()) : nullptr;
}

}  // namespace

bool WexoVectorEditRoads::hasLinkedImageSelected() const {
  WexoSkiaEngine* e = engine();
  const svgscene::Node* node = e ? single_selected(*e) : nullptr;
  return node && svgscene::local_name(node->tag) == "image" && !node->attr_opt("link-href").value_or("").empty();
}

void WexoVectorEditRoads::editOriginal() {
  WexoSkiaEngine* e = engine();
  const svgscene::Node* node = e ? single_selected(*e) : nullptr;
  if (!node) return;
  const std::string id = node->attr("id");
  WexoLinksVM& links = *manager_.svg_links_vm;
  links.setDoc(manager_.shared_from_this());
  const WexoLinkItem* item = links.item(id);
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
  const skiabridge::WexoPoint centre = view->viewCentrePoint();
  if (!(centre.x > 0) || !(centre.y > 0)) return std::nullopt;
  const skiabridge::WexoPoint world = view->worldFromView(centre);
  return WexoSkiaEngine::DocumentPoint{world.x, world.y};
}

WexoMenuRowCommands WexoVectorEditRoads::menuCommands() {
  WexoMenuRowCommands t;
  // A vector window's Edit and View rows go to its engine; other windows
  // keep the row's raster road, where it has one.
  const auto vector = [](QWidget* w) -> WexoVectorEditRoads* {
    WexoDocManager* c = document_controller(w);
    return c && c->vector_edit_roads().applies() ? &c->vector_edit_roads() : nullptr;
  };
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
  add("x_select_all", &WexoVectorEditRoads::selectAll, &WexoVectorEditRoads::applies);
  add("x_deselect_all", &WexoVectorEditRoads::deselectAll, &WexoVectorEditRoads::hasSelection);
  add("x_edit_original", &WexoVectorEditRoads::editOriginal, &WexoVectorEditRoads::hasLinkedImageSelected);
  add("x_make_guides", &WexoVectorEditRoads::makeGuides, &WexoVectorEditRoads::hasSelection);
  add("x_clear_guides", &WexoVectorEditRoads::clearGuides, &WexoVectorEditRoads::applies);
  return t;
}

}  // namespace brenlow
