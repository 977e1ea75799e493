#pragma once

// Non-owning views of one channel plane, as the CPU kernels take them, and
// the one validation every kernel starts with.
//
// Kernel calling convention: (source view, destination view, rect, typed
// parameters, std::string* error) -> bool. The rect is in source
// coordinates; the destination is rect-sized, so source sample (r, c) lands
// on destination sample (r - rect.top, c - rect.left). A kernel checks its
// views and rect, then its parameters, and writes nothing when a check fails.

#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc::fast {

// Sample (r, c) is data[r * stride + c]; stride counts samples, not bytes.
// Valid when data is set, cols > 0, rows > 0 and stride >= cols.
template <typename Sample>
struct PlaneView {
  Sample* data = nullptr;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int32_t stride = 0;

  bool valid() const { return data != nullptr && cols > 0 && rows > 0 && stride >= cols; }
  Sample* row(std::int32_t r) const { return data + static_cast<std::int64_t>(r) * stride; }
};

using View8 = PlaneView<std::uint8_t>;
using View16 = PlaneView<std::uint16_t>;

// A whole 8-bit plane as the colour engine hands it over; rows come before
// cols here (the opposite of a view) and the stride is 64-bit.
struct PlaneRef8 {
  std::uint8_t* data = nullptr;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int64_t stride = 0;

  bool usable() const { return data != nullptr && rows > 0 && cols > 0 && stride >= cols; }
  std::uint8_t* row(std::int32_t r) const { return data + static_cast<std::int64_t>(r) * stride; }
};

// The view over the same samples; an unusable plane gives an invalid view.
View8 to_view(const PlaneRef8& plane);
// Views over whole document planes; a plane without data gives an invalid view.
View8 to_view(const Plane8& plane);
View16 to_view(const Plane16& plane);
// A whole document plane as the colour engine takes it; empty stays unusable.
PlaneRef8 to_ref(Plane8& plane);

// Both views valid ("invalid plane view"), the rect non-empty and inside the
// source ("the filter rect is not inside the source plane"), the destination
// at least rect-sized ("the destination plane is smaller than the filter
// rect"); checked in that order.
bool check_views(const View8& source, const View8& destination, const IRect& rect, std::string* error);
bool check_views16(const View16& source, const View16& destination, const IRect& rect, std::string* error);

// One name for both depths, for kernels written once over the sample type.
inline bool check_views(const View16& source, const View16& destination, const IRect& rect, std::string* error) {
  return check_views16(source, destination, rect, error);
}

}  // namespace photodoc::fast
