#pragma once

// The hooks the application installs into the compositor, shared by the
// threads that read them.

#include <mutex>

#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/raster_compositor.h"

namespace photodoc {

struct CompositorHooks {
  std::mutex mutex;
  AdjustmentFilterBuilder adjustment;
  AdjustmentPlanesBuilder adjustment_planes;
  smart_object::Rasterizer rasterizer;
  VectorMaskPathFn vector_mask;
};

CompositorHooks& compositor_hooks();

}  // namespace photodoc
