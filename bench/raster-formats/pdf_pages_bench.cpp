// PDF pages as pixels against poppler's own program in the same run: a US
// Letter page of shapes and text becoming a raster document at 300 dpi
// (drawn, then moved into the document's planes)
// against `pdftoppm -r 300 -png`, and the picker's thumbnails of a 300-page
// file, one page after another on one thread, against
// `pdftoppm -scale-to 150`. pdftoppm is timed as a whole process (it
// writes its files to a private folder). Each reports its peak resident
// memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Made once by Ghostscript, as an everyday PDF writer would.
struct Files {
  korvi::testing::TempDir dir;
  fs::path letter = dir / "letter.pdf";
  fs::path book = dir / "book.pdf";
  std::string letter_bytes, book_bytes;
  bool made = false;
  Files() {
    if (!korvi::testing::program_on_path("gs")) return;
    std::string page =
        "<</PageSize [612 792]>> setpagedevice 0.9 0.2 0.1 setrgbcolor 72 72 300 200 rectfill "
        "0.1 0.4 0.9 setrgbcolor 300 400 moveto 540 700 lineto 200 720 lineto closepath fill "
        "/Times-Roman findfont 14 scalefont setfont 0 setgray "
        "0 1 30 { /i exch def 72 650 i 14 mul sub moveto (The quick brown fox jumps over the lazy dog.) show } for "
        "showpage\n";
    std::string book_ps;
    for (int i = 0; i < 300; ++i) book_ps += page;
    const fs::path one = dir / "one.ps", many = dir / "many.ps";
    made = platform::write_file_atomically(one, page) && platform::write_file_atomically(many, book_ps) &&
           korvi::testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o",
                                        letter.string(), one.string()}) &&
           korvi::testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o",
                                        book.string(), many.string()}) &&
           platform::read_file(letter, &letter_bytes) && platform::read_file(book, &book_bytes);
  }
  static Files& shared() {
    static Files f;
    return f;
  }
};

void BM_LetterAt300AsRasterDocument_Korvi(benchmark::State& state) {
  Files& f = Files::shared();
  if (!f.made) return state.SkipWithError("the PDF files could not be made (Ghostscript)");
  // Each open's own peak, from the heap trimmed after the one before, as
  // each pdftoppm run starts afresh.
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    korvi::testing::reset_peak_rss();
    state.ResumeTiming();
    {
      auto document = photodoc::pdf_page_document(f.letter_bytes, 1, 300);
      if (!document || document->width != 2550 || document->height != 3300)
        return state.SkipWithError("the document is not 2550 x 3300");
      benchmark::DoNotOptimize(document);
    }
    peak = std::max(peak, korvi::testing::peak_rss_kb());
  }
  korvi::bench::report_memory(state, peak);
}
BENCHMARK(BM_LetterAt300AsRasterDocument_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LetterAt300AsRasterDocument_pdftoppm(benchmark::State& state) {
  Files& f = Files::shared();
  if (!f.made || !korvi::testing::program_on_path("pdftoppm"))
    return state.SkipWithError("Ghostscript or pdftoppm is absent");
  korvi::bench::time_process(state, {"pdftoppm", "-r", "300", "-png", "-singlefile", f.letter.string(),
                                     (f.dir / "letter-out").string()});
}
BENCHMARK(BM_LetterAt300AsRasterDocument_pdftoppm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Thumbnails300Pages_Korvi(benchmark::State& state) {
  Files& f = Files::shared();
  if (!f.made) return state.SkipWithError("the PDF files could not be made (Ghostscript)");
  korvi::testing::reset_peak_rss();
  const auto data = std::make_shared<const std::string>(f.book_bytes);
  for (auto _ : state) {
    std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(data);
    if (!pdf || pdf->page_count() != 300) return state.SkipWithError("the book did not open");
    for (int page = 1; page <= 300; ++page) {
      auto thumb = pdf->thumbnail(page, 120, 150);
      if (!thumb) return state.SkipWithError("a thumbnail failed");
      benchmark::DoNotOptimize(thumb);
    }
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_Thumbnails300Pages_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Thumbnails300Pages_pdftoppm(benchmark::State& state) {
  Files& f = Files::shared();
  if (!f.made || !korvi::testing::program_on_path("pdftoppm"))
    return state.SkipWithError("Ghostscript or pdftoppm is absent");
  korvi::bench::time_process(state, {"pdftoppm", "-scale-to", "150", f.book.string(), (f.dir / "thumb").string()});
}
BENCHMARK(BM_Thumbnails300Pages_pdftoppm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
