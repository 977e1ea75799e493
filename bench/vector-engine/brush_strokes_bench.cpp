// Brush strokes:
// - 1,000 stamps of a 50-node art along a 5,000-unit spine, applied (the
//   Brush Stroke command) and drawn at 300 dpi to PNG, against rsvg-convert
//   drawing the saved result at 300 dpi;
// - Expand of 200 symbol uses in a stroke group, against Inkscape's
//   object-unlink-clones on the same uses (start-up, load and save
//   subtracted).
// Each reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "bench/vector-render/render_bench_support.h"
#include "testing/peak_memory.h"
#include "vector-engine/commands/brush_strokes.h"
#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace {

constexpr double kZoom = 300.0 / 96.0;  // 300 dpi of 96-dpi user units
// In user units: at 3.125 pixels per unit the bitmap is 15625 by 750 pixels, about 47 MB at four
// bytes a pixel.
constexpr int kWidth = 5000;
constexpr int kHeight = 240;

// A wave whose arc length is 5,000 units.
std::string spine() {
  // One wave is measured first, and as many whole waves as fit in 5,000 units are then laid end to
  // end. Each wave starts and ends at y 120, 300 units apart, so the next one joins without a gap.
  // A wave is longer than its 300-unit chord, so waves and straight run together end before x
  // 5000, inside kWidth.
  const std::unique_ptr<svgscene::ArcSampler> probe =
      svgscene::ArcSampler::from_path_data("M0 120 C100 20 200 220 300 120");
  const double unit = probe->length();
  const int waves = static_cast<int>(std::floor(5000 / unit));
  std::string d = "M0 120";
  for (int i = 0; i < waves; ++i) {
    const int x = i * 300;
    d += " C" + std::to_string(x + 100) + " 20 " + std::to_string(x + 200) + " 220 " + std::to_string(x + 300) + " 120";
  }
  // The rest as a straight run, so the total is 5,000.
  d += " h" + std::to_string(5000 - unit * waves);
  return d;
}

// One group holding 49 shapes: 50 nodes.
std::string art() {
  std::string out = "<g>";
  for (int i = 0; i < 49; ++i) {
    // A 7 by 7 grid with a pitch of 3: i = 10 gives column 3, row 1, so x 9, y 3. The farthest
    // shape ends at 20.5, inside the 21 by 21 art box that apply passes; a wider grid needs a
    // larger box there.
    const int x = i % 7 * 3;
    const int y = i / 7 * 3;
    out += i % 2 ? "<circle cx='" + std::to_string(x + 1) + "' cy='" + std::to_string(y + 1) + "' r='1.2' fill='#2a7'/>"
                 : "<path d='M" + std::to_string(x) + " " + std::to_string(y) + "h2.5v2.5z' fill='#c52'/>";
  }
  return out + "</g>";
}

// The white rectangle gives both renderers an opaque page, and the empty group is what layer_of
// looks up, so its id must stay "layer".
std::string empty_document() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><g id=\"layer\"/></svg>";
}

// Looks only at the root's direct children and returns 0 when no element has that id. The result
// is an id, not a pointer, so the caller can keep using it across apply and undo.
std::uint64_t layer_of(svgscene::Scene& scene) {
  for (const svgscene::Node& child : scene.svg_root()->children) {
    if (child.type == svgscene::NodeType::element && child.attr("id") == "layer") return child.id;
  }
  return 0;
}

// The generator restarts at "b1" on each call, so a second apply on the same scene hands out the
// same strings unless the first was undone. It holds a reference to the local n and must not be
// kept after this returns.
svgscene::BrushStrokeResult apply(svgscene::Scene& scene, std::uint64_t layer, const svgscene::ArcSampler& sampler,
                                  const svgscene::BrushDef& def) {
  std::int64_t n = 0;
  return svgscene::brush_stroke(scene, {layer, 0, 0}, sampler, svgscene::ArtBox{0, 0, 21, 21}, def,
                                [&n] { return "b" + std::to_string(++n); }, true, "", nullptr, nullptr, nullptr);
}

svgscene::BrushDef brush() {
  svgscene::BrushDef def;
  def.markup = art();
  // The spacing is about 5.0025, so counting from 0 the stamp with index 999 sits at 4997.5, half
  // a step before the end. A spacing of exactly 5 would put a stamp right on the end point, where
  // rounding could change the count.
  def.spacing = 5000.0 / 999.5;  // 1,000 stamps, the last one short of the end
  return def;
}

void BM_KorviApplyAndDrawBrushStroke(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(empty_document()));
  const std::uint64_t layer = layer_of(scene);
  const std::string d = spine();
  const svgscene::BrushDef def = brush();
  const korvi::bench::SvgFile out("korvi-bench-brush", "unused.svg", "");
  korvi::testing::reset_peak_rss();
  std::int32_t stamps = 0;
  for (auto _ : state) {
    // The sampler is rebuilt in the loop, so parsing the spine is part of the measured time, as
    // are drawing and writing the PNG.
    const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::ArcSampler::from_path_data(d);
    stamps = apply(scene, layer, *sampler, def).stamps;
    svgscene::SceneRenderer renderer(scene);
    const svgscene::cairo::Surface surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * kZoom), static_cast<int>(kHeight * kZoom)));
    {
      const svgscene::cairo::Context context(cairo_create(surface.get()));
      cairo_scale(context.get(), kZoom, kZoom);
      renderer.render(context.get(), svgscene::Rect{});
    }
    cairo_surface_write_to_png(surface.get(), (out.dir / "korvi.png").c_str());
    state.PauseTiming();
    // Untimed, and needed so that each pass stamps an empty layer; otherwise strokes would pile up
    // and later passes would draw more. One undo has to cover the whole apply.
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["stamps"] = stamps;
  state.counters["peak_rss_MB"] = korvi::testing::peak_rss_kb() / 1024.0;
}
BENCHMARK(BM_KorviApplyAndDrawBrushStroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// The stroke is made and saved once, outside the measurement, so the peer is charged for reading
// and drawing the file but not for stamping. It gets the same zoom as the Korvi run, so both draw
// at the same scale.
void BM_RsvgConvertDrawsSavedBrushStroke(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(empty_document()));
  const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::ArcSampler::from_path_data(spine());
  apply(scene, layer_of(scene), *sampler, brush());
  const korvi::bench::SvgFile file("korvi-bench-brush", "stroke.svg", scene.to_xml());
  korvi::bench::run_peer(state, {"rsvg-convert", "-z", std::to_string(kZoom), "-o", (file.dir / "rsvg.png").string(),
                                 file.path.string()});
}
BENCHMARK(BM_RsvgConvertDrawsSavedBrushStroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// 200 uses of ten symbols: inside a stroke group for us, on the top level for
// Inkscape, whose unlink applies to the selected clones.
std::string uses_document(bool grouped) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"1000\" height=\"1000\"><defs>";
  for (int s = 0; s < 10; ++s) {
    out += "<symbol id=\"s" + std::to_string(s) + "\" viewBox=\"0 0 20 20\">";
    for (int k = 0; k < 5; ++k) {
      // The number runs from 100 to 554, always three digits, so it reads as a short hex colour: s
      // = 2, k = 3 gives #203. The five paths are 4 units wide and together span the 20-unit view
      // box.
      out += "<path d=\"M" + std::to_string(k * 4) + " 0l4 20h-4z\" fill=\"#" + std::to_string(100 + s * 50 + k) + "\"/>";
    }
    out += "</symbol>";
  }
  out += "</defs>";
  if (grouped) out += "<g class=\"wexo-brush-stroke\" data-wexo-brush-spine=\"M0 0H1000\">";
  for (int i = 0; i < 200; ++i) {
    // Twenty uses to a row on a 50-unit pitch: i = 47 takes symbol 7 at x 350, y 100. At 40 units
    // square, neighbours don't overlap.
    out += "<use xlink:href=\"#s" + std::to_string(i % 10) + "\" x=\"" + std::to_string(i % 20 * 50) + "\" y=\"" +
           std::to_string(i / 20 * 50) + "\" width=\"40\" height=\"40\"/>";
  }
  if (grouped) out += "</g>";
  return out + "</svg>";
}

void BM_KorviExpandSymbolUses(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(uses_document(true)));
  std::vector<std::uint64_t> groups;
  // Collected once and reused in every pass, which relies on the undo below bringing back the same
  // groups under the same ids.
  svgscene::collect_brush_strokes(scene.root, groups);
  korvi::testing::reset_peak_rss();
  std::int32_t uses = 0;
  for (auto _ : state) {
    uses = svgscene::expand_brush_strokes(scene, groups, "").uses;
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["uses"] = uses;
  state.counters["peak_rss_MB"] = korvi::testing::peak_rss_kb() / 1024.0;
}
BENCHMARK(BM_KorviExpandSymbolUses)->Unit(benchmark::kMillisecond);

void BM_InkscapeUnlinkSymbolUses(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  // Two forms of the same 200 uses: the ungrouped one goes to Inkscape as a file, the grouped one
  // is expanded in this process by the lambda.
  const korvi::bench::PeerSvgFile file("korvi-bench-unlink", uses_document(false));
  svgscene::Scene scene(svgscene::parse_svg(uses_document(true)));
  std::vector<std::uint64_t> groups;
  svgscene::collect_brush_strokes(scene.root, groups);
  korvi::bench::PeerRun run;
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(state, file, "select-all:all", "object-unlink-clones",
                                            file.dir / "result.svg",
                                            [&] { svgscene::expand_brush_strokes(scene, groups, ""); }, run)) {
      return;
    }
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  // The run adds up seconds over all passes, so dividing by the pass count gives a mean. The ratio
  // needs no such division, and its floor of 1e-9 prevents dividing by zero; below 1 means Korvi
  // took less time.
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_ms"] = run.inkscape_seconds / n * 1e3;
  state.counters["korvi_ms"] = run.korvi_seconds / n * 1e3;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / std::max(run.inkscape_seconds, 1e-9);
  state.counters["inkscape_peak_rss_MB"] = static_cast<double>(run.inkscape_peak_kb) / 1024.0;
}
// With manual time the reported figure is what is set for each iteration, not the loop's own
// clock.
BENCHMARK(BM_InkscapeUnlinkSymbolUses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
