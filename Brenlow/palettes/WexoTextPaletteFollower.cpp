/*
 * Turns notices from the palette manager, the shared text edit state and one selection panel into
 * calls of refresh_ and sync_. The observers do their work in a block posted to the main queue, so
 * they read state after the change that set them off. The tick and panel paths compare with a
 * remembered value and call refresh_ only on a difference, but ask for a sync either way. The
 * constructor follows no panel yet: that starts with the first observePanel or bindDocument.
 */
#include "Brenlow/palettes/WexoTextPaletteFollower.h"

#include <utility>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "platform/main_queue.h"

namespace brenlow {

WexoTextPaletteFollower::WexoTextPaletteFollower(WexoPaletteManager& manager,
                                                 std::function<std::shared_ptr<SVGInfoPanelVM>()> panel,
                                                 std::function<void()> refresh, std::function<void()> sync)
    : manager_(manager), panel_of_(std::move(panel)), refresh_(std::move(refresh)), sync_(std::move(sync)) {
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    // Told before the active document changes: bind after it did.
    platform::main_queue_post([this, alive] {
      // A posted block can run after the follower is destroyed. The weak token no longer locks
      // once alive_ is gone, so the members are left untouched.
      if (alive.lock()) bindDocument();
    });
  });
  last_tick_ = sharedTextEditState().text_sel_tick();
  edit_state_observer_ = sharedTextEditState().add_observer([this, alive] {
    platform::main_queue_post([this, alive] {
      if (!alive.lock()) return;
      if (const long long tick = sharedTextEditState().text_sel_tick(); tick != last_tick_) {
        last_tick_ = tick;
        refresh_();
      }
      syncSoon();
    });
  });
}

WexoTextPaletteFollower::~WexoTextPaletteFollower() {
  *alive_ = false;
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
  sharedTextEditState().remove_observer(edit_state_observer_);
  if (std::shared_ptr<SVGInfoPanelVM> panel = panel_.lock()) panel->remove_observer(panel_observer_);
}

void WexoTextPaletteFollower::observePanel() {
  std::shared_ptr<SVGInfoPanelVM> panel = panel_of_();
  // Binding again to the same panel keeps the observer already in place, so notices don't double.
  if (panel_.lock() == panel) return;
  if (std::shared_ptr<SVGInfoPanelVM> old = panel_.lock()) old->remove_observer(panel_observer_);
  panel_ = panel;
  // Remembering the state at binding means the first notice refreshes only if the selection panel
  // differs from this one.
  last_panel_ = panel ? panel->svg_panel() : std::nullopt;
  if (!panel) return;
  std::weak_ptr<bool> alive = alive_;
  panel_observer_ = panel->add_observer([this, alive] {
    // Told before the change: look after it.
    platform::main_queue_post([this, alive] {
      if (!alive.lock()) return;
      std::shared_ptr<SVGInfoPanelVM> now = panel_.lock();
      if (!now) return;
      if (now->svg_panel() != last_panel_) {
        last_panel_ = now->svg_panel();
        refresh_();
      }
      syncSoon();
    });
  });
}

void WexoTextPaletteFollower::bindDocument() {
  observePanel();
  refresh_();
  syncSoon();
}

void WexoTextPaletteFollower::syncSoon() { sync_soon_.request(); }

}  // namespace brenlow
