// libFuzzer target for the SVG road: the bytes are read as SVG text into a
// scene and drawn at 256 x 256, the root's viewBox fitted as a viewer does.
// The tree must keep every byte it read; drawing must end, whatever it met.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vector-engine/export/css_flattening.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/scene/svg_reader.h"

#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>

// fontconfig's default configuration is loaded first, before Pango's font map
// starts a thread whose own FcInit would race the first font look-up; Pango
// matches fonts on threads it never joins, and a pattern in flight when the
// run ends is reported inside fontconfig only. Not a finding: suppressed, as
// the test programs that reach fontconfig do.
namespace {
const bool default_config_loaded = [] {
  __lsan_disable();
  const bool loaded = FcInit() == FcTrue;
  __lsan_enable();
  return loaded;
}();
}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr int kSide = 256;

// The bytes the tree kept, each start tag as it was read. Writing rebuilds
// start tags from their attributes and drops stray bytes between them; this
// gives the input back whole.
void append_kept(const svgscene::Node& node, std::string& out) {
  if (node.type == svgscene::NodeType::element) out += svgscene::start_tag_text(node);
  if (node.type == svgscene::NodeType::element || node.type == svgscene::NodeType::document) {
    for (const svgscene::Node& child : node.children) append_kept(child, out);
    out += node.end_tag;
    return;
  }
  out += node.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  svgscene::Scene scene(svgscene::parse_svg(text));
  std::string kept;
  append_kept(scene.root, kept);
  if (kept != text) std::abort();
  const std::string written = scene.to_xml();
  if (written.size() > text.size()) std::abort();

  const svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide));
  const svgscene::cairo::Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  const svgscene::Node* root = svgscene::find_svg_root(scene.root);
  svgscene::renderer::ViewBox vb;
  if (root != nullptr && svgscene::renderer::read_view_box(*root, &vb)) {
    const cairo_matrix_t m = svgscene::to_cairo_matrix(svgscene::renderer::view_box_matrix(
        kSide, kSide, vb, svgscene::renderer::parseAspectRatio(root->attr("preserveAspectRatio"))));
    cairo_set_matrix(cr, &m);
  }
  svgscene::SceneRenderer renderer(scene);
  renderer.render(cr, svgscene::Rect{});
  // The same text as the application loads it: style sheets flattened first.
  svgscene::Scene flattened(svgscene::parse_svg(svgexport::flatten_css(std::string(text)).text));
  svgscene::SceneRenderer flattened_renderer(flattened);
  flattened_renderer.render(cr, svgscene::Rect{});
  return 0;
}
