// Outside requests' exports and histogram on a 6000 × 4000 photo-like RGB
// document against libvips in the same run:
// - "bq_export" to PNG, JPEG, TIFF, WebP and JPEG XL against `vips copy`
//   saving the same picture to the same format;
//   TIFF also as the one layer alone (layers not kept), LZW-coded and
//   uncompressed, against vips writing LZW with the horizontal predictor
//   and its plain default;
// - "bq_histogram" (24 MP) against `vips hist_find`.
// The handlers run as the window's dispatcher runs them; what the folder
// bridge adds to a call is the p50 over the echo of mcp_bench. vips is timed
// by the evaluation it reports; each side reports its own peak resident
// memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_export_tool.h"
#include "Brenlow/models/mcp/mcp_probe_tools.h"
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

void time_export(benchmark::State& state, const char* extension, nlohmann::json args,
                 const std::function<void(skiabridge::FileRoad&)>& prepare = {}) {
  Photo photo;
  if (!photo.ready) {
    state.SkipWithError("the document could not be made");
    return;
  }
  if (prepare) prepare(photo.model->files());
  korvi::testing::TempDir dir;
  args["path"] = (dir / (std::string("out.") + extension)).string();
  args["overwrite"] = true;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const nlohmann::json reply = mcp_bq_export(*photo.model, args, dir.path());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!reply.value("ok", false)) {
      state.SkipWithError(reply.dump().c_str());
      break;
    }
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

void time_vips(benchmark::State& state, const std::string& operation, const std::string& out) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  if (!write_vips_source(dir)) {
    state.SkipWithError("the picture could not be written");
    return;
  }
  korvi::bench::time_process(state, {"vips", operation, (dir / "in.v").string(), (dir / out).string()});
}

void BM_MCPExportPNG(benchmark::State& state) { time_export(state, "png", nlohmann::json::object()); }
BENCHMARK(BM_MCPExportPNG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSavePNG(benchmark::State& state) { time_vips(state, "copy", "out.png"); }
BENCHMARK(BM_VipsSavePNG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MCPExportJPEG(benchmark::State& state) { time_export(state, "jpg", {{"quality", 90}}); }
BENCHMARK(BM_MCPExportJPEG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSaveJPEG(benchmark::State& state) { time_vips(state, "copy", "out.jpg[Q=90]"); }
BENCHMARK(BM_VipsSaveJPEG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MCPExportTIFF(benchmark::State& state) { time_export(state, "tif", nlohmann::json::object()); }
BENCHMARK(BM_MCPExportTIFF)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSaveTIFF(benchmark::State& state) { time_vips(state, "copy", "out.tif"); }
BENCHMARK(BM_VipsSaveTIFF)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The picture alone, as vips writes it: no layer block beside the composite.
void BM_MCPExportTIFFFlatLZW(benchmark::State& state) {
  time_export(state, "tif", nlohmann::json::object(),
              [](skiabridge::FileRoad& files) { files.setTiffSaveCompression(1, true, true); });
}
BENCHMARK(BM_MCPExportTIFFFlatLZW)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSaveTIFFLZW(benchmark::State& state) {
  time_vips(state, "copy", "out.tif[compression=lzw,predictor=horizontal]");
}
BENCHMARK(BM_VipsSaveTIFFLZW)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_MCPExportTIFFFlatUncompressed(benchmark::State& state) {
  time_export(state, "tif", nlohmann::json::object(),
              [](skiabridge::FileRoad& files) { files.setTiffSaveCompression(0, true, true); });
}
BENCHMARK(BM_MCPExportTIFFFlatUncompressed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MCPExportWebP(benchmark::State& state) { time_export(state, "webp", nlohmann::json::object()); }
BENCHMARK(BM_MCPExportWebP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSaveWebP(benchmark::State& state) { time_vips(state, "copy", "out.webp"); }
BENCHMARK(BM_VipsSaveWebP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MCPExportJXL(benchmark::State& state) { time_export(state, "jxl", nlohmann::json::object()); }
BENCHMARK(BM_MCPExportJXL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_VipsSaveJXL(benchmark::State& state) { time_vips(state, "copy", "out.jxl"); }
BENCHMARK(BM_VipsSaveJXL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MCPHistogram24MP(benchmark::State& state) {
  Photo photo;
  if (!photo.ready) {
    state.SkipWithError("the document could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const nlohmann::json reply = mcp_histogram_tool(*photo.model, nlohmann::json::object());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!reply.value("ok", false)) {
      state.SkipWithError(reply.dump().c_str());
      break;
    }
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_MCPHistogram24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_VipsHistFind24MP(benchmark::State& state) { time_vips(state, "hist_find", "hist.v"); }
BENCHMARK(BM_VipsHistFind24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brenlow
