// Exports of an A4 page of 50,000 paths and 2,000 texts: to a 300 dpi PNG and
// to a vector PDF, each beside rsvg-convert doing the same from the same
// file in the same run; and the CMYK rewrite of the PDF (the PDF's swatch
// colour is on every tenth path).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/export/pdf_cmyk_rewrite.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "bench/vector-render/render_bench_support.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace {

// The fixture carries one document in three forms: SVG text, the same text as a file, and the PDF
// rendered from it. The PNG and PDF benchmarks read the file in every iteration, as rsvg-convert
// must. The CMYK rewrite works on the PDF and SVG text in memory, and qpdf gets that same PDF as a
// file.
struct ExportFixture {
  std::filesystem::path dir;
  std::filesystem::path svg_path;
  std::string svg;
  std::vector<std::uint8_t> pdf;
};

const ExportFixture& fixture() {
  // The first benchmark to call fixture() builds all of it, the PDF included, before its own loop
  // starts; later ones reuse it.
  static const ExportFixture f = [] {
    ExportFixture out;
    platform::make_private_temp_dir("korvi-export-bench", &out.dir);
    std::mt19937 random(7);
    // x and y cover the whole page, while d keeps the control points and the end of each curve
    // within 12 units of its start on either axis, which makes many small shapes.
    std::uniform_real_distribution<double> x(0, 595), y(0, 842), d(-12, 12);
    const char* colours[] = {"#ff0000", "#1060c0", "#20a040", "#f0c000", "#303030"};
    std::string body;
    for (int i = 0; i < 50000; ++i) {
      const double px = x(random), py = y(random);
      // Every tenth path is red and the others take colours[1] to colours[4], so red comes from
      // nowhere else: i = 20 is red, i = 21 takes colours[2]. That makes 5,000 red fills.
      body += "<path d=\"M" + std::to_string(px) + " " + std::to_string(py) + " c" + std::to_string(d(random)) + " " +
              std::to_string(d(random)) + " " + std::to_string(d(random)) + " " + std::to_string(d(random)) + " " +
              std::to_string(d(random)) + " " + std::to_string(d(random)) + "z\" fill=\"" +
              (i % 10 == 0 ? "#ff0000" : colours[1 + i % 4]) + "\" stroke=\"#000000\" stroke-width=\"0.3\"/>";
    }
    for (int i = 0; i < 2000; ++i)
      body += "<text x=\"" + std::to_string(x(random)) + "\" y=\"" + std::to_string(y(random)) +
              "\" font-family=\"DejaVu Sans\" font-size=\"9\">Label " + std::to_string(i) + "</text>";
    // The swatch list is JSON inside an attribute, hence the &quot; escapes. Its hex must stay
    // equal to the red used for the paths above, since it ties that colour to 0, 100, 100, 0 in
    // CMYK.
    out.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" width=\"595pt\" height=\"842pt\" "
              "viewBox=\"0 0 595 842\" se:swatches=\"[{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:"
              "&quot;#ff0000&quot;,&quot;id&quot;:&quot;r&quot;,&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,"
              "&quot;k&quot;:0}]\">" +
              body + "</svg>";
    out.svg_path = out.dir / "page.svg";
    platform::write_file_atomically(out.svg_path, out.svg);
    // Needs out.svg complete. The arguments match those of BM_KorviPdf, so the rewrite works on
    // the same kind of PDF as that benchmark produces.
    svgexport::render_pdf(out.svg, {}, false, true, &out.pdf);
    return out;
  }();
  return f;
}

void BM_KorviPng300(benchmark::State& state) {
  const ExportFixture& f = fixture();
  svgexport::RenderOptions options;
  // Must match the -d and -p values given to rsvg-convert, or the two would fill different numbers
  // of pixels.
  options.dpi = 300;
  for (auto _ : state) {
    std::string text;
    platform::read_file(f.svg_path, &text);
    std::vector<std::uint8_t> png;
    if (!svgexport::render_png(text, {}, options, &png)) state.SkipWithError("render failed");
    platform::write_file_atomically(f.dir / "korvi.png", std::string(png.begin(), png.end()));
  }
  korvi::bench::report_peak_rss(state);
}

void BM_RsvgPng300(benchmark::State& state) {
  const ExportFixture& f = fixture();
  korvi::bench::run_peer(state, {"rsvg-convert", "-d", "300", "-p", "300", "-o", (f.dir / "rsvg.png").string(),
                                 f.svg_path.string()});
}

void BM_KorviPdf(benchmark::State& state) {
  const ExportFixture& f = fixture();
  for (auto _ : state) {
    std::string text;
    platform::read_file(f.svg_path, &text);
    std::vector<std::uint8_t> pdf;
    if (!svgexport::render_pdf(text, {}, false, true, &pdf)) state.SkipWithError("render failed");
    platform::write_file_atomically(f.dir / "korvi.pdf", std::string(pdf.begin(), pdf.end()));
  }
  korvi::bench::report_peak_rss(state);
}

void BM_RsvgPdf(benchmark::State& state) {
  const ExportFixture& f = fixture();
  korvi::bench::run_peer(state, {"rsvg-convert", "-f", "pdf", "-o", (f.dir / "rsvg.pdf").string(),
                                 f.svg_path.string()});
}

void BM_KorviCmykRewrite(benchmark::State& state) {
  const ExportFixture& f = fixture();
  // Copied into a string once, ahead of the loop, so the conversion from bytes is not timed.
  const std::string pdf(f.pdf.begin(), f.pdf.end());
  std::int32_t replaced = 0;
  std::string out;
  // The input stays unchanged and the result goes to out, so each pass rewrites the same PDF.
  for (auto _ : state) benchmark::DoNotOptimize(svgexport::postprocess_pdf(pdf, f.svg, &out, &replaced));
  state.counters["pdf_MB"] = static_cast<double>(pdf.size()) / 1048576.0;
  state.counters["replaced"] = replaced;
  korvi::bench::report_peak_rss(state);
}

void BM_QpdfQdf(benchmark::State& state) {
  const ExportFixture& f = fixture();
  // qpdf reads from disk, so the PDF is written before the peer run starts. With --qdf it rewrites
  // the whole file in an uncompressed, editable form.
  platform::write_file_atomically(f.dir / "in.pdf", std::string(f.pdf.begin(), f.pdf.end()));
  korvi::bench::run_peer(state, {"qpdf", "--qdf", (f.dir / "in.pdf").string(), (f.dir / "qdf.pdf").string()});
}

}  // namespace

BENCHMARK(BM_KorviPng300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RsvgPng300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KorviPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RsvgPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KorviCmykRewrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QpdfQdf)->Unit(benchmark::kMillisecond)->Iterations(3);
