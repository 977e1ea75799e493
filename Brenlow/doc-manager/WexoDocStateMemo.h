#pragma once

// The document facts a window's menu rows are enabled against, built from
// the window's raster facade and memoised for the input event being
// handled; every raster change forgets the memo. Main thread only.

#include <cstdint>
#include <optional>

#include "Brenlow/models/menus/WexoDocState.h"

namespace brenlow {

class WexoWindowSession;

class WexoDocStateMemo {
 public:
  explicit WexoDocStateMemo(WexoWindowSession& manager) : manager_(manager) {}
  WexoDocStateMemo(const WexoDocStateMemo&) = delete;
  WexoDocStateMemo& operator=(const WexoDocStateMemo&) = delete;

  // The memo of the current input event; built afresh off the main thread
  // and outside event handling.
  WexoDocState current();
  // The facts as they stand; empty without a raster document.
  WexoDocState build() const;
  // The document or the processing state changed.
  void forget() { memo_.reset(); }

 private:
  WexoWindowSession& manager_;
  std::optional<WexoDocState> memo_;
  std::uint64_t memoEvent_ = 0;
};

}  // namespace brenlow
