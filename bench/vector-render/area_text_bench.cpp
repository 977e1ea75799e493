// Area text: reflowing stories of 500, 2,000 and 5,000 words into a 400 x 600
// frame, against Pango laying out the same text in the same font at the same
// width in the same run. Pango lays out the whole story (it has no frame to
// stop at), so the reflow of the whole story into a frame tall enough to hold
// it is measured too. Typing one character into a story threaded through
// three such frames (the edit, the reflow of the thread and the write-back of
// every frame) is measured at 2,000 words and at about 20,000 characters.
// Peak resident memory is reported beside the times.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "testing/peak_memory.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/area_measure.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_threads.h"

#ifdef KORVI_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

namespace {

constexpr double kFrameWidth = 400;
constexpr double kFrameHeight = 600;
constexpr double kFontSize = 16;
constexpr const char* kFamily = "DejaVu Sans";

// Deterministic prose: words of 1 to 12 letters, a paragraph every 60 to 100 words.
std::string story(int words) {
  static const char* kWords[] = {
      "a",      "of",       "the",       "frame",    "text",      "flows",    "into",       "lines",
      "which",  "measure",  "their",     "words",    "against",   "the",      "width",      "kerning",
      "AVATAR", "Wave",     "office",    "typeface", "paragraph", "hyphen",   "leading",    "baseline",
      "glyph",  "shaping",  "vector",    "layers",   "gradient",  "stroke",   "fill",       "caf\xC3\xA9",
      "na\xC3\xAFve", "and", "to",       "is",       "it",        "letters",  "composition", "typography"};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state](int n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>((state >> 11) % static_cast<std::uint64_t>(n));
  };
  std::string out;
  int until_break = 60 + next(40);
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += --until_break == 0 ? '\n' : ' ';
    if (until_break == 0) until_break = 60 + next(40);
    out += kWords[next(static_cast<int>(std::size(kWords)))];
  }
  return out;
}

svgscene::TextEngine& engine() {
  static svgscene::TextEngine e;
  return e;
}

svgscene::AreaAttrs attrs() {
  svgscene::AreaAttrs a;
  a.font.family = kFamily;
  a.font.size = kFontSize;
  a.leading = 19.2;
  return a;
}

void reflow(benchmark::State& state, double frame_height) {
  const std::string text = story(static_cast<int>(state.range(0)));
  const svgscene::AreaMeasureFn measure = svgscene::area_measure(engine());
  const svgscene::AreaAttrs a = attrs();
  const svgscene::AreaFrame frame{0, 0, kFrameWidth, frame_height};
  svgscene::reflow_area_text(text, frame, a, measure, nullptr);  // fonts loaded before the clock
  korvi::testing::reset_peak_rss();
  std::size_t lines = 0;
  for (auto _ : state) {
    const svgscene::AreaReflow r = svgscene::reflow_area_text(text, frame, a, measure, nullptr);
    lines = r.lines.size();
    benchmark::DoNotOptimize(r.fit_end);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// The frame of the task: what does not fit overflows.
void BM_KorviReflowIntoFrame(benchmark::State& state) { reflow(state, kFrameHeight); }
BENCHMARK(BM_KorviReflowIntoFrame)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A frame tall enough for the whole story, as Pango lays it out.
void BM_KorviReflowWholeStory(benchmark::State& state) { reflow(state, 1e9); }
BENCHMARK(BM_KorviReflowWholeStory)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Stories of about 20,000 characters.
constexpr int kTwentyThousandCharacters = 3100;

// One keystroke in the middle of the first of three threaded frames. A burst
// of typing is one open step, so the step is committed, and the history
// emptied, only now and then, outside the clock.
void BM_KorviKeystrokeInThread(benchmark::State& state) {
  const std::string text = story(static_cast<int>(state.range(0)));
  svgscene::Scene scene(svgscene::parse_svg(R"(<svg>
  <text id="a" x="0" y="0" font-family="DejaVu Sans" font-size="16" data-wexo-area="400,600"/>
  <text id="b" x="420" y="0" font-family="DejaVu Sans" font-size="16" data-wexo-area="400,600"/>
  <text id="c" x="840" y="0" font-family="DejaVu Sans" font-size="16" data-wexo-area="400,600"/>
</svg>)"));
  const std::vector<svgscene::Node>& frames = scene.root.children.at(0).children;
  std::vector<std::uint64_t> ids;
  for (const svgscene::Node& n : frames) {
    if (n.type == svgscene::NodeType::element) ids.push_back(n.id);
  }
  svgscene::TextEditor editor(scene, ids.at(0));
  editor.area_measure = svgscene::area_measure(engine());
  editor.insert_text(text);
  editor.flush();
  if (!svgscene::thread_create(editor, ids)) state.SkipWithError("the frames could not be threaded");
  editor.flush();
  editor.reloadFromModel();
  editor.set_caret(600);
  korvi::testing::reset_peak_rss();
  int typed = 0;
  for (auto _ : state) {
    editor.insert_text(typed % 2 == 0 ? "x" : " ");
    if (++typed % 50 == 0) {
      state.PauseTiming();
      editor.flush();
      scene.history.clear();
      scene.position = 0;
      state.ResumeTiming();
    }
  }
  state.counters["characters"] = static_cast<double>(editor.content.size());
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_KorviKeystrokeInThread)->Arg(2000)->Arg(kTwentyThousandCharacters)->Unit(benchmark::kMillisecond);

#ifdef KORVI_BENCH_PANGO
// A new layout per iteration (a layout keeps its lines), laid out by asking
// for its size.
void BM_PangoLayout(benchmark::State& state) {
  const std::string text = story(static_cast<int>(state.range(0)));
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFamily);
  pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
  const auto lay_out = [&] {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(kFrameWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const int lines = pango_layout_get_line_count(layout);
    g_object_unref(layout);
    return lines;
  };
  lay_out();
  korvi::testing::reset_peak_rss();
  int lines = 0;
  for (auto _ : state) lines = lay_out();
  state.counters["lines"] = lines;
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
  pango_font_description_free(font);
  g_object_unref(context);
  g_object_unref(map);
}
BENCHMARK(BM_PangoLayout)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(kTwentyThousandCharacters)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
