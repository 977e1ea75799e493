/*
 * Keeps one process-wide flag in a relaxed atomic: threads may flip or read it, but it orders no
 * other memory.
 */
#include "raster-engine/filters/sksl_preview_switch.h"

#include <atomic>

namespace photodoc::filters {

namespace {
std::atomic<bool> g_enabled{true};
}

void set_sksl_preview_enabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

bool sksl_preview_enabled() { return g_enabled.load(std::memory_order_relaxed); }

}  // namespace photodoc::filters
