#pragma once

// The History palette's model, one for the process: the states of the bound
// window's undo history, the initial state first, and the jumps between
// them. A raster window lists its document's History; a vector window the
// undo stack of its master, through the engine it already has (none is made
// for a window without one). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"

namespace brenlow {

struct WexoHistoryRow {
  // 0 the initial state, n the state after the n-th step.
  std::int64_t index = 0;
  std::string label;
  bool isInitial = false;
  bool isCurrent = false;
  // A step that redo would apply again.
  bool isFuture = false;
  bool operator==(const WexoHistoryRow&) const = default;
};

class WexoHistoryVM : public WexoRasterPaletteVM {
 public:
  static WexoHistoryVM& shared();

  WexoPublished<std::vector<WexoHistoryRow>> rows{*this, {}};
  WexoPublished<std::int64_t> currentIndex{*this, 0};
  // The history brush's source state; it lives only here.
  WexoPublished<std::int64_t> sourceIndex{*this, 0};

  void refresh() override;
  bool canStepBackward() const;
  bool canStepForward() const;
  void stepBackward();
  void stepForward();
  void jumpTo(const WexoHistoryRow& row);
  void setSource(std::int64_t index);

  static std::vector<WexoHistoryRow> buildRows(const std::string& name, const std::vector<std::string>& labels,
                                               std::int64_t cursor);

 protected:
  void didRebind() override;
};

}  // namespace brenlow
