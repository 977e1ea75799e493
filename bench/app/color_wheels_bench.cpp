// The Color Wheels palette and the actions player against their peers or
// budgets in the same run:
// - a Color Wheels preview on a 6000 × 4000 RGB layer seen through a
//   2560 × 1440 view (global saturation, hue and temperature, so the colour
//   path runs): the main thread's time a drag step (the request, the landing
//   of the graded copy and the canvas's next frame of the view; aim within
//   one 16 ms frame) and the time until the step is shown, against
//   `vips recomb` of the view's crop with a 3 × 3 matrix (start-up
//   included; it runs first); aim within 1.5×;
// - the Global wheel's vectorscope on a 24 MP document of 20 layers: the
//   composite at 1024 pixels and the compact 220-point scope at scale 2,
//   against `vipsthumbnail --size 1024` plus `ffmpeg -vf vectorscope` of the
//   flattened photo; aim within 1.5×;
// - the player's own cost a step: a 500-step action played on a window whose
//   dispatcher answers at once; budget 2 ms a step.
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "bench/app/headless_raster_canvas.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {
namespace {

constexpr int kWidth = 6000, kHeight = 4000, kViewWidth = 2560, kViewHeight = 1440;
constexpr int kViewX = 1700, kViewY = 1200;

void report_rss(benchmark::State& state) {
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

struct Document {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::shared_ptr<HeadlessCanvas> canvas = std::make_shared<HeadlessCanvas>();

  Document(int layers, bool view) {
    platform::mark_main_thread();
    std::string error;
    if (!model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) return;
    fill_photo_like(*static_cast<photodoc::PixelLayer*>(model->activeLayer()));
    for (int i = 1; i < layers; ++i) {
      // Half-transparent strips over the photo: every layer composites.
      const std::uint64_t id = model->layers().newLayer("Layer " + std::to_string(i), "", 60, &error);
      auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
      if (id == 0 || !layer) continue;
      const int top = kHeight * (i - 1) / layers, bottom = std::min(kHeight, top + kHeight / 4);
      layer->allocate_planes({top, 0, bottom, kWidth}, 3, false, static_cast<std::uint8_t>(i * 12), 255);
    }
    if (view) {
      canvas->visible[0] = kViewX;
      canvas->visible[1] = kViewY;
      canvas->visible[2] = kViewWidth;
      canvas->visible[3] = kViewHeight;
    }
    model->bindToSkiaView(canvas);
  }
  bool write_ppm(const std::filesystem::path& path, int x0, int y0, int w, int h) const {
    return write_ppm_crop(*model->divuzDocument()->background_layer(), path, x0, y0, w, h);
  }
};

// Global saturation, hue and temperature change with each drag step.
std::array<double, 29> wheels_step(int i) {
  std::array<double, 29> v{};
  for (int k = 16; k < 20; ++k) v[static_cast<std::size_t>(k)] = 1;
  v[19] = 1.2 + 0.01 * (i % 10);
  v[20] = 0.12;
  v[21] = v[22] = 0.22;
  v[23] = 10 + i % 7;
  v[25] = 8;
  v[26] = 1;
  v[27] = 0.5;
  v[3] = 0.1;
  return v;
}

// The peer's whole-process milliseconds in this run, for the ratio of the
// preview after it; negative until it ran.
double g_recomb_ms = -1;

void BM_VipsRecombOfTheViewCrop(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("libvips' vips is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Document doc(1, false);
    if (!doc.write_ppm(dir / "crop.ppm", kViewX, kViewY, kViewWidth, kViewHeight) ||
        !platform::write_file_atomically(dir / "matrix.mat",
                                         "3 3\n1.1 -0.05 -0.05\n-0.04 1.08 -0.04\n-0.06 -0.06 1.12\n") ||
        !korvi::testing::run_program({"vips", "copy", (dir / "crop.ppm").string(), (dir / "crop.v").string()})) {
      state.SkipWithError("the crop could not be written");
      return;
    }
  }
  korvi::bench::time_process(state, {"vips", "recomb", (dir / "crop.v").string(), (dir / "out.v").string(),
                                     (dir / "matrix.mat").string()});
  if (!state.error_occurred()) g_recomb_ms = state.counters["process_ms"].value / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VipsRecombOfTheViewCrop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ColorWheelsPreview24MP(benchmark::State& state) {
  Document doc(1, true);
  svgscene::cairo::Surface frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight));
  const auto draw_view = [&] {
    cairo_t* cr = cairo_create(frame.get());
    cairo_translate(cr, -kViewX, -kViewY);
    doc.canvas->compositor.draw(cr, *doc.model->divuzDocument(), photodoc::CompositeOptions{});
    cairo_destroy(cr);
  };
  using clock = std::chrono::steady_clock;
  const auto ms_since = [](clock::time_point start) {
    return std::chrono::duration<double, std::milli>(clock::now() - start).count();
  };
  // The canvas has drawn the view once before the drag.
  draw_view();
  korvi::testing::reset_peak_rss();
  int i = 0;
  std::vector<double> main_ms, shown_ms, request_ms, landing_ms, frame_ms;
  for (auto _ : state) {
    const int before = doc.canvas->previewChanges;
    const std::array<double, 29> values = wheels_step(++i);
    const auto start = clock::now();
    if (!doc.model->adjustments().previewColorWheels(values.data())) {
      state.SkipWithError("the preview was refused");
      break;
    }
    // The main thread's share: the request, the landing of its result and
    // the frame; the time between is the main thread's to spend on events.
    const double request = ms_since(start);
    double landing = 0;
    while (doc.canvas->previewChanges == before) {
      const auto turn = clock::now();
      if (platform::drain_main_queue() == 0) {
        std::this_thread::yield();
      } else {
        landing += ms_since(turn);
      }
    }
    const auto drawn = clock::now();
    draw_view();
    const double frame = ms_since(drawn);
    request_ms.push_back(request);
    landing_ms.push_back(landing);
    frame_ms.push_back(frame);
    main_ms.push_back(request + landing + frame);
    shown_ms.push_back(ms_since(start));
    state.SetIterationTime((request + landing + frame) / 1000);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  if (!main_ms.empty()) {
    state.counters["main_thread_ms"] = median(main_ms);
    state.counters["main_thread_min_ms"] = *std::min_element(main_ms.begin(), main_ms.end());
    state.counters["main_thread_max_ms"] = *std::max_element(main_ms.begin(), main_ms.end());
    state.counters["request_ms"] = median(request_ms);
    state.counters["landing_ms"] = median(landing_ms);
    state.counters["frame_ms"] = median(frame_ms);
    state.counters["until_shown_ms"] = median(shown_ms);
    state.counters["frame_budget_ms"] = 16;
    if (g_recomb_ms > 0) state.counters["until_shown_over_recomb"] = median(shown_ms) / g_recomb_ms;
    else state.SkipWithError("the vips recomb peer did not run before this row");
  }
  report_rss(state);
  doc.model->tonal().clearPreview();
}
BENCHMARK(BM_ColorWheelsPreview24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ColorWheelsVectorscope24MP20Layers(benchmark::State& state) {
  Document doc(20, false);
  photodoc::RasterCompositor& compositor = doc.canvas->compositor;
  korvi::testing::reset_peak_rss();
  int i = 0;
  for (auto _ : state) {
    const std::uint64_t layer = doc.model->layers().activeLayerId();
    compositor.mark_layer_dirty(layer, {100 + (i % 10) * 50, 100, 200 + (i % 10) * 50, 200});
    ++i;
    const auto start = std::chrono::steady_clock::now();
    auto composite = doc.model->tonal().scopeCompositeRGBA(1024);
    auto image = composite ? brenlow::WexoScopeSkiaRenderer::vectorscopeCompactWithRGBA(
                                 composite->rgba, composite->width, composite->height, 220, 220, 2)
                           : nullptr;
    if (!image) {
      state.SkipWithError("no vectorscope");
      break;
    }
    benchmark::DoNotOptimize(image);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  report_rss(state);
}
BENCHMARK(BM_ColorWheelsVectorscope24MP20Layers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VipsthumbnailPlusFfmpegVectorscope(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vipsthumbnail") || !korvi::testing::program_on_path("ffmpeg")) {
    state.SkipWithError("vipsthumbnail or ffmpeg is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  {
    Document doc(1, false);
    if (!doc.write_ppm(dir / "photo.ppm", 0, 0, kWidth, kHeight) ||
        !korvi::testing::run_program({"vips", "copy", (dir / "photo.ppm").string(), (dir / "photo.v").string()})) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
  const std::string thumb = (dir / "thumb.ppm").string();
  korvi::bench::time_process(state, {"sh", "-c",
                                     "vipsthumbnail '" + (dir / "photo.v").string() + "' --size 1024 -o '" + thumb +
                                         "' && ffmpeg -v error -y -i '" + thumb +
                                         "' -vf vectorscope -frames:v 1 -f null -"});
}
BENCHMARK(BM_VipsthumbnailPlusFfmpegVectorscope)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A window whose dispatcher answers every step at once: what is left is the
// player's own work between steps.
void BM_ActionsPlayerStep(benchmark::State& state) {
  platform::mark_main_thread();
  korvi::testing::TempDir home;
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  brenlow::WexoActionsStore store;
  brenlow::WexoActionsPlayer player(store);
  auto window = std::make_shared<int>(1);
  brenlow::WexoActionsPlayer::Hooks hooks;
  hooks.activeWindow = [window] { return brenlow::WexoActionsWindow(window); };
  hooks.hasRasterDocument = [](const brenlow::WexoActionsWindow& w) { return w != nullptr; };
  hooks.runActionStep = [](const brenlow::WexoActionsWindow&, const std::string&, const nlohmann::json&,
                           std::function<void(const nlohmann::json&)> reply) { reply(nlohmann::json{{"ok", true}}); };
  hooks.dispatch = [](const brenlow::WexoActionsWindow&, const std::string&, const nlohmann::json&) {
    return nlohmann::json{{"ok", true}};
  };
  hooks.openStepDialog = [](const brenlow::WexoActionsWindow&, const brenlow::WexoActionsStepInfo&,
                            const std::shared_ptr<brenlow::WexoActionsOnce>&) { return false; };
  hooks.stopAlert = [](const std::string&, bool) { return true; };
  hooks.confirmImageServer = [](const std::string&, const std::string&) { return true; };
  hooks.reportError = [](const std::string&) {};
  hooks.highlight = [](std::int64_t, std::int64_t, std::int64_t) {};
  player.setHooks(std::move(hooks));
  constexpr int kSteps = 500;
  store.addSetNamed("Bench");
  store.addActionNamed("Grade", 0, 0, false, false, 0);
  store.beginRecordingAt(0, 0);
  for (int s = 0; s < kSteps; ++s)
    store.recordStepTool("bq_adjust", {{"op", "invert"}, {"index", s}}, "Invert", false);
  store.stopRecording();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::optional<brenlow::WexoActionsPlayer::Outcome> outcome;
    const auto start = std::chrono::steady_clock::now();
    player.start(0, 0, [&outcome](const brenlow::WexoActionsPlayer::Outcome& o) { outcome = o; });
    platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::milliseconds(60000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome || !outcome->completed || outcome->played != kSteps) {
      state.SkipWithError("the run did not play every step");
      break;
    }
    state.SetIterationTime(seconds / kSteps);
  }
  state.counters["budget_ms"] = 2;
  report_rss(state);
}
BENCHMARK(BM_ActionsPlayerStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
}  // namespace skiabridge
