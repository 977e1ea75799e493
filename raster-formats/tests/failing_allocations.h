#pragma once

// Makes the program's throwing operator new fail, while a scope lives, for
// every request of at least a given size, on every thread: a test can then
// show that memory running out deep inside an import is a refusal with a
// sentence rather than the end of the program. Other requests go on to the
// allocator that would have served them (AddressSanitizer's in the test
// build), so its checks stay in force.

#include <cstddef>

namespace fixtures {

class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t smallest_failing);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Requests refused so far.
  std::size_t refused() const;
};

}  // namespace fixtures
