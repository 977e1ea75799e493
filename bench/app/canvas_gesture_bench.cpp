// The vector canvas's gestures over large drawings, each with its peak
// resident memory:
// - one frame of a resize drag whose ghost outlines a selected group of
//   10,000 paths (the pointer move and the frame it draws; under 16 ms);
// - a scissors hover over 20,000 paths (the pick under the pointer and the
//   frame drawn from the cached picture; under 8 ms), after the first hover,
//   which builds the hit index and is reported beside it;
// - a text hit among 5,000 point texts (under 16 ms), beside Inkscape's
//   --query-all measuring the same texts in its own process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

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

const char* kHead =
    "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>\n"
    "<g id='layer1'><title>Layer 1</title>\n";

// Filled and stroked closed curves over the page, inside one group.
std::string curves(int count, bool grouped) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(40, 1880), y(40, 1040), r(4, 24);
  std::string svg = kHead;
  if (grouped) svg += "<g id='all' transform='translate(2 3)'>\n";
  for (int i = 0; i < count; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    svg += "<path id='p" + std::to_string(i) + "' fill='#4a8' stroke='#222' stroke-width='1.5' d='M" + fixed(cx - s) +
           " " + fixed(cy) + "C" + fixed(cx - s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy - s) +
           " " + fixed(cx + s) + " " + fixed(cy) + "L" + fixed(cx) + " " + fixed(cy + s) + "Z'/>\n";
  }
  if (grouped) svg += "</g>\n";
  return svg + "</g>\n</svg>\n";
}

// Point texts in rows over the page.
std::string texts(int count) {
  std::string svg = kHead;
  for (int i = 0; i < count; ++i) {
    const double x = 20 + (i % 50) * 38, y = 20 + (i / 50) * 10.5;
    svg += "<text id='t" + std::to_string(i) + "' x='" + fixed(x) + "' y='" + fixed(y) +
           "' font-family='DejaVu Sans' font-size='9'>Word " + std::to_string(i) + "</text>\n";
  }
  return svg + "</g>\n</svg>\n";
}

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

struct Canvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);

  explicit Canvas(const std::string& svg) {
    model.loadMasterSVG(svg);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
  }
  ~Canvas() { view->setMasterModel(nullptr); }

  WexoPoint toView(double x, double y) const {
    cairo_matrix_t m = view->cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    return {x / view->backingScale(), y / view->backingScale()};
  }
};

void BM_GhostFrame10000PathGroup(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  Canvas c(curves(10000, true));
  WexoSkiaView& v = *c.view;
  v.setActiveTool("select");
  const svgscene::Node* group = find_by_id_attribute(c.model.masterScene()->root, "all");
  if (!group) return state.SkipWithError("no group");
  v.selectionHost().setSelectedIds({group->id}, true);
  v.renderNow();
  const svgscene::Rect box = v.selectionHost().selectionBox();
  const WexoPoint grip = c.toView(box.x1, box.y1);
  std::string dir;
  if (v.selectionHost().cageGripAt(grip, &dir) != 1) return state.SkipWithError("no resize grip under the press");
  v.pointerDown(grip);
  v.pointerDragged({grip.x - 20, grip.y - 10});
  bool out = true;
  for (auto _ : state) {
    out = !out;
    // The move draws its frame: the scene from its picture, the ghost.
    v.pointerDragged({grip.x + (out ? -30 : -60), grip.y + (out ? -15 : -30)});
  }
  v.pointerUp({grip.x, grip.y});
  report_peak(state);
}
BENCHMARK(BM_GhostFrame10000PathGroup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScissorHover20000Paths(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  Canvas c(curves(20000, false));
  WexoSkiaView& v = *c.view;
  v.setActiveTool("scissor");
  v.renderNow();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(100, 1800), y(100, 1000);
  std::vector<WexoPoint> points;
  for (int i = 0; i < 64; ++i) points.push_back(c.toView(x(rng), y(rng)));
  // The first hover after the tool is picked builds the hit index over the
  // drawing, once; the hovers timed are those after it.
  const double before = platform::now_ms();
  v.mouseMoved(points.back());
  platform::drain_main_queue();
  state.counters["first_hover_ms"] = platform::now_ms() - before;
  std::size_t i = 0;
  for (auto _ : state) {
    v.mouseMoved(points[i++ % points.size()]);
    platform::drain_main_queue();
  }
  report_peak(state);
}
BENCHMARK(BM_ScissorHover20000Paths)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextHit5000Texts(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  Canvas c(texts(5000));
  WexoSkiaView& v = *c.view;
  v.setActiveTool("select");
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(20, 1900), y(15, 1060);
  std::uint64_t hits = 0;
  for (auto _ : state) {
    if (v.textMeasures().textHitAtWorld({x(rng), y(rng)}) != 0) ++hits;
  }
  if (hits == 0) state.SkipWithError("no text was hit");
  report_peak(state);
}
BENCHMARK(BM_TextHit5000Texts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inkscape lays out and measures every text of the file, as a hit must.
void BM_TextBoxes5000Texts_InkscapeQueryAll(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) return state.SkipWithError("inkscape is not installed");
  const auto in = folder() / "texts.svg";
  platform::write_file_atomically(in, texts(5000));
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"inkscape", "--query-all", in.string()}, &run_peak)) {
      return state.SkipWithError("inkscape failed");
    }
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
BENCHMARK(BM_TextBoxes5000Texts_InkscapeQueryAll)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace skiabridge
