// The second editor window and the canvas drop, each beside a peer in the
// same run:
// - a frame of the second window's canvas on a 10 MB document while the
//   document window's canvas edits the same master (one nudge per frame),
//   against rsvg-convert drawing the file;
// - a dropped 6000 × 4000 JPEG placed and committed as a smart object on a
//   raster document, as the drop road does, against `vips copy` decoding it.
// Each side reports its own peak resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// 10 × 1,048,576 = 10,485,760 bytes. The size is a floor rather than an exact length: drawing()
// stops after the first path that reaches it and then adds the closing tags.
constexpr std::size_t kDocumentBytes = std::size_t{10} << 20;
constexpr int kPhotoWidth = 6000, kPhotoHeight = 4000;

// Stands in for a real window: a fixed 1280 × 800 area at scale 1 that reports itself as visible.
// Finished frames go nowhere, because hostShowFrame is empty.
class Host : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 1280; }
  double hostBoundsHeight() const override { return 800; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

std::string fixed(double v) { return platform::format_fixed(v, 1); }

// Filled and stroked curves over a 1920 × 1080 page until the text is 10 MB.
const std::string& drawing() {
  // Built on the first call and kept for the whole run, so both drawing benchmarks get the same
  // bytes and the returned reference stays valid. The fixed seed makes the shapes repeat from run
  // to run with the same standard library.
  static const std::string svg = [] {
    std::mt19937 rng(7);
    // The ranges keep each shape on the page: the largest radius of 24 reaches from 40 - 24 = 16
    // to 1880 + 24 = 1904 across, and from 16 to 1064 down.
    std::uniform_real_distribution<double> x(40, 1880), y(40, 1040), r(4, 24);
    std::string out = "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>\n"
                      "<g id='layer1'><title>Layer 1</title>\n";
    for (int i = 0; out.size() < kDocumentBytes; ++i) {
      const double cx = x(rng), cy = y(rng), s = r(rng);
      // With cx = 100, cy = 200 and s = 10 the path is M90.0 200.0, a curve through 90.0 190.0 and
      // 110.0 190.0 to 110.0 200.0, then a line to 100.0 210.0 and back: a dome over a point.
      out += "<path id='p" + std::to_string(i) + "' fill='#4a8' stroke='#222' stroke-width='1.5' d='M" +
             fixed(cx - s) + " " + fixed(cy) + "C" + fixed(cx - s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " +
             fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy) + "L" + fixed(cx) + " " + fixed(cy + s) + "Z'/>\n";
    }
    return out + "</g>\n</svg>\n";
  }();
  return svg;
}

korvi::testing::TempDir& folder() {
  // Shared by the benchmarks and alive until the program exits, so the photo made for one is still
  // there for the other.
  static korvi::testing::TempDir dir;
  return dir;
}

void settle() {
  // Repeats because drained work may queue more. It stops at the first drain that reports nothing
  // run, and 16 rounds cap work that keeps requeuing itself.
  for (int round = 0; round < 16 && platform::drain_main_queue() > 0; ++round) {
  }
}

void report_peak(benchmark::State& state) {
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_SecondCanvasFrame10MBWhileMainEdits(benchmark::State& state) {
  platform::mark_main_thread();
  korvi::testing::reset_peak_rss();
  // Declared before the views so that they are destroyed after them, as each view is created with
  // a plain pointer to its host.
  Host mainHost, gpuHost;
  auto model = std::make_shared<WexoSkiaModel>();
  model->loadMasterSVG(drawing());
  model->masterSeedUnmarkedNids();
  std::shared_ptr<WexoSkiaView> main = WexoSkiaView::create(&mainHost);
  std::shared_ptr<WexoSkiaView> second = WexoSkiaView::create(&gpuHost);
  main->setMasterModel(model);
  second->setMasterModel(model);
  main->setFitZoom(1);
  second->setFitZoom(1);
  // Loading's queued work and each view's first frame are done here, so the loop times only later
  // frames.
  settle();
  main->renderNow();
  second->renderNow();
  const std::vector<std::string> nids = model->masterSelectAllNids(std::nullopt);
  // Also guards the index below, since nids[0] of an empty list would be out of range.
  if (nids.empty()) return state.SkipWithError("the document has no objects");
  const std::vector<std::string> one{nids[nids.size() / 2]};
  double dx = 1;
  for (auto _ : state) {
    // The nudges run -1, +1, -1 and so on, so the object swings between two places instead of
    // drifting, and after the 10 iterations it is back where it began.
    dx = -dx;
    if (!model->masterNudgeSelection(one, dx, 0)) return state.SkipWithError("the edit was refused");
    // The clock starts after the nudge, so the edit's own cost is left out and only the second
    // view's frame is reported.
    const auto start = std::chrono::steady_clock::now();
    second->renderNow();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    // Work queued by the edit or the frame is run off the clock, so that it does not pile up into
    // the next iteration.
    settle();
    state.ResumeTiming();
  }
  state.counters["document_MB"] = static_cast<double>(drawing().size()) / (1 << 20);
  report_peak(state);
  second->setMasterModel(nullptr);
  main->setMasterModel(nullptr);
}
BENCHMARK(BM_SecondCanvasFrame10MBWhileMainEdits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RsvgConvertDraws10MB(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  const std::filesystem::path file = folder() / "drawing.svg";
  if (!platform::write_file_atomically(file, drawing())) return state.SkipWithError("the file could not be written");
  // The output width matches the 1280 that Host reports.
  korvi::bench::time_process(state, {"rsvg-convert", "-w", "1280", "-o", (folder() / "drawing.png").string(),
                                     file.string()});
}
BENCHMARK(BM_RsvgConvertDraws10MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A photo-like 6000 × 4000 JPEG, made once outside the timing.
std::filesystem::path photo_jpeg() {
  // Tried once per process, whichever benchmark asks first. The path comes back even when a step
  // fails, so callers must check that the file exists.
  static const std::filesystem::path made = [] {
    const std::filesystem::path jpeg = folder() / "photo.jpg";
    auto model = WexoDivuzModel::create();
    std::string error;
    if (!model->files().newDocumentWithWidth(kPhotoWidth, kPhotoHeight, 72, 3, 1, 0xFFFFFF, &error)) return jpeg;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    // The layer goes through a temporary PPM, which vips then encodes at quality 90. The PPM is
    // removed whether or not that worked.
    const std::filesystem::path ppm = folder() / "photo.ppm";
    if (write_ppm_crop(*static_cast<photodoc::PixelLayer*>(model->activeLayer()), ppm, 0, 0, kPhotoWidth,
                       kPhotoHeight))
      korvi::testing::run_program({"vips", "copy", ppm.string(), jpeg.string() + "[Q=90]"});
    std::filesystem::remove(ppm);
    return jpeg;
  }();
  return made;
}

void BM_DroppedJPEG6000x4000ToSmartObject(benchmark::State& state) {
  platform::mark_main_thread();
  const std::filesystem::path jpeg = photo_jpeg();
  if (!std::filesystem::exists(jpeg)) return state.SkipWithError("the JPEG could not be made (vips)");
  auto model = WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(kPhotoWidth, kPhotoHeight, 72, 3, 1, 0xFFFFFF, &error))
    return state.SkipWithError(error.c_str());
  // Placed after the photo and the blank document are made, so that the peak reached while
  // generating the JPEG is not reported as the drop's.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Reading the file is inside the timed span, and each iteration starts from an empty buffer.
    std::vector<std::uint8_t> data;
    if (!platform::read_file(jpeg, &data)) return state.SkipWithError("the JPEG could not be read");
    const std::string path = jpeg.string();
    // An id of 0 means the placing failed; the check below then skips the commit and reports the
    // text left in error.
    const std::uint64_t id = model->smartObjects().placeSmartObjectData(data, "photo.jpg", &path, &error);
    if (id == 0 || !model->smartObjects().commitPlacedSmartObject(id, &error))
      return state.SkipWithError(error.c_str());
    // Timed here, unlike in the canvas benchmark: work the commit leaves on the main queue counts
    // as part of the drop.
    settle();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    // Takes the document back to the start of its history so placed objects do not add up over
    // iterations. A refused undo ends the loop too, so it cannot spin.
    while (model->undoCursor() > 0 && model->undo()) {
    }
    settle();
    state.ResumeTiming();
  }
  report_peak(state);
}
BENCHMARK(BM_DroppedJPEG6000x4000ToSmartObject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VipsCopyDecodesJPEG6000x4000(benchmark::State& state) {
  // Checked before photo_jpeg(), which needs vips itself to encode the photo.
  if (!korvi::testing::program_on_path("vips")) return state.SkipWithError("libvips' vips is not installed");
  const std::filesystem::path jpeg = photo_jpeg();
  if (!std::filesystem::exists(jpeg)) return state.SkipWithError("the JPEG could not be made (vips)");
  // The .v target is vips' own uncompressed format, so the run carries no cost of encoding to
  // another compressed format.
  korvi::bench::time_process(state, {"vips", "copy", jpeg.string(), (folder() / "photo.v").string()});
}
BENCHMARK(BM_VipsCopyDecodesJPEG6000x4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace skiabridge
