// A PDF page of 100,000 filled and stroked paths imported as a vector
// document (the converter child, the colour vote and the finishing of its
// SVG) against pdftocairo -svg writing the same page, in the same run. Each
// reports its peak resident memory: pdftocairo its own process, ours the
// converter child's beside what the editor process added.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "Brenlow/models/engine/WexoPDFVectorImporter.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

constexpr int kPaths = 100000;

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

// Letter-sized, drawn by Cairo's PDF surface: curved closed paths with
// their own fill and a stroke.
const std::string& page_pdf() {
  static const std::string pdf = [] {
    std::string out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, 612, 792);
    cairo_t* cr = cairo_create(surface);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(20, 592), y(20, 772), r(2, 14), c(0, 1);
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < kPaths; ++i) {
      const double cx = x(rng), cy = y(rng), s = r(rng);
      cairo_move_to(cr, cx - s, cy);
      cairo_curve_to(cr, cx - s, cy - s, cx + s, cy - s, cx + s, cy);
      cairo_curve_to(cr, cx + s * 0.3, cy + s * 1.2, cx - s * 0.3, cy + s, cx - s, cy);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, c(rng), c(rng), c(rng));
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    platform::write_file_atomically(temp() / "paths.pdf", out);
    return out;
  }();
  return pdf;
}

void BM_ImportHundredThousandPathPage(benchmark::State& state) {
  platform::mark_main_thread();
  WexoPDFVectorImporter& importer = WexoPDFVectorImporter::shared();
  // The converter program installed beside Korvi, as the editor finds it.
  importer.converter_program = WexoPDFVectorImporter::converterBeside(std::filesystem::path(KORVI_EXECUTABLE).parent_path());
  // The road shares one copy of the file's bytes.
  const auto pdf = std::make_shared<const std::string>(page_pdf());
  korvi::testing::reset_peak_rss();
  const long before_kb = korvi::testing::peak_rss_kb();
  std::size_t svg_bytes = 0;
  for (auto _ : state) {
    bool finished = false;
    std::optional<std::string> svg;
    WexoPDFVectorImporter::importPage(pdf, 1, [&](std::optional<std::string> text) {
      svg = std::move(text);
      finished = true;
    });
    platform::run_main_queue_until([&] { return finished; }, std::chrono::minutes(3));
    if (!svg) {
      state.SkipWithError("the page did not import");
      return;
    }
    svg_bytes = svg->size();
  }
  state.counters["svg_MiB"] = static_cast<double>(svg_bytes) / (1024.0 * 1024.0);
  state.counters["child_peak_rss_MiB"] = static_cast<double>(korvi::testing::children_peak_rss_kb()) / 1024.0;
  state.counters["editor_added_rss_MiB"] =
      static_cast<double>(korvi::testing::peak_rss_kb() - before_kb) / 1024.0;
}
BENCHMARK(BM_ImportHundredThousandPathPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PdftocairoSvgHundredThousandPathPage(benchmark::State& state) {
  if (!korvi::testing::program_on_path("pdftocairo")) {
    state.SkipWithError("pdftocairo is not installed");
    return;
  }
  page_pdf();
  long peak_kb = 0;
  for (auto _ : state) {
    if (!korvi::testing::run_program_with_peak(
            {"pdftocairo", "-svg", (temp() / "paths.pdf").string(), (temp() / "paths.svg").string()}, &peak_kb)) {
      state.SkipWithError("pdftocairo failed");
      return;
    }
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}
BENCHMARK(BM_PdftocairoSvgHundredThousandPathPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace brenlow
