/*
 * Checks whether a selection criterion can run in a window with a vector document and no raster
 * one, and hands it to the canvas's selection host. The menu commands look the road up from the
 * widget on every call, ask canSelect() about a row and pass the row id to select() as the
 * criterion. A run that succeeds becomes the one Again repeats; a failed run leaves the earlier
 * one in place.
 */
#include "Brenlow/doc-manager/WexoSelectCriteriaRoad.h"

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/log.h"

namespace brenlow {

bool WexoSelectCriteriaRoad::applies() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

bool WexoSelectCriteriaRoad::canSelect(std::string_view criterion) const {
  if (!applies()) return false;
  if (criterion == "again") return againAvailable();
  // These need no reference object, so an empty selection does not stop them. Any other criterion
  // falls through to the tests below, which look for something to compare with.
  if (criterion == "masks" || criterion == "stray" || criterion == "inverse") return true;
  // The selection description answers at once; the master's own list is
  // asked only when the description has none.
  const std::optional<SVGSelectedPanel>& panel = manager_.palettes().svg_info_panel_sui_vm()->svg_panel();
  if (panel && panel->has_selection) return true;
  if (!manager_.vector().native_engine().native_model->masterSelectionNids().empty()) return true;
  // While points are edited the edited path is the reference.
  skiabridge::WexoSkiaView* view = manager_.canvas();
  return view && view->pathEditState().active;
}

bool WexoSelectCriteriaRoad::select(std::string_view criterion) {
  if (!applies()) return false;
  // With nothing remembered, Again turns into an empty string and ends at the next check, before
  // the canvas is asked.
  const std::string kind = criterion == "again" ? last_kind_.value_or("") : std::string(criterion);
  if (kind.empty()) return false;
  skiabridge::WexoSkiaView* view = manager_.canvas();
  // Only a negative answer is a failure: 0 still counts as a run and is remembered.
  if (!view || view->selectionHost().selectByCriterion(kind) < 0) {
    platform::write_log(platform::LogLevel::Warn, "",
                        "Select \u25B8 " + kind + ": no reference element \u2014 criterion not run");
    return false;
  }
  again_available_ = true;
  // The word "again" is not stored: after "stray", Again runs "stray" and last_kind_ stays
  // "stray", so it can be repeated.
  if (criterion != "again") last_kind_ = kind;
  return true;
}

WexoMenuRowCommands WexoSelectCriteriaRoad::menuCommands() {
  WexoMenuRowCommands t;
  const auto road = [](QWidget* w) -> WexoSelectCriteriaRoad* {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().select_criteria().applies() ? &c->roads().select_criteria() : nullptr;
  };
  t["x_select_advanced:"] = {[road](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                               if (WexoSelectCriteriaRoad* r = road(w)) r->select(item.row_id);
                             },
                             [road](const WexoMenuBarItem& item, QWidget* w) {
                               WexoSelectCriteriaRoad* r = road(w);
                               return r && r->canSelect(item.row_id);
                             },
                             nullptr, [road](QWidget* w) { return road(w) != nullptr; }};
  return t;
}

}  // namespace brenlow
