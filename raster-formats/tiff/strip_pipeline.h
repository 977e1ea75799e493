#pragma once

// Strips of an image made on the worker pool and handed over in file order
// on the calling thread, at most `slots` of them made ahead of the one being
// handed over. A slot's buffers serve every strip that comes to it, so the
// memory in flight is a few strips whatever the image's height, and the
// writer never waits for a whole batch.

#include <cstdint>
#include <functional>

#include "raster-formats/bytes/byte_writing.h"

namespace phototiff {

// Makes strip `strip` into slot `slot`; `scratch` belongs to the thread
// running it and lives across its strips. False stops the pipeline.
using MakeStrip = std::function<bool(std::int32_t strip, std::int32_t slot, Bytes& scratch)>;
// Takes strip `strip` from slot `slot`, on the calling thread, in order.
using HandStrip = std::function<bool(std::int32_t strip, std::int32_t slot)>;

// True when every strip was made and handed over; stops at the first false
// (or an exception out of `make`) and returns false once the strips in
// progress are done. At most `threads` threads make strips, the calling one
// among them, and no more pool threads than the slots less one.
bool run_strip_pipeline(std::int32_t strips, std::int32_t slots, std::int32_t threads, const MakeStrip& make,
                        const HandStrip& hand);

}  // namespace phototiff
