#pragma once

// The crop tool on the raster canvas: a drag draws the crop box (locked to
// the options' ratio, kept on the page), its handles resize, move and
// rotate it while the canvas turns the image under a rotated box, and a
// click inside (or a double click, Return, a command) crops as one step,
// turning the image first when the box is turned. In the crop's step the
// options' W, H and Resolution resample the result, and Delete Cropped
// Pixels decides whether the layers keep what lies outside the box. Main
// thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"

namespace platform {
class UserDefaults;
}

namespace skiabridge {

class RasterToolCanvas;
struct RasterGestureRecord;
struct RasterPointer;

// The options' ratio "free", "orig" (the page's) or "w:h": width / height,
// 0 for none (also for a non-positive or malformed one).
double raster_crop_ratio(std::string_view text, double pageWidth, double pageHeight);

// The crop's options as the options bar stores them ("bq.tool.crop.*"),
// each number held to its field's range (what is no number reads as 0).
struct RasterCropOptions {
  std::string ratio = "free";
  // Target size of the result in pixels; 0 for none.
  double width = 0;
  double height = 0;
  // Target resolution in pixels per inch; 0 keeps the document's.
  double resolution = 0;
  bool deleteCropped = true;
};
RasterCropOptions raster_crop_options(const platform::UserDefaults& settings);

// The box's width / height while it is dragged: W / H when both are set,
// else the Ratio's; 0 for none.
double raster_crop_box_ratio(const RasterCropOptions& options, double pageWidth, double pageHeight);

// A new box dragged from `record`'s press for the current flags (Shift
// squares without a ratio, Option centres, unless held at the press), kept
// inside the pageWidth × pageHeight page.
WexoDivuzRect raster_crop_rect_from_drag(const RasterGestureRecord& record, std::uint64_t flags, double ratio,
                                         double pageWidth, double pageHeight);

class RasterCropTool {
 public:
  explicit RasterCropTool(RasterToolCanvas& canvas) : canvas_(canvas) {}
  RasterCropTool(const RasterCropTool&) = delete;
  RasterCropTool& operator=(const RasterCropTool&) = delete;

  bool armed() const { return armed_; }
  const RasterTransformBox& box() const { return box_; }
  std::int32_t grab() const { return grab_; }
  // -1 while no box is armed.
  std::int32_t handleAtView(WexoPoint view) const;

  // A press on the armed box; true when it committed (a double click inside).
  bool press(const RasterPointer& event);
  void dragTo(WexoPoint doc, WexoPoint view, std::uint64_t flags);
  // The end of a new box's drag: arms it when it moved and is at least a
  // pixel each way, else disarms.
  void releaseNew(const RasterGestureRecord& record, std::uint64_t flags);
  // The end of a handle drag: a click inside without movement commits.
  void releaseHandle(bool moved);
  void setBox(const RasterTransformBox& box);
  void commit();
  void disarm();

  // While a turned box is armed the canvas draws the document through this
  // rotation (document pixels to document pixels) before its camera.
  bool viewRotation(cairo_matrix_t* out) const;

  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, const RasterGestureRecord& record,
                   std::uint64_t flags, double antsPhase) const;

 private:
  double ratio() const;
  void shiftIntoPage();
  void updatePreview();
  void clearPreview();

  RasterToolCanvas& canvas_;
  bool armed_ = false;
  RasterTransformBox box_;
  RasterTransformBox box0_;
  std::int32_t grab_ = -1;
  WexoPoint pressDoc_;
  WexoPoint pivotView_;
  double downAngle_ = 0;
  bool clickCommit_ = false;
  cairo_matrix_t viewRot_{1, 0, 0, 1, 0, 0};
  cairo_matrix_t viewRot0_{1, 0, 0, 1, 0, 0};
  bool viewRotActive_ = false;
  WexoPoint spin_;
};

}  // namespace skiabridge
