// Text: shaping and laying out 100,000 characters of mixed-script text
// against a bare hb_shape loop over the same runs (the floor), and 1,000
// text elements drawn at 2000 x 2000 against rsvg-convert of the same file in
// the same run. Peak resident memory is reported beside the times: our
// process's, and the rsvg-convert child's.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/vector-render/render_bench_support.h"
#include "platform/numbers.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_engine.h"

namespace {

// The generator stops at the first span that reaches this total, so the real count can be slightly
// higher. The items-processed rates use this nominal figure.
constexpr int kCharacters = 100000;
constexpr int kSpanCharacters = 100;
constexpr int kSize = 2000;
constexpr int kTextElements = 1000;

// Words of five scripts; most text is Latin, as in real documents.
const std::vector<std::vector<std::string>>& word_lists() {
  // A list's position here is the script number that mixed_spans() picks, so reordering the lists
  // changes the mix.
  static const std::vector<std::vector<std::string>> lists = {
      {"typography", "vector", "layer", "gradient", "kerning", "AVATAR", "office", "Wave", "fill", "stroke", "2024"},
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
       "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
      {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
       "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xB8\x96\xE7\x95\x8C", "\xE6\x96\x87\xE5\xAD\x97"},
  };
  return lists;
}

std::size_t code_points(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx. Counting all other bytes counts the
  // characters: the three bytes E4 BD A0 add 1.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Spans of about 100 characters, 100,000 in all.
const std::vector<std::string>& mixed_spans() {
  static const std::vector<std::string> spans = [] {
    korvi::bench::Random r;
    std::vector<std::string> out;
    std::size_t total = 0;
    while (total < kCharacters) {
      std::string span;
      // Whole words are appended until the limit is reached, so a span may run over: at 97
      // characters, "vector" and its space bring it to 104.
      while (code_points(span) < kSpanCharacters) {
        const double pick = r.next();
        // Script 0 gets 60 percent of the words and the other four 10 percent each; a pick of 0.75
        // gives script 2. The choice is made per word, so one span can mix scripts and directions
        // and has to be split into several runs.
        const int script = pick < 0.6 ? 0 : pick < 0.7 ? 1 : pick < 0.8 ? 2 : pick < 0.9 ? 3 : 4;
        const std::vector<std::string>& words = word_lists()[static_cast<std::size_t>(script)];
        span += words[static_cast<std::size_t>(r.below(static_cast<int>(words.size())))];
        span += ' ';
      }
      total += code_points(span);
      out.push_back(std::move(span));
    }
    return out;
  }();
  return spans;
}

// Both shaping benchmarks share this engine, so whatever it keeps between calls carries over from
// one to the other.
svgscene::TextEngine& engine() {
  static svgscene::TextEngine e;
  return e;
}

// Both shaping benchmarks ask for this same font, which the comparison over equal runs depends on.
svgscene::TextFont request() {
  svgscene::TextFont f;
  f.family = "DejaVu Sans";
  f.size = 16;
  return f;
}

// Shaped, itemised and laid out into positioned glyph runs.
void BM_ShapeAndLayOutMixedText(benchmark::State& state) {
  svgscene::TextEngine& e = engine();
  const svgscene::TextFont f = request();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    for (const std::string& span : mixed_spans()) {
      // Made for each span inside the timed loop, so the cost of getting a font counts as part of
      // layout.
      const svgscene::Font font = e.make_font(f);
      svgscene::text_runs::BaselineRunHandler handler({0, 0});
      e.shape(span.data(), span.size(), font, handler, f);
      for (const auto& run : handler.take_blob()) glyphs += run.glyphs.size();
    }
  }
  benchmark::DoNotOptimize(glyphs);
  state.SetItemsProcessed(state.iterations() * kCharacters);
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_ShapeAndLayOutMixedText)->Unit(benchmark::kMillisecond);

// The runs our itemisation makes: bytes, direction and typeface.
struct Run {
  // Index into mixed_spans(); begin and end are byte offsets into that span, not character counts.
  std::size_t span;
  std::size_t begin;
  std::size_t end;
  bool rtl;
  // Borrowed from the typeface; RunRecorder::faces holds the reference that keeps it valid.
  hb_font_t* font;
};

// Takes part in shaping only to learn how the text was split. The glyphs go into scratch buffers
// that the next run overwrites, and each commit keeps just the run's place, direction and face.
class RunRecorder : public svgscene::RunHandler {
 public:
  Buffer run_buffer(const svgscene::ShapedRunInfo& info) override {
    glyphs_.resize(info.glyph_count);
    positions_.resize(info.glyph_count);
    // These pointers last only until the next run_buffer call, whose resize may move the storage.
    return {glyphs_.data(), positions_.data(), nullptr, {0, 0}};
  }
  void commit_run_buffer(const svgscene::ShapedRunInfo& info) override {
    // Odd bidi levels run right to left: level 1 is recorded as rtl, levels 0 and 2 are not.
    runs.push_back({span, info.utf8_begin, info.utf8_end, (info.bidi_level & 1) != 0,
                    info.font.typeface()->hb_font()});
    faces.push_back(info.font.typeface());
  }
  // The caller sets this before each shape call, since the run info gives offsets within a span
  // but not which span it is.
  std::size_t span = 0;
  std::vector<Run> runs;
  std::vector<svgscene::TypefaceRef> faces;  // keeps the fonts alive

 private:
  std::vector<std::uint16_t> glyphs_;
  std::vector<svgscene::Point> positions_;
};

// The floor: HarfBuzz alone over the same runs, positions read, nothing kept.
void BM_BareHarfBuzzSameRuns(benchmark::State& state) {
  svgscene::TextEngine& e = engine();
  const svgscene::TextFont f = request();
  RunRecorder recorder;
  const std::vector<std::string>& spans = mixed_spans();
  // Runs are collected before the timed loop, so the floor leaves out the cost of itemisation and
  // font selection.
  for (std::size_t i = 0; i < spans.size(); ++i) {
    recorder.span = i;
    e.shape(spans[i].data(), spans[i].size(), e.make_font(f), recorder, f);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  double sink = 0;
  for (auto _ : state) {
    for (const Run& run : recorder.runs) {
      const std::string& text = spans[run.span];
      // Clearing also drops the previous run's direction and script, so both have to be set again
      // for each run.
      hb_buffer_clear_contents(buffer);
      // The whole span is passed with the run's offset and length, so HarfBuzz sees the
      // neighbouring text as context, which matters for scripts with joining letters. Only the run
      // itself is shaped.
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(run.begin),
                         static_cast<int>(run.end - run.begin));
      hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      // Fills in only what is still unset, here script and language, so the recorded direction set
      // just before is kept.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(run.font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      // Summing the advances makes the loop read each result, and sink is later passed to
      // DoNotOptimize so the work cannot be removed.
      for (unsigned g = 0; g < count; ++g) sink += pos[g].x_advance;
    }
  }
  hb_buffer_destroy(buffer);
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kCharacters);
  state.counters["runs"] = static_cast<double>(recorder.runs.size());
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_BareHarfBuzzSameRuns)->Unit(benchmark::kMillisecond);

std::string num(double v) { return platform::format_trimmed(v, 2); }

// 1,000 text elements: several families and sizes, anchors, tspans, some
// letter spacing and decoration, a few lines in other scripts.
std::string text_document() {
  korvi::bench::Random r;
  const char* families[] = {"DejaVu Sans", "Liberation Serif", "DejaVu Sans Mono", "Liberation Sans"};
  const char* anchors[] = {"start", "middle", "end"};
  const char* words[] = {"Vector", "text", "layout", "Typography", "kerning", "AVATAR", "office", "Wave",
                         "gradient", "stroke", "fill", "baseline", "glyph", "shaping"};
  const std::string size = std::to_string(kSize);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
                    "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
  for (int i = 0; i < kTextElements; ++i) {
    std::string line;
    const int n = 2 + r.below(5);
    for (int k = 0; k < n; ++k) {
      if (k > 0) line += ' ';
      // The literal counts passed to below() here and further down (14, 4 and 3) have to match the
      // lengths of the arrays above.
      line += words[r.below(14)];
    }
    if (i % 25 == 0) line += " \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE4\xBD\xA0\xE5\xA5\xBD";
    // The fill is a number from 100000 to 899999, so it always has six digits and reads as a valid
    // hex colour. The y starts at 20, which leaves some room for glyphs above the baseline.
    svg += "<text x=\"" + num(r.next() * kSize) + "\" y=\"" + num(20 + r.next() * (kSize - 20)) +
           "\" font-family=\"" + families[r.below(4)] + "\" font-size=\"" + num(12 + r.next() * 36) +
           "\" text-anchor=\"" + anchors[r.below(3)] + "\" fill=\"#" + std::to_string(100000 + r.below(800000)) + "\"";
    if (i % 10 == 0) svg += " letter-spacing=\"2\"";
    if (i % 15 == 0) svg += " text-decoration=\"underline\"";
    svg += ">" + line;
    // One element in four gets a bold, recoloured tail, so its line needs a second font and a
    // second fill.
    if (i % 4 == 0) svg += " <tspan font-weight=\"bold\" fill=\"#c03020\">" + std::string(words[r.below(14)]) + "</tspan>";
    svg += "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// Written once and shared by the three drawing benchmarks, so they all measure the same document.
const korvi::bench::SvgFile& fixture() {
  static const korvi::bench::SvgFile file("korvi-text-bench", "texts.svg", text_document());
  return file;
}

// Repeated frames of one renderer, its text engine warm.
void BM_KorviTextFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  svgscene::SceneRenderer renderer(scene);
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  cairo_surface_t* surface = owned.get();
  int texts = 0;
  for (auto _ : state) texts = korvi::bench::render_frame(renderer, surface).texts;
  // The count from the last frame, not a sum over frames, so it does not depend on the number of
  // iterations.
  state.counters["texts"] = texts;
  korvi::bench::report_peak_rss(state);
}
BENCHMARK(BM_KorviTextFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// What rsvg-convert does: read the file, lay out and draw, write a PNG.
void BM_KorviTextReadRenderPng(benchmark::State& state) { korvi::bench::read_render_png(state, fixture(), kSize); }
BENCHMARK(BM_KorviTextReadRenderPng)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RsvgConvertText(benchmark::State& state) { korvi::bench::run_rsvg_convert(state, fixture()); }
BENCHMARK(BM_RsvgConvertText)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
