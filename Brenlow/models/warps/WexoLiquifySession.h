#pragma once

// The Liquify window's session without Qt: the picture, its mesh and stroke
// undo, the brush settings with their ranges, strokes turned into dabs (a
// stationary tool repeats its dab on the caller's 1/60 s tick), the
// whole-mesh commands, the mesh in file and text form, the view transform,
// and the warped preview of a visible rectangle. The widget feeds it
// picture coordinates and draws what it renders. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/warps/WexoWarpViewSession.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/liquify_mesh.h"
#include "raster-engine/kernels/liquify_undo.h"

namespace brenlow {

class WexoLiquifySession : public WexoWarpViewSession {
 public:
  // Starts a session on `cols` x `rows` straight RGBA pixels (at least
  // cols * rows * 4 bytes) with the document rectangle in picture
  // coordinates. A mesh text for the same picture size keeps its grid; one
  // for another size is resampled; one that cannot be read is ignored. On
  // failure the previous session stays.
  bool begin(const std::uint8_t* rgba, std::size_t bytes, std::int32_t cols, std::int32_t rows, double canvasX,
             double canvasY, double canvasW, double canvasH, const std::string& meshText, std::string* error);
  bool isOpen() const;
  bool hasPicture() const override { return isOpen(); }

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
  // The overlays: the deformed mesh grid every `meshSpacing` picture pixels
  // (2 ... 1000), the freeze mask, and the document composite under the picture.
  bool showMesh() const { return show_mesh_; }
  void setShowMesh(bool on) { show_mesh_ = on; }
  bool showMask() const { return show_mask_; }
  void setShowMask(bool on) { show_mask_ = on; }
  bool showBackdrop() const { return show_backdrop_; }
  void setShowBackdrop(bool on) { show_backdrop_ = on; }
  double meshSpacing() const { return mesh_spacing_; }
  void setMeshSpacing(double spacing);
  // Straight RGBA of `width` x `height`, drawn stretched into canvas(); none
  // when the bytes are missing or too short.
  void setBackdrop(const std::uint8_t* rgba, std::size_t bytes, std::int32_t width, std::int32_t height);
  const std::vector<std::uint8_t>& backdrop() const { return backdrop_; }
  std::int32_t backdropWidth() const { return backdrop_w_; }
  std::int32_t backdropHeight() const { return backdrop_h_; }

  // The grid of the overlay over `area` (picture pixels): vertical, then
  // horizontal polylines in picture coordinates, each point moved against
  // the field so the lines follow the warped picture. The spacing doubles
  // until lines are at least 6 view points apart at the current zoom.
  using Polyline = std::vector<std::array<double, 2>>;
  std::vector<Polyline> meshLines(const photodoc::IRect& area) const;
  // The line spacing meshLines() uses at the current zoom.
  double meshLineSpacing() const;

  // The picture rectangle whose warped preview changed since the last call
  // (dabs, whole-mesh commands, undo, loads, a new session).
  photodoc::IRect takePreviewDamage();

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
  // The save panel's proposed name: the layer's name, or "Liquify", and ".msh".
  static std::string meshFileName(const std::string& layerName);
  // The commit's failure sentence; the prefix is added even when the message names Liquify.
  static std::string commitFailureText(const std::string& message);
  // Whether the dialog starts committing as a filter effect.
  static bool startsAsSmartFilter(bool hasEffectMesh, bool isGreyTarget) { return hasEffectMesh && !isGreyTarget; }
  // One undoable step; a mesh for another picture size is resampled.
  bool loadMeshFileData(const std::vector<std::uint8_t>& bytes, std::string* error);

  // The warped picture over `visible` (picture pixels), premultiplied RGBA
  // rows of `stride` bytes, bilinear with repeated edges.
  bool renderPreview(const photodoc::IRect& visible, std::uint8_t* out, std::int64_t stride, std::string* error) const;
  // The same at view resolution: the pixels of `viewRect` of a view showing
  // the picture at q * zoom + pan, the mesh sampled once per view pixel;
  // view pixels off the picture are transparent.
  bool renderPreviewView(const photodoc::IRect& viewRect, double zoom, double panX, double panY, std::uint8_t* out,
                         std::int64_t stride, std::string* error) const;

  const photodoc::liquify::Mesh& mesh() const { return mesh_; }
  const photodoc::IRect& canvas() const { return canvas_; }
  std::int32_t cols() const override { return cols_; }
  std::int32_t rows() const override { return rows_; }

 private:
  photodoc::liquify::Brush brush() const;
  photodoc::IRect picture_rect_of(const photodoc::IRect& nodes, float pad) const;
  float largest_displacement(const photodoc::IRect& nodes) const;
  void whole_mesh(void (*command)(photodoc::liquify::Mesh&, float), float amount);

  void damage(const photodoc::IRect& r) { damage_ = photodoc::unite(damage_, r); }
  void damage_all() { damage_ = {0, 0, rows_, cols_}; }

  std::vector<std::uint8_t> picture_;
  std::int32_t cols_ = 0, rows_ = 0;
  std::vector<std::uint8_t> backdrop_;
  std::int32_t backdrop_w_ = 0, backdrop_h_ = 0;
  photodoc::IRect damage_{};
  bool show_mesh_ = false, show_mask_ = true, show_backdrop_ = false;
  double mesh_spacing_ = 24;
  photodoc::IRect canvas_{};
  photodoc::liquify::Mesh mesh_;
  photodoc::liquify::StrokeUndo undo_;
  bool dirty_ = false;

  std::int32_t tool_ = photodoc::liquify::kForwardWarp;
  double brush_size_ = 150, density_ = 50, pressure_ = 100, rate_ = 80, reconstruct_amount_ = 100;

  bool stroking_ = false;
  double last_x_ = 0, last_y_ = 0, tablet_ = 1;
};

}  // namespace brenlow
