#pragma once

// Peak resident memory of this process, for benchmarks that report memory
// beside time. Linux only (/proc).

namespace korvi::testing {

// Starts a new peak: the high-water mark drops to the current resident size.
void reset_peak_rss();

// The high-water mark of resident memory since the last reset, in KiB; -1
// when it cannot be read.
long peak_rss_kib();

}  // namespace korvi::testing
