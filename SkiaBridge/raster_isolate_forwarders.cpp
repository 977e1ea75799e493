// The AI subject mask commands: thin forwarders to IsolateMasksJob, which
// keeps no state of its own and so is made per call.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/isolate_masks_job.h"

namespace skiabridge {

// The job is built on a non-const model, hence the const_cast in a const method. The temporary job
// lives only until the end of the statement, which is enough because the points are returned by
// value.
std::vector<photodoc::PromptPoint> WexoDivuzModel::isolatePromptPoints(std::int64_t maxForeground,
                                                                       std::int64_t maxBackground) const {
  return IsolateMasksJob(const_cast<WexoDivuzModel&>(*this)).promptPoints(maxForeground, maxBackground);
}

// Needs the same const_cast as isolatePromptPoints, as the job has one constructor argument for
// reading and changing alike.
double WexoDivuzModel::selectionOverlapWithMaskBytes(const std::string& mask, std::int64_t width,
                                                     std::int64_t height) const {
  return IsolateMasksJob(const_cast<WexoDivuzModel&>(*this)).selectionOverlap(mask, width, height);
}

// Not const, unlike the two queries above, so the model is handed over without a cast. `output`
// and `combine` go through as plain integers, with no check here.
bool WexoDivuzModel::isolateWithMaskBytes(const std::string& mask, std::int64_t width, std::int64_t height,
                                          std::int64_t refineRadius, bool invert, std::int64_t output,
                                          std::int64_t combine, std::string* error) {
  return IsolateMasksJob(*this).isolate(mask, width, height, refineRadius, invert, output, combine, error);
}

// A static call: it works on the arguments alone and needs no open document.
std::optional<std::string> WexoDivuzModel::removeObjectExpandMaskBytes(const std::string& mask, std::int64_t width,
                                                                       std::int64_t height, std::int64_t radius,
                                                                       std::string* error) {
  return IsolateMasksJob::expandMask(mask, width, height, radius, error);
}

// Static as well. `rgba` travels by non-const reference, so the job works on the caller's own
// buffer, and the bool is the only thing returned.
bool WexoDivuzModel::removeObjectFeatherPatchRGBA(std::string& rgba, std::int64_t width, std::int64_t height,
                                                  std::int64_t bytesPerRow, std::int64_t radius, std::string* error) {
  return IsolateMasksJob::featherPatch(rgba, width, height, bytesPerRow, radius, error);
}

}  // namespace skiabridge
