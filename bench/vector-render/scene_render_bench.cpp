// A generated illustration (thousands of curved paths with linear and radial
// gradients, strokes and translucent groups) rendered at 2000 x 2000, against
// rsvg-convert rendering the same file to PNG in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

extern char** environ;

namespace {

constexpr int kSize = 2000;
constexpr int kPaths = 4000;
constexpr int kGradients = 400;

// Small deterministic generator, so every run draws the same picture.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }
  int below(int n) { return static_cast<int>(next() * n); }
};

std::string num(double v) { return platform::format_trimmed(v, 2); }

std::string colour(Random& r) {
  static const char* digits = "0123456789abcdef";
  std::string c = "#";
  for (int i = 0; i < 6; ++i) c.push_back(digits[r.below(16)]);
  return c;
}

void add(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts) out.append(p);
}

std::string illustration() {
  Random r;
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
    const int stops = 2 + r.below(3);
    for (int s = 0; s < stops; ++s) {
      add(svg, {"<stop offset=\"", num(static_cast<double>(s) / (stops - 1)), "\" stop-color=\"", colour(r),
                "\" stop-opacity=\"", num(r.range(0.6, 1)), "\"/>"});
    }
    svg += g % 2 == 0 ? "</linearGradient>\n" : "</radialGradient>\n";
  }
  svg += "</defs>\n";
  for (int i = 0; i < kPaths; ++i) {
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
      const double a0 = 6.283185307 * (k - 0.5) / petals, a1 = 6.283185307 * k / petals;
      const double rr = radius * r.range(0.5, 1.3);
      add(d, {" C", num(cx + rr * std::cos(a0 - 0.3)), " ", num(cy + rr * std::sin(a0 - 0.3)), " ",
              num(cx + rr * std::cos(a0 + 0.3)), " ", num(cy + rr * std::sin(a0 + 0.3)), " ",
              num(cx + radius * std::cos(a1)), " ", num(cy + radius * std::sin(a1))});
    }
    add(svg, {"<path d=\"", d, " Z\" fill=\"url(#g", std::to_string(r.below(kGradients)), ")\""});
    if (i % 3 == 0) add(svg, {" stroke=\"", colour(r), "\" stroke-width=\"", num(r.range(1, 6)), "\""});
    if (i % 7 == 0) svg += " fill-opacity=\"0.7\"";
    svg += "/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

struct Fixture {
  std::filesystem::path dir;
  std::filesystem::path svg_path;
  std::string text;

  Fixture() {
    platform::make_private_temp_dir("korvi-vector-render-bench", &dir);
    svg_path = dir / "illustration.svg";
    text = illustration();
    platform::write_file_atomically(svg_path, text);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

svgscene::RenderResult renderFrame(svgscene::SceneRenderer& renderer, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const svgscene::RenderResult result = renderer.render(cr, svgscene::Rect{});
  cairo_destroy(cr);
  return result;
}

// Repeated frames of one renderer, its outline cache warm.
void BM_KorviFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  svgscene::SceneRenderer renderer(scene);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  for (auto _ : state) benchmark::DoNotOptimize(renderFrame(renderer, surface).shapes);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_KorviFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first frame of a new renderer on a scene that is already read.
void BM_KorviFirstFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  for (auto _ : state) {
    svgscene::SceneRenderer renderer(scene);
    benchmark::DoNotOptimize(renderFrame(renderer, surface).shapes);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_KorviFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reading the file and drawing it, without encoding.
void BM_KorviReadRender(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    platform::read_file(fixture().svg_path, &text);
    svgscene::Scene scene(svgscene::parse_svg(text));
    svgscene::SceneRenderer renderer(scene);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    benchmark::DoNotOptimize(renderFrame(renderer, surface).shapes);
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_KorviReadRender)->UseRealTime()->Unit(benchmark::kMillisecond);

// What rsvg-convert does: read the file, render, write a PNG (with Cairo's
// PNG writer, which rsvg-convert uses too).
void BM_KorviReadRenderPng(benchmark::State& state) {
  const std::filesystem::path out = fixture().dir / "korvi.png";
  for (auto _ : state) {
    std::string text;
    platform::read_file(fixture().svg_path, &text);
    svgscene::Scene scene(svgscene::parse_svg(text));
    svgscene::SceneRenderer renderer(scene);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    renderFrame(renderer, surface);
    cairo_surface_write_to_png(surface, out.c_str());
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_KorviReadRenderPng)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RsvgConvert(benchmark::State& state) {
  const std::string in = fixture().svg_path.string();
  const std::string out = (fixture().dir / "rsvg.png").string();
  char* argv[] = {const_cast<char*>("rsvg-convert"), const_cast<char*>("-o"), const_cast<char*>(out.c_str()),
                  const_cast<char*>(in.c_str()), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("rsvg-convert is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_RsvgConvert)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
