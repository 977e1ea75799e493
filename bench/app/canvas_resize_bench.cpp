// A resize drag on the vector canvas over 1,000 selected paths of a
// 10,000-path drawing, each beside Inkscape in the same run:
// - one preview frame of the drag (the pointer move: the factors, the ghost
//   of the 1,000 outlines and the frame it draws);
// - one frame of a held (live) drag: the scene previews the scale of the
//   1,000 paths as the release will leave them, and the frame is drawn;
// - the release: the "Scale" step on the master, its refresh and the next
//   frame, against Inkscape's --actions transform-scale of the same 1,000
//   paths of the same file (its own process with its start-up, reading and
//   writing the file).
// Each reports its peak resident memory (Inkscape: its own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

constexpr int kPaths = 10000, kSelectedEvery = 10;

class Host : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 1920; }
  double hostBoundsHeight() const override { return 1080; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::string fixed(double v) { return platform::format_fixed(v, 1); }

// Filled and stroked closed curves over a 1920 × 1080 page, one layer.
std::string drawing() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(40, 1880), y(40, 1040), r(4, 24);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>\n"
                    "<g id='layer1'><title>Layer 1</title>\n";
  for (int i = 0; i < kPaths; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    svg += "<path id='p" + std::to_string(i) + "' fill='#4a8' stroke='#222' stroke-width='1.5' d='M" + fixed(cx - s) +
           " " + fixed(cy) + "C" + fixed(cx - s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy - s) +
           " " + fixed(cx + s) + " " + fixed(cy) + "L" + fixed(cx) + " " + fixed(cy + s) + "Z'/>\n";
  }
  return svg + "</g>\n</svg>\n";
}

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

struct ResizeCanvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  WexoPoint grip;
  bool ready = false;

  ResizeCanvas() {
    model.loadMasterSVG(drawing());
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->setActiveTool("select");
    platform::drain_main_queue();
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < kPaths; i += kSelectedEvery) {
      if (const svgscene::Node* n = find_by_id_attribute(model.masterScene()->root, "p" + std::to_string(i))) {
        ids.push_back(n->id);
      }
    }
    view->selectionHost().setSelectedIds(ids, true);
    view->renderNow();
    // The bottom right grip of the selection's cage.
    const svgscene::Rect box = view->selectionHost().selectionBox();
    double x = box.x1, y = box.y1;
    cairo_matrix_t m = view->cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    grip = {x / view->backingScale(), y / view->backingScale()};
    std::string dir;
    ready = view->selection().size() == ids.size() && view->selectionHost().cageGripAt(grip, &dir) == 1;
  }
  ~ResizeCanvas() { view->setMasterModel(nullptr); }
};

void BM_ResizePreviewFrame1000of10000(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  ResizeCanvas c;
  if (!c.ready) return state.SkipWithError("no resize grip under the press");
  WexoSkiaView& v = *c.view;
  v.pointerDown(c.grip);
  v.pointerDragged({c.grip.x - 20, c.grip.y - 10});
  bool out = true;
  for (auto _ : state) {
    out = !out;
    // The move draws its frame (factors, ghost, scene from its picture).
    v.pointerDragged({c.grip.x + (out ? 30 : -30), c.grip.y + (out ? 15 : -15)});
  }
  v.pointerUp({c.grip.x + (out ? 30 : -30), c.grip.y + (out ? 15 : -15)});
  state.counters["selected"] = static_cast<double>(v.selection().size());
  report_peak(state);
}
BENCHMARK(BM_ResizePreviewFrame1000of10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeLivePreviewFrame1000of10000(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  ResizeCanvas c;
  if (!c.ready) return state.SkipWithError("no resize grip under the press");
  WexoSkiaView& v = *c.view;
  ResizeTool& resize = v.toolAs<SelectTool>()->resize();
  bool out = true;
  for (auto _ : state) {
    state.PauseTiming();
    // Pressed and held: each drag's first move previews in the scene.
    v.setLeftMouseDown(true);
    v.pointerDown(c.grip);
    resize.holdTimeUp(c.grip);
    if (!resize.dragIsLive()) {
      state.SkipWithError("the held drag is not live");
      break;
    }
    out = !out;
    state.ResumeTiming();
    v.pointerDragged({c.grip.x + (out ? 30 : -30), c.grip.y + (out ? 15 : -15)});
    state.PauseTiming();
    resize.cancel();
    v.setLeftMouseDown(false);
    state.ResumeTiming();
  }
  if (!c.model.undoLabel().empty()) state.SkipWithError("the preview left an undo step");
  state.counters["selected"] = static_cast<double>(v.selection().size());
  report_peak(state);
}
BENCHMARK(BM_ResizeLivePreviewFrame1000of10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeRelease1000of10000(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  ResizeCanvas c;
  if (!c.ready) return state.SkipWithError("no resize grip under the press");
  WexoSkiaView& v = *c.view;
  bool grow = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir;
    const svgscene::Rect box = v.selectionHost().selectionBox();
    double x = box.x1, y = box.y1;
    cairo_matrix_t m = v.cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    const WexoPoint at{x / v.backingScale(), y / v.backingScale()};
    if (v.selectionHost().cageGripAt(at, &dir) != 1) {
      state.SkipWithError("the grip moved out of reach");
      break;
    }
    // Out by half and back in turn, so the paths keep their size.
    const WexoPoint to = grow ? WexoPoint{at.x + 40, at.y + 20} : WexoPoint{at.x - 40, at.y - 20};
    grow = !grow;
    v.pointerDown(at);
    v.pointerDragged({(at.x + to.x) / 2, (at.y + to.y) / 2});
    v.pointerDragged(to);
    state.ResumeTiming();
    v.pointerUp(to);
    platform::drain_main_queue();
    v.renderNow();
  }
  if (c.model.undoLabel() != "Scale") state.SkipWithError("the release made no Scale step");
  state.counters["selected"] = static_cast<double>(v.selection().size());
  report_peak(state);
}
BENCHMARK(BM_ResizeRelease1000of10000)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

void BM_ResizeRelease1000of10000_Inkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) return state.SkipWithError("inkscape is not installed");
  const auto in = folder() / "resize.svg";
  const auto out = folder() / "resized.svg";
  platform::write_file_atomically(in, drawing());
  std::string ids;
  for (int i = 0; i < kPaths; i += kSelectedEvery) ids += (ids.empty() ? "p" : ",p") + std::to_string(i);
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(
            {"inkscape", "--actions=select-by-id:" + ids + ";transform-scale:1.5;export-filename:" + out.string() +
                             ";export-plain-svg;export-do",
             in.string()},
            &run_peak)) {
      return state.SkipWithError("inkscape failed");
    }
    peak = std::max(peak, run_peak);
  }
  state.counters["selected"] = static_cast<double>(kPaths / kSelectedEvery);
  report_peak(state, peak);
}
BENCHMARK(BM_ResizeRelease1000of10000_Inkscape)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace skiabridge
