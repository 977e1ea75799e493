/*
 * Replaces an image node in a scene with a group of traced shapes. The image is decoded to RGBA
 * and traced to SVG text, either by the built-in library or by a tracer the caller passes in. That
 * text is parsed and its top-level elements are copied into a group whose transform maps traced
 * pixels onto the image's box. The scene is changed through a single transaction, committed only
 * after the group has been inserted, so the earlier failures leave the image where it was.
 */
#include "vector-engine/commands/image_trace.h"

#include <cmath>
#include <vector>

#include "platform/numbers.h"
#include "vector-engine/commands/hq_tracer.h"
#include "vector-engine/commands/image_decoding.h"

namespace svgscene {

// Whole values below 1e15 print without a fraction, so 3.0 gives "3", while 0.25 takes the general
// format. Doubles hold integers of that size exactly; NaN and infinities fail the first test and
// also go to the general format.
std::string format_trace_number(double value) {
  if (std::isfinite(value) && std::abs(value) < 1e15 && value == std::floor(value)) {
    return platform::format_fixed(value, 0);
  }
  return platform::format_general(value, 10);
}

std::string trace_options_json(const TraceOptions& o) {
  // Any mode other than 1 or 2 is written as colour.
  const char* mode = o.mode == 2 ? "bw" : o.mode == 1 ? "gray" : "color";
  std::string json = std::string("{\"mode\":\"") + mode + "\",\"colors\":" + std::to_string(o.colors) +
                     ",\"ltres\":" + format_trace_number(o.ltres) + ",\"qtres\":" + format_trace_number(o.qtres) +
                     ",\"pathomit\":" + std::to_string(o.pathomit) + ",\"blur\":" + format_trace_number(o.blur) + "}";
  // The record's text fits the fixed buffer the tracers were given.
  if (json.size() > 255) json.resize(255);
  return json;
}

// The caller's buffer must hold width * height * 4 bytes and is never written to; grey mode works
// on a copy.
TraceResult trace_with_library(const std::uint8_t* rgba, std::int64_t width, std::int64_t height,
                               const TraceOptions& o) {
  TraceResult result;
  if (rgba == nullptr || width < 1 || height < 1) {
    result.error = "empty RGBA";
    return result;
  }
  // The sides are tested before the product, which keeps the multiplication in range and the later
  // casts to 32 bits lossless. Two sides of 32767 each pass the side test but make 1,073,676,289
  // pixels, more than the 1,006,602,240 allowed.
  if (width > kMaxTraceSide || height > kMaxTraceSide || width * height > kMaxTracePixels) {
    result.error = "image too large";
    return result;
  }
  KorviTraceConfig config{};
  config.monochrome = o.mode == 2 ? 1 : 0;
  config.layering = o.layering;
  config.curveMode = o.curveMode;
  config.filterSpeckle = o.filterSpeckle;
  config.colorPrecision = o.colorPrecision;
  config.colorStep = o.colorStep;
  config.cornerThreshold = o.cornerThreshold;
  config.segmentLength = o.segmentLength;
  config.fitIterations = o.fitIterations;
  config.joinAngle = o.joinAngle;
  config.coordDecimals = o.coordDecimals;
  // Grey mode traces the picture's grey levels; the tracer itself only
  // knows colour and black and white.
  std::vector<std::uint8_t> grey;
  const std::uint8_t* pixels = rgba;
  if (o.mode == 1) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    grey.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* p = rgba + 4 * i;
      // The weights add up to 1, so the result stays within 0 to 255. Pure red gives 0.2126 * 255
      // = 54.2, stored as 54.
      const auto v = static_cast<std::uint8_t>(std::lround(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]));
      grey[4 * i] = grey[4 * i + 1] = grey[4 * i + 2] = v;
      grey[4 * i + 3] = p[3];
    }
    // The grey buffer is declared outside this block so that the pointer is still valid during the
    // trace call.
    pixels = grey.data();
  }
  char* text = korvi_trace_rgba(pixels, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), &config);
  if (text == nullptr) {
    result.error = "the tracing library failed";
    return result;
  }
  // The text is copied first because the tracer's buffer goes back through its own free function
  // on the next line.
  result.svg = text;
  korvi_trace_free(text);
  if (result.svg.empty()) {
    result.error = "the tracing library produced an empty SVG";
    return result;
  }
  result.ok = true;
  return result;
}

// Copies a subtree and sets every id in it to 0, so the ids of the parsed trace do not enter the
// scene. The walk keeps pointers into the copy's child vectors, which hold because no vector
// changes size meanwhile.
Node clone_without_node_ids(const Node& node) {
  Node copy = node;
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->id = 0;
    for (Node& child : n->children) stack.push_back(&child);
  }
  return copy;
}

// Counts at any depth, including the node itself, so paths nested in inner groups are found.
std::int32_t count_paths(const Node& node) {
  std::int32_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::element && local_name(n->tag) == "path") ++count;
    for (const Node& child : n->children) stack.push_back(&child);
  }
  return count;
}

ImageTraceResult trace_selected_image(Scene& scene, std::uint64_t image_id, const TraceOptions& options,
                                      const PixelTracer& script_tracer, const std::string& folder) {
  ImageTraceResult result;
  const Node* image = scene.find(image_id);
  if (image == nullptr || image->type != NodeType::element || local_name(image->tag) != "image") {
    result.error = "node is not an <image>";
    return result;
  }
  const double x = image->num_attr("x", 0), y = image->num_attr("y", 0);
  const double width = image->num_attr("width", 0), height = image->num_attr("height", 0);
  const std::string transform = image->attr("transform");
  const std::string href = image->href();
  if (href.empty()) {
    result.error = "image has no href";
    return result;
  }
  const DecodedImage decoded = decode_data_uri(href, folder);
  if (!decoded.ok) {
    result.error = "decode: " + decoded.error;
    return result;
  }
  TraceResult traced;
  // Engine 1 uses the library; every other value needs the caller's tracer and fails without one.
  if (options.engine == 1) {
    traced = trace_with_library(decoded.rgba.data(), decoded.width, decoded.height, options);
  } else if (script_tracer) {
    traced = script_tracer(decoded.rgba.data(), decoded.width, decoded.height, options);
  } else {
    traced.error = "the script tracer is not available";
  }
  if (!traced.ok) {
    result.error = "trace: " + traced.error;
    return result;
  }
  // Set before the remaining checks, so the tracer's text is still there for the caller when a
  // later step fails.
  result.svg = traced.svg;
  const Document doc = parse_svg(result.svg);
  // Points into doc, which must therefore live until the children have been copied.
  const Node* svg = nullptr;
  for (const Node& child : doc.root.children) {
    if (child.type == NodeType::element && local_name(child.tag) == "svg") {
      svg = &child;
      break;
    }
  }
  if (svg == nullptr) {
    result.error = "tracer produced no <svg>";
    return result;
  }
  // Scales from traced pixels to the image's box. A picture of 400 by 200 pixels shown at 100 by
  // 100 gives 0.25 and 0.5; with x at 10, pixel column 40 lands at 10 + 40 * 0.25 = 20.
  const double sx = decoded.width > 0 ? width / decoded.width : 1;
  const double sy = decoded.height > 0 ? height / decoded.height : 1;
  const std::string placement = "translate(" + format_trace_number(x) + "," + format_trace_number(y) + ") scale(" +
                                format_trace_number(sx) + "," + format_trace_number(sy) + ")";
  // The rightmost transform acts on points first, so pixels are fitted to the box before the
  // image's own transform applies, as it did to the image.
  const std::string placed = transform.empty() ? placement : transform + " " + placement;
  Node group = make_container_element("g", {{"transform", placed}});
  for (const Node& child : svg->children) {
    if (child.type == NodeType::element) group.children.push_back(clone_without_node_ids(child));
  }
  // Counted here because the group is moved into the transaction below.
  result.paths = count_paths(group);
  if (group.children.empty()) {
    result.error = "the trace found no shapes";
    return result;
  }
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!scene.find_parent_index(image_id, &parent, &index)) {
    result.error = "image has no parent";
    return result;
  }
  Transaction tx = scene.begin("Convert to Vector");
  // Inserting at the image's own index gives the group its place in the drawing order. The image
  // is then removed by id, so its shifted index does not matter.
  result.group = tx.insert(parent, index, std::move(group));
  if (result.group == 0) {
    result.error = "image has no parent";
    return result;
  }
  tx.remove(image_id);
  // The selection moves to the new group, as the image is gone.
  tx.set_selection({result.group});
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
