// Match Font and the Text Pencil: ranking the installed faces against a
// line's signature (the list repeated to 3,000 entries when fewer are
// installed, each entry drawn and scored again), recognising the line of a
// crop against the tesseract program on the same image, and the Text
// Pencil's preview of one drag event against hb-shape of the phrase.

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_pencil_tool.h"
#include "SkiaBridge/master/text_measure.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace M = WexoMatchFontMatcher;

// Times font matching and the Text Pencil's preview in process, with tesseract and hb-shape run as
// programs beside them. hb-view draws the test line into a shared temporary folder; the matcher
// gets it as grey pixels and tesseract as the PNG, so both read the same picture. Ranking needs
// the shape and text that recognition returns, so recognition runs once before the ranking loop.
// The helpers return an empty value on failure, and the benchmark then skips with a message.
constexpr const char* kLine = "OPEN LATE";

void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

std::string font_file(const std::string& family) {
  std::string out;
  // fc-match answers with the closest face it has when the family is not installed, so an empty
  // result means that the program failed or printed nothing.
  if (!korvi::testing::run_program_output({"fc-match", "-f", "%{file}", family}, &out)) return {};
  return out;
}

// The line drawn by hb-view in DejaVu Sans, 64 px, as a PNG.
std::string line_png() {
  static std::string path;
  // path is set after hb-view succeeds, so later callers reuse the file, while a failure leaves it
  // empty and the next caller tries again.
  if (!path.empty()) return path;
  const std::string font = font_file("DejaVu Sans");
  const std::string out = (folder() / "line.png").string();
  if (font.empty() || !korvi::testing::run_program({"hb-view", "--font-size=64", "--margin=24", "--output-format=png",
                                                    "--output-file=" + out, font, kLine}))
    return {};
  path = out;
  return path;
}

std::optional<WexoMatchFontGray> line_gray() {
  const std::string png = line_png();
  if (png.empty()) return std::nullopt;
  const QImage image = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
  // A file that did not load gives a null image, and converting that gives null again, so one
  // check covers both.
  if (image.isNull()) return std::nullopt;
  WexoMatchFontGray gray;
  gray.width = image.width();
  gray.height = image.height();
  gray.pixels.resize(static_cast<std::size_t>(gray.width) * gray.height);
  // Copies row by row because QImage pads rows to a multiple of four bytes: a row of 101 pixels
  // takes 104, and a single block copy would shift the rows after the first.
  for (int y = 0; y < gray.height; ++y)
    std::copy_n(image.constScanLine(y), gray.width, gray.pixels.begin() + static_cast<std::ptrdiff_t>(y) * gray.width);
  return gray;
}

void BM_MatchFontRank3000(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  const std::vector<WexoMatchFontFace> installed = M::installedFaces();
  // An empty list would make the modulo below divide by zero.
  if (installed.empty()) return state.SkipWithError("no faces installed");
  const std::optional<WexoMatchFontGray> gray = line_gray();
  if (!gray) return state.SkipWithError("hb-view drew no line");
  const std::optional<M::Recognition> found = M::recognize(*gray);
  if (!found) return state.SkipWithError("no line recognised");
  // With 400 installed faces, entry 400 is installed[0] again; with more than 3,000, the first
  // 3,000 are used.
  std::vector<WexoMatchFontFace> faces;
  while (faces.size() < 3000) faces.push_back(installed[faces.size() % installed.size()]);
  for (auto _ : state) {
    auto token = std::make_shared<WexoMatchFontToken>();
    std::vector<WexoMatchFontCandidate> best = M::rank(found->shape, found->text, faces, token, nullptr);
    benchmark::DoNotOptimize(best);
  }
  state.counters["installed_faces"] = static_cast<double>(installed.size());
  state.counters["ranked_faces"] = static_cast<double>(faces.size());
  report_peak(state);
}
BENCHMARK(BM_MatchFontRank3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MatchFontRecognize(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  const std::optional<WexoMatchFontGray> gray = line_gray();
  if (!gray) return state.SkipWithError("hb-view drew no line");
  for (auto _ : state) {
    std::optional<M::Recognition> found = M::recognize(*gray);
    if (!found) return state.SkipWithError("no line recognised");
    benchmark::DoNotOptimize(found);
  }
  report_peak(state);
}
BENCHMARK(BM_MatchFontRecognize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchFontRecognize_Tesseract(benchmark::State& state) {
  if (!korvi::testing::program_on_path("tesseract")) return state.SkipWithError("tesseract is not installed");
  const std::string png = line_png();
  if (png.empty()) return state.SkipWithError("hb-view drew no line");
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    // --psm 7 treats the image as a single line of text. Start-up and reading the PNG are timed
    // here, while BM_MatchFontRecognize starts from decoded pixels.
    if (!korvi::testing::run_program_with_peak({"tesseract", png, "stdout", "--psm", "7", "-l", "eng"}, &run_peak))
      return state.SkipWithError("tesseract failed");
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
// The work happens in a child process, which this process's CPU clock does not count, so the runs
// go by wall time.
BENCHMARK(BM_MatchFontRecognize_Tesseract)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the Text Pencil ----

class Host : public skiabridge::WexoSkiaViewHost {
 public:
  // The same size as the document loaded below; the drag, x 100 to 1801 and y 420 to 580, stays
  // inside it.
  double hostBoundsWidth() const override { return 1920; }
  double hostBoundsHeight() const override { return 1080; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  // Frames are dropped, so the timing covers drawing but no presenting.
  void hostShowFrame() override {}
};

constexpr const char* kPhrase = "The quick brown fox jumps over the lazy dog and types along the pencil's path";

void BM_TextPencilPreviewPerDragEvent(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  skiabridge::wexo_install_text_measure();
  Host host;
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080'><g id='l'><title>L</title></g></svg>");
  model.masterSeedUnmarkedNids();
  // host and model are declared first and so outlive the view, which is given plain pointers to
  // both.
  std::shared_ptr<skiabridge::WexoSkiaView> view = skiabridge::WexoSkiaView::create(&host);
  view->setMasterModel(&model);
  view->setFitZoom(1);
  view->setActiveTool("textpencil");
  skiabridge::TextPencilSettings& settings = *view->options().textPencilSettings();
  settings.text = kPhrase;
  settings.fontFamily = "DejaVu Sans";
  settings.fontSize = 24;
  // Empties the queue and draws once, so that set-up work does not land in the first timed event.
  platform::drain_main_queue();
  view->renderNow();
  view->pointerDown({100, 500});
  const auto* tool = view->toolAs<skiabridge::TextPencilTool>();
  if (tool == nullptr || !tool->recording()) return state.SkipWithError("the Text Pencil did not start a stroke");
  double x = 100;
  for (auto _ : state) {
    // A wave across the window, back to its start when it reaches the edge.
    x = x > 1800 ? 100 : x + 3;
    // x climbs by 3 from 103 to 1801, then restarts at 100 within the same stroke, as the pointer
    // is not lifted in the loop. A wave is 2π × 90 ≈ 565 long, so a crossing holds about three.
    view->pointerDragged({x, 500 + 80 * std::sin(x / 90)});
    view->renderNow();
    platform::drain_main_queue();
  }
  // Ends the stroke and then detaches the model while both objects still exist, outside the
  // timing.
  view->pointerUp({x, 500});
  view->setActiveTool("select");
  view->setMasterModel(nullptr);
  report_peak(state);
}
BENCHMARK(BM_TextPencilPreviewPerDragEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextPencilPreviewPerDragEvent_HbShape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("hb-shape")) return state.SkipWithError("hb-shape is not installed");
  const std::string font = font_file("DejaVu Sans");
  if (font.empty()) return state.SkipWithError("no DejaVu Sans");
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    // Shapes the whole phrase once per run at the pencil's font size, with the program's start-up
    // in the time.
    if (!korvi::testing::run_program_with_peak({"hb-shape", "--font-size=24", font, kPhrase}, &run_peak))
      return state.SkipWithError("hb-shape failed");
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
BENCHMARK(BM_TextPencilPreviewPerDragEvent_HbShape)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace brenlow
