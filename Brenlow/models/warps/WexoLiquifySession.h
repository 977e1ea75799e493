#pragma once

// The Liquify window's session without Qt: the picture, its mesh and stroke
// undo, the brush settings with their ranges, strokes turned into dabs (a
// stationary tool repeats its dab on the caller's 1/60 s tick), the
// whole-mesh commands, the mesh in file and text form, the view transform,
// and the warped preview of a visible rectangle. The widget feeds it
// picture coordinates and draws what it renders. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/warps/WexoWarpViewXform.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_undo.h"

namespace brenlow {

class WexoLiquifySession {
 public:

  // Starts a session on `cols` x `rows` straight RGBA pixels (at least
  // cols * rows * 4 bytes) with the document rectangle in picture
  // coordinates. A mesh text for the same picture size keeps its grid; one
  // for another size is resampled; one that cannot be read is ignored. On
  // failure the previous session stays.
  bool begin(const std::uint8_t* rgba, std::size_t bytes, std::int32_t cols, std::int32_t rows, double canvasX,
             double canvasY, double canvasW, double canvasH, const std::string& meshText, std::string* error);
  bool isOpen() const;

  std::int32_t tool() const { return tool_; }
  void setTool(std::int32_t tool);
  double brushSize() const { return brush_size_; }
  void setBrushSize(double size);
  double brushDensity() const { return density_; }
  void setBrushDensity(double v);
  double brushPressure() const { return pressure_; }
  void setBrushPressure(double v);
  double brushRate() const { return rate_; }
  void setBrushRate(double v);
  double reconstructAmount() const { return reconstruct_amount_; }
  void setReconstructAmount(double v);
  // The "[" and "]" keys.
  void shrinkBrush();
  void growBrush();

  // A stroke in picture pixels; `tablet` is the pen pressure (0..1, 1
  // without a tablet). Each returns the picture rectangle the dabs may have
  // changed (empty when nothing changed).
  photodoc::IRect strokeBegin(double x, double y, double tablet);
  photodoc::IRect strokeMove(double x, double y, double tablet);
  // The 1/60 s tick while a stationary tool is held.
  photodoc::IRect strokeTick();
  void strokeEnd();
  bool isStroking() const { return stroking_; }
  // True while a stationary tool is held: the caller keeps its tick running.
  bool wantsTicks() const;
  photodoc::IRect dab(double x, double y, double vx, double vy);

  // Each is one undoable step.
  void reconstructAll();
  void restoreAll();
  void thawAll();
  bool canUndo() const { return undo_.can_undo(); }
  bool canRedo() const { return undo_.can_redo(); }
  void undoStroke();
  void redoStroke();
  bool isDirty() const { return dirty_; }

  std::string meshBase64() const;
  std::vector<std::uint8_t> meshFileData() const;
  // One undoable step; a mesh for another picture size is resampled.
  bool loadMeshFileData(const std::vector<std::uint8_t>& bytes, std::string* error);

  // View transform over a view of `width` x `height` points.
  const WexoWarpViewXform& view() const { return view_; }
  void zoomToFit(double width, double height);
  void zoomBy(double factor, double atX, double atY);
  void panBy(double dx, double dy);

  // The warped picture over `visible` (picture pixels), premultiplied RGBA
  // rows of `stride` bytes, bilinear with repeated edges.
  bool renderPreview(const photodoc::IRect& visible, std::uint8_t* out, std::int64_t stride, std::string* error) const;

  const photodoc::liquify::Mesh& mesh() const { return mesh_; }
  const photodoc::IRect& canvas() const { return canvas_; }
  std::int32_t cols() const { return cols_; }
  std::int32_t rows() const { return rows_; }

 private:
  photodoc::liquify::Brush brush() const;
  photodoc::IRect picture_rect_of(const photodoc::IRect& nodes, float pad) const;
  float largest_displacement(const photodoc::IRect& nodes) const;
  void whole_mesh(void (*command)(photodoc::liquify::Mesh&, float), float amount);

  std::vector<std::uint8_t> picture_;
  std::int32_t cols_ = 0, rows_ = 0;
  photodoc::IRect canvas_{};
  photodoc::liquify::Mesh mesh_;
  photodoc::liquify::StrokeUndo undo_;
  bool dirty_ = false;

  std::int32_t tool_ = photodoc::liquify::kForwardWarp;
  double brush_size_ = 150, density_ = 50, pressure_ = 100, rate_ = 80, reconstruct_amount_ = 100;

  bool stroking_ = false;
  double last_x_ = 0, last_y_ = 0, tablet_ = 1;
  WexoWarpViewXform view_;
};

}  // namespace brenlow
