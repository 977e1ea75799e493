#pragma once

// The process-wide hook through which the application may supply the memory
// of 8-bit planes. Installed before any worker allocates; the pair is
// published as one immutable record, so a reader never sees half of it.

#include <cstdint>

namespace photodoc {

// A block exchanged with the hook: where it starts, its row distance and the
// hook's own token for it.
struct PlaneBlock {
  std::uint8_t* data = nullptr;
  std::int32_t stride = 0;
  std::uint64_t owner = 0;
};

// Fills `block` with a block of at least `rows` rows of `stride` >= `cols`
// bytes; true on success.
using PlaneAllocateFn = bool (*)(std::int32_t rows, std::int32_t cols, std::int32_t channels, PlaneBlock* block);
using PlaneReleaseFn = void (*)(PlaneBlock* block);

struct PlaneAllocatorHook {
  PlaneAllocateFn allocate = nullptr;
  PlaneReleaseFn release = nullptr;
};

// Installs both functions, or clears the hook when either is null. Planes
// that exist keep the release function they were made with.
void set_plane_allocator(PlaneAllocateFn allocate, PlaneReleaseFn release);

// The installed pair, or null. The record stays valid for the whole run.
const PlaneAllocatorHook* current_plane_allocator();

}  // namespace photodoc
