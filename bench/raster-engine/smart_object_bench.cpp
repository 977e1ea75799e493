// Smart objects against their peers, in the same run: a 5,000-path SVG placed
// over a 6000 x 4000 document at 300 dpi rendered from its source (the
// compositor's rasterizer road) against rsvg-convert drawing the same file at
// 6000 x 4000, and a PDF page of 100,000 operators converted to SVG paths
// against pdftocairo -svg. Korvi is timed in process, the peers as whole
// processes (their start-up and file writing included: rsvg-convert's PNG
// encoding, pdftocairo's SVG writing); "process_ms" of Korvi is the same
// time. Every benchmark reports its peak resident memory (the peers' own).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/pdf_to_svg.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kDocW = 6000, kDocH = 4000;
// At 300 dpi the drawing's 1440 x 960 points become 1440 / 72 * 300 = 6000 by 960 / 72 * 300 =
// 4000 pixels, exactly the document. Changing one of these figures alone breaks the bounds check
// in the Korvi benchmark.
constexpr double kDpi = 300;
constexpr int kPaths = 5000;
constexpr int kPdfShapes = 20000;  // five operators each

std::string svg_text() {
  // A fixed seed repeats the same drawing from run to run, so timings stay comparable.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, 1440), y(0, 960), r(4, 60), c(0, 255);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1440pt\" height=\"960pt\" viewBox=\"0 0 1440 960\">\n";
  for (int i = 0; i < kPaths; ++i) {
    const double cx = x(rng), cy = y(rng), rad = r(rng);
    // Room for the hash sign, six hex digits and the terminator. The samples lie below 255, so
    // each cast gives at most 254 and fits two digits.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(c(rng)), static_cast<int>(c(rng)),
                  static_cast<int>(c(rng)));
    const auto n = [](double v) { return platform::format_trimmed(v, 2); };
    // Each path is a curved cap over a point. For centre (100, 50) and size 10 it reads M90 50 C90
    // 40 110 40 110 50 L100 60 Z. Shapes near the border may reach outside the view box.
    s += "<path fill=\"" + std::string(colour) + "\" fill-opacity=\"0.8\" stroke=\"#202020\" stroke-width=\"1.5\" d=\"M" +
         n(cx - rad) + " " + n(cy) + " C" + n(cx - rad) + " " + n(cy - rad) + " " + n(cx + rad) + " " + n(cy - rad) +
         " " + n(cx + rad) + " " + n(cy) + " L" + n(cx) + " " + n(cy + rad) + " Z\"/>\n";
  }
  return s + "</svg>\n";
}

std::string pdf_bytes() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, 600), y(0, 800), c(0, 1);
  std::string content;
  for (int i = 0; i < kPdfShapes; ++i) {
    const auto n = [](double v) { return platform::format_trimmed(v, 2); };
    const double px = x(rng), py = y(rng);
    // One filled triangle with its own colour: from (100, 200) it runs to (109, 203) and (102,
    // 208), then closes. The start height goes up to 800 on a page 792 high, so some triangles may
    // lie off the page, yet the converter's path count must still include them.
    content += n(c(rng)) + " " + n(c(rng)) + " " + n(c(rng)) + " rg " + n(px) + " " + n(py) + " m " + n(px + 9) + " " +
               n(py + 3) + " l " + n(px + 2) + " " + n(py + 8) + " l h f\n";
  }
  // The objects refer to each other by number, and entry i is written as object i + 1, so their
  // order here is fixed. The stream length counts the content alone, without the newline put
  // before endstream.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                                      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                          "\nendstream"};
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the object's number. The
    // first is 9, the length of the header line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // Five entries: the free entry for object 0 and one for each of the four objects. This count and
  // /Size in the trailer must follow any change to the object list.
  out += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, hence the zero padding and the space
    // before the newline. The first one reads 0000000009 00000 n.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  return out + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

struct Files {
  korvi::testing::TempDir temp;
  std::string svg = svg_text();
  std::string pdf = pdf_bytes();
  // Members are initialised in the order they are declared, so temp has to stay above the paths
  // built from it.
  std::filesystem::path svgPath = temp / "paths.svg", pdfPath = temp / "page.pdf";
  Files() {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a peer opens it.
    std::ofstream(svgPath, std::ios::binary) << svg;
    std::ofstream(pdfPath, std::ios::binary) << pdf;
  }
};

const Files& files() {
  static const Files f;
  return f;
}

void report(benchmark::State& state, long peak_kb, double seconds) {
  state.counters["peak_rss_MB"] = benchmark::Counter(static_cast<double>(peak_kb) / 1024.0);
  // kAvgIterations divides by the number of passes, so the caller must hand over the total: 1.5
  // seconds over three passes shows as 500 ms.
  state.counters["process_ms"] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
}

void time_peer(benchmark::State& state, const std::vector<std::string>& argv) {
  // The peers are looked up by bare name on the PATH; a missing one is reported as skipped, with
  // no process started.
  if (!korvi::testing::program_on_path(argv[0])) {
    state.SkipWithError((argv[0] + " is not installed").c_str());
    return;
  }
  long peak = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long kb = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kb)) state.SkipWithError((argv[0] + " failed").c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
    // The memory figure is the largest of the runs, whereas the time is summed for averaging.
    peak = std::max(peak, kb);
  }
  report(state, peak, total);
}

void BM_Korvi_SmartObject_SVG_300dpi(benchmark::State& state) {
  photodoc::SmartObjectLayer layer;
  layer.source_bytes.assign(files().svg.begin(), files().svg.end());
  layer.source_kind = 0;
  // The reset comes after the source texts are built and copied, so that a passing peak from that
  // work is not charged to the render.
  korvi::testing::reset_peak_rss();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> rgba;
    photodoc::IRect bounds;
    std::string error;
    // A render that succeeds at another size also counts as a failure, since the comparison holds
    // only if all 6000 x 4000 pixels are drawn. In that case the error text may be empty.
    if (!photodoc::smart_object_thumbnail(layer, 0, {0, 0, kDocH, kDocW}, rgba, bounds, &error, true, kDpi) ||
        bounds.width() != kDocW || bounds.height() != kDocH)
      state.SkipWithError(("render failed: " + error).c_str());
    benchmark::DoNotOptimize(rgba.data());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  report(state, korvi::testing::peak_rss_kb(), total);
}

void BM_RsvgConvert_SVG_6000x4000(benchmark::State& state) {
  time_peer(state, {"rsvg-convert", "-w", std::to_string(kDocW), "-h", std::to_string(kDocH), "-o",
                    (files().temp / "out.png").string(), files().svgPath.string()});
}

void BM_Korvi_PdfPageToSvg_100k_operators(benchmark::State& state) {
  // Fetching the page here builds the shared files before the memory reset and the first clock
  // reading.
  const std::string& pdf = files().pdf;
  korvi::testing::reset_peak_rss();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const photodoc::PdfToSvgResult r =
        photodoc::pdf_to_svg(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size(), 1);
    // Each triangle must come out as one path, so a conversion that drops shapes is rejected and
    // cannot pass as a fast one.
    if (!r.ok || r.paths != kPdfShapes) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(r.svg.data());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  report(state, korvi::testing::peak_rss_kb(), total);
}

void BM_Pdftocairo_Svg_100k_operators(benchmark::State& state) {
  time_peer(state, {"pdftocairo", "-svg", files().pdfPath.string(), (files().temp / "out.svg").string()});
}

// Each Korvi benchmark and its peer run the same number of passes, three for the SVG and five for
// the PDF.
BENCHMARK(BM_Korvi_SmartObject_SVG_300dpi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RsvgConvert_SVG_6000x4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Korvi_PdfPageToSvg_100k_operators)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Pdftocairo_Svg_100k_operators)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

