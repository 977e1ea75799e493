#pragma once

// Blocks and planes as change records write them to spill files. A block is
// one sink record; every routine returns false as soon as a sink or source
// call fails. Plane readers leave their destination untouched on failure.

#include <cstdint>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

bool spill_write_block(SpillSink& sink, const void* data, std::uint64_t size);
// Reads one block into `bytes` (resized to its length); `expected` other
// than -1 must equal that length. `bytes` may be resized even on failure.
bool unspill_read_bytes(SpillSource& source, std::vector<std::uint8_t>& bytes, std::int64_t expected = -1);
// Reads one block that must be exactly `size` bytes.
bool unspill_read_exact(SpillSource& source, void* destination, std::uint64_t size);

// Two blocks: {i32 rows, i32 cols, i32 channels}, then the samples without
// stride padding (absent for a plane without data, written as 0, 0, 1).
bool spill_write_plane8(SpillSink& sink, const Plane8& plane);
bool unspill_read_plane8(SpillSource& source, Plane8& plane);
// Two blocks: {i32 rows, i32 cols}, then rows x cols 16-bit samples.
bool spill_write_plane16(SpillSink& sink, const Plane16& plane);
bool unspill_read_plane16(SpillSource& source, Plane16& plane);

}  // namespace photodoc
