#pragma once

// The frame every whole-document geometry operation runs in (Image Size,
// Canvas Size, Crop, Flip, the turns, Rotate, Straighten): snapshot, mutate
// in place, then either one labelled History step or the document exactly
// as it was. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/history/raster_change.h"
#include "vector-engine/geometry/mat3.h"

namespace photodoc {
class DivuzDocument;
class DocumentGeometryChange;
struct GeometryScope;
class History;
class PixelTx;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// The resampling choice of the document operations; values above 4 act as
// Automatic.
enum class Interp : std::uint8_t {
  NearestNeighbor = 0,
  Bilinear = 1,
  Bicubic = 2,
  Automatic = 3,
  Lanczos = 4,
};

// "Nearest Neighbor", "Bilinear", "Bicubic", "Automatic", "Lanczos";
// "Automatic" above 4.
const char* interp_name(Interp interp);

// Records a mutation adds beside the snapshot (smart-object placements);
// each has already been applied to the document when it is listed.
using ExtraChanges = std::vector<std::unique_ptr<RasterChange>>;

// Mutates the document in place; may write a sentence on failure.
using GeometryMutation = std::function<bool(std::string& message)>;

// Moves what the document holds beside its planes and the engine does not
// own (the paths scene) by `map`, the step's map of document pixels before
// to after (x right, y down); `old_canvas` is {0, 0, rows, cols} before. It
// runs inside the open step once the mutation succeeded and adds its
// records to `tx`; false, with a sentence, puts the whole document back and
// leaves no step.
using StepFollower =
    std::function<bool(const svgscene::Mat3& map, const IRect& old_canvas, PixelTx& tx, std::string& message)>;

// A follower with the map of the step it follows; no follower, nothing runs.
struct FollowStep {
  StepFollower follower;
  svgscene::Mat3 map;
};

// 1 to 32767 rows, 1 to 30720 columns.
bool check_canvas_limits(std::int64_t rows, std::int64_t cols, std::string* error);

// Runs `mutate` as one History step labelled `label`. On failure the extra
// changes are taken back and destroyed, the document, its resolution and
// its guides are restored, and no step exists. The follower, if any, runs
// last inside the step.
bool run_geometry_step(DivuzDocument& document, History& history, const char* label, const GeometryMutation& mutate,
                       std::string* error, ExtraChanges* extra = nullptr, const FollowStep& follow = {});

// As run_geometry_step, but the undo holds only the planes `scope` names:
// for an edit that merely moves the others.
bool run_scoped_geometry_step(DivuzDocument& document, History& history, const char* label,
                              const GeometryScope& scope, const GeometryMutation& mutate, std::string* error,
                              ExtraChanges* extra = nullptr, const FollowStep& follow = {});

// Runs `move_selection`, which moves the document's selection as the step
// moves the picture, once more with the selection remembered for Reselect
// standing in for the live one, and lists the record of that move in
// `extra`. True, nothing done, without a remembered selection; on failure
// the remembered selection is as it was.
bool follow_remembered_selection(DivuzDocument& document, ExtraChanges& extra,
                                 const std::function<bool()>& move_selection);

// Mutates a document whose planes were taken into `before`
// (DocumentGeometryChange::take_before), writing every plane anew.
using TakingMutation = std::function<bool(const DocumentGeometryChange& before, std::string& message)>;

// As run_geometry_step, but the step's record takes the document's planes
// instead of copying them, so the edit never holds them twice. Documents
// whose planes cannot all be taken run `copying` on the copying road.
// `finish`, when given, makes what `mutate` left for later once the step's
// record is written to its spill file (when the History spills and the
// step is worth it); its failure takes the whole step back.
bool run_taking_geometry_step(DivuzDocument& document, History& history, const char* label,
                              const TakingMutation& mutate, const GeometryMutation& copying, std::string* error,
                              ExtraChanges* extra = nullptr, const FollowStep& follow = {},
                              const GeometryMutation& finish = {});

// Makes the proxies of the layers (by id) whose twins a taking mutation made
// alone, from those twins; the finish of run_taking_geometry_step.
bool narrow_twins_of(DivuzDocument& document, const std::vector<std::uint64_t>& layers, std::string& message);

}  // namespace photodoc::geometry_ops
