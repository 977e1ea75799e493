/*
 * Answers questions about a window session, and passes two changes to it, from code that holds it
 * weakly. Each function locks the pointer once and keeps the shared pointer for the whole call, so
 * the session can't vanish halfway. A failed lock leads to a fallback value or to no action.
 */
#include "Brenlow/doc-manager/road_hooks.h"

#include <algorithm>
#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/canvas_navigation.h"

namespace brenlow {

std::shared_ptr<skiabridge::RasterSession> divuz_model_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return self ? self->raster().divuz_model() : nullptr;
}

std::uint32_t foreground_rgb_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return hex_to_rgb_default_black(self ? std::string(self->palettes().svg_info_panel_sui_vm()->fillHex.get())
                                       : std::string());
}

std::uint32_t background_rgb_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return hex_to_rgb_default_white(self ? std::string(self->palettes().svg_info_panel_sui_vm()->strokeHex.get())
                                       : std::string());
}

std::optional<std::array<double, 4>> visible_image_rect_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  const skiabridge::CanvasNavigation* navigation = self ? self->canvas_navigation() : nullptr;
  svgscene::Rect page, visible;
  double points_per_unit = 0;
  // `page` and `visible` hold usable values after this test alone: the call fills them, and a
  // false return ends the function.
  if (!navigation || !navigation->navigatorPageRect(&page, &visible, &points_per_unit)) return std::nullopt;
  // The grey around the page is not the picture: what is pasted or
  // previewed "in view" centres on the part of the image shown.
  const double x0 = std::max(page.x0, visible.x0), y0 = std::max(page.y0, visible.y0);
  const double x1 = std::min(page.x1, visible.x1), y1 = std::min(page.y1, visible.y1);
  // Written as a negated `>=` so that a NaN extent is refused too. A page 0,0 to 100,80 with
  // -20,10 to 50,200 visible gives {0, 10, 50, 70}.
  if (!(x1 - x0 >= 1) || !(y1 - y0 >= 1)) return std::nullopt;
  return std::array<double, 4>{x0, y0, x1 - x0, y1 - y0};
}

void note_processing(const std::weak_ptr<WexoWindowSession>& weak, bool processing) {
  auto self = weak.lock();
  if (!self) return;
  self->dialogs().previews().divuz_is_processing = processing;
  // Follows the flag, so a state worked out afterwards sees the new value.
  self->document().doc_state_memo().forget();
}

bool present_floating_dialog(const std::weak_ptr<WexoWindowSession>& weak, QWidget* widget, const std::string& title,
                             std::function<void()> closed) {
  auto self = weak.lock();
  if (!self) {
    // Ownership of `widget` passes to this function even on failure, so the caller must not use it
    // after false. `closed` is not called on this path.
    delete widget;
    return false;
  }
  // Read before presenting, since the call below may change which dialog is the current one. A
  // dialog that has closed counts as none.
  const bool free = !self->dialogs().aux_dialog() || self->dialogs().aux_dialog()->didClose();
  self->dialogs().present_aux_dialog(widget, title, std::move(closed));
  return free;
}

}  // namespace brenlow
