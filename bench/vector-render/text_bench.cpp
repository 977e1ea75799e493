// Text: shaping and laying out 100,000 characters of mixed-script text
// against a bare hb_shape loop over the same runs (the floor), and 1,000
// text elements drawn at 2000 x 2000 against rsvg-convert of the same file in
// the same run. Peak resident memory is reported beside the times: our
// process's, and the rsvg-convert child's.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <hb.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/utf8_text.h"

extern char** environ;

namespace {

constexpr int kCharacters = 100000;
constexpr int kSpanCharacters = 100;
constexpr int kSize = 2000;
constexpr int kTextElements = 1000;

struct Random {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  double next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  }
  int below(int n) { return static_cast<int>(next() * n); }
};

// Words of five scripts; most text is Latin, as in real documents.
const std::vector<std::vector<std::string>>& word_lists() {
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
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Spans of about 100 characters, 100,000 in all.
const std::vector<std::string>& mixed_spans() {
  static const std::vector<std::string> spans = [] {
    Random r;
    std::vector<std::string> out;
    std::size_t total = 0;
    while (total < kCharacters) {
      std::string span;
      while (code_points(span) < kSpanCharacters) {
        const double pick = r.next();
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

svgscene::TextEngine& engine() {
  static svgscene::TextEngine e;
  return e;
}

svgscene::TextFont request() {
  svgscene::TextFont f;
  f.family = "DejaVu Sans";
  f.size = 16;
  return f;
}

void report_peak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Shaped, itemised and laid out into positioned glyph runs.
void BM_ShapeAndLayOutMixedText(benchmark::State& state) {
  svgscene::TextEngine& e = engine();
  const svgscene::TextFont f = request();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    for (const std::string& span : mixed_spans()) {
      const svgscene::Font font = e.make_font(f);
      svgscene::text_runs::BaselineRunHandler handler({0, 0});
      e.shape(span.data(), span.size(), font, handler, f);
      for (const auto& run : handler.take_blob()) glyphs += run.glyphs.size();
    }
  }
  benchmark::DoNotOptimize(glyphs);
  state.SetItemsProcessed(state.iterations() * kCharacters);
  report_peak(state);
}
BENCHMARK(BM_ShapeAndLayOutMixedText)->Unit(benchmark::kMillisecond);

// The runs our itemisation makes: bytes, direction and typeface.
struct Run {
  std::size_t span;
  std::size_t begin;
  std::size_t end;
  bool rtl;
  hb_font_t* font;
};

class RunRecorder : public svgscene::RunHandler {
 public:
  Buffer run_buffer(const svgscene::ShapedRunInfo& info) override {
    glyphs_.resize(info.glyph_count);
    positions_.resize(info.glyph_count);
    return {glyphs_.data(), positions_.data(), nullptr, {0, 0}};
  }
  void commit_run_buffer(const svgscene::ShapedRunInfo& info) override {
    runs.push_back({span, info.utf8_begin, info.utf8_end, (info.bidi_level & 1) != 0,
                    info.font.typeface()->hb_font()});
    faces.push_back(info.font.typeface());
  }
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
  for (std::size_t i = 0; i < spans.size(); ++i) {
    recorder.span = i;
    e.shape(spans[i].data(), spans[i].size(), e.make_font(f), recorder, f);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  double sink = 0;
  for (auto _ : state) {
    for (const Run& run : recorder.runs) {
      const std::string& text = spans[run.span];
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(run.begin),
                         static_cast<int>(run.end - run.begin));
      hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(run.font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned g = 0; g < count; ++g) sink += pos[g].x_advance;
    }
  }
  hb_buffer_destroy(buffer);
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kCharacters);
  state.counters["runs"] = static_cast<double>(recorder.runs.size());
  report_peak(state);
}
BENCHMARK(BM_BareHarfBuzzSameRuns)->Unit(benchmark::kMillisecond);

std::string num(double v) { return platform::format_trimmed(v, 2); }

// 1,000 text elements: several families and sizes, anchors, tspans, some
// letter spacing and decoration, a few lines in other scripts.
std::string text_document() {
  Random r;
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
      line += words[r.below(14)];
    }
    if (i % 25 == 0) line += " \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE4\xBD\xA0\xE5\xA5\xBD";
    svg += "<text x=\"" + num(r.next() * kSize) + "\" y=\"" + num(20 + r.next() * (kSize - 20)) +
           "\" font-family=\"" + families[r.below(4)] + "\" font-size=\"" + num(12 + r.next() * 36) +
           "\" text-anchor=\"" + anchors[r.below(3)] + "\" fill=\"#" + std::to_string(100000 + r.below(800000)) + "\"";
    if (i % 10 == 0) svg += " letter-spacing=\"2\"";
    if (i % 15 == 0) svg += " text-decoration=\"underline\"";
    svg += ">" + line;
    if (i % 4 == 0) svg += " <tspan font-weight=\"bold\" fill=\"#c03020\">" + std::string(words[r.below(14)]) + "</tspan>";
    svg += "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

struct Fixture {
  std::filesystem::path dir;
  std::filesystem::path svg_path;
  std::string text;

  Fixture() {
    platform::make_private_temp_dir("korvi-text-bench", &dir);
    svg_path = dir / "texts.svg";
    text = text_document();
    platform::write_file_atomically(svg_path, text);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

svgscene::RenderResult render_frame(svgscene::SceneRenderer& renderer, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const svgscene::RenderResult result = renderer.render(cr, svgscene::Rect{});
  cairo_destroy(cr);
  return result;
}

// Repeated frames of one renderer, its text engine warm.
void BM_KorviTextFrame(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(fixture().text));
  svgscene::SceneRenderer renderer(scene);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  int texts = 0;
  for (auto _ : state) texts = render_frame(renderer, surface).texts;
  cairo_surface_destroy(surface);
  state.counters["texts"] = texts;
  report_peak(state);
}
BENCHMARK(BM_KorviTextFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// What rsvg-convert does: read the file, lay out and draw, write a PNG.
void BM_KorviTextReadRenderPng(benchmark::State& state) {
  const std::filesystem::path out = fixture().dir / "korvi.png";
  for (auto _ : state) {
    std::string text;
    platform::read_file(fixture().svg_path, &text);
    svgscene::Scene scene(svgscene::parse_svg(text));
    svgscene::SceneRenderer renderer(scene);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    render_frame(renderer, surface);
    cairo_surface_write_to_png(surface, out.c_str());
    cairo_surface_destroy(surface);
  }
  report_peak(state);
}
BENCHMARK(BM_KorviTextReadRenderPng)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RsvgConvertText(benchmark::State& state) {
  const std::string in = fixture().svg_path.string();
  const std::string out = (fixture().dir / "rsvg.png").string();
  char* argv[] = {const_cast<char*>("rsvg-convert"), const_cast<char*>("-o"), const_cast<char*>(out.c_str()),
                  const_cast<char*>(in.c_str()), nullptr};
  long peak_kb = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("rsvg-convert is not installed");
      return;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
}
BENCHMARK(BM_RsvgConvertText)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
