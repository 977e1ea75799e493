#pragma once

// The raster facade's side of the AI subject commands: prompt points from
// the selection, the overlap of the selection with a server mask, a subject
// mask turned into layers, a layer mask or the selection (one History step
// "Isolate Background"), and the two buffer operations of Remove Object
// (growing a selection mask, feathering a patch's edge). Sizes that callers
// claim are checked in 64 bits before anything is allocated. Keeps no
// state: made per call. Main thread for the document operations; the
// static ones touch no document.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/filters/subject_masks.h"

namespace skiabridge {

class RasterSession;

class IsolateMasksJob {
 public:
  explicit IsolateMasksJob(RasterSession& session) : session_(session) {}

  // Empty without a document or selection; negative maxima count as 0.
  std::vector<photodoc::PromptPoint> promptPoints(std::int64_t maxForeground, std::int64_t maxBackground) const;
  // Intersection over union with the selection; 0 unless the mask is the
  // picture's size and the data holds it.
  double selectionOverlap(const std::string& mask, std::int64_t width, std::int64_t height) const;
  // output 0 group, 1 subject layer, 2 layer mask, 3 selection (combined by
  // `combine`); other values mean 0. radius 0…20, 0 without refinement.
  bool isolate(const std::string& mask, std::int64_t width, std::int64_t height, std::int64_t refineRadius,
               bool invert, std::int64_t output, std::int64_t combine, std::string* error);

  // A grown copy of the mask; none with a sentence.
  static std::optional<std::string> expandMask(const std::string& mask, std::int64_t width, std::int64_t height,
                                               std::int64_t radius, std::string* error);
  // In place on premultiplied RGBA.
  static bool featherPatch(std::string& rgba, std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
                           std::int64_t radius, std::string* error);

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
