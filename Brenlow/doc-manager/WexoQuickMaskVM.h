#pragma once

// Whether the document window the Tools palette's Quick Mask button last
// bound to is in Quick Mask mode. One per process; the button, the window
// controller after each raster change and the Quick Mask command bind it
// and refresh it. Main thread only.

#include <memory>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

class WexoWindowSession;
class WexoPaletteHost;

class WexoQuickMaskVM : public WexoObservableObject {
 public:
  static WexoQuickMaskVM& shared();

  WexoPublished<bool> active{*this, false};
  // Held weakly: a closed window reads as off.
  std::weak_ptr<WexoWindowSession> doc;

  // Publishes the bound document's state when it changed.
  void refresh();
  // Binds to `controller` (when it is another) and refreshes.
  void bind(const std::shared_ptr<WexoWindowSession>& controller);
  // The same for the palette manager's active document; nothing without one.
  void bind_active_document(const WexoPaletteHost& manager);
};

}  // namespace brenlow
