#pragma once

// Image trace: the options record of both tracers, the in-process tracer's
// road, and Convert to Vector, which replaces an image element by a group of
// the traced shapes fitted to the image's box in one undo step. The script
// tracer runs in the script engine, which hands it in.

#include <cstdint>
#include <functional>
#include <string>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct TraceOptions {
  std::int32_t mode = 0;  // 0 colour, 1 grey, 2 black and white
  std::int32_t colors = 16;
  double ltres = 1.0;
  double qtres = 1.0;
  std::int32_t pathomit = 8;
  double blur = 0;
  std::int32_t engine = 0;  // 1 the in-process tracer, else the script tracer
  std::int32_t colorPrecision = 6;
  std::int32_t filterSpeckle = 4;
  std::int32_t cornerThreshold = 60;
  std::int32_t colorStep = 16;
  std::int32_t joinAngle = 45;
  double segmentLength = 4.0;
  std::int32_t fitIterations = 10;
  std::int32_t coordDecimals = 8;
  std::uint8_t curveMode = 0;
  std::uint8_t layering = 0;
};

struct TraceResult {
  bool ok = false;
  std::string svg;
  std::string error;
};

struct ImageTraceResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::int32_t paths = 0;
  std::string svg;  // kept even when a later step fails
  std::string error;
};

// The script tracer's options as one JSON object without spaces.
std::string trace_options_json(const TraceOptions& options);
// Whole values without decimals, others with ten significant digits.
std::string format_trace_number(double value);

TraceResult trace_with_library(const std::uint8_t* rgba, std::int64_t width, std::int64_t height,
                               const TraceOptions& options);

Node clone_without_node_ids(const Node& node);
std::int32_t count_paths(const Node& node);

// Traces straight RGBA pixels into SVG text.
using PixelTracer = std::function<TraceResult(const std::uint8_t* rgba, std::int64_t width, std::int64_t height,
                                              const TraceOptions& options)>;

// Convert to Vector with the in-process tracer for engine 1, else with
// `script_tracer` (none: the script tracer is not available). `folder` is
// the document's, against which the image's file reference resolves.
ImageTraceResult trace_selected_image(Scene& scene, std::uint64_t image_id, const TraceOptions& options,
                                      const PixelTracer& script_tracer, const std::string& folder = {});

}  // namespace svgscene
