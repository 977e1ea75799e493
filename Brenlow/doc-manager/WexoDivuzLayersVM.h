#pragma once

// The raster Layers palette's model, one per document window: the layer tree
// of the window's raster document as a flat list (topmost first, a group
// followed by its members), the list's own state the document does not keep
// (selected layers, closed groups, label colours), and the layer commands of
// the palette's rows, menus and drags. Each command is one step of the raster
// model; refusals go through the window's failure report. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "Brenlow/views/WexoDivuzLayersRowData.h"
#include "SkiaBridge/values/WexoDivuzLayerInfo.h"

namespace brenlow {

class WexoDivuzLayersVM : public WexoRasterPaletteVM {
 public:
  using Row = skiabridge::WexoDivuzLayerInfo;
  using Id = std::uint64_t;

  WexoPublished<std::vector<Row>> rows{*this, {}};
  WexoPublished<std::uint64_t> contentTick{*this, 0};
  WexoPublished<bool> isDivuz{*this, false};
  WexoPublished<std::map<Id, std::string>> label_colors{*this, {}};
  WexoPublished<std::set<Id>> collapsed{*this, {}};
  WexoPublished<std::set<Id>> selectedIds{*this, {}};
  std::optional<Id> selectionAnchor;
  Id lastSyncedActiveId = 0;

  // One walk of the layer tree feeds every row and every list record.
  void refresh() override;

  // ---- Queries ----
  std::optional<Row> activeRow() const;
  const Row* row(Id id) const;
  // The whole selection when `id` is part of a selection of two or more
  // (the Background only when asked), else `id` alone.
  std::vector<Id> selectedRows(Id id, bool includeBackground) const;
  bool hasMultipleSelection() const;
  bool hasNonBackgroundLayer() const;
  bool isSmartObject(Id id) const;
  // Only a pixel layer onto a pixel layer.
  bool canMergeDown(Id id) const;
  bool canReorder(Id dragged, Id target) const;
  bool isTargetingMask(Id id) const;
  bool isTargetingPixels(Id id) const;
  std::vector<Row> visibleRows() const;
  // The records of the visible rows, as the last refresh made them.
  std::vector<WexoDivuzLayersRowData> listRowData() const;

  // ---- Selection and targeting ----
  void selectOnly(Id id);
  void toggleSelection(Id id);
  void extendSelection(Id id);
  void selectAllLayers();
  void toggleCollapsed(Id id);
  void targetMask(Id id);
  void targetPixels(Id id);

  // ---- Commands ----
  void setVisible(bool visible, Id id);
  void setLocked(bool locked, Id id);
  void setBlendKey(const std::string& key, Id id);
  void setOpacityPercent(std::int64_t percent, Id id);
  // Shows `key` on the layer without a history step; none ends the preview.
  void previewActiveLayerBlend(Id id, const std::optional<std::string>& key);
  void rename(Id id, const std::string& name);
  void deleteLayers(Id id);
  void deleteTarget(Id id);
  void duplicateLayer(Id id);
  void duplicateAllLayers();
  void deleteHiddenLayers();
  void addMask(Id id);
  void groupSelected(Id id);
  void ungroup(Id id);
  void mergeDown(Id id);
  void mergeSelected(Id id);
  void toggleMaskLink(Id id);
  void toggleClipping(Id id);
  void reorder(Id dragged, Id target);
  void move(Id dragged, Id group);
  void setLabelColor(const std::string& name, Id id);
  // Opens Layer Style on the first section whose effect is on, else Drop Shadow.
  void openLayerStyle(Id id);
  void newLayer();

 private:
  template <class Call>
  void run_command(const std::string& title, Call call);
  void rebuild_row_data();

  std::vector<WexoDivuzLayersRowData> row_data_;
};

}  // namespace brenlow
