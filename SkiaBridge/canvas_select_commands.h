#pragma once

// The Select menu's side of the shown scene: select all, deselect, select by
// a criterion, the window's selection by nids, the node a command just
// made, the counts and questions the menus ask, and the attribute edit of
// the whole selection. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skiabridge {

class WexoSkiaView;

class CanvasSelectCommands {
 public:
  // Reads and sets the view's selection and its reports.
  explicit CanvasSelectCommands(WexoSkiaView& view) : view_(view) {}
  CanvasSelectCommands(const CanvasSelectCommands&) = delete;
  CanvasSelectCommands& operator=(const CanvasSelectCommands&) = delete;

  // The window controller's selection, by nids, drawn at once and not
  // reported back; only in scene mode with a scene bound.
  void setSelectionByNids(const std::vector<std::string>& nids);
  void selectAllInLayer();
  void menuSelectAll();
  void deselectAllSelection();
  std::int64_t sceneSelectionCount() const;
  std::int64_t sceneObjectCount() const;
  // The count of selected objects, or -1 when the criterion was not run.
  std::int64_t selectByCriterion(std::string_view criterion);
  bool selectionHasOwnTransform() const;
  bool selectionHasGroup() const;
  // One undo step setting the attribute on every selected element.
  void applyNativeSetAttr(std::string_view name, std::string_view domValue, std::string_view jsValue);
  // Selects a node a command just made, without reporting it.
  void selectCreatedNid(std::string_view nid);

 private:
  WexoSkiaView& view_;
};

}  // namespace skiabridge
