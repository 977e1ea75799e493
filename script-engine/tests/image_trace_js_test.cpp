// The script image tracer in JavaScriptCore: its text, its failures, and the
// same text from node running the same scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "script-engine/image_trace_js.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace svgscene {
namespace {

const std::string kTracer = std::string(KORVI_TRACER_RESOURCES) + "/imagetracer.js";
// The driver defines the object whose run function calls the tracer; the tests below put small
// scripts in the place of either one.
const std::string kDriver = KORVI_TRACE_DRIVER_SOURCE;

bool tracer_shipped() { return std::filesystem::exists(kTracer); }

// Two colour fields and a dark bar.
std::vector<std::uint8_t> picture(int w, int h) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four bytes per pixel in RGBA order. The size_t cast widens the row offset before it is
      // multiplied.
      std::uint8_t* p = px.data() + 4 * (std::size_t(y) * w + x);
      // For the 24 by 18 picture the left field is columns 0 to 11 and the bar is rows 6 to 8. The
      // bar wins over both fields in the colour choices that follow.
      const bool left = x < w / 2, bar = y >= h / 3 && y < h / 2;
      p[0] = bar ? 20 : left ? 230 : 30;
      p[1] = bar ? 20 : left ? 40 : 120;
      p[2] = bar ? 20 : left ? 40 : 220;
      p[3] = 255;
    }
  return px;
}

std::string write(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. Binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

TEST(ScriptTracer, TracesIntoSvgTextInEachMode) {
  if (!tracer_shipped()) GTEST_SKIP() << "imagetracerjs is not installed";
  const std::vector<std::uint8_t> px = picture(24, 18);
  for (std::int32_t mode : {0, 1, 2}) {
    TraceOptions o;
    o.mode = mode;
    o.colors = 4;
    const TraceResult r = trace_with_js(px.data(), 24, 18, o, kTracer, kDriver);
    ASSERT_TRUE(r.ok) << r.error;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(r.svg.rfind("<svg", 0), 0u) << r.svg.substr(0, 80);
    EXPECT_NE(r.svg.find("<path"), std::string::npos);
    // Red (230,40,40) is the left field's exact colour. Mode 0 must keep it and mode 2 must lose
    // it; mode 1 is held only to the two checks above.
    if (mode == 0) EXPECT_NE(r.svg.find("fill=\"rgb(230,40,40)\""), std::string::npos) << r.svg;
    if (mode == 2) EXPECT_EQ(r.svg.find("rgb(230,40,40)"), std::string::npos);
  }
  // A fresh context each time: the same pixels give the same text.
  const TraceResult a = trace_with_js(px.data(), 24, 18, TraceOptions{}, kTracer, kDriver);
  const TraceResult b = trace_with_js(px.data(), 24, 18, TraceOptions{}, kTracer, kDriver);
  EXPECT_EQ(a.svg, b.svg);
}

TEST(ScriptTracer, FailuresSayWhere) {
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> px = picture(4, 4);
  const std::string missing = (dir / "none.js").string();
  // An empty tracer is enough for the small drivers, which never call it, so this test also runs
  // where the real tracer is absent. It does need the context to define self.
  const std::string good_tracer = write(dir / "tracer.js", "self.ImageTracer = {};");
  const std::string broken = write(dir / "broken.js", "var x = ;");
  const std::string throws =
      write(dir / "throws.js", "var Wexo_TRACE = {run: function () { throw new Error('boom'); }};");
  const std::string nothing = write(dir / "nothing.js", "var Wexo_TRACE = {run: function () { return null; }};");
  // Puts its arguments into the result, so the last check can see what the driver was handed.
  const std::string echo = write(dir / "echo.js",
                                 "var Wexo_TRACE = {run: function (t, w, h, b, s) {"
                                 " return '<svg>' + w + 'x' + h + ' ' + b.length + ' ' + s.mode + '</svg>'; }};");
  // Each row spoils one input and keeps the rest good, so the expected error can come from that
  // input alone. The prefixes tell a script that fails to load from one that fails while running.
  const struct {
    const std::uint8_t* px;
    std::string tracer, driver;
    std::string error;  // its start
  } cases[] = {{nullptr, good_tracer, echo, "empty RGBA"},
               {px.data(), missing, echo, "cannot read " + missing},
               {px.data(), good_tracer, missing, "cannot read " + missing},
               {px.data(), broken, echo, "load: SyntaxError"},
               {px.data(), good_tracer, throws, "run: Error: boom"},
               {px.data(), good_tracer, nothing, "tracer returned nothing"}};
  for (const auto& c : cases) {
    const TraceResult r = trace_with_js(c.px, 4, 4, TraceOptions{}, c.tracer, c.driver);
    EXPECT_FALSE(r.ok);
    // Only the start is compared, since the engine's own wording may follow it.
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << r.error;
  }
  TraceOptions grey;
  grey.mode = 1;
  const TraceResult r = trace_with_js(px.data(), 4, 4, grey, good_tracer, echo);
  ASSERT_TRUE(r.ok) << r.error;
  // 4 x 4 pixels of 4 bytes are 64 bytes, which base64 turns into 22 groups of 4 characters, or
  // 88. Mode 1 reaches the driver as the word gray.
  EXPECT_EQ(r.svg, "<svg>4x4 88 gray</svg>");
}

TEST(ScriptTracerOutside, NodeRunningTheSameScriptsGivesTheSameText) {
  if (!tracer_shipped()) GTEST_SKIP() << "imagetracerjs is not installed";
  if (!korvi::testing::program_on_path("node")) GTEST_SKIP() << "node is not installed";
  korvi::testing::TempDir dir;
  const int w = 40, h = 30;
  // The loop below overwrites only the green byte of each pixel. With 40 columns the largest value
  // is 39 * 6 = 234, which still fits a byte.
  std::vector<std::uint8_t> px = picture(w, h);
  // A soft gradient makes the palette work for its colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[4 * (std::size_t(y) * w + x) + 1] = static_cast<std::uint8_t>(x * 6);
  // The same options reach both sides: as a struct here, and as trace_options_json text on node's
  // command line.
  TraceOptions o;
  o.colors = 8;
  o.ltres = 0.5;
  o.qtres = 2;
  o.pathomit = 4;
  o.blur = 1;
  const TraceResult ours = trace_with_js(px.data(), w, h, o, kTracer, kDriver);
  ASSERT_TRUE(ours.ok) << ours.error;
  const std::string pixels = write(dir / "pixels.b64",
                                   platform::base64_encode(std::string_view(reinterpret_cast<const char*>(px.data()),
                                                                            px.size())));
  // A bare vm context lacks self, so the runner defines it before loading the tracer. Arguments 2
  // to 7 are the tracer, driver, pixel file, width, height and options, and the plus signs turn
  // the sizes into numbers.
  const std::string runner = write(dir / "run.js",
      "const fs = require('fs'), vm = require('vm');\n"
      "const ctx = vm.createContext({});\n"
      "vm.runInContext('var self=this;', ctx);\n"
      "vm.runInContext(fs.readFileSync(process.argv[2], 'utf8'), ctx);\n"
      "vm.runInContext(fs.readFileSync(process.argv[3], 'utf8'), ctx);\n"
      "ctx.__b64 = fs.readFileSync(process.argv[4], 'utf8');\n"
      "ctx.__w = +process.argv[5]; ctx.__h = +process.argv[6]; ctx.__spec = process.argv[7];\n"
      "process.stdout.write(String(vm.runInContext("
      "'Wexo_TRACE.run(ImageTracer, __w, __h, __b64, JSON.parse(__spec))', ctx)));\n");
  std::string theirs, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"node", runner, kTracer, kDriver, pixels, std::to_string(w),
                                                  std::to_string(h), trace_options_json(o)},
                                                 &theirs, {}, &error))
      << error;
  // The texts must match exactly, down to how the numbers are printed.
  EXPECT_EQ(ours.svg, theirs);
}

}  // namespace
}  // namespace svgscene
