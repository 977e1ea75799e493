// The vector PDF of an A4 page of 50 filtered objects (blurs, drop shadows,
// lighting, colour matrices, morphology), whose filter results the page
// holds as pictures at print resolution, beside rsvg-convert writing a PDF
// of the same file in the same run. Run alone (--benchmark_filter) for a
// peak resident memory of this export only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"
#include "bench/vector-render/render_bench_support.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace {

// The page exists only as a file, written once and shared by both benchmarks. The Korvi benchmark
// reads it again in each iteration and writes its PDF beside it, so that its time covers reading,
// rendering and writing, just as the rsvg-convert process has to do all three.
struct FilteredPage {
  std::filesystem::path dir;
  std::filesystem::path svg_path;
};

const FilteredPage& page() {
  static const FilteredPage f = [] {
    FilteredPage out;
    platform::make_private_temp_dir("korvi-filtered-export-bench", &out.dir);
    std::mt19937 random(11);
    // The largest rect still fits the page: 500 + 90 = 590 of 595 across and 760 + 63 = 823 of 842
    // down. Circles are centred on the point, so they can cross an edge.
    std::uniform_real_distribution<double> x(20, 500), y(20, 760), size(30, 90);
    const char* colours[] = {"#c03020", "#2060c0", "#20a040", "#e0b000", "#603090"};
    std::string body;
    for (int i = 0; i < 50; ++i) {
      // Filter and colour share i % 5, so a filter keeps one colour, while the shape follows i %
      // 3. The 15 pairings of filter and shape each come up three or four times in 50 objects.
      const std::string filter = " filter=\"url(#f" + std::to_string(i % 5) + ")\"";
      const std::string fill = std::string(" fill=\"") + colours[i % 5] + "\"";
      // All three values are drawn before the shape is chosen, so changing one shape's markup
      // leaves the placement of later objects alone.
      const double px = x(random), py = y(random), s = size(random);
      // One size serves the three shapes: s = 60 gives a 60 by 42 rect, a circle of radius 30 or
      // text of font size 20.
      switch (i % 3) {
        case 0:
          body += "<rect x=\"" + std::to_string(px) + "\" y=\"" + std::to_string(py) + "\" width=\"" +
                  std::to_string(s) + "\" height=\"" + std::to_string(s * 0.7) + "\"" + fill + filter + "/>";
          break;
        case 1:
          body += "<circle cx=\"" + std::to_string(px) + "\" cy=\"" + std::to_string(py) + "\" r=\"" +
                  std::to_string(s / 2) + "\"" + fill + filter + "/>";
          break;
        default:
          body += "<text x=\"" + std::to_string(px) + "\" y=\"" + std::to_string(py) +
                  "\" font-family=\"DejaVu Sans\" font-size=\"" + std::to_string(s / 3) + "\"" + fill + filter +
                  ">Filtered " + std::to_string(i) + "</text>";
      }
    }
    // The ids f0 to f4 must match the i % 5 references above. f1 widens its region to 30% past the
    // right and bottom edges for the shifted shadow, and f2, with k1 = 1 alone, multiplies the
    // light by the graphic.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"595pt\" height=\"842pt\" viewBox=\"0 0 595 842\"><defs>"
        "<filter id=\"f0\"><feGaussianBlur stdDeviation=\"3\"/></filter>"
        "<filter id=\"f1\" x=\"-0.2\" y=\"-0.2\" width=\"1.5\" height=\"1.5\"><feGaussianBlur in=\"SourceAlpha\" "
        "stdDeviation=\"2\"/><feOffset dx=\"4\" dy=\"4\" result=\"s\"/><feMerge><feMergeNode in=\"s\"/>"
        "<feMergeNode in=\"SourceGraphic\"/></feMerge></filter>"
        "<filter id=\"f2\"><feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"2\" result=\"b\"/>"
        "<feDiffuseLighting in=\"b\" surfaceScale=\"4\" lighting-color=\"#fff\" result=\"l\">"
        "<feDistantLight azimuth=\"45\" elevation=\"45\"/></feDiffuseLighting>"
        "<feComposite in=\"l\" in2=\"SourceGraphic\" operator=\"arithmetic\" k1=\"1\"/></filter>"
        "<filter id=\"f3\"><feColorMatrix type=\"hueRotate\" values=\"90\"/></filter>"
        "<filter id=\"f4\"><feMorphology operator=\"dilate\" radius=\"1.5\"/></filter>"
        "</defs>" +
        body + "</svg>";
    out.svg_path = out.dir / "filtered.svg";
    platform::write_file_atomically(out.svg_path, svg);
    return out;
  }();
  return f;
}

void BM_KorviFilteredPdf(benchmark::State& state) {
  const FilteredPage& f = page();
  for (auto _ : state) {
    std::string text;
    platform::read_file(f.svg_path, &text);
    std::vector<std::uint8_t> pdf;
    if (!svgexport::render_pdf(text, {}, false, true, &pdf)) state.SkipWithError("render failed");
    platform::write_file_atomically(f.dir / "korvi.pdf", std::string(pdf.begin(), pdf.end()));
    // Divided by 2^20, so 5,242,880 bytes show as 5; the value of the last iteration stays.
    state.counters["pdf_MB"] = static_cast<double>(pdf.size()) / 1048576.0;
  }
  korvi::bench::report_peak_rss(state);
}

void BM_RsvgFilteredPdf(benchmark::State& state) {
  const FilteredPage& f = page();
  korvi::bench::run_peer(state, {"rsvg-convert", "-f", "pdf", "-o", (f.dir / "rsvg.pdf").string(),
                                 f.svg_path.string()});
}

}  // namespace

BENCHMARK(BM_KorviFilteredPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RsvgFilteredPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
