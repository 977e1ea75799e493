#pragma once

// The selection side of a canvas for its selection and transform tools:
// the selected ids and boxes, a move or a transform gesture committed on
// the master as one undo step and its live preview, the cage's grips under
// the pointer, the ghost of the selection, what a move or a pivot snaps to,
// and the doors into text and placed images from a double click. Main
// thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/tool_selection_host.h"

namespace skiabridge {

class WexoSkiaView;

class CanvasSelectionHost final : public ToolSelectionHost {
 public:
  explicit CanvasSelectionHost(WexoSkiaView& view) : view_(view) {}
  CanvasSelectionHost(const CanvasSelectionHost&) = delete;
  CanvasSelectionHost& operator=(const CanvasSelectionHost&) = delete;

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
  void previewTransform(const svgscene::Mat3& world) override;
  void dropTransformPreview() override;
  // The text under a world point opened with the Type tool (a double click
  // of the selection tools); false when there is none.
  bool beginTextEditAt(WexoPoint world) override;
  bool areaTypeOptionsAt(WexoPoint world) override;
  bool editOriginalAt(WexoPoint world) override;

 private:
  WexoSkiaView& view_;
};

}  // namespace skiabridge
