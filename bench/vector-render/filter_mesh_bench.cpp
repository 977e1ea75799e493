// Filters and meshes at 2000 x 2000: Gaussian blurs of sigma 10 and 1000
// and a morphology without a radius over a group, four-octave turbulence,
// a spot light, each against rsvg-convert on
// the same file in the same run; a 3 x 3 mesh against Inkscape's export of
// it. Run one benchmark per process (--benchmark_filter) for its own peak
// resident memory.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <string>

#include "bench/vector-render/render_bench_support.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/mesh_gradients.h"

namespace {

// Measures 2000 x 2000 renders of generated SVG files, each written to disk on first use and
// shared by the benchmarks compared on it. Benchmarks that go through frames() parse once and time
// drawing alone. The Png variants read, parse, render and encode in every iteration, which makes
// them the match for the external programs, whose runs also go from file to PNG. The SVG strings
// repeat the size as a literal, so it must change together with kSize.
constexpr int kSize = 2000;

std::string document(const std::string& defs, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">\n<defs>" + defs + "</defs>\n" +
         body + "\n</svg>\n";
}

// Centres run from 0 to 1999 and radii from 20 to 139. The generator starts from its fixed state
// on each call, so the files built on these shapes hold the same picture and differ only in their
// filter.
std::string shapes() {
  korvi::bench::Random r;
  std::string out;
  for (int i = 0; i < 200; ++i) {
    out += "<circle cx=\"" + std::to_string(r.below(2000)) + "\" cy=\"" + std::to_string(r.below(2000)) +
           "\" r=\"" + std::to_string(20 + r.below(120)) + "\" fill=\"#" +
           std::string(1, "0123456789abcdef"[r.below(16)]) + "8" + std::string(1, "0123456789abcdef"[r.below(16)]) +
           "\"/>";
  }
  return out;
}

const korvi::bench::SvgFile& blur_file() {
  // The static object keeps its folder until normal process exit. The filter region is in user
  // space because the default units would tie it to the bounding box of the circles, not to the
  // canvas.
  static const korvi::bench::SvgFile file(
      "korvi-filter-bench", "blur.svg",
      document("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"2000\" height=\"2000\">"
               "<feGaussianBlur stdDeviation=\"10\"/></filter>",
               "<g filter=\"url(#f)\">" + shapes() + "</g>"));
  return file;
}

// The group of blur_file under one primitive.
korvi::bench::SvgFile group_filter_file(const char* name, const std::string& primitive) {
  // Returning an unnamed temporary builds the object directly in the caller's static. SvgFile
  // deletes its folder on destruction, so a copy made here would leave the survivor with a folder
  // already removed.
  return korvi::bench::SvgFile(
      "korvi-filter-bench", name,
      document("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"2000\" height=\"2000\">" +
                   primitive + "</filter>",
               "<g filter=\"url(#f)\">" + shapes() + "</g>"));
}

const korvi::bench::SvgFile& wide_blur_file() {
  // A sigma of 1000 is half the canvas width, so each output pixel depends on nearly the whole
  // picture.
  static const korvi::bench::SvgFile file = group_filter_file("wide_blur.svg", "<feGaussianBlur stdDeviation=\"1000\"/>");
  return file;
}

const korvi::bench::SvgFile& no_radius_file() {
  static const korvi::bench::SvgFile file = group_filter_file("no_radius.svg", "<feMorphology/>");
  return file;
}

const korvi::bench::SvgFile& turbulence_file() {
  // Without filterUnits the region is in fractions of the bounding box, so a width of 1 means 2000
  // units. Turbulence reads no input, so the rectangle only supplies that box.
  static const korvi::bench::SvgFile file(
      "korvi-filter-bench", "turbulence.svg",
      document("<filter id=\"f\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
               "<feTurbulence baseFrequency=\"0.01\" numOctaves=\"4\" seed=\"2\"/></filter>",
               "<rect width=\"2000\" height=\"2000\" filter=\"url(#f)\"/>"));
  return file;
}

const korvi::bench::SvgFile& spot_file() {
  // The opaque rectangle is a flat height map, so the shading inside it comes from the light's
  // position and cone, not from relief.
  static const korvi::bench::SvgFile file(
      "korvi-filter-bench", "spot.svg",
      document("<filter id=\"f\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feDiffuseLighting surfaceScale=\"3\""
               " lighting-color=\"#ffeecc\"><feSpotLight x=\"500\" y=\"400\" z=\"900\" pointsAtX=\"1200\""
               " pointsAtY=\"1400\" pointsAtZ=\"0\" specularExponent=\"3\" limitingConeAngle=\"40\"/>"
               "</feDiffuseLighting></filter>",
               "<rect width=\"2000\" height=\"2000\" filter=\"url(#f)\"/>"));
  return file;
}

// Builds 3 x 3 patches over a grid of 4 x 4 corners, one colour per corner. The string is put
// together on each call but only the first reaches the static file, so call this ahead of a timed
// loop.
const korvi::bench::SvgFile& mesh_file() {
  static const char* colours[] = {"#ff5252", "#ffd740", "#40c4ff", "#69f0ae", "#7c4dff", "#ff6e40",
                                  "#18ffff", "#eeff41", "#ff4081", "#b2ff59", "#536dfe", "#ffab40",
                                  "#64ffda", "#ea80fc", "#c6ff00", "#448aff"};
  std::string mesh = "<meshgradient id=\"m\" x=\"0\" y=\"0\" gradientUnits=\"userSpaceOnUse\">";
  // Multiplying before dividing keeps the outer edge exact: grid lines fall at 0, 666, 1333 and
  // 2000. The first index is the row and gives y, which is printed second.
  auto at = [](int i, int j) { return std::to_string(2000 * j / 3) + " " + std::to_string(2000 * i / 3); };
  auto colour = [&](int i, int j) { return std::string(colours[(i * 4 + j) % 16]); };
  for (int r = 0; r < 3; ++r) {
    mesh += "<meshrow>";
    for (int c = 0; c < 3; ++c) {
      mesh += "<meshpatch>";
      // Each stop draws one side and carries the colour of the corner it starts from, clockwise
      // from the top left. The first patch goes to 666 0, 666 666, 0 666 and 0 0 with colours 0,
      // 1, 5 and 4. Later rows leave out the top side and later columns the left one, because
      // those are shared with the neighbouring patch already written.
      if (r == 0) mesh += "<stop path=\"L " + at(r, c + 1) + "\" stop-color=\"" + colour(r, c) + "\"/>";
      mesh += "<stop path=\"L " + at(r + 1, c + 1) + "\" stop-color=\"" + colour(r, c + 1) + "\"/>";
      mesh += "<stop path=\"L " + at(r + 1, c) + "\" stop-color=\"" + colour(r + 1, c + 1) + "\"/>";
      if (c == 0) mesh += "<stop path=\"L " + at(r, c) + "\" stop-color=\"" + colour(r + 1, c) + "\"/>";
      mesh += "</meshpatch>";
    }
    mesh += "</meshrow>";
  }
  mesh += "</meshgradient>";
  static const korvi::bench::SvgFile file("korvi-mesh-bench", "mesh.svg",
                                          document(mesh, "<rect width=\"2000\" height=\"2000\" fill=\"url(#m)\"/>"));
  return file;
}

// Scene, renderer and surface are set up once, so the clock covers only clearing and drawing. One
// renderer draws all the frames, whereas the Png variants make a new one each time.
void frames(benchmark::State& state, const korvi::bench::SvgFile& file) {
  svgscene::Scene scene(svgscene::parse_svg(file.text));
  svgscene::SceneRenderer renderer(scene);
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  cairo_surface_t* surface = owned.get();
  const double cpu_start = korvi::bench::process_cpu_ms();
  for (auto _ : state) benchmark::DoNotOptimize(korvi::bench::render_frame(renderer, surface).filters);
  state.counters["cpu_ms"] = (korvi::bench::process_cpu_ms() - cpu_start) / static_cast<double>(state.iterations());
  korvi::bench::report_peak_rss(state);
}

void BM_KorviBlur(benchmark::State& state) { frames(state, blur_file()); }
BENCHMARK(BM_KorviBlur)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviBlurPng(benchmark::State& state) { korvi::bench::read_render_png(state, blur_file(), kSize); }
BENCHMARK(BM_KorviBlurPng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RsvgBlur(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, blur_file()); }
// Wall time is needed here because rsvg-convert works in a child process, whose CPU time is not
// part of the benchmark thread's own.
BENCHMARK(BM_RsvgBlur)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KorviWideBlur(benchmark::State& state) { frames(state, wide_blur_file()); }
BENCHMARK(BM_KorviWideBlur)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviWideBlurPng(benchmark::State& state) { korvi::bench::read_render_png(state, wide_blur_file(), kSize); }
BENCHMARK(BM_KorviWideBlurPng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RsvgWideBlur(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, wide_blur_file()); }
BENCHMARK(BM_RsvgWideBlur)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KorviNoRadius(benchmark::State& state) { frames(state, no_radius_file()); }
BENCHMARK(BM_KorviNoRadius)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviNoRadiusPng(benchmark::State& state) { korvi::bench::read_render_png(state, no_radius_file(), kSize); }
BENCHMARK(BM_KorviNoRadiusPng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RsvgNoRadius(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, no_radius_file()); }
BENCHMARK(BM_RsvgNoRadius)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KorviTurbulence(benchmark::State& state) { frames(state, turbulence_file()); }
BENCHMARK(BM_KorviTurbulence)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviTurbulencePng(benchmark::State& state) {
  korvi::bench::read_render_png(state, turbulence_file(), kSize);
}
BENCHMARK(BM_KorviTurbulencePng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RsvgTurbulence(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, turbulence_file()); }
BENCHMARK(BM_RsvgTurbulence)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_KorviSpotLight(benchmark::State& state) { frames(state, spot_file()); }
BENCHMARK(BM_KorviSpotLight)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviSpotLightPng(benchmark::State& state) { korvi::bench::read_render_png(state, spot_file(), kSize); }
BENCHMARK(BM_KorviSpotLightPng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RsvgSpotLight(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, spot_file()); }
BENCHMARK(BM_RsvgSpotLight)->UseRealTime()->Unit(benchmark::kMillisecond);

// The preview raster of the mesh at one pixel per unit.
void BM_KorviMeshRaster(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(mesh_file().text));
  // The pointer leads into the scene, which must stay alive and unchanged during the loop. The id
  // must match the one mesh_file() writes, since the loop dereferences the result.
  const svgscene::Node* mesh = svgscene::find_element_by_id(scene.root, "m");
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::mesh_gradient_image(*mesh, {0, 0, 2000, 2000}).width);
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_KorviMeshRaster)->UseRealTime()->Unit(benchmark::kMillisecond);
// Frames draw the patches through Cairo's mesh patterns.
void BM_KorviMeshPatches(benchmark::State& state) { frames(state, mesh_file()); }
BENCHMARK(BM_KorviMeshPatches)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_KorviMeshPng(benchmark::State& state) { korvi::bench::read_render_png(state, mesh_file(), kSize); }
BENCHMARK(BM_KorviMeshPng)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_InkscapeMesh(benchmark::State& state) {
  const korvi::bench::SvgFile& file = mesh_file();
  korvi::bench::run_peer(state, {"inkscape", "--export-type=png",
                                 "--export-filename=" + (file.dir / "inkscape.png").string(), file.path.string()});
}
// A fixed count limits Inkscape to three launches instead of letting the library repeat until its
// minimum time is reached.
BENCHMARK(BM_InkscapeMesh)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
