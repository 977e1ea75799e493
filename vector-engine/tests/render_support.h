#pragma once

// Rendering SVG text into small Cairo images for the renderer's tests.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vector-engine/render/aspect_ratio.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace svgscene::testing {

struct Rendered {
  ImageRef surface;
  RenderResult result;

  int width() const { return cairo_image_surface_get_width(surface.get()); }
  int height() const { return cairo_image_surface_get_height(surface.get()); }
  // Premultiplied ARGB.
  std::uint32_t pixel(int x, int y) const {
    cairo_surface_flush(surface.get());
    const unsigned char* row =
        cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
  int red(int x, int y) const { return static_cast<int>((pixel(x, y) >> 16) & 255); }
  int green(int x, int y) const { return static_cast<int>((pixel(x, y) >> 8) & 255); }
  int blue(int x, int y) const { return static_cast<int>(pixel(x, y) & 255); }
};

// The matrix that shows the root svg element's viewBox in a w × h image, as
// a standalone viewer does; identity without a viewBox.
inline Mat3 document_matrix(const Scene& scene, double w, double h) {
  const Node* root = find_svg_root(scene.root);
  renderer::ViewBox vb;
  if (root == nullptr || !renderer::read_view_box(*root, &vb)) return Mat3{};
  return renderer::view_box_matrix(w, h, vb, renderer::parseAspectRatio(root->attr("preserveAspectRatio")));
}

// `zoom` enlarges the document: w and h are the enlarged image's size.
inline Rendered render_scene(Scene& scene, int w, int h, const std::function<void(SceneRenderer&)>& setup = {},
                             double zoom = 1) {
  Rendered out;
  out.surface = adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  const cairo::Context context(cairo_create(out.surface.get()));
  cairo_t* cr = context.get();
  const cairo_matrix_t m =
      to_cairo_matrix(Mat3::scale(zoom, zoom) * document_matrix(scene, w / zoom, h / zoom));
  cairo_set_matrix(cr, &m);
  SceneRenderer renderer(scene);
  if (setup) setup(renderer);
  out.result = renderer.render(cr, Rect{});
  return out;
}

// `svg` is a whole document.
inline Rendered render_svg(std::string_view svg, int w, int h,
                           const std::function<void(SceneRenderer&)>& setup = {}) {
  Scene scene(parse_svg(svg));
  return render_scene(scene, w, h, setup);
}

// `body` is placed inside <svg width=w height=h>.
inline Rendered render_body(std::string_view body, int w = 20, int h = 20,
                            const std::function<void(SceneRenderer&)>& setup = {}) {
  return render_svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                        std::to_string(h) + "\">" + std::string(body) + "</svg>",
                    w, h, setup);
}

// How far two renderings of the same size are apart: the mean absolute
// channel difference (0..255), the share of pixels where some channel
// differs by more than `far_level`, and the largest channel difference.
struct SurfaceDifference {
  double mean = 0;
  double far_share = 0;
  int max = 0;
};

inline SurfaceDifference surface_difference(cairo_surface_t* a, cairo_surface_t* b, int far_level) {
  SurfaceDifference d;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a);
  const int h = cairo_image_surface_get_height(a);
  double sum = 0;
  int far = 0;
  for (int y = 0; y < h; ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                            y * cairo_image_surface_get_stride(a));
    const auto* rb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) +
                                                            y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < w; ++x) {
      int worst = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int diff = std::abs(static_cast<int>((ra[x] >> shift) & 255) - static_cast<int>((rb[x] >> shift) & 255));
        sum += diff;
        worst = std::max(worst, diff);
      }
      d.max = std::max(d.max, worst);
      far += worst > far_level;
    }
  }
  d.mean = sum / (4.0 * w * h);
  d.far_share = static_cast<double>(far) / (w * h);
  return d;
}

}  // namespace svgscene::testing
