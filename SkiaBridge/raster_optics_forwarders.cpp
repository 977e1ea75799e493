// The optics commands: thin forwarders to OpticsJob, which keeps no state of
// its own and so is made per call.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/optics_job.h"
#include "SkiaBridge/raster-facade/print_composites.h"

namespace skiabridge {

// The foundAngle and error pointers are passed on unchecked, as are those of the calls below, so
// what a null means is settled in the job.
bool WexoDivuzModel::opticsStraighten(double maxAngle, double minConfidence, double* foundAngle,
                                      std::string* error) {
  return OpticsJob(*this).straighten(maxAngle, minConfidence, foundAngle, error);
}

// This query and the next ask static functions of OpticsJob about the document, so no job is built
// around the model.
bool WexoDivuzModel::opticsCanStraighten() const { return OpticsJob::hasStructure(divuzDocument()); }

std::vector<std::uint64_t> WexoDivuzModel::opticsDefaultLayerIds() const {
  return OpticsJob::defaultLayerIds(divuzDocument());
}

std::int64_t WexoDivuzModel::opticsAutoAlignLayers(const std::vector<std::uint64_t>& ids, double maxShiftPct,
                                                   double minRatio, std::string* error) {
  return OpticsJob(*this).autoAlign(ids, maxShiftPct, minRatio, error);
}

std::uint64_t WexoDivuzModel::opticsFocusStackLayers(const std::vector<std::uint64_t>& ids, bool align,
                                                     std::int64_t sharpnessRadius, double contrast,
                                                     std::string* error) {
  return OpticsJob(*this).focusStack(ids, align, sharpnessRadius, contrast, error);
}

// Unlike its neighbours, this goes through printing() and not OpticsJob. The pixels come back by
// value and their size through the two pointers, so a caller needs both to read the rows.
std::vector<std::uint8_t> WexoDivuzModel::compositeRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                                  std::int32_t* outHeight) const {
  return printing().compositeRGBAWithMaxDim(maxDim, outWidth, outHeight);
}

}  // namespace skiabridge
