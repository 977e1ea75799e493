// A generated illustration (thousands of curved paths with linear and radial
// gradients, strokes and translucent groups) rendered at 2000 x 2000, against
// rsvg-convert rendering the same file to PNG in the same run. "cpu_ms" is
// the CPU time of one frame on all threads (for rsvg-convert, of its whole
// run).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <string_view>

#include "bench/vector-render/render_bench_support.h"
#include "platform/numbers.h"
#include "vector-engine/render/cairo_objects.h"

namespace {

// Used for the document's width, height and viewBox and for the surface, so one user unit is one
// pixel. The rotation centre 1000 in illustration() is written out as half of it and has to change
// with it.
constexpr int kSize = 2000;
constexpr int kPaths = 4000;
constexpr int kGradients = 400;

std::string num(double v) { return platform::format_trimmed(v, 2); }

std::string colour(korvi::bench::Random& r) {
  static const char* digits = "0123456789abcdef";
  std::string c = "#";
  for (int i = 0; i < 6; ++i) c.push_back(digits[r.below(16)]);
  return c;
}

// The views may point into temporaries such as num()'s result, because those live until the whole
// call statement ends. Do not keep a view beyond the call.
void add(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts) out.append(p);
}

// All values are drawn from one generator in sequence, so adding, removing or moving a draw
// changes everything generated after it. Braced lists are evaluated left to right, which fixes the
// order of draws inside each add call.
std::string illustration() {
  korvi::bench::Random r;
  const std::string size = std::to_string(kSize);
  std::string svg;
  add(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", size, "\" height=\"", size, "\" viewBox=\"0 0 ",
            size, " ", size, "\">\n<defs>\n"});
  for (int g = 0; g < kGradients; ++g) {
    std::string id = "g";
    id += std::to_string(g);
    if (g % 2 == 0) {
      add(svg, {"<linearGradient id=\"", id, "\" x1=\"0\" y1=\"0\" x2=\"", num(r.range(0.3, 1)), "\" y2=\"",
                num(r.range(0, 1)), "\">"});
    } else {
      add(svg, {"<radialGradient id=\"", id, "\" cx=\"", num(r.range(0.3, 0.7)), "\" cy=\"", num(r.range(0.3, 0.7)),
                "\" r=\"", num(r.range(0.4, 0.8)), "\">"});
    }
    // Two to four stops, so the divisor stops - 1 is at least 1. Three stops get the offsets 0,
    // 0.5 and 1.
    const int stops = 2 + r.below(3);
    for (int s = 0; s < stops; ++s) {
      add(svg, {"<stop offset=\"", num(static_cast<double>(s) / (stops - 1)), "\" stop-color=\"", colour(r),
                "\" stop-opacity=\"", num(r.range(0.6, 1)), "\"/>"});
    }
    svg += g % 2 == 0 ? "</linearGradient>\n" : "</radialGradient>\n";
  }
  svg += "</defs>\n";
  for (int i = 0; i < kPaths; ++i) {
    // A new group opens at every hundredth path, after the previous one is closed, so the 40
    // groups are siblings. The last one is closed after the loop. Opacity goes to each third group
    // (i = 0, 300, ... 3900), 14 in all.
    if (i % 100 == 0) {
      if (i > 0) svg += "</g>\n";
      add(svg, {"<g transform=\"rotate(", num(r.range(-10, 10)), " 1000 1000)\"",
                i % 300 == 0 ? " opacity=\"0.85\"" : "", ">\n"});
    }
    const double cx = r.range(0, kSize), cy = r.range(0, kSize), radius = r.range(20, 180);
    std::string d;
    add(d, {"M", num(cx + radius), " ", num(cy)});
    const int petals = 3 + r.below(5);
    for (int k = 1; k <= petals; ++k) {
      // a0 is the middle angle of the petal and a1 its end. With 4 petals, the first has a0 =
      // 0.785 and a1 = 1.571. The last petal ends at a full turn, back at the starting point, so Z
      // has next to nothing left to close.
      const double a0 = 6.283185307 * (k - 0.5) / petals, a1 = 6.283185307 * k / petals;
      // Both control points share this distance from the centre, so a petal is dented below 1 and
      // bulges above it, while its ends stay on the base circle.
      const double rr = radius * r.range(0.5, 1.3);
      add(d, {" C", num(cx + rr * std::cos(a0 - 0.3)), " ", num(cy + rr * std::sin(a0 - 0.3)), " ",
              num(cx + rr * std::cos(a0 + 0.3)), " ", num(cy + rr * std::sin(a0 + 0.3)), " ",
              num(cx + radius * std::cos(a1)), " ", num(cy + radius * std::sin(a1))});
    }
    add(svg, {"<path d=\"", d, " Z\" fill=\"url(#g", std::to_string(r.below(kGradients)), ")\""});
    if (i % 3 == 0) add(svg, {" stroke=\"", colour(r), "\" stroke-width=\"", num(r.range(1, 6)), "\""});
    // Independent of the stroke rule above: path 21 gets both a stroke and the opacity, path 7
    // only the opacity.
    if (i % 7 == 0) svg += " fill-opacity=\"0.7\"";
    svg += "/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

// Built on the first call and then shared, so the Korvi and rsvg-convert benchmarks work on the
// same document.
const korvi::bench::SvgFile& fixture() {
  static const korvi::bench::SvgFile file("korvi-vector-render-bench", "illustration.svg", illustration());
  return file;
}

// Repeated frames of one renderer, its outline cache warm.
void BM_KorviFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  svgscene::SceneRenderer renderer(scene);
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  cairo_surface_t* surface = owned.get();
  // Taken after parsing and surface creation, so the counter covers frames only. It is divided by
  // the iterations below: 800 ms over 10 frames reports 80, which can exceed the wall time when
  // several threads draw.
  const double cpu_start = korvi::bench::process_cpu_ms();
  for (auto _ : state) benchmark::DoNotOptimize(korvi::bench::render_frame(renderer, surface).shapes);
  state.counters["cpu_ms"] = (korvi::bench::process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_KorviFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first frame of a new renderer on a scene that is already read.
void BM_KorviFirstFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  cairo_surface_t* surface = owned.get();
  for (auto _ : state) {
    // Made anew in each iteration, so no outlines carry over from the frame before. Its
    // construction and destruction are therefore timed too, while the scene and surface are
    // reused.
    svgscene::SceneRenderer renderer(scene);
    benchmark::DoNotOptimize(korvi::bench::render_frame(renderer, surface).shapes);
  }
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_KorviFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reading the file and drawing it, without encoding.
void BM_KorviReadRender(benchmark::State& state) {
  for (auto _ : state) {
    // Text, scene, renderer and surface all belong to one iteration, so allocating and freeing
    // them is part of the measured time.
    std::string text;
    platform::read_file(fixture().path, &text);
    svgscene::Scene scene(svgscene::parse_svg(text));
    svgscene::SceneRenderer renderer(scene);
    const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
    cairo_surface_t* surface = owned.get();
    benchmark::DoNotOptimize(korvi::bench::render_frame(renderer, surface).shapes);
  }
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_KorviReadRender)->UseRealTime()->Unit(benchmark::kMillisecond);

// What rsvg-convert does: read the file, render, write a PNG.
void BM_KorviReadRenderPng(benchmark::State& state) { korvi::bench::read_render_png(state, fixture(), kSize); }
BENCHMARK(BM_KorviReadRenderPng)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RsvgConvert(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, fixture()); }
BENCHMARK(BM_RsvgConvert)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
