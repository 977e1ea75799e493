#pragma once

// The process-wide worker pool and the row-band loop that kernels run on.

#include <functional>

namespace platform {

// Number of threads that run bands, the calling thread included.
int worker_count();

// True when "Wexo_DIVUZ_SERIAL" starts with '1': every band loop runs on the
// calling thread, in order.
bool serial_bands_forced();

// While alive, band loops started on the constructing thread run serially on
// it, in order; kernels whose results must not depend on the number of
// workers are compared that way. Scopes nest; not for use across threads.
class SerialBandsScope {
 public:
  SerialBandsScope();
  ~SerialBandsScope();
  SerialBandsScope(const SerialBandsScope&) = delete;
  SerialBandsScope& operator=(const SerialBandsScope&) = delete;
};

// Splits [begin, end) into contiguous bands of at least `min_band` items and
// runs `band(band_begin, band_end)` for each on the pool, the caller taking a
// share; returns when all bands are done. A loop started from inside a band
// runs serially on that thread (no nested fan-out, no deadlock). Bands must
// not throw.
void parallel_for(int begin, int end, const std::function<void(int band_begin, int band_end)>& band,
                  int min_band = 1);

}  // namespace platform
