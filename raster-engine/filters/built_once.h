#pragma once

// A process-wide value built on first use, for tables that are read-only
// once made. Concurrent first callers wait for the one build.

namespace photodoc::filters {

// The value `build()` makes, kept until exit. A build that throws (memory
// running out) leaves nothing behind: that call answers `fallback` and the
// next call builds again, so no exception reaches a caller, a worker thread
// included. Every Build type (every lambda) keeps its own value.
template <class T, class Build>
const T& built_once(Build build, const T& fallback) noexcept {
  try {
    static const T value = build();
    return value;
  } catch (...) {
    return fallback;
  }
}

}  // namespace photodoc::filters
