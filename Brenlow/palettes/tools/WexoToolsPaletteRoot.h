#pragma once

// The content of the Tools palette: a centred column of the tool grid, a
// divider, the fill and stroke proxy and, for a raster window, the Quick
// Mask button, built for the palette manager's active document window and
// built again whenever that window changes. With no document window it
// shows the fallback models, disabled. Main thread only.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "Brenlow/palettes/tools/SVGToolPanelContentSUIView.h"
#include "Brenlow/palettes/tools/WexoFillStrokeView.h"
#include "Brenlow/palettes/tools/WexoQuickMaskButton.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class SVGToolVM;
class WexoPaletteManager;
class WexoToolOptionsModel;

class WexoToolsPaletteRoot : public QWidget {
 public:
  // `options` defaults to the shared tool options.
  explicit WexoToolsPaletteRoot(WexoPaletteManager& manager, WexoToolOptionsModel* options = nullptr,
                                QWidget* parent = nullptr);
  ~WexoToolsPaletteRoot() override;

  SVGToolPanelContentSUIView* grid() const { return grid_; }
  WexoQuickMaskButton* quick_mask_button() const { return quick_mask_; }
  WexoFillStrokeView* fill_stroke_proxy() const { return proxy_; }
  // Builds the column again for the active document, now.
  void rebuild();

 private:
  void schedule_rebuild();

  WexoPaletteManager& manager_;
  WexoToolOptionsModel& options_;
  QWidget* column_ = nullptr;
  QPointer<SVGToolPanelContentSUIView> grid_;
  QPointer<WexoQuickMaskButton> quick_mask_;
  QPointer<WexoFillStrokeView> proxy_;
  // The window's tool model, kept alive while the column observes it.
  std::shared_ptr<SVGToolVM> tool_vm_;
  SVGToolVM* shown_vm_ = nullptr;
  bool shown_raster_ = false;
  std::uint64_t manager_observer_ = 0;
  std::uint64_t kind_observer_ = 0;
  // The manager and the models announce before they change.
  WexoDeferredRefresh rebuild_soon_{[this] { rebuild(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
