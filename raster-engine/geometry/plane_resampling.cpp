#include "raster-engine/geometry/plane_resampling.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/plane_resample.h"

namespace photodoc::geometry_ops {

namespace {

Plane8 new_like(const Plane8& plane, std::int32_t rows, std::int32_t cols) {
  return Plane8::allocate(rows, cols, 0, plane.channels);
}
Plane16 new_like(const Plane16&, std::int32_t rows, std::int32_t cols) { return Plane16::allocate(rows, cols, 0); }

bool run(const Plane8& source, Plane8& destination, SamplingKinds kinds) {
  const fast::View8 out = fast::to_view(destination);
  return fast::resample_u8(fast::as_const(fast::to_view(source)), out, kinds.horizontal, kinds.vertical);
}
bool run(const Plane16& source, Plane16& destination, SamplingKinds kinds) {
  const fast::View16 out = fast::to_view(destination);
  return fast::resample_u16(fast::as_const(fast::to_view(source)), out, kinds.horizontal, kinds.vertical);
}

template <typename PlaneT>
bool resample_plane(PlaneT& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds, std::string* error) {
  if (!plane.has_data() || (plane.rows == rows && plane.cols == cols)) return true;
  if (cols > kMaxDocumentWidth) {
    set_error(error, "resample: plane wider than 30720 px");
    return false;
  }
  PlaneT resampled = rows > 0 && cols > 0 ? new_like(plane, rows, cols) : PlaneT{};
  if (!resampled.has_data()) {
    set_error(error, rows > 0 && cols > 0 ? "resample: allocation failed" : "resample: bad plane");
    return false;
  }
  if (!run(plane, resampled, kinds)) {
    set_error(error, "resample: bad plane");
    return false;
  }
  plane = std::move(resampled);
  return true;
}

}  // namespace

bool resample_plane8(Plane8& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds, std::string* error) {
  return resample_plane(plane, rows, cols, kinds, error);
}

bool resample_plane16(Plane16& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                      std::string* error) {
  return resample_plane(plane, rows, cols, kinds, error);
}

bool proxy_from_twin(const Plane16& twin, Plane8& plane) {
  if (!twin.has_data()) return false;
  Plane8 proxy = Plane8::allocate(twin.rows, twin.cols, 0, plane.channels);
  if (!proxy.has_data()) return false;
  narrow_rect(twin, proxy, {0, 0, twin.rows, twin.cols});
  plane = std::move(proxy);
  return true;
}

}  // namespace photodoc::geometry_ops
