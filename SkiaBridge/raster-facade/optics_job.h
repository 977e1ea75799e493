#pragma once

// The raster facade's optics commands: Straighten (measure the tilt of the
// dominant edge, then rotate and crop as one step), Auto-Align Layers (move
// layers by whole pixels onto the first) and Focus Stacking (fuse frames
// into a new layer), plus the layer samplers and the pairwise alignment they
// share. Each command changes the document in at most one History step and
// leaves it untouched when it fails. Main thread only; the job reaches the
// document only through the session.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/plane_f.h"

namespace photodoc {
class DivuzDocument;
class PixelLayer;
}  // namespace photodoc

namespace skiabridge {

class RasterSession;

// An owning float plane, rows back to back (views have stride = width).
struct OpticsPlane {
  std::vector<float> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Zero-filled; false when a side is not positive or memory runs out.
  bool allocate(std::int32_t w, std::int32_t h);
  photodoc::fast::ConstPlaneF view() const { return {pixels.data(), width, height, width}; }
  photodoc::fast::PlaneF plane() { return {pixels.data(), width, height, width}; }
};

// Mean of the colour channels over `rect`, 0..1; outside the layer the mean
// of what was read inside (0.5 when nothing was).
bool layer_gray_window(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, OpticsPlane& out);
// One channel over `rect` as if the layer were moved by (dx, dy), extended by
// its edge pixels, 0..1. Reads the 16-bit twin when the layer has a current one.
bool layer_channel_window(const photodoc::PixelLayer& layer, std::int32_t channel, const photodoc::IRect& rect,
                          std::int32_t dx, std::int32_t dy, OpticsPlane& out);
// Mean of each factor x factor block; false when a side would be 3 or less.
bool box_reduce(const photodoc::fast::ConstPlaneF& view, std::int32_t factor, OpticsPlane& out);
// layer_gray_window then box_reduce, the same numbers without the full-size
// plane.
bool layer_gray_reduced(const photodoc::PixelLayer& layer, const photodoc::IRect& rect, std::int32_t factor,
                        OpticsPlane& out);
// The whole-pixel move that lays `moving` over `reference` within `area`,
// coarse on at most 1024 px, refined at full size. False only when sampling
// or the coarse correlation fails; an unsure peak gives (0, 0) and true.
bool optics_align_pair(const photodoc::PixelLayer& reference, const photodoc::PixelLayer& moving,
                       const photodoc::IRect& area, std::int32_t* dx, std::int32_t* dy, double* ratio,
                       double maxShift, double minRatio);
// The layers named by `ids` (fewer than two: the visible root pixel layers),
// skipping what is not a pixel layer with colour planes; at least two.
bool optics_collect_layers(const photodoc::DivuzDocument& document, const std::vector<std::uint64_t>& ids,
                           std::vector<const photodoc::PixelLayer*>& layers, std::string* error,
                           const std::string& label);

// Working bytes of a focus stack: frames' gray planes, weights, one channel
// of every frame and the output.
double focus_stack_working_bytes(std::size_t frames, std::int32_t width, std::int32_t height);

class OpticsJob {
 public:
  // `session` outlives the job.
  explicit OpticsJob(RasterSession& session) : session_(session) {}
  OpticsJob(const OpticsJob&) = delete;
  OpticsJob& operator=(const OpticsJob&) = delete;

  // False for a picture without any structure (every visible pixel layer
  // uniform), where no edge can ever be found; stops at the first change.
  static bool hasStructure(const photodoc::DivuzDocument* document);
  // maxAngle outside (0, 45] means 15, minConfidence <= 0 means 0.25.
  bool straighten(double maxAngle, double minConfidence, double* foundAngle, std::string* error);
  // Visible root pixel layers, bottom first; none without a document.
  static std::vector<std::uint64_t> defaultLayerIds(const photodoc::DivuzDocument* document);
  // Layers moved, 0 when none had to, -1 on failure.
  std::int64_t autoAlign(const std::vector<std::uint64_t>& ids, double maxShiftPct, double minRatio,
                         std::string* error);
  // The new layer's id, 0 on failure.
  std::uint64_t focusStack(const std::vector<std::uint64_t>& ids, bool align, std::int64_t sharpnessRadius,
                           double contrast, std::string* error);

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
