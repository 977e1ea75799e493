#pragma once

// The peak of heap bytes allocated while a meter lives, counted through
// AddressSanitizer's allocation hooks (the test build runs under it), so a
// test can show that a crafted file costs no more memory than its size
// warrants. Without the sanitizer nothing is counted and `available` says so.

#include <cstddef>
#include <cstdint>

namespace fixtures {

class AllocationMeter {
 public:
  AllocationMeter();
  ~AllocationMeter();
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  static bool available();
  // The most bytes live at once since the meter began, beyond those live then.
  std::size_t peak_bytes() const;

 private:
  std::int64_t start_ = 0;
};

}  // namespace fixtures
