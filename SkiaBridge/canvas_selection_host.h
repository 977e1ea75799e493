#pragma once

// The selection side of a canvas for its selection and transform tools:
// the selected ids and boxes, a move or a transform gesture committed on
// the master as one undo step and its live preview, the cage's grips under
// the pointer, the ghost of the selection, what a move or a pivot snaps to,
// and the doors into text and placed images from a double click; and the
// Select menu's side: select all, deselect, select by a criterion, the
// window's selection by nids, the node a command just made, the counts and
// questions the menus ask, and the attribute edit of the whole selection.
// Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/tool_selection_host.h"

namespace skiabridge {

class CanvasSelection;
class CanvasToolSeat;
class WexoSkiaView;

class CanvasSelectionHost final : public ToolSelectionHost {
 public:
  // Writes the selection and switches the tool through the seats;
  // `displayOnly` says the shown scene is for display only.
  CanvasSelectionHost(WexoSkiaView& view, CanvasToolSeat& tools, CanvasSelection& selection, const bool& displayOnly)
      : view_(view), tools_(tools), selection_(selection), displayOnly_(displayOnly) {}
  CanvasSelectionHost(const CanvasSelectionHost&) = delete;
  CanvasSelectionHost& operator=(const CanvasSelectionHost&) = delete;

  // ---- The Select menu ----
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
  // Selects a node a command just made, without reporting it; when the
  // scene does not have it yet, `selectPendingCreated` selects it once the
  // reloaded scene does.
  void selectCreatedNid(std::string_view nid);
  void selectPendingCreated();

  // ---- The selection and transform tools ----

  bool selectionIsAllImages() const override;
  bool selectionReflowsOnResize() const override;
  svgscene::Rect selectionInkBox() const override;
  const std::vector<std::uint64_t>& selectedIds() const override;
  void setSelectedIds(std::vector<std::uint64_t> ids, bool report) override;
  svgscene::Rect selectionBox() const override;
  bool directSelection() const override;
  // Moves the selection by a world offset, or leaves moved copies of it
  // (selected afterwards), on the master as one undo step.
  void commitMove(WexoPoint delta, bool copy) override;
  MoveSnapCandidates moveSnapCandidates(WexoPoint downWorld) const override;
  // The same over the selection's own anchors, then its box's nine points
  // when strictly nearer: where a transform's pivot lands.
  bool pivotSnap(WexoPoint world, WexoPoint* snapped) const override;
  int cageGripAt(WexoPoint view, std::string* dir) const override;
  bool selectionRotated() const override;
  bool scaleStrokes() const override;
  void drawSelectionGhost(cairo_t* cr, const cairo_matrix_t& camera, const svgscene::Mat3& world,
                          GhostOutline& outline) override;
  void commitTransform(const TransformCommit& commit) override;
  void previewTransform(const TransformCommit& gesture) override;
  void dropTransformPreview() override;
  // The text under a world point opened with the Type tool (a double click
  // of the selection tools); false when there is none.
  bool beginTextEditAt(WexoPoint world) override;
  bool areaTypeOptionsAt(WexoPoint world) override;
  bool editOriginalAt(WexoPoint world) override;

 private:
  WexoSkiaView& view_;
  CanvasToolSeat& tools_;
  CanvasSelection& selection_;
  const bool& displayOnly_;
  // The node a command just made, selected once the reloaded scene has it.
  std::string pendingCreatedNid_;
};

}  // namespace skiabridge
