// The Liquify window's facade calls: thin forwarders to LiquifyJob, which
// keeps no state of its own and so is made per call.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/liquify_job.h"

namespace skiabridge {

std::shared_ptr<const WexoLiquifySource> WexoDivuzModel::liquifySource(std::string* error) {
  return LiquifyJob(*this).source(error);
}

std::vector<std::uint8_t> WexoDivuzModel::liquifyBackdropRGBA(std::int32_t* width, std::int32_t* height) {
  return LiquifyJob(*this).backdropRGBA(width, height);
}

bool WexoDivuzModel::liquifyCommitMesh(const std::string& mesh, bool asSmartFilter, std::string* error) {
  return LiquifyJob(*this).commitMesh(mesh, asSmartFilter, error);
}

}  // namespace skiabridge
