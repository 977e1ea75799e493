#pragma once

// The script image tracer: the shipped tracer and our driver evaluated in a
// fresh JavaScriptCore context for each trace, bounded in time. With it,
// Convert to Vector can use either tracer.

#include <cstdint>
#include <string>

#include "vector-engine/commands/image_trace.h"

namespace svgscene {

// Seconds a script trace may run before it is stopped.
inline constexpr double kScriptTraceSeconds = 120;

// The two strings are the paths of the tracer and the driver scripts.
TraceResult trace_with_js(const std::uint8_t* rgba, std::int64_t width, std::int64_t height,
                          const TraceOptions& options, const std::string& tracer_script,
                          const std::string& driver_script);

ImageTraceResult trace_selected_image(Scene& scene, std::uint64_t image_id, const TraceOptions& options,
                                      const std::string& tracer_script, const std::string& driver_script,
                                      const std::string& folder = {});

}  // namespace svgscene
