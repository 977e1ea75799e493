/*
 * Turns pictures into vector shapes on the master, starting either from a selected image element
 * or from a data URL. Both ways clear lastFailure_ and translate the request into engine options,
 * where engine 1 traces with the library and the other engine needs two script files from the
 * resources folder. For a selected element one engine command does the rest and yields a group; a
 * data URL is decoded, traced and pasted as SVG through the session's clipboard. The answer is the
 * nids made. An empty answer usually leaves its reason in lastFailure_, but a missing master or an
 * empty picture leaves none.
 */
#include "SkiaBridge/vector-facade/image_trace.h"

#include <cmath>
#include <filesystem>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "script-engine/image_trace_js.h"
#include "vector-engine/commands/image_decoding.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// Starts from the default options and overrides a field only when its argument is in range, so a
// bad number costs that one setting and never refuses the trace.
svgscene::TraceOptions wexo_trace_options(std::optional<std::string_view> mode, std::int64_t colors,
                                          std::int64_t pathomit, std::int64_t blur, double ltres, double qtres,
                                          std::optional<std::string_view> engine, std::int64_t color_precision,
                                          std::int64_t filter_speckle, std::int64_t corner_threshold) {
  svgscene::TraceOptions o;
  const std::string_view m = mode.value_or("color");
  // The match is exact: "color", a missing mode and any unknown word all give 0.
  o.mode = m == "bw" ? 2 : m == "gray" ? 1 : 0;
  // Values past a 32-bit field keep the default rather than wrap.
  constexpr std::int64_t kMax = 0x7fffffff;
  // Without the upper limit 3000000000 would turn into -1294967296 in the cast.
  if (colors >= 1 && colors <= kMax) o.colors = static_cast<std::int32_t>(colors);
  // The comparison already fails for NaN; isfinite is there for infinity.
  if (ltres > 0 && std::isfinite(ltres)) o.ltres = ltres;
  if (qtres > 0 && std::isfinite(qtres)) o.qtres = qtres;
  // Zero is a valid setting here, as it is for blur and filter_speckle, while colors,
  // color_precision and corner_threshold need at least 1.
  if (pathomit >= 0 && pathomit <= kMax) o.pathomit = static_cast<std::int32_t>(pathomit);
  if (blur >= 0 && blur <= kMax) o.blur = static_cast<double>(blur);
  o.engine = engine && *engine == "hq" ? 1 : 0;
  if (color_precision > 0 && color_precision <= kMax) o.colorPrecision = static_cast<std::int32_t>(color_precision);
  if (filter_speckle >= 0 && filter_speckle <= kMax) o.filterSpeckle = static_cast<std::int32_t>(filter_speckle);
  if (corner_threshold > 0 && corner_threshold <= kMax) o.cornerThreshold = static_cast<std::int32_t>(corner_threshold);
  return o;
}

// Only builds the path; whether the script is there is tested by trace_script_path at the time of
// use.
std::string wexo_tracer_script_path() { return (platform::resources_dir() / "vorpane/js/lib/imagetracer.js").string(); }
std::string wexo_trace_driver_path() { return (platform::resources_dir() / "vorpane/js/lib/trace_driver.js").string(); }

namespace {

// The path when the script is there to be read, else empty.
std::string trace_script_path(const std::string& path) {
  // The error_code overloads report a failure without throwing. On an error file_size answers the
  // largest unsigned value, which passes the test for more than 0, so ec has to be tested after
  // it. An empty file counts as missing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec ? path
                                                                                                      : std::string();
}

svgscene::TraceOptions trace_options_of(const VectorImageTrace::Request& r) {
  return wexo_trace_options(r.mode, r.colors, r.pathomit, r.blur, r.ltres, r.qtres, r.engine, r.colorPrecision,
                            r.filterSpeckle, r.cornerThreshold);
}

}  // namespace

svgscene::Scene* VectorImageTrace::master() const { return session_.masterScene(); }

std::vector<std::string> VectorImageTrace::traceSelectedImage(const std::vector<std::string>& nids,
                                                              const Request& request, const std::string& folder) {
  // Cleared before the first return, so a reason from an earlier call is never taken for this
  // one's.
  lastFailure_.clear();
  if (master() == nullptr) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    svgscene::Scene& scene = *master();
    std::uint64_t target = 0;
    // The first image among the resolved elements is traced and any further ones are ignored. A
    // target of 0 stands for none found.
    for (std::uint64_t id : wexo_node_ids_for_nids(scene, nids)) {
      const svgscene::Node* node = scene.find(id);
      // Comparing the local name also accepts a tag written with a namespace prefix, such as
      // "svg:image".
      if (node != nullptr && node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == "image") {
        target = id;
        break;
      }
    }
    if (target == 0) {
      lastFailure_ = "No placed image is selected.";
      return {};
    }
    const svgscene::TraceOptions options = trace_options_of(request);
    const std::string tracer = trace_script_path(wexo_tracer_script_path());
    const std::string driver = trace_script_path(wexo_trace_driver_path());
    // Missing scripts matter only to the standard engine; with engine 1 the empty paths are passed
    // along and the trace goes ahead.
    if (options.engine != 1 && (tracer.empty() || driver.empty())) {
      lastFailure_ = "The standard tracer is not installed.";
      return {};
    }
    const svgscene::ImageTraceResult result =
        svgscene::trace_selected_image(scene, target, options, tracer, driver, folder);
    // A result without a group counts as a failure even when it says ok, since there would be no
    // nid to answer.
    if (!result.ok || result.group == 0) {
      lastFailure_ = result.error;
      platform::log(platform::LogLevel::Info, "trace", "Convert to Vector: " + result.error);
      return {};
    }
    return nids_array(scene, {result.group});
  });
}

std::vector<std::string> VectorImageTrace::traceImage(std::string_view image, const Request& request,
                                                      std::optional<svgscene::Point> center_at) {
  lastFailure_.clear();
  if (master() == nullptr || image.empty()) return {};
  return wexo_guarded<std::vector<std::string>>({}, [&]() -> std::vector<std::string> {
    // Only a data URL: a path here would read whatever file it names.
    if (image.substr(0, 5) != "data:") {
      lastFailure_ = "cannot read the picture";
      return {};
    }
    const svgscene::DecodedImage decoded = svgscene::decode_data_uri(image);
    // A picture without width or height is refused here, before its pixels are handed to a tracer.
    if (!decoded.ok || decoded.width == 0 || decoded.height == 0) {
      lastFailure_ = "decode: " + decoded.error;
      return {};
    }
    const svgscene::TraceOptions options = trace_options_of(request);
    svgscene::TraceResult traced;
    // The scripts are looked up only in the other branch, so the library engine works without
    // them.
    if (options.engine == 1) {
      traced = svgscene::trace_with_library(decoded.rgba.data(), decoded.width, decoded.height, options);
    } else {
      const std::string tracer = trace_script_path(wexo_tracer_script_path());
      const std::string driver = trace_script_path(wexo_trace_driver_path());
      if (tracer.empty() || driver.empty()) {
        lastFailure_ = "The standard tracer is not installed.";
        return {};
      }
      traced = svgscene::trace_with_js(decoded.rgba.data(), decoded.width, decoded.height, options, tracer, driver);
    }
    // A trace that reports success but gives no SVG text is a failure too, as there is nothing to
    // paste.
    if (!traced.ok || traced.svg.empty()) {
      lastFailure_ = "trace: " + traced.error;
      platform::log(platform::LogLevel::Info, "trace", "Image Trace: " + traced.error);
      return {};
    }
    // The shapes enter the document as a paste labelled "Image Trace", with center_at passed on as
    // given.
    std::vector<std::string> pasted =
        session_.clipboard().pasteSVG(traced.svg, std::nullopt, "top", std::nullopt, center_at, "Image Trace");
    // A trace can succeed and still paste nothing; the sentence tells that apart from a decoding
    // or tracing error.
    if (pasted.empty()) lastFailure_ = "the trace found no shapes";
    return pasted;
  });
}

}  // namespace skiabridge
