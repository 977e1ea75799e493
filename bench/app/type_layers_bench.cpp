// Text on the canvas and type layers, each beside its peer in the same run:
// - a keystroke into a 10,000-character point text and into a 2,000-character
//   area text until the next frame, against hb-shape shaping the same text
//   (its own process); a letter typed and taken out again, and letters typed
//   one after another (no text seen twice);
// - freezing a 6000 × 4000 area text into a type layer, drawing the layer's
//   pixels and reopening it, against rsvg-convert drawing the layer's SVG at
//   6000 × 4000.
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/type_layer_form.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Times keys typed into a live text edit, and the round of freezing, drawing and reopening a large
// type layer, with command-line tools doing comparable work. The typing half needs no window: a
// canvas loads one text, opens it for editing, and each timed key goes through the view's own key
// handling. The layer half keeps one document and passes ids between its steps: a freeze turns the
// text node into a layer id, and reopening turns that back into a text node. Set-up stays outside
// the timed loops.
class Host : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 1920; }
  double hostBoundsHeight() const override { return 1080; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

// The default argument is evaluated at each call, so it reads this process's peak at that moment;
// the peers pass the peak of their child processes instead. Dividing by 1024 gives MiB: 204800
// becomes 200.
void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// Made on first use and kept until the program ends, so the peers share one folder and their file
// names must differ.
korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

// Words of a story, `n` characters long.
std::string story(std::size_t n) {
  static const char* const kWords[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "and", "type"};
  std::string s;
  // Whole words are added until the length is reached, then the tail is cut, even inside a word:
  // story(10) builds the 12 characters of "quick brown " and keeps "quick brow". The words hold no
  // quotes, angle brackets or ampersands, so the result can stand in SVG markup unescaped.
  for (std::size_t i = 0; s.size() < n; ++i) s += std::string(kWords[i % 10]) + " ";
  s.resize(n);
  return s;
}

// The family's font file, as fontconfig picks it for us and hb-shape.
std::string font_file(const std::string& family) {
  std::string out;
  // The format prints the path without a line break, so it can be passed on as an argument
  // unchanged. An empty result means the lookup gave nothing, and the caller stops on it.
  if (!korvi::testing::run_program_output({"fc-match", "-f", "%{file}", family}, &out)) return {};
  return out;
}

// One text open for editing. The order of the members matters: the view is created with a pointer
// to the host, so the host must come first, and on destruction the view's pointer is released
// before the model and the host go.
struct TypingCanvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  bool ready = false;

  // `at`: a world point on the text.
  TypingCanvas(const std::string& text, WexoPoint at) {
    model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>"
                        "<g id='layer1'><title>Layer 1</title>" +
                        text + "</g></svg>");
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->setActiveTool("text");
    platform::drain_main_queue();
    view->renderNow();
    TextTool* tool = view->toolAs<TextTool>();
    // Each test needs the one before it: there must be a text tool, it must accept the point, and
    // only then is its session asked whether it is active.
    ready = tool != nullptr && tool->editTextAt(at) && tool->session().active();
  }
  ~TypingCanvas() {
    // The text tool is left first, while the model is still attached; then the view lets go of the
    // model, which this object owns and is about to destroy.
    view->setActiveTool("select");
    view->setMasterModel(nullptr);
  }
  void key(VectorKeyCode code, const std::string& chars = {}) {
    VectorKeyEvent e;
    e.code = code;
    e.characters = chars;
    view->vectorCommands().vectorKeyDown(e);
  }
};

// `typing`: every key types a new letter, so no text is seen twice;
// otherwise a letter goes in and out again and the text keeps its length.
void keystrokes(benchmark::State& state, const std::string& element, WexoPoint at, bool typing = false) {
  korvi::testing::reset_peak_rss();
  TypingCanvas c(element, at);
  if (!c.ready) return state.SkipWithError("no text edit began");
  bool add = true;
  for (auto _ : state) {
    if (add) c.key(VectorKeyCode::other, "x");
    else c.key(VectorKeyCode::deleteKey);
    // Without typing, the flag flips, so a 10,000-character text goes to 10,001 and back. With
    // typing it stays true and the text gains a letter each round, so later rounds handle a longer
    // text.
    add = typing || !add;
    // The key draws its frame itself; what it posted runs as the event loop
    // would run it.
    platform::drain_main_queue();
  }
  report_peak(state);
}

// Built before main runs. The point used with this text, 30,55, lies 10 right of its start and 5
// above its baseline at 60, so it falls on the first letters.
const std::string kPoint = "<text x='20' y='60' font-family='DejaVu Sans' font-size='16'>" + story(10000) + "</text>";

void BM_KeystrokeToFrame_Point10000(benchmark::State& state) { keystrokes(state, kPoint, {30, 55}); }
BENCHMARK(BM_KeystrokeToFrame_Point10000)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kArea = "<text x='20' y='20' font-family='DejaVu Sans' font-size='16' data-wexo-area='900,1000' "
                          "data-wexo-text='" +
                          story(2000) + "'></text>";

void BM_KeystrokeToFrame_Area2000(benchmark::State& state) { keystrokes(state, kArea, {24, 40}); }
BENCHMARK(BM_KeystrokeToFrame_Area2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystrokeToFrame_Point10000_Typing(benchmark::State& state) { keystrokes(state, kPoint, {30, 55}, true); }
BENCHMARK(BM_KeystrokeToFrame_Point10000_Typing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystrokeToFrame_Area2000_Typing(benchmark::State& state) {
  keystrokes(state, kArea, {24, 40}, true);
}
BENCHMARK(BM_KeystrokeToFrame_Area2000_Typing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text is written once before the loop, so a round is one whole process run, start-up
// included. hb-shape shapes each line of a file by itself; the story has no line break, so it is
// shaped as one.
void hb_shape(benchmark::State& state, std::size_t n) {
  if (!korvi::testing::program_on_path("hb-shape")) return state.SkipWithError("hb-shape is not installed");
  const std::string font = font_file("DejaVu Sans");
  if (font.empty()) return state.SkipWithError("no DejaVu Sans");
  const auto text = folder() / ("story" + std::to_string(n) + ".txt");
  platform::write_file_atomically(text, story(n));
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"hb-shape", "--font-size=16", "--text-file=" + text.string(), font},
                                               &run_peak))
      return state.SkipWithError("hb-shape failed");
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}

void BM_KeystrokeToFrame_Point10000_HbShape(benchmark::State& state) { hb_shape(state, 10000); }
BENCHMARK(BM_KeystrokeToFrame_Point10000_HbShape)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_KeystrokeToFrame_Area2000_HbShape(benchmark::State& state) { hb_shape(state, 2000); }
BENCHMARK(BM_KeystrokeToFrame_Area2000_HbShape)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a 6000 × 4000 type layer ----

struct TypeImage {
  std::shared_ptr<WexoDivuzModel> model = WexoDivuzModel::create();
  std::uint64_t node = 0;
  bool ready = false;

  TypeImage() {
    std::string error;
    if (!model->files().newDocumentWithWidth(6000, 4000, 72, 3, 1, 0xFFFFFF, &error)) return;
    if (!model->typeLayers().createAreaTextAt(0, 0, 5996, 3996)) return;
    svgscene::Scene& scene = *model->pathsJob().scene();
    // The new text is found through the selection. 0 stands for no text, and ready stays false if
    // an earlier step failed.
    node = scene.selection.empty() ? 0 : scene.selection.back();
    ready = node != 0;
  }
  // The live text frozen: its layer's id.
  std::uint64_t freeze() {
    svgscene::Scene& scene = *model->pathsJob().scene();
    const svgscene::Node* text = scene.find(node);
    svgscene::Rect box;
    if (text == nullptr || !typeform::freeze_box(scene.root, *text, &box)) return 0;
    return model->typeLayers().createTypeLayerFromPathsText(node, box.x0, box.y0, box.x1, box.y1);
  }
  // The cast is unchecked, so the id must come from a freeze that gave a non-zero result; both
  // callers test that first.
  const photodoc::SmartObjectLayer* layer(std::uint64_t id) const {
    return static_cast<const photodoc::SmartObjectLayer*>(model->divuzDocument()->layers.find(id));
  }
};

void BM_FreezeAndReopenTypeLayer6000x4000(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  wexo_install_text_measure();
  SmartObjects::installRasterizer();
  TypeImage image;
  if (!image.ready) return state.SkipWithError("no area text");
  for (auto _ : state) {
    const std::uint64_t id = image.freeze();
    if (id == 0) return state.SkipWithError("the text did not freeze");
    std::vector<std::uint8_t> rgba;
    photodoc::IRect bounds;
    std::string error;
    if (!photodoc::smart_object_thumbnail(*image.layer(id), 0, {}, rgba, bounds, &error, false, 72))
      return state.SkipWithError("the layer drew nothing");
    benchmark::DoNotOptimize(rgba.data());
    // Reopening gives the text node that the next round freezes, so it must be stored. The drawing
    // comes before this step because it needs the frozen layer.
    image.node = image.model->typeLayers().reopenTypeLayerForEditing(id);
    if (image.node == 0) return state.SkipWithError("the layer did not reopen");
    state.counters["width"] = bounds.width();
    state.counters["height"] = bounds.height();
  }
  report_peak(state);
}
BENCHMARK(BM_FreezeAndReopenTypeLayer6000x4000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FreezeAndReopenTypeLayer6000x4000_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  wexo_install_text_measure();
  TypeImage image;
  const std::uint64_t id = image.ready ? image.freeze() : 0;
  if (id == 0) return state.SkipWithError("no type layer");
  const auto svg = folder() / "type.svg";
  const auto png = folder() / "type.png";
  const std::vector<std::uint8_t>& bytes = image.layer(id)->source_bytes;
  platform::write_file_atomically(svg, std::string(bytes.begin(), bytes.end()));
  // The size comes from the layer's placement, not from the document, so rsvg-convert is asked for
  // the layer's own width and height.
  const photodoc::IRect bounds = image.layer(id)->placement_bounds;
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-w", std::to_string(bounds.width()), "-h",
                                                std::to_string(bounds.height()), "-o", png.string(), svg.string()},
                                               &run_peak))
      return state.SkipWithError("rsvg-convert failed");
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
BENCHMARK(BM_FreezeAndReopenTypeLayer6000x4000_RsvgConvert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace skiabridge
