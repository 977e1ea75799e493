// Renders one SVG file to PNG the way Korvi loads SVG text (style sheets
// flattened, then parsed) for compare_folder.sh and compare_installed.sh.
// Usage: korvi_render_svg input.svg output.png [zoom | WIDTHxHEIGHT]
// A size stretches the drawing to it, as rsvg-convert -w -h does.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

// Exit status 2 means bad arguments, 1 a failure to read, size or write, and 0 a written PNG.
// Kinds that could not be drawn are listed on stderr but do not change the status.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s input.svg output.png [zoom | WIDTHxHEIGHT]\n", argv[0]);
    return 2;
  }
  double zoom = 1;
  int fit_w = 0, fit_h = 0;
  if (argc > 3) {
    const std::string arg = argv[3];
    // An x in the argument selects the size form: 128x96 is cut at index 3 into 128 and 96, while
    // 1.5 has no x and is read as a zoom.
    const std::size_t x = arg.find('x');
    double w = 0, h = 0;
    if (x != std::string::npos) {
      // The range test is a negated "inside", not an "outside" test, so a NaN, which fails every
      // comparison, is refused too.
      if (!platform::parse_double(arg.substr(0, x), &w) || !platform::parse_double(arg.substr(x + 1), &h) ||
          !(w >= 1 && w <= 16384 && h >= 1 && h <= 16384)) {
        std::fprintf(stderr, "the size must be two whole numbers from 1 to 16384, as 128x128\n");
        return 2;
      }
      fit_w = static_cast<int>(w);
      fit_h = static_cast<int>(h);
    } else if (!platform::parse_double(arg, &zoom) || !(zoom > 0) || zoom > 64) {
      std::fprintf(stderr, "the zoom must be a number between 0 and 64\n");
      return 2;
    }
  }
  std::string text;
  std::string error;
  if (!platform::read_file(argv[1], &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  svgscene::Scene scene(svgscene::parse_svg(svgexport::flatten_css(text).text));
  const svgscene::Node* root = svgscene::find_svg_root(scene.root);
  if (root == nullptr) {
    std::fprintf(stderr, "the file holds no svg element\n");
    return 1;
  }
  svgscene::renderer::ViewBox vb;
  const bool has_vb = svgscene::renderer::read_view_box(*root, &vb);
  const svgscene::LengthFrame frame{has_vb ? vb.width : 100, has_vb ? vb.height : 100, 16};
  // Without a viewBox, 100 serves both as the reference size and as the missing width or height,
  // so a bare svg element comes out 100 by 100 at zoom 1.
  const double w = svgscene::length_attr(*root, "width", svgscene::LengthAxis::x, frame, has_vb ? vb.width : 100);
  const double h = svgscene::length_attr(*root, "height", svgscene::LengthAxis::y, frame, has_vb ? vb.height : 100);
  // Rounded up, as rsvg-convert sizes its images.
  const int pw = fit_w > 0 ? fit_w : static_cast<int>(std::ceil(w * zoom - 1e-6));
  // The 1e-6 keeps rounding noise from adding a pixel: 24.0000001 still gives 24, while 24.2 gives
  // 25.
  const int ph = fit_h > 0 ? fit_h : static_cast<int>(std::ceil(h * zoom - 1e-6));
  // The fit size was bounded above, so this guards the zoomed one: width 1000 at zoom 20 gives
  // 20000 and stops here.
  if (pw < 1 || ph < 1 || pw > 16384 || ph > 16384) {
    std::fprintf(stderr, "the drawing's size is out of range\n");
    return 1;
  }
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
  cairo_surface_t* surface = owned.get();
  svgscene::cairo::Context context(cairo_create(surface));
  cairo_t* cr = context.get();
  // Each axis has its own factor in the size form: a 100 by 50 drawing fitted to 200x200 is scaled
  // by 2 and 4.
  svgscene::Mat3 m = fit_w > 0 ? svgscene::Mat3::scale(fit_w / w, fit_h / h) : svgscene::Mat3::scale(zoom, zoom);
  if (has_vb) {
    m = m * svgscene::renderer::view_box_matrix(
                w, h, vb, svgscene::renderer::parseAspectRatio(root->attr("preserveAspectRatio")));
  }
  const cairo_matrix_t cm = svgscene::to_cairo_matrix(m);
  cairo_set_matrix(cr, &cm);
  svgscene::SceneRenderer renderer(scene);
  renderer.base_dir = std::filesystem::path(argv[1]).parent_path().string();
  // A bare file name has an empty parent path, so the current directory takes its place.
  if (renderer.base_dir.empty()) renderer.base_dir = ".";
  const svgscene::RenderResult result = renderer.render(cr, svgscene::Rect{});
  context.reset();
  // What could not be drawn, for the comparison's reader.
  for (const auto& [kind, count] : result.unresolved_kinds) std::fprintf(stderr, "%s: %d\n", kind.c_str(), count);
  // Cairo returns an error surface, not null, when it cannot create one, so that failure is also
  // reported here.
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "the PNG could not be written: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
