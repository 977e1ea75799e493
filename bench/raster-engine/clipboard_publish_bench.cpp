// Copy of a 6000 x 4000 selection through the raster facade, and the PNG a
// reader then asks the clipboard for, against ImageMagick's convert
// encoding the same pixels as PNG, in the same run. Copy publishes without
// encoding, so its time is the copy of the selected pixels alone; the PNG
// is what `xclip -o -t image/png` waits for (less the X transfer). convert
// runs as a process reading a MIFF file, so its time includes start-up and
// that read. Every benchmark reports its peak resident memory: Korvi's
// includes the document, convert's the process's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;
using korvi::bench::seconds_since;

// Keeps what is published, as the system clipboard would.
class HeldBoard : public skiabridge::WexoPasteboard {
 public:
  std::int64_t changeCount() const override { return changes; }
  std::vector<std::string> types() const override { return item ? item->mimeTypes() : std::vector<std::string>{}; }
  std::optional<std::string> data(const std::string& mime) const override {
    if (!item) return std::nullopt;
    return item->encode(mime);
  }
  void publish(std::shared_ptr<const skiabridge::WexoPasteboardItem> published) override {
    item = std::move(published);
    ++changes;
  }
  std::shared_ptr<const skiabridge::WexoPasteboardItem> item;
  std::int64_t changes = 0;
};

// The picture, all selected, in a facade publishing on a held board for the
// scope's life.
struct PictureCopy {
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<HeldBoard> board = std::make_shared<HeldBoard>();

  PictureCopy() {
    platform::mark_main_thread();
    skiabridge::SelectionJob::setGeneralPasteboard(board);
    auto made = skiabridge::WexoDivuzModel::create();
    std::unique_ptr<photodoc::DivuzDocument> doc = korvi::bench::make_picture_document(8);
    if (!doc) return;
    made->adoptDocument(doc);
    if (made->selection().selectAll(nullptr)) model = std::move(made);
  }
  ~PictureCopy() {
    skiabridge::SelectionJob::setGeneralPasteboard(nullptr);
    skiabridge::SelectionJob::clearClipboardImage();
  }
};

void BM_Korvi_Copy6000x4000(benchmark::State& state) {
  PictureCopy scene;
  if (!scene.model) {
    state.SkipWithError("the document could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!scene.model->selection().copyToPasteboard(false, nullptr)) state.SkipWithError("Copy failed");
    state.SetIterationTime(seconds_since(start));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Korvi_ClipboardPNG(benchmark::State& state) {
  PictureCopy scene;
  if (!scene.model) {
    state.SkipWithError("the document could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (!scene.model->selection().copyToPasteboard(false, nullptr)) state.SkipWithError("Copy failed");  // a fresh item
    const auto start = std::chrono::steady_clock::now();
    bytes = scene.board->data("image/png").value_or("").size();
    state.SetIterationTime(seconds_since(start));
    if (bytes == 0) state.SkipWithError("no PNG");
  }
  report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["png_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_Convert_PNG(benchmark::State& state) {
  static korvi::testing::TempDir dir;
  static const korvi::bench::PictureFiles files = korvi::bench::write_picture_files(dir.path(), "/usr/bin/convert");
  const std::string out = (dir.path() / "out.png").string();
  korvi::bench::time_programs(state, files.magick, {{"/usr/bin/convert", files.miff8.string(), out}});
  std::error_code ignored;
  state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(out, ignored)) / 1e6;
}

}  // namespace

BENCHMARK(BM_Korvi_Copy6000x4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Korvi_ClipboardPNG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Convert_PNG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
