// Layered exports of an A4 page of 300 objects at 300 dpi: the per-object
// PSD (the whole page once, then each object cropped to what it draws)
// beside Inkscape's 300 dpi PNG of the same file, and the flat TIFF beside
// rsvg-convert's PNG. Run each alone (--benchmark_filter) so that the peak
// resident memory is that export's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "SkiaBridge/WexoArtworkLayers.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "bench/vector-render/render_bench_support.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace {

// One generated page feeds the four benchmarks below. The Korvi ones render the SVG text held in
// memory, the peer programs read the same text from the file at svg_path, and the outputs go into
// dir under separate names. Each benchmark fetches the page before its timed work starts, so
// drawing it is not measured.
struct PageFixture {
  std::filesystem::path dir;
  std::filesystem::path svg_path;
  std::string svg;
};

const PageFixture& page() {
  // The lambda runs once, on the first call to page(); later calls return the same object, so the
  // benchmarks compare the same 300 objects.
  static const PageFixture f = [] {
    PageFixture out;
    platform::make_private_temp_dir("korvi-layers-bench", &out.dir);
    std::mt19937 random(11);
    // Positions lie inside the 595 by 842 page but sizes may cross its edge: a circle at x = 20
    // with radius 30 reaches -10.
    std::uniform_real_distribution<double> x(20, 560), y(20, 800), r(4, 30);
    const char* colours[] = {"#e04030", "#1060c0", "#20a040", "#f0c000", "#303030"};
    std::string body = "<g id=\"art\"><title>Artwork</title>";
    for (int i = 0; i < 300; ++i) {
      const std::string fill = colours[i % 5];
      // Shape alternates with period 2 and colour with period 5, so each pairing of the two comes
      // up 30 times in 300 objects.
      if (i % 2 == 0) {
        body += "<circle id=\"c" + std::to_string(i) + "\" cx=\"" + std::to_string(x(random)) + "\" cy=\"" +
                std::to_string(y(random)) + "\" r=\"" + std::to_string(r(random)) + "\" fill=\"" + fill + "\"/>";
      } else {
        body += "<rect id=\"r" + std::to_string(i) + "\" x=\"" + std::to_string(x(random)) + "\" y=\"" +
                std::to_string(y(random)) + "\" width=\"" + std::to_string(r(random) * 2) + "\" height=\"" +
                std::to_string(r(random)) + "\" fill=\"" + fill + "\" stroke=\"#000\" stroke-width=\"0.5\"/>";
      }
    }
    body += "</g>";
    // A4 in points, one user unit to a point; at 300 dpi that is about 2479 by 3508 pixels.
    out.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"595pt\" height=\"842pt\" viewBox=\"0 0 595 842\">" + body +
              "</svg>";
    out.svg_path = out.dir / "page.svg";
    platform::write_file_atomically(out.svg_path, out.svg);
    return out;
  }();
  return f;
}

void BM_KorviPerObjectPsd300(benchmark::State& state) {
  const PageFixture& f = page();
  for (auto _ : state) {
    std::string error;
    const auto psd = skiabridge::WexoArtworkLayerRenderer::buildArtworkPSD(
        f.svg, skiabridge::WexoTIFFLayerMode::perObject, 300, {}, &error);
    // SkipWithError does not leave the loop body, so the else keeps an empty result from being
    // dereferenced. Writing the file is timed, as the peers write theirs too.
    if (!psd) state.SkipWithError(error.c_str());
    else platform::write_file_atomically(f.dir / "korvi.psd", std::string(psd->begin(), psd->end()));
  }
  korvi::bench::report_peak_rss(state);
}

void BM_InkscapePng300(benchmark::State& state) {
  const PageFixture& f = page();
  korvi::bench::run_peer(state, {"inkscape", f.svg_path.string(), "--export-type=png", "--export-dpi=300",
                                 "--export-filename=" + (f.dir / "inkscape.png").string()});
}

void BM_KorviFlatTiff300(benchmark::State& state) {
  const PageFixture& f = page();
  for (auto _ : state) {
    const auto tiff = skiabridge::WexoSkiaExport::tiffDataForSVG(f.svg, 300);
    if (!tiff) state.SkipWithError("render failed");
    else platform::write_file_atomically(f.dir / "korvi.tiff", std::string(tiff->begin(), tiff->end()));
  }
  korvi::bench::report_peak_rss(state);
}

void BM_RsvgPng300Objects(benchmark::State& state) {
  const PageFixture& f = page();
  // rsvg-convert takes the horizontal and the vertical resolution separately, so both must be 300.
  korvi::bench::run_peer(state, {"rsvg-convert", "-d", "300", "-p", "300", "-o", (f.dir / "rsvg.png").string(),
                                 f.svg_path.string()});
}

}  // namespace

BENCHMARK(BM_KorviPerObjectPsd300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InkscapePng300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KorviFlatTiff300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RsvgPng300Objects)->Unit(benchmark::kMillisecond)->Iterations(3);
