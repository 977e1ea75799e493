#pragma once

// The camera of the develop view's preview: a zoom relative to fit (1 is
// fit, kept within 0.5..16) and the picture centre's offset from the
// preview's centre, with the operations that change them and the zoom-mode
// press (a scrub that zooms about its anchor, or a click that zooms in to
// one picture pixel a point or back to fit). Operations answer whether the
// preview must render again.

#include <QPointF>
#include <QRectF>

namespace brenlow {

struct HeskRawLayout;

class HeskPreviewCamera {
 public:
  static constexpr float kMinZoom = 0.5f;
  static constexpr float kMaxZoom = 16.0f;

  // The preview rectangle and the picture's pixel size; a frame without a
  // picture (a size of 0) makes every zoom do nothing.
  struct Frame {
    QRectF preview;
    int width = 0, height = 0;
    bool hasPicture() const { return width > 0 && height > 0; }
    // min(preview / picture) × 0.96; 0 without a picture.
    double fitScale() const;
    QPointF centre() const;
  };

  float zoom() const { return zoom_; }
  float panX() const { return panX_; }
  float panY() const { return panY_; }
  void setPan(float x, float y) { panX_ = x, panY_ = y; }

  void fit();
  // Keeps a quarter of the smaller of the picture's and the preview's extent
  // overlapping the preview; a pan that is not finite becomes 0.
  void clampPan(const Frame& frame);
  bool panBy(double dx, double dy, const Frame& frame);
  // The picture point under `anchor` stays there (until the clamp moves it).
  bool zoomBy(float factor, QPointF anchor, const Frame& frame);
  bool setZoom(double target, QPointF anchor, const Frame& frame);

  // Zoom-mode press: `zoomOwnsPreview` when Z is held or no pan, crop or
  // straighten tool is on; otherwise the drag pans. `imageWidth` is the
  // raster's own width, which a click zooms in to show one pixel a point.
  void beginScrub(QPointF at, const Frame& frame);
  bool dragScrub(QPointF to, bool zoomOwnsPreview, const Frame& frame);
  bool endScrub(QPointF at, int clickCount, bool option, int imageWidth, const Frame& frame);
  bool scrubActive() const { return scrubActive_; }
  bool scrubMoved() const { return scrubMoved_; }

  // An eased move to a camera over 0.28 s: at time t (seconds since the
  // start, e = 1 - (1 - t / 0.28)^3) the zoom is z0 (z1 / z0)^e and the pan
  // p0 + (p1 - p0) e. `animateTo` starts it from the camera as it is;
  // `stepAnimation` sets the camera for a time and answers whether the move
  // goes on; a cancelled move leaves the camera where it got to.
  void animateTo(float zoom, float panX, float panY);
  bool stepAnimation(double seconds);
  void cancelAnimation() { animating_ = false; }
  bool animating() const { return animating_; }

 private:
  void change(float next, QPointF anchor, const Frame& frame);

  float zoom_ = 1, panX_ = 0, panY_ = 0;
  bool scrubActive_ = false, scrubMoved_ = false;
  QPointF anchor_, last_;
  double zoom0_ = 1, offX_ = 0, offY_ = 0;
  bool animating_ = false;
  float animFrom_[3] = {1, 0, 0}, animTo_[3] = {1, 0, 0};
};

// The develop view's camera as its keys, pointer and tool modes move it,
// with the frame it moves in for a layout: the preview and the pixel size
// of the picture shown.
class HeskRawCameraSeat {
 public:
  virtual HeskPreviewCamera& previewCamera() = 0;
  virtual HeskPreviewCamera::Frame previewFrame(const HeskRawLayout& layout) const = 0;

 protected:
  ~HeskRawCameraSeat() = default;
};

}  // namespace brenlow
