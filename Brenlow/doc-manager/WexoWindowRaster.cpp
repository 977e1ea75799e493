/*
 * Holds the window's raster session as a shared reference; setting another releases this window's
 * hold on the previous one.
 */
#include "Brenlow/doc-manager/WexoWindowRaster.h"

#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

WexoWindowRaster::WexoWindowRaster() = default;
WexoWindowRaster::~WexoWindowRaster() = default;

void WexoWindowRaster::set_divuz_model(std::shared_ptr<skiabridge::RasterSession> model) {
  divuz_model_ = std::move(model);
}

}  // namespace brenlow
