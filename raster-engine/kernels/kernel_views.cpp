/*
 * Converts between the plane types and the kernels' views, and holds the shared check of views and
 * rect. The conversions copy only pointer and sizes, so a view is usable only while its plane's
 * samples live. They report no errors: a bad plane becomes a view that fails valid(), which the
 * check then refuses.
 */
#include "raster-engine/kernels/kernel_views.h"

#include <limits>

#include "raster-engine/compositor/set_error.h"

namespace photodoc::fast {

View8 to_view(const PlaneRef8& plane) {
  View8 v{plane.data, plane.cols, plane.rows, 0};
  // A stride that a view cannot hold leaves the view invalid.
  v.stride = plane.stride >= 0 && plane.stride <= std::numeric_limits<std::int32_t>::max()
                 ? static_cast<std::int32_t>(plane.stride)
                 : -1;
  return v;
}

View8 to_view(const Plane8& plane) { return {plane.data, plane.cols, plane.rows, plane.stride}; }

// The column count doubles as the stride, as the rows of a 16-bit plane are read without padding.
View16 to_view(const Plane16& plane) { return {plane.data, plane.cols, plane.rows, plane.cols}; }

PlaneRef8 to_ref(Plane8& plane) { return {plane.data, plane.rows, plane.cols, plane.stride}; }

namespace {

template <typename View>
bool check(const View& source, const View& destination, const IRect& rect, std::string* error) {
  if (!source.valid() || !destination.valid()) {
    set_error(error, "invalid plane view");
    return false;
  }
  // The rect's edges are compared directly, so no width or height is computed from a rect that may
  // be out of range.
  if (rect.empty() || rect.top < 0 || rect.left < 0 || rect.bottom > source.rows || rect.right > source.cols) {
    set_error(error, "the filter rect is not inside the source plane");
    return false;
  }
  if (destination.rows < rect.height() || destination.cols < rect.width()) {
    set_error(error, "the destination plane is smaller than the filter rect");
    return false;
  }
  return true;
}

}  // namespace

bool check_views(const View8& source, const View8& destination, const IRect& rect, std::string* error) {
  return check(source, destination, rect, error);
}

bool check_views16(const View16& source, const View16& destination, const IRect& rect, std::string* error) {
  return check(source, destination, rect, error);
}

}  // namespace photodoc::fast
