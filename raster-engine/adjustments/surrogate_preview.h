#pragma once

// Live previews of the adjustments: the part of a layer an adjustment would
// change is copied into stand-alone planes (a surrogate job, possibly
// downsampled to a pixel budget), and an adjustment runs on copies of those,
// blended by the selection mask as the committed adjustment would be.
// Nothing here opens a History step or writes to the document. Previews read
// the 8-bit planes only, also in 16-bit documents; Indexed documents preview
// through their colour table instead.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/adjustments/colour_runners.h"
#include "raster-engine/adjustments/table_road.h"
#include "raster-engine/document/divuz_document.h"

namespace photodoc::pixel_ops {

// Made on the main thread from the live document; afterwards it belongs to
// no document and may be read on any thread.
struct SurrogatePreviewJob {
  IRect rect;                   // document coordinates at full resolution; all zero: nothing to preview
  std::vector<Plane8> planes;   // colour planes over rect at `step`
  std::optional<Plane8> alpha;  // the layer's alpha over rect, when it has one
  std::optional<Plane8> mask;   // the selection mask over rect, when the preview must blend by it
  IRect layer_bounds;           // the layer's bounds when the job was made
  std::int32_t step = 1;        // sampling step; planes are ceil(h / step) x ceil(w / step)
};

// The job of the layer's edit scope, cut to `rect` unless that is empty.
// With max_pixels >= 1 and more pixels than that, the planes keep the top
// left sample of every step x step cell, step = ceil(sqrt(pixels /
// max_pixels)). all_planes: every colour plane of any mode but Indexed
// ("Indexed previews through its colour table"); otherwise the three planes
// of an RGB layer ("the surrogate preview is RGB-only", "the surrogate
// preview needs the three colour planes of an RGB layer"). A scope that
// comes out empty gives an empty job and true. Allocation failures: "could
// not allocate the preview planes" (mask, alpha).
bool make_surrogate_job(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                        std::int64_t max_pixels, bool all_planes, SurrogatePreviewJob* out, std::string* err = nullptr);
// make_surrogate_job with every colour plane.
bool arm_surrogate_job(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                       std::int64_t max_pixels, SurrogatePreviewJob* out, std::string* err = nullptr);

// A new zero-filled rows x cols plane whose (i, j) is the sample of
// `source` at row top + step i, column left + step j, both clamped to the
// source. False when it cannot be allocated.
bool extract_plane_rect(const Plane8& source, std::int32_t rows, std::int32_t cols, std::int32_t step, std::int32_t top,
                        std::int32_t left, Plane8* out);

// Runs `fn` on clones of the job's three planes, blended with the job's own
// planes by its mask. An empty job or one of fewer than three planes gives
// no planes and true. Fails with "could not clone the preview planes".
bool run_surrogate_job(const fast::ByteRowFn& fn, const SurrogatePreviewJob& job, std::vector<Plane8>* out,
                       std::string* err = nullptr);
// Clones every job plane and maps plane i through tables[i] when that holds
// exactly 256 bytes (blended by the mask); other planes stay plain copies.
bool run_plane_tables_preview(const std::vector<std::vector<std::uint8_t>>& tables, const SurrogatePreviewJob& job,
                              std::vector<Plane8>* out, std::string* err = nullptr);

// Full-resolution preview of `rect` (empty: the whole edit scope) in one
// call: the three planes adjusted by `fn` and blended by the selection
// mask, and the layer's alpha there. An empty scope gives empty outputs and
// true. Fails as make_surrogate_job does for three planes.
bool rgb_fn_preview(const DivuzDocument& document, std::uint64_t layer_id, const fast::ByteRowFn& fn, const IRect& rect,
                    IRect* out_rect, std::vector<Plane8>* out_planes, std::optional<Plane8>* out_alpha,
                    std::string* err = nullptr);
// rgb_fn_preview through three tables; identity tables give empty outputs,
// documents other than RGB fail with "the LUT surrogate preview is RGB-only".
bool rgb_lut_preview(const DivuzDocument& document, std::uint64_t layer_id, const TableSet& tables, const IRect& rect,
                     IRect* out_rect, std::vector<Plane8>* out_planes, std::optional<Plane8>* out_alpha,
                     std::string* err = nullptr);

}  // namespace photodoc::pixel_ops

namespace photodoc {

// make_surrogate_job with the three RGB planes.
bool extract_layer_rect(const DivuzDocument& document, std::uint64_t layer_id, const IRect& rect,
                        std::int64_t max_pixels, pixel_ops::SurrogatePreviewJob* out, std::string* err = nullptr);

}  // namespace photodoc
