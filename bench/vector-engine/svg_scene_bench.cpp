// Reading and writing a generated 20 MB SVG (layers of groups of paths,
// shapes and text, as a drawing program writes them) against expat alone on
// the same bytes, the floor of any XML reading, and against rsvg-convert
// loading the same file into a 1 x 1 image; and flattening the style sheet
// of the same drawing exported with classes, against reading it.
#include <benchmark/benchmark.h>
#include <expat.h>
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
#include "vector-engine/export/css_flattening.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

// Generates one drawing from a fixed seed, keeps it in memory and on disk, and measures several
// ways of reading, writing and flattening it. Each benchmark gets its input before its timing
// loop, through fixture() or through styled_text(), which derives a second text from the first, so
// generating the input is not timed. Both texts are built on first use and shared until the
// process ends, so they count in the memory peaks reported after that. Each benchmark reports its
// throughput over the length of its own input text, which makes the rates comparable. Only the
// rsvg-convert run needs the copy on disk; the others work on the text in memory.
extern char** environ;

namespace {

// 20 * 1,048,576 = 20,971,520 bytes. It is a lower bound: make_drawing() ends with the first whole
// layer that reaches it.
constexpr std::size_t kTargetBytes = 20u << 20;

// A linear congruential generator with a fixed seed, so repeated runs of one build measure the
// same bytes. The values follow from the order of the calls: one draw added or moved changes
// everything generated after it.
class Numbers {
 public:
  double next(double lo, double hi) {
    // Unsigned arithmetic wraps modulo 2^64, which serves as the generator's modulus and is well
    // defined in C++.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the upper 53 bits, as many as a double holds exactly, and the division
    // brings them to 0 up to but not including 1. So next(0, 6) cast to int gives 0 to 5, a valid
    // index into the six fills of append_path().
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
  }
  std::string text(double lo, double hi, int decimals = 3) { return platform::format_trimmed(next(lo, hi), decimals); }

 private:
  std::uint64_t state_ = 42;
};

// Appends one path in the layout of a drawing program, an attribute to a line. The tag name must
// stay directly followed by a newline, as styled_drawing() finds the paths by that text.
void append_path(std::string& out, Numbers& n, const std::string& id) {
  out += "      <path\n         style=\"fill:#";
  static const char* kFills[] = {"4e79a7", "f28e2b", "e15759", "76b7b2", "59a14f", "edc948"};
  out += kFills[static_cast<int>(n.next(0, 6))];
  out += ";fill-opacity:0.8;stroke:#000000;stroke-width:0.264583;stroke-linejoin:round\"\n         d=\"M ";
  out += n.text(0, 800) + "," + n.text(0, 600);
  // The cast drops the fraction, so a path has 6 to 17 segments.
  const int segments = 6 + static_cast<int>(n.next(0, 12));
  for (int s = 0; s < segments; ++s) {
    // Every third segment, beginning with the first, is a curve and the rest are lines: 6 segments
    // give curves at 0 and 3 and four lines. The lower-case l is relative to the current point,
    // while C takes absolute coordinates, so the curves return towards the origin.
    if (s % 3 == 0) {
      out += " C " + n.text(-40, 40) + "," + n.text(-40, 40) + " " + n.text(-40, 40) + "," + n.text(-40, 40) + " " +
             n.text(-40, 40) + "," + n.text(-40, 40);
    } else {
      out += " l " + n.text(-30, 30) + "," + n.text(-30, 30);
    }
  }
  out += " Z\"\n         id=\"" + id + "\"\n         inkscape:connector-curvature=\"0\"\n         se:fill-swatch=\"Swatch " +
         std::to_string(static_cast<int>(n.next(0, 40))) + "\"\n         data-wexo-stroke-align=\"center\" />\n";
}

// Layers are added until the text reaches the target. The spacing, quoting and attribute order
// written here must be such as the scene's writer gives back, since BM_Scene_ParseAndWrite
// compares the result byte for byte.
std::string make_drawing(std::size_t target) {
  Numbers n;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!-- Generated for the scene benchmark -->\n"
      "<svg\n   width=\"800\"\n   height=\"600\"\n   viewBox=\"0 0 800 600\"\n   version=\"1.1\"\n   id=\"svg1\"\n"
      "   xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
      "   xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\"\n"
      "   xmlns=\"http://www.w3.org/2000/svg\"\n   xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
      "   xmlns:se=\"https://korvi.org/ns/se\">\n"
      "  <sodipodi:namedview id=\"namedview1\" pagecolor=\"#ffffff\" inkscape:zoom=\"1\" />\n"
      "  <defs id=\"defs1\">\n    <linearGradient id=\"grad1\"><stop offset=\"0\" stop-color=\"#fff\" />"
      "<stop offset=\"1\" stop-color=\"#000\" /></linearGradient>\n  </defs>\n";
  // The size is tested only between layers, so the last one is complete and the text passes the
  // target by less than one layer and the closing tag. The layer number goes into every id below
  // it, which keeps ids unique: path0_3_11 is the last path of group 3 in layer 0.
  for (int layer = 0; out.size() < target; ++layer) {
    std::string lid = std::to_string(layer);
    out += "  <g\n     inkscape:groupmode=\"layer\"\n     inkscape:label=\"Layer " + lid + "\"\n     id=\"layer" + lid +
           "\">\n";
    for (int group = 0; group < 20; ++group) {
      std::string gid = lid + "_" + std::to_string(group);
      out += "    <g\n       id=\"g" + gid + "\"\n       transform=\"translate(" + n.text(-5, 5) + "," + n.text(-5, 5) +
             ")\">\n";
      for (int item = 0; item < 12; ++item) append_path(out, n, "path" + gid + "_" + std::to_string(item));
      out += "      <rect x=\"" + n.text(0, 700) + "\" y=\"" + n.text(0, 500) + "\" width=\"" + n.text(1, 90) +
             "\" height=\"" + n.text(1, 90) + "\" rx=\"3\" style=\"fill:url(#grad1)\" id=\"rect" + gid + "\" />\n";
      out += "      <circle cx=\"" + n.text(0, 800) + "\" cy=\"" + n.text(0, 600) + "\" r=\"" + n.text(1, 20) +
             "\" fill=\"none\" stroke=\"#333\" id=\"circle" + gid + "\" />\n";
      // The escaped ampersand makes a reader decode an entity and the writer escape it again.
      out += "      <text x=\"" + n.text(0, 700) + "\" y=\"" + n.text(20, 580) + "\" id=\"text" + gid +
             "\"><tspan sodipodi:role=\"line\">Label " + gid + " &amp; more</tspan></text>\n";
      out += "    </g>\n";
    }
    out += "  </g>\n";
  }
  out += "</svg>\n";
  return out;
}

// The drawing, in memory and in a private folder, made once per run.
struct Fixture {
  std::string text;
  std::filesystem::path dir;
  std::filesystem::path file;
  // Checked by BM_RsvgConvert_1x1 alone, as the in-memory benchmarks can run without the folder or
  // the file.
  std::string error;

  // The text is made first, so it is there even when the folder cannot be created; file then stays
  // empty.
  Fixture() {
    text = make_drawing(kTargetBytes);
    if (!platform::make_private_temp_dir("korvi-svg-bench", &dir, &error)) return;
    file = dir / "drawing.svg";
    platform::write_file_atomically(file, text, &error);
  }
  ~Fixture() {
    std::error_code ec;
    // The overload with an error code reports a failed removal through ec instead of throwing out
    // of the destructor.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

const Fixture& fixture() {
  // A function-local static is built on the first call and destroyed at normal exit, which also
  // removes the folder. The library may call a benchmark function several times to settle its
  // iteration count; those calls reuse the same drawing.
  static Fixture f;
  return f;
}

// The process's peak so far: run one benchmark per process to read it as that
// benchmark's own (the drawing itself is 20 MB of it).
void peak_memory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, so 204,800 is reported as 200.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Scene_ParseAndWrite(benchmark::State& state) {
  const std::string& text = fixture().text;
  // A whole round trip is checked once before the loop, so a reader or writer that loses bytes
  // fails here instead of yielding a time. It is not timed, but its memory counts in the peak.
  if (svgscene::to_xml(svgscene::parse_svg(text).root) != text) {
    state.SkipWithError("the drawing did not write back byte for byte");
    return;
  }
  for (auto _ : state) {
    // The document and the output are destroyed at the end of each pass, so their teardown is part
    // of the time.
    svgscene::Document doc = svgscene::parse_svg(text);
    std::string out = svgscene::to_xml(doc.root);
    benchmark::DoNotOptimize(out.data());
  }
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scene_ParseAndWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Scene_Parse(benchmark::State& state) {
  const std::string& text = fixture().text;
  std::int64_t elements = 0;
  for (auto _ : state) {
    svgscene::Document doc = svgscene::parse_svg(text);
    elements = doc.report.element_count;
    benchmark::DoNotOptimize(doc.root.children.data());
  }
  state.counters["elements"] = static_cast<double>(elements);
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scene_Parse)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Scene_Write(benchmark::State& state) {
  const std::string& text = fixture().text;
  svgscene::Document doc = svgscene::parse_svg(text);
  for (auto _ : state) {
    std::string out;
    // The round trip gives back the input's length, so this one allocation is enough and the
    // string need not regrow while it is written.
    out.reserve(text.size());
    svgscene::write_xml(doc.root, out);
    benchmark::DoNotOptimize(out.data());
  }
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scene_Write)->UseRealTime()->Unit(benchmark::kMillisecond);

// The drawing as design tools export it with a style sheet: a class on every
// path, and a sheet of class, type, id, attribute and descendant rules.
std::string styled_drawing(const std::string& text) {
  std::string sheet = "  <style type=\"text/css\">\n";
  // Rule k sets a width of k + 1 and a dash of k + 2: .c0 has 1px and "2 2", .c11 has 12px and "13
  // 2". The paths already carry stroke-width in their style attribute, which outranks these rules
  // in CSS, while the dash has no such rival.
  for (int k = 0; k < 12; ++k) {
    sheet += "    .c" + std::to_string(k) + " { stroke-width: " + std::to_string(k + 1) + "px; stroke-dasharray: " +
             std::to_string(k + 2) + " 2 }\n";
  }
  // The selectors differ in reach: path.shape and the attribute rule match every path, the id rule
  // one circle. The :first-child rule matches no circle, since each follows the paths and the rect
  // of its group, so it costs matching without applying a value.
  sheet += "    path.shape { stroke-linecap: round }\n    g > rect { stroke: #222 !important }\n"
           "    #circle0_0 { opacity: 0.5 }\n    [data-wexo-stroke-align] { fill-rule: evenodd }\n"
           "    g circle:first-child { fill: red }\n  </style>\n";
  std::string out;
  // A class line adds 26 or 27 bytes and a path takes well over eight times that, so an eighth
  // more leaves room for the classes and the short sheet.
  out.reserve(text.size() + text.size() / 8);
  std::size_t from = 0;
  int count = 0;
  for (std::size_t at = text.find("<path\n"); at != std::string::npos; at = text.find("<path\n", at + 1)) {
    // Copies up to and including the newline after the tag name, 6 characters from the match, so
    // that the class becomes the path's first attribute. The count runs on through the whole
    // drawing: path 12 gets c0 again.
    out.append(text, from, at + 6 - from);
    out += "         class=\"c" + std::to_string(count++ % 12) + " shape\"\n";
    from = at + 6;
  }
  // The rest after the last path; without any path this copies the whole text.
  out.append(text, from, std::string::npos);
  // The sheet goes after the definitions, before the first layer.
  const std::size_t insert = out.find("</defs>\n");
  // 8 is the length of the closing tag with its newline, so the sheet begins on a line of its own.
  if (insert != std::string::npos) out.insert(insert + 8, sheet);
  return out;
}

const std::string& styled_text() {
  static const std::string text = styled_drawing(fixture().text);
  return text;
}

// Flattening the sheet of the styled drawing, against reading that drawing.
void BM_FlattenCss_Styled(benchmark::State& state) {
  const std::string& text = styled_text();
  std::int64_t applied = 0;
  for (auto _ : state) {
    svgexport::FlattenCssResult result = svgexport::flatten_css(text);
    applied = result.values_applied;
    benchmark::DoNotOptimize(result.text.data());
  }
  state.counters["values_applied"] = static_cast<double>(applied);
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FlattenCss_Styled)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Scene_Parse_Styled(benchmark::State& state) {
  const std::string& text = styled_text();
  for (auto _ : state) {
    svgscene::Document doc = svgscene::parse_svg(text);
    benchmark::DoNotOptimize(doc.root.children.data());
  }
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scene_Parse_Styled)->UseRealTime()->Unit(benchmark::kMillisecond);

// A text without a sheet passes through with one scan.
void BM_FlattenCss_NoSheet(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    svgexport::FlattenCssResult result = svgexport::flatten_css(text);
    benchmark::DoNotOptimize(result.text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FlattenCss_NoSheet)->UseRealTime()->Unit(benchmark::kMillisecond);

// Expat with no handlers: tokenising and well-formedness checks only.
void BM_Expat_Bare(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    // A new parser for each pass, because one that was given its final buffer takes no further
    // document without a reset. Creating and freeing it is therefore timed.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    // The length parameter is an int, which bounds a single call to 2^31 - 1 bytes; the drawing is
    // far below that. The final 1 marks the buffer as the end of the document, so an unclosed
    // element is an error.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) {
      state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
  }
  peak_memory(state);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Expat_Bare)->UseRealTime()->Unit(benchmark::kMillisecond);

// Expat handing every element, attribute list and text run to handlers that
// only count them: what any reader on top of expat pays at least.
void BM_Expat_Events(benchmark::State& state) {
  const std::string& text = fixture().text;
  struct Counts {
    std::int64_t elements = 0;
    std::int64_t attributes = 0;
    std::int64_t text_bytes = 0;
  };
  for (auto _ : state) {
    Counts counts;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &counts);
    // The handlers capture nothing, so they convert to the plain function pointers expat takes;
    // the counts reach them through the user data set above.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** atts) {
          auto* c = static_cast<Counts*>(data);
          ++c->elements;
          // The array alternates names and values and ends with a null pointer: two attributes
          // fill four entries, and the loop counts 2.
          for (int i = 0; atts[i]; i += 2) ++c->attributes;
        },
        [](void*, const XML_Char*) {});
    // Expat may deliver one run of text in several calls, as around an entity, so the lengths are
    // summed rather than the calls counted.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int len) {
      static_cast<Counts*>(data)->text_bytes += len;
    });
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) {
      state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Expat_Events)->UseRealTime()->Unit(benchmark::kMillisecond);

// rsvg-convert reading the same file and drawing it into a 1 x 1 PNG; the
// time includes starting the process.
void BM_RsvgConvert_1x1(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const std::string input = f.file.string();
  const std::string output = (f.dir / "tiny.png").string();
  std::vector<std::string> args = {"rsvg-convert", "--width", "1", "--height", "1", "--output", output, input};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not grow or change from here until the last
  // child is started.
  for (std::string& a : args) argv.push_back(a.data());
  // The argument array of a new process ends with a null pointer.
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    // The result is an error number, not -1 with errno. The p variant looks the program up in
    // PATH, and the child gets this process's environment.
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("rsvg-convert could not be started; it comes with librsvg2-bin.");
      return;
    }
    int status = 0;
    // Waiting puts the child's whole run into the time and reaps it, so no zombie is left behind
    // for each pass.
    waitpid(pid, &status, 0);
    // The exit status has a meaning only if the child exited by itself, so that is tested first;
    // death by a signal counts as failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("rsvg-convert failed on the drawing.");
      return;
    }
  }
  // No memory peak is reported here, as peak_memory() asks for this process alone and would leave
  // out the child.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}
// Real time is essential here: the work happens in a child, whose processor time is not in the
// benchmark's own.
BENCHMARK(BM_RsvgConvert_1x1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
