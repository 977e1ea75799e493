#pragma once

// The Paths palette's model, one for the process: the paths of the bound
// window's raster document (work path, saved paths, vector masks, clipping
// path), the list's own multiple selection and in-place rename, and the
// path commands. Refusals go to the error window; the active path moves only
// after a delete the model accepted. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/values/WexoDivuzPathInfo.h"

class QWidget;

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
  // The rows that are neither the work path nor a vector mask.
  std::vector<Row> savedRows() const;
  void loadAsSelection(const Row& row, std::int64_t combine = 0, double feather = 0, bool antiAlias = true);
  void makeWorkPath(double tolerance);
  // The footer's plain fill: the foreground colour, opaque, Normal.
  void fill(const Row& row);
  // `options` takes the window's paint colours here.
  void fillWith(const Row& row, skiabridge::WexoDivuzFillOptions options, bool antiAlias);
  // With `useBrushDiameter` the stored brush diameter (13 when none) is the width.
  void stroke(const Row& row, double width, bool useBrushDiameter);

  // The footer's plain clicks: load as a new selection, stroke with the brush.
  void loadAsNewSelection(const Row& row) { loadAsSelection(row); }
  void strokeWithBrush(const Row& row) { stroke(row, 0, true); }

  // The dialogs, in the bound window's one auxiliary dialog slot; an open
  // dialog is only brought forward. Their OK closes the window first, then
  // runs the command.
  void showMakeSelection(const Row& row);
  void showMakeWorkPath();
  void showFillPath(const Row& row);
  void showStrokePath(const Row& row);
  void showSavePath(const Row& row);
  void showClippingPath();

 private:
  void set_active_path(const std::string& pathId);
  // Shows `content` titled `title` unless the window is gone or busy with
  // another dialog (which then comes forward and `content` is dropped).
  void present(QWidget* content, const std::string& title);
  // A result handler's first move: the opening window's dialog closes;
  // true when the palette still shows that window.
  bool take_result(const std::weak_ptr<WexoWindowSession>& opener);
  void close_dialog(const std::weak_ptr<WexoWindowSession>& opener);
  // Tells the window its document changed, then refreshes at once.
  void changed();
};

}  // namespace brenlow
