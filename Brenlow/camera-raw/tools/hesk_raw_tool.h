#pragma once

// What the develop view hands the gesture a left press (or a middle one, for
// panning) started: the press, its drags and its release, in view points,
// and the tool being put away. A tool keeps its own gesture state and
// reaches the view only through HeskRawToolCanvas. Main thread only.

#include <QPointF>
#include <QRectF>
#include <QSize>

#include <string>

class QPainter;

namespace brenlow {

class HeskDevelopControls;
struct HeskRawLayout;

struct HeskRawPointer {
  QPointF view;
  // 2 for the press of a double click.
  int clicks = 1;
  bool alt = false;
};

class HeskRawToolCanvas {
 public:
  virtual ~HeskRawToolCanvas() = default;

  // The panel and preview as laid out now.
  virtual HeskRawLayout toolLayout() const = 0;
  // The develop values a gesture edits, with their undo.
  virtual HeskDevelopControls& toolControls() = 0;
  // The pixel size the developed preview stands for, and the rectangle a
  // picture of that size takes in the preview.
  virtual QSize developedPictureSize() const = 0;
  virtual QRectF pictureRectInPreview(const HeskRawLayout& layout, QSize picture) const = 0;
  // The preview on screen is the whole, uncropped picture.
  virtual bool showsUncroppedPicture() const = 0;
  // Pans the preview by a view offset; false when it did not move.
  virtual bool panPreview(QPointF delta) = 0;
  // The panel's scroll offset, clamped when set; a button shown pressed
  // (0 none).
  virtual double panelScrollOffset() const = 0;
  virtual void setPanelScrollOffset(double offset) = 0;
  virtual void showPressedButton(int code) = 0;
  // The edited crop becomes the develop's, leaving crop mode.
  virtual void commitEditedCrop() = 0;
  virtual void setToolStatus(const std::string& status) = 0;
  virtual void redraw() = 0;
  virtual void refreshToolCursor() = 0;
};

class HeskRawTool {
 public:
  explicit HeskRawTool(HeskRawToolCanvas& canvas) : canvas_(canvas) {}
  virtual ~HeskRawTool() = default;
  HeskRawTool(const HeskRawTool&) = delete;
  HeskRawTool& operator=(const HeskRawTool&) = delete;

  // A press the view routed here; false when the tool does not take it.
  virtual bool pointerDown(const HeskRawPointer&) { return false; }
  virtual void pointerDragged(QPointF) {}
  virtual void pointerUp(QPointF) {}
  // A gesture is under way.
  virtual bool active() const = 0;
  // The gesture is dropped without touching the develop.
  virtual void cancel() = 0;
  // Drawn over the preview, clipped to it.
  virtual void paint(QPainter&, const HeskRawLayout&) const {}

 protected:
  HeskRawToolCanvas& canvas_;
};

}  // namespace brenlow
