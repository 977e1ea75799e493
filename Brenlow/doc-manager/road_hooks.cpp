#include "Brenlow/doc-manager/road_hooks.h"

#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/models/menus/WexoDocState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "SkiaBridge/canvas_navigation.h"

namespace brenlow {

std::shared_ptr<skiabridge::RasterSession> divuz_model_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return self ? self->divuz_model : nullptr;
}

std::uint32_t foreground_rgb_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return hex_to_rgb_default_black(self ? std::string(self->svg_info_panel_sui_vm->fillHex.get()) : std::string());
}

std::uint32_t background_rgb_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  return hex_to_rgb_default_white(self ? std::string(self->svg_info_panel_sui_vm->strokeHex.get()) : std::string());
}

std::optional<std::array<double, 4>> visible_image_rect_of(const std::weak_ptr<WexoWindowSession>& weak) {
  auto self = weak.lock();
  const skiabridge::CanvasNavigation* navigation = self ? self->canvas_navigation() : nullptr;
  std::array<double, 4> rect{};
  if (!navigation || !navigation->visibleDocumentRect(rect.data())) return std::nullopt;
  return rect;
}

void note_processing(const std::weak_ptr<WexoWindowSession>& weak, bool processing) {
  auto self = weak.lock();
  if (!self) return;
  self->divuz_is_processing = processing;
  self->doc_state_memo().forget();
}

bool present_floating_dialog(const std::weak_ptr<WexoWindowSession>& weak, QWidget* widget, const std::string& title,
                             std::function<void()> closed) {
  auto self = weak.lock();
  if (!self) {
    delete widget;
    return false;
  }
  const bool free = !self->aux_dialog || self->aux_dialog->didClose();
  self->present_aux_dialog(widget, title, std::move(closed));
  return free;
}

}  // namespace brenlow
