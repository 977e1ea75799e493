#pragma once

// The one focus request of the options bar: a raster tool cell's double
// click shows the Control Palette and asks the bar to take the keyboard.
// `nonce` only grows; the bar takes the focus on every change, so a second
// request focuses it again after the user clicked elsewhere. Main thread only.

#include <cstdint>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

class WexoPaletteManager;

class WexoOptionsBarFocus : public WexoObservableObject {
 public:
  // Made on first use, never released.
  static WexoOptionsBarFocus& shared();

  WexoPublished<std::int64_t> nonce{*this, 0};

  // Shows "Control Palette" for the active document's window (else the main
  // window, or none), then raises `nonce`, whether or not it was shown.
  // Without a manager, through the current one.
  void request();
  void request(WexoPaletteManager& manager);
};

}  // namespace brenlow
