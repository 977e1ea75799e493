#pragma once

// The Channels palette's model, one for the process: the channel rows of the
// bound window's raster document and the channel commands of the palette.
// Every change is one step of the raster model; refusals go to the error
// window. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "SkiaBridge/values/WexoDivuzChannelInfo.h"

namespace brenlow {

class WexoChannelsVM : public WexoRasterPaletteVM {
 public:
  using Row = skiabridge::WexoDivuzChannelInfo;
  static WexoChannelsVM& shared();

  WexoPublished<std::vector<Row>> rows{*this, {}};
  WexoPublished<bool> isDivuz{*this, false};
  WexoPublished<std::uint64_t> contentTick{*this, 0};

  void refresh() override;

  // The first targeted alpha row; the quick mask counts while it is on.
  std::optional<Row> activeAlphaRow() const;
  bool hasAlphaRow() const;
  // The composite passes -1, every other row its index.
  void selectRow(std::int64_t row);
  void setVisible(bool visible, std::int64_t row);
  void newChannel();
  void duplicateChannel(const Row& row);
  void deleteChannel(const Row& row);
  // The active alpha row, else the last alpha row.
  void deleteFooterTarget();
  void saveSelectionAsChannel();
  void loadChannelAsSelection();
};

}  // namespace brenlow
