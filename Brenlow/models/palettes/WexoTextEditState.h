#pragma once

// The application-wide state of in-place text editing, which the canvas and
// the editor bridge write and the text palettes and the options bar read.
// Main thread only; the shared instance lives for the process.

#include "Brenlow/models/observable/WexoObservableObject.h"

#include <string>

namespace brenlow {

class WexoTextEditState : public WexoObservableObject {
 public:
  WexoPublished<bool> is_text_editing{*this, false};
  WexoPublished<bool> text_has_selection{*this, false};
  WexoPublished<long long> text_length{*this, 0};
  // Raised whenever the selection state is reset, so observers refresh even
  // when the other values stay.
  WexoPublished<long long> text_sel_tick{*this, 0};
  // "text" or "shape": which paint the paint controls address.
  WexoPublished<std::string> paint_family{*this, "shape"};

  // No selection, length 0, tick raised; `is_text_editing` is the caller's.
  void endEditing();
};

WexoTextEditState& sharedTextEditState();

}  // namespace brenlow
