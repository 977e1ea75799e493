#pragma once

// Canvas Size and Crop: the canvas changes without resampling. The
// Background is cut or extended with fill values, alpha channels with 0;
// other layers, masks, the selection, smart objects and guides move. Also
// the rectangle-level steps other geometry operations share. Rectangles are
// in document pixels; main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc {
class DivuzDocument;
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// Offset (dy, dx) of the old image's top-left corner in the new canvas for
// an anchor (clamped into 0…8, read row by row on a 3 × 3 grid).
struct AnchorOffset {
  std::int32_t dy = 0;
  std::int32_t dx = 0;
};
AnchorOffset anchor_offset(std::int32_t anchor, std::int32_t old_rows, std::int32_t old_cols, std::int32_t new_rows,
                           std::int32_t new_cols);

bool resize_canvas(DivuzDocument& document, History& history, std::int64_t rows, std::int64_t cols,
                   std::int32_t anchor, const std::vector<std::uint8_t>& fill, std::string* error,
                   const StepFollower& follow = {});
// What a crop does with the pixels it leaves outside the new canvas.
enum class CroppedPixels : std::uint8_t {
  // The Crop command's: the Background is cut, every other layer keeps them.
  background_cut,
  // Every pixel layer is cut to the new canvas.
  deleted,
  // Every layer keeps them, the Background too: it becomes the ordinary
  // layer "Layer 0", so a later Canvas Size or move shows them again
  // (Bitmap and Indexed documents, which hold no other layer, cut it).
  kept,
};

// What the crop tool's options make of a crop besides the cut, in its step.
struct CropFinish {
  CroppedPixels pixels = CroppedPixels::background_cut;
  // Target size of the result in pixels, 0 for none: both give W × H, one
  // the other side in proportion.
  double width = 0;
  double height = 0;
  // Target resolution in pixels per inch, 0 keeping the document's; without
  // a size the printed size stays, the pixels resampled to it.
  double resolution = 0;
  Interp interp = Interp::Bicubic;
};

// The pixel size and resolution a rows × cols crop at `dpi` ends at.
struct CropTarget {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  double dpi = 0;
  // The size or the resolution is not the crop's: the step resamples.
  bool changes = false;
};
CropTarget crop_target(const CropFinish& finish, std::int32_t rows, std::int32_t cols, double dpi);

// With a finish that resamples, the result is resampled in the same step
// "Crop", which then may keep the whole canvas.
bool crop(DivuzDocument& document, History& history, const IRect& rect, const std::vector<std::uint8_t>& fill,
          std::string* error, const StepFollower& follow = {}, const CropFinish& finish = {});
// The in-place crop used as a mutation (by crop and Straighten); no step.
bool crop_mutate(DivuzDocument& document, const IRect& rect, const std::vector<std::uint8_t>& fill,
                 ExtraChanges& extra, std::string* error);

// One byte per colour plane: the fill vector's byte, else the mode's white.
std::vector<std::uint8_t> fill_values_for(const DivuzDocument& document, std::size_t count,
                                          const std::vector<std::uint8_t>& fill);

// A new plane of `to`'s size filled with `fill`, holding the part of
// `source` (lying at `from`) that overlaps `to`; empty when allocation fails.
Plane8 reframe_plane8(const Plane8& source, const IRect& from, const IRect& to, std::uint8_t fill);
Plane16 reframe_plane16(const Plane16& source, const IRect& from, const IRect& to, std::uint16_t fill);

// Reframes every plane of the layer (colour planes with their fill values,
// twins with fill × 257, alpha and its twin with 0). On allocation failure
// the error is `label` + ": allocation failed"; planes already replaced stay
// replaced.
bool reframe_layer_planes(PixelLayer& layer, const IRect& from, const IRect& to,
                          const std::vector<std::uint8_t>& fill_values, const char* label, std::string* error);

// Installs `plane` (lying at `rect`) as the selection, clipped to the canvas
// and trimmed to its non-zero bytes; fully opaque coverage becomes a plain
// rectangle. Takes the plane over.
void set_selection_plane(DivuzDocument& document, Plane8 plane, const IRect& rect);

}  // namespace photodoc::geometry_ops
