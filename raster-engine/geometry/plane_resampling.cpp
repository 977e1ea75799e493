/*
 * Resizes whole 8- and 16-bit planes, either in place or from a const source into another plane.
 * Empty and same-size planes are settled first; the rest go through one shared template that
 * builds the result in a fresh plane and hands it to the kernels in photodoc::fast. The target is
 * replaced only once that has succeeded, so on failure it keeps its content and the reason goes to
 * `error`.
 */
#include "raster-engine/geometry/plane_resampling.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/plane_resample.h"

namespace photodoc::geometry_ops {

namespace {

// The resampler sets every sample of its destination: the block is not
// cleared first, only the spare bytes at row ends are.
Plane8 new_like(const Plane8& plane, std::int32_t rows, std::int32_t cols) {
  Plane8 out = Plane8::allocate_unwritten(rows, cols, plane.channels);
  // A failed allocation has no rows to touch; it is returned as it is and resample_into reports
  // it.
  if (out.has_data())
    for (std::int32_t r = 0; r < rows; ++r) out.row_to_write(r);
  return out;
}
// The unnamed source only selects this overload, so resample_into can call new_like for either
// plane type.
Plane16 new_like(const Plane16&, std::int32_t rows, std::int32_t cols) { return Plane16::allocate(rows, cols, 0); }

// The resampler takes the column kind first, so horizontal precedes vertical here. Both are plain
// integers, and a swap would compile unnoticed.
bool run(const Plane8& source, Plane8& destination, SamplingKinds kinds) {
  const fast::View8 out = fast::to_view(destination);
  return fast::resample_u8(fast::as_const(fast::to_view(source)), out, kinds.horizontal, kinds.vertical);
}
bool run(const Plane16& source, Plane16& destination, SamplingKinds kinds) {
  const fast::View16 out = fast::to_view(destination);
  return fast::resample_u16(fast::as_const(fast::to_view(source)), out, kinds.horizontal, kinds.vertical);
}

// The rows x cols resampling of a source with data, of another size, into `out`.
template <typename PlaneT>
bool resample_into(const PlaneT& source, PlaneT& out, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                   std::string* error) {
  // Only the target width is limited here, and only when resampling is needed: planes already of
  // the right size never reach this check.
  if (cols > kMaxDocumentWidth) {
    set_error(error, "resample: plane wider than 30720 px");
    return false;
  }
  // A size below 1 yields an empty plane, so the single test below catches both bad sizes and
  // failed allocations and the message tells them apart.
  PlaneT resampled = rows > 0 && cols > 0 ? new_like(source, rows, cols) : PlaneT{};
  if (!resampled.has_data()) {
    set_error(error, rows > 0 && cols > 0 ? "resample: allocation failed" : "resample: bad plane");
    return false;
  }
  if (!run(source, resampled, kinds)) {
    set_error(error, "resample: bad plane");
    return false;
  }
  // `source` and `out` are the same object when called from resample_plane, so `out` may be
  // replaced only after the kernels have finished reading.
  out = std::move(resampled);
  return true;
}

template <typename PlaneT>
bool resample_plane(PlaneT& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds, std::string* error) {
  if (!plane.has_data() || (plane.rows == rows && plane.cols == cols)) return true;
  return resample_into(plane, plane, rows, cols, kinds, error);
}

template <typename PlaneT>
bool resample_plane_from(const PlaneT& source, PlaneT& out, std::int32_t rows, std::int32_t cols,
                         SamplingKinds kinds, std::string* error) {
  // An empty source is not an error: the target is emptied to match, whatever size was asked for.
  if (!source.has_data()) {
    out = PlaneT{};
    return true;
  }
  if (source.rows != rows || source.cols != cols) return resample_into(source, out, rows, cols, kinds, error);
  // At equal size no filter runs, so samples pass through unaltered. The clone is checked before
  // the move, leaving `out` as it was if allocation fails.
  PlaneT copy = source.clone();
  if (!copy.has_data()) {
    set_error(error, "resample: allocation failed");
    return false;
  }
  out = std::move(copy);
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

bool resample_plane8_from(const Plane8& source, Plane8& out, std::int32_t rows, std::int32_t cols,
                          SamplingKinds kinds, std::string* error) {
  return resample_plane_from(source, out, rows, cols, kinds, error);
}

bool resample_plane16_from(const Plane16& source, Plane16& out, std::int32_t rows, std::int32_t cols,
                           SamplingKinds kinds, std::string* error) {
  return resample_plane_from(source, out, rows, cols, kinds, error);
}

}  // namespace photodoc::geometry_ops
