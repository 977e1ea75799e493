#pragma once

// The Paths palette's model, one for the process: the paths of the bound
// window's raster document (work path, saved paths, vector masks, clipping
// path), the list's own multiple selection and in-place rename, and the
// path commands. Refusals go to the error window; the active path moves only
// after a delete the model accepted. Main thread only.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoRasterPaletteVM.h"
#include "SkiaBridge/WexoDivuzPathInfo.h"

namespace brenlow {

class WexoPathsVM : public WexoRasterPaletteVM {
 public:
  using Row = skiabridge::WexoDivuzPathInfo;
  static WexoPathsVM& shared();

  WexoPublished<std::vector<Row>> rows{*this, {}};
  WexoPublished<std::set<std::string>> selectedIds{*this, {}};
  std::optional<std::string> anchorId;
  WexoPublished<bool> isDivuz{*this, false};
  WexoPublished<std::optional<std::string>> editingId{*this, std::nullopt};
  WexoPublished<std::string> editingName{*this, ""};
  WexoPublished<bool> hasSelection{*this, false};

  void refresh() override;

  std::optional<Row> activeRow() const;
  void select(const Row& row);
  void toggleSelection(const Row& row);
  void extendSelection(const Row& row);
  void deselectAll();
  std::vector<std::string> targetIds(const std::string& pathId) const;
  std::optional<std::string> nextActiveId(const std::vector<std::string>& deleting) const;

  void beginRename(const Row& row);
  void commitRename();
  void newPath();
  void savePath(const Row& row, const std::optional<std::string>& name);
  void duplicatePath(const Row& row);
  void deleteRow(const Row& row);
  void deleteCurrent();
  void setClippingPath(const std::string& pathId, double flatness);
  void loadAsSelection(const Row& row);
  void makeWorkPath(double tolerance);
  void fill(const Row& row);
  void stroke(const Row& row);

 private:
  void set_active_path(const std::string& pathId);
  // Tells the window its document changed, then refreshes at once.
  void changed();
};

}  // namespace brenlow
