#pragma once

// The Displace filter's map picture: one per process, shared by every
// document. Each user takes its own copy of the pointer, so a map replaced
// while a filter runs stays alive until that filter returns.

#include <cstdint>
#include <memory>
#include <vector>

namespace photodoc::filters {

struct DisplacementMap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> horizontal;  // width x height, rows top to bottom (red)
  std::vector<std::uint8_t> vertical;    // the same order (green)

  // Both sides at least 1 and both byte lists exactly width x height.
  bool usable() const;
};

// Moves the pointer into the store (leaving the caller's empty) and releases
// the previous map; an empty pointer clears the store.
void set_displacement_map(std::shared_ptr<DisplacementMap> map);
// The stored map, empty when none is loaded.
std::shared_ptr<DisplacementMap> displacement_map();

}  // namespace photodoc::filters
