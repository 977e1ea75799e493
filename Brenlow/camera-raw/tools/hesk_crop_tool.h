#pragma once

// Crop mode's gestures and the crop being edited, on edges as fractions of
// the straightened picture: a drag on a handle or inside the frame moves
// its edges (keeping the preset's aspect), a drag outside it turns the
// picture about the frame's centre (at most 45 degrees either way, one undo
// step on the release, the turn drawn until the preview developed with it
// lands), a double click commits the crop. A frame dragged under 5 % of the
// picture goes back on the release.

#include <QSizeF>

#include "Brenlow/camera-raw/HeskCropGeometry.h"
#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskCropTool : public HeskRawTool {
 public:
  explicit HeskCropTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  // Crop mode begins on the develop's crop and preset; a turn still drawn
  // goes.
  void begin(const HeskCropEdges& edges, int preset);
  // Crop mode ends: the edited crop is the develop's again.
  void end(const HeskCropEdges& edges, int preset);

  bool pointerDown(const HeskRawPointer& pointer) override;
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return handle_ >= 0 || rotating_; }
  void cancel() override {
    handle_ = -1;
    rotating_ = false;
  }
  // The dimmed surround, the grid, the border and the handles.
  void paint(QPainter& g, const HeskRawLayout& layout) const override;

  // The preview developed with the last turn landed.
  void previewLanded();
  // The turn drawn on the picture until it is developed; 0 for none.
  float shownTurn() const { return rotating_ || rotHold_ ? rotDelta_ : 0.0f; }
  // The edited crop's rectangle over the picture in the preview; empty
  // until the uncropped preview is shown.
  QRectF frameInView(const HeskRawLayout& layout) const;

  // Preset 0..8 on the edited crop, fitted inside the edited frame
  // (`frame` the uncropped picture's size, empty until it is shown).
  void applyPreset(int preset, QSizeF frame, double cameraAspect);
  // The edited crop turned between landscape and portrait; false when it
  // would be too small.
  bool swapAspect(QSizeF frame);
  // Drags keep no aspect.
  void freeAspect() { aspect_ = 0; }
  // The whole frame, free.
  void resetEdits() {
    edges_ = {0, 0, 1, 1};
    preset_ = 2;
    aspect_ = 0;
  }

  const HeskCropEdges& edges() const { return edges_; }
  int preset() const { return preset_; }
  double aspect() const { return aspect_; }
  bool rotating() const { return rotating_; }
  float rotationTotalDeg() const { return rotStartDeg_ + rotDelta_; }

 private:
  HeskCropEdges edges_{0, 0, 1, 1}, atPress_{0, 0, 1, 1};
  int preset_ = 2;
  // The aspect the crop keeps, width over height in pixels; 0 free.
  double aspect_ = 0;
  int handle_ = -1;
  QPointF anchor_;
  // A rotation drag outside the frame, and its turn held on screen after
  // the release.
  bool rotating_ = false, rotHold_ = false;
  float rotStartDeg_ = 0, rotDelta_ = 0;
  double rotAnchor_ = 0;
  QPointF rotCentre_;
};

}  // namespace brenlow
