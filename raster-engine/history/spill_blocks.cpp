/*
 * Turns raw byte blocks and whole pixel planes into sink records and back. A plane goes out as a
 * small header block and then its samples; the readers follow the same order and check the
 * header's numbers and the sample record's length before they ask the source for memory. Data is
 * handed to the sink by pointer, and spill_write_block closes its record before it returns, so a
 * header on the caller's stack lives long enough for a sink that queues pointers.
 */
#include "raster-engine/history/spill_blocks.h"

#include <cstring>

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

// Bounds the columns but not the rows. As both are positive 32-bit numbers, their 64-bit product
// below cannot overflow, even doubled for 16-bit samples.
bool valid_plane_size(std::int32_t rows, std::int32_t cols) {
  return rows >= 1 && cols >= 1 && cols <= plane_ops::kMaxPlaneCols;
}

}  // namespace

bool spill_write_block(SpillSink& sink, const void* data, std::uint64_t size) {
  return sink.begin_record(size) && sink.write(data, size) && sink.end_record();
}

bool unspill_read_bytes(SpillSource& source, std::vector<std::uint8_t>& bytes, std::int64_t expected) {
  std::uint64_t length = 0;
  if (!source.begin_record(&length)) return false;
  if (expected != -1 && length != static_cast<std::uint64_t>(expected)) return false;
  bytes.resize(static_cast<std::size_t>(length));
  return source.read(bytes.data(), length) && source.end_record();
}

bool unspill_read_exact(SpillSource& source, void* destination, std::uint64_t size) {
  std::uint64_t length = 0;
  if (!source.begin_record(&length) || length != size) return false;
  return source.read(destination, size) && source.end_record();
}

bool spill_write_plane8(SpillSink& sink, const Plane8& plane) {
  const bool has = plane.has_data();
  const std::int32_t header[3] = {has ? plane.rows : 0, has ? plane.cols : 0, has ? plane.channels : 1};
  if (!spill_write_block(sink, header, sizeof header)) return false;
  if (!has) return true;
  const auto cols = static_cast<std::uint64_t>(plane.cols);
  const std::uint64_t total = static_cast<std::uint64_t>(plane.rows) * cols;
  if (!sink.begin_record(total)) return false;
  // Padding stays out of the record: 10 columns with a stride of 16 go out as rows of 10 bytes,
  // the same bytes a single write gives when stride and columns agree.
  if (plane.stride == plane.cols) {
    if (!sink.write(plane.data, total)) return false;
  } else {
    for (std::int32_t r = 0; r < plane.rows; ++r)
      if (!sink.write(plane.row(r), cols)) return false;
  }
  return sink.end_record();
}

bool unspill_read_plane8(SpillSource& source, Plane8& plane) {
  std::int32_t header[3] = {};
  if (!unspill_read_exact(source, header, sizeof header)) return false;
  const auto [rows, cols, channels] = header;
  // Zero rows and columns stand for a plane without data; no sample block follows, so none may be
  // asked for here.
  if (rows == 0 && cols == 0) {
    plane = Plane8();
    return true;
  }
  if (!valid_plane_size(rows, cols) || channels < 1) return false;
  // The sample block's length is checked before anything is allocated for it.
  std::uint64_t length = 0;
  const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  if (!source.begin_record(&length) || length != total) return false;
  // The source chooses this plane's stride, which need not be the one it had when written, so the
  // way to read is chosen afresh below.
  Plane8 fresh = source.plane8(rows, cols, channels);
  if (!fresh.has_data()) return false;
  const bool read = fresh.stride == cols ? source.read(fresh.data, total)
                                         : source.read_rows(fresh.data, static_cast<std::uint64_t>(cols),
                                                            static_cast<std::uint64_t>(fresh.stride),
                                                            static_cast<std::uint64_t>(rows));
  if (!read || !source.end_record()) return false;
  plane = std::move(fresh);
  return true;
}

bool spill_write_plane16(SpillSink& sink, const Plane16& plane) {
  const bool has = plane.has_data();
  const std::int32_t header[2] = {has ? plane.rows : 0, has ? plane.cols : 0};
  if (!spill_write_block(sink, header, sizeof header)) return false;
  if (!has) return true;
  // One write covers all samples, which relies on rows lying in plane.data without padding; the
  // reader expects exactly rows * cols * 2 bytes, 24 for a 3 x 4 plane.
  return spill_write_block(sink, plane.data, plane.sample_count() * sizeof(std::uint16_t));
}

bool unspill_read_plane16(SpillSource& source, Plane16& plane) {
  std::int32_t header[2] = {};
  if (!unspill_read_exact(source, header, sizeof header)) return false;
  const auto [rows, cols] = header;
  if (rows == 0 && cols == 0) {
    plane = Plane16();
    return true;
  }
  if (!valid_plane_size(rows, cols)) return false;
  std::uint64_t length = 0;
  const std::uint64_t total = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) * 2;
  if (!source.begin_record(&length) || length != total) return false;
  Plane16 fresh = source.plane16(rows, cols);
  if (!fresh.has_data()) return false;
  if (!source.read(fresh.data, total) || !source.end_record()) return false;
  plane = std::move(fresh);
  return true;
}

}  // namespace photodoc
