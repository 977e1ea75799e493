#pragma once

// What the text palettes follow: the palette manager's active document, its
// window's selection panel and the shared text selection tick. A new active
// document, a new selection panel and a raised tick each read the text
// attributes again (`refresh`); any of them and `syncSoon` redraw the
// palette once per main-queue turn (`sync`). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Brenlow/models/selection/SVGSelectedPanel.h"

#include "Brenlow/palettes/WexoDeferredRefresh.h"

namespace brenlow {

class SVGInfoPanelVM;
class WexoPaletteManager;

class WexoTextPaletteFollower {
 public:
  WexoTextPaletteFollower(WexoPaletteManager& manager, std::function<std::shared_ptr<SVGInfoPanelVM>()> panel,
                          std::function<void()> refresh, std::function<void()> sync);
  ~WexoTextPaletteFollower();
  WexoTextPaletteFollower(const WexoTextPaletteFollower&) = delete;
  WexoTextPaletteFollower& operator=(const WexoTextPaletteFollower&) = delete;

  // Follows the active window's selection panel from now on.
  void observePanel();
  // observePanel, a read of the attributes and a redraw.
  void bindDocument();
  void syncSoon();
  // A redraw made now instead of on the next turn.
  void syncDone() { sync_soon_.cancel(); }

 private:
  WexoPaletteManager& manager_;
  std::function<std::shared_ptr<SVGInfoPanelVM>()> panel_of_;
  std::function<void()> refresh_;
  std::function<void()> sync_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WexoDeferredRefresh sync_soon_{[this] { sync_(); }};
  std::uint64_t manager_observer_ = 0;
  std::uint64_t edit_state_observer_ = 0;
  std::weak_ptr<SVGInfoPanelVM> panel_;
  std::uint64_t panel_observer_ = 0;
  std::optional<SVGSelectedPanel> last_panel_;
  long long last_tick_ = 0;
};

}  // namespace brenlow
