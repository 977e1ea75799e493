// The raster tools of outside requests on a 6000 × 4000 photo-like RGB
// document against libvips in the same run:
// - "bq_filter" Gaussian Blur, radius 50, against `vips gaussblur` sigma 50;
// - "bq_image_size" to 12000 × 8000 (bicubic) against `vips resize 2`
//   with the cubic kernel.
// The handlers run as the window's dispatcher runs them, each call one
// History step (undone between iterations, untimed); what the folder bridge
// adds to a call is the p50 over the echo of mcp_bench. vips is timed by the
// evaluation it reports; each side reports its own peak resident memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

struct Photo {
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  WexoMCPWindow window;
  bool ready = false;
  Photo() {
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) return;
    skiabridge::fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    ready = true;
  }
  ~Photo() { platform::drain_main_queue(); }
};

template <typename Call>
void time_tool(benchmark::State& state, Call call) {
  Photo photo;
  if (!photo.ready) {
    state.SkipWithError("the document could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const nlohmann::json reply = call(photo);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!reply.value("ok", false)) {
      state.SkipWithError(reply.dump().c_str());
      break;
    }
    photo.model->undo();
    platform::drain_main_queue();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

// The same picture as a vips file, written outside the timing.
bool write_vips_source(const korvi::testing::TempDir& dir) {
  Photo photo;
  return photo.ready &&
         skiabridge::write_ppm_crop(*static_cast<photodoc::PixelLayer*>(photo.model->activeLayer()), dir / "in.ppm", 0,
                                    0, kWidth, kHeight) &&
         korvi::testing::run_program({"vips", "copy", (dir / "in.ppm").string(), (dir / "in.v").string()});
}

void time_vips(benchmark::State& state, std::vector<std::string> operation) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  if (!write_vips_source(dir)) {
    state.SkipWithError("the picture could not be written");
    return;
  }
  std::vector<std::string> argv = {"vips", operation[0], (dir / "in.v").string(), (dir / "out.v").string()};
  argv.insert(argv.end(), operation.begin() + 1, operation.end());
  korvi::bench::time_process(state, argv);
}

void BM_MCPGaussian50(benchmark::State& state) {
  time_tool(state, [](Photo& p) {
    return mcp_filter_tool(*p.model, {{"id", "gaussian_blur"}, {"args", {{"radius", 50}}}}, p.window);
  });
}
BENCHMARK(BM_MCPGaussian50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VipsGaussblur50(benchmark::State& state) { time_vips(state, {"gaussblur", "50"}); }
BENCHMARK(BM_VipsGaussblur50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MCPResizeTo12000x8000(benchmark::State& state) {
  time_tool(state, [](Photo& p) {
    return mcp_image_size_tool(*p.model, {{"width", 12000}, {"height", 8000}, {"resample", "bicubic"}}, p.window);
  });
}
BENCHMARK(BM_MCPResizeTo12000x8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VipsResizeTo12000x8000(benchmark::State& state) { time_vips(state, {"resize", "2", "--kernel", "cubic"}); }
BENCHMARK(BM_VipsResizeTo12000x8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brenlow
