// Filter effects and Object Mosaic of the vector facade against their
// peers in the same run: a drop shadow on 500 elements and a blur on 500
// more, then a redraw of the page, against rsvg-convert drawing the saved
// file; Object Mosaic of 100 × 100 tiles over a 24 MP embedded JPEG (decoded
// once, as the cache keeps it) against ImageMagick's `convert -filter box
// -resize 100x100!` of the same JPEG. Each reports its peak resident memory
// (the peers: their own process).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/numbers.h"
#include "testing/peak_memory.h"
#include "testing/photo_source.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

// Element ids run from 1 to this count and are split into odd and even, so an even number gives
// both effects equally many elements.
constexpr int kElements = 1000;
constexpr int kWidth = 1200, kHeight = 900;

// Made on first use and shared by all the benchmarks here, which is how a peer finds the file that
// an earlier benchmark saved.
korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

std::string num(double v) { return platform::format_fixed(v, 1); }

// Built once from a fixed seed, so every iteration loads the same text and no time goes into
// composing it again.
const std::string& shapes_document() {
  static const std::string svg = [] {
    std::mt19937 rng(11);
    // The ranges keep each rectangle on the page: x stays below 1120 and width below 60, so the
    // right edge stays under 1180 of 1200, and likewise the bottom edge under 880 of 900.
    std::uniform_real_distribution<double> x(20, kWidth - 80), y(20, kHeight - 80), s(10, 60), c(0, 255);
    std::string out = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) + "' height='" +
                      std::to_string(kHeight) + "'><g id='L1'><title>Layer 1</title>";
    for (int i = 0; i < kElements; ++i) {
      // The nid is the loop index plus one, so element e0 has nid 1. The benchmark below addresses
      // elements by nid, not by id.
      out += "<rect id='e" + std::to_string(i) + "' data-wexo-nid='" + std::to_string(i + 1) + "' x='" + num(x(rng)) +
             "' y='" + num(y(rng)) + "' width='" + num(s(rng)) + "' height='" + num(s(rng)) + "' fill='rgb(" +
             std::to_string(int(c(rng))) + "," + std::to_string(int(c(rng))) + "," + std::to_string(int(c(rng))) +
             ")'/>";
    }
    return out + "</g></svg>";
  }();
  return svg;
}

// Debian's rsvg-convert draws no feDropShadow: it is given the shadow's
// definition in the primitives it knows, which it then does draw.
std::string peer_text(std::string text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find("<feDropShadow", from); at != std::string::npos;
       at = text.find("<feDropShadow", from)) {
    // Relies on the element closing itself with "/>"; the 2 steps past those characters, so the
    // copy resumes right after the element.
    const std::size_t end = text.find("/>", at) + 2;
    const std::string shadow = text.substr(at, end - at);
    // Reads one attribute of the shadow, which must be present. The leading space stops a match
    // inside a longer name, and the 3 counts the space, the equals sign and the opening quote: for
    // dx the value starts 5 characters after the match.
    auto value = [&](const std::string& name) {
      const std::size_t v = shadow.find(" " + name + "=\"") + name.size() + 3;
      return shadow.substr(v, shadow.find('"', v) - v);
    };
    out += text.substr(from, at - from);
    // The chain blurs the source's alpha, shifts it as "o", keeps the flood colour only where "o"
    // has coverage, and merges the untouched source on top. The merge node without an input takes
    // the composite just before it, so the order of the primitives matters.
    out += "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" + value("stdDeviation") + "\"/><feOffset dx=\"" +
           value("dx") + "\" dy=\"" + value("dy") + "\" result=\"o\"/><feFlood flood-color=\"" +
           value("flood-color") + "\" flood-opacity=\"" + value("flood-opacity") +
           "\"/><feComposite in2=\"o\" operator=\"in\"/><feMerge><feMergeNode/><feMergeNode "
           "in=\"SourceGraphic\"/></feMerge>";
    from = end;
  }
  // Appends what follows the last shadow; text without any shadow comes back unchanged.
  return out + text.substr(from);
}

// Surface and renderer are made afresh on each call, so their setup counts in the timed redraw.
void redraw(svgscene::Scene& scene) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  svgscene::SceneRenderer renderer(scene);
  renderer.render(cr, svgscene::Rect{});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Only applying the effects and redrawing are timed. It must run before its rsvg-convert peer,
// which draws the file written at the end.
void BM_ShadowsAndBlursOnAThousandElementsThenRedraw(benchmark::State& state) {
  WexoSkiaModel model;
  std::vector<std::string> shadowed, blurred;
  // Odd nids 1 to 999 get the shadow and even nids 2 to 1000 the blur, so no element carries both.
  for (int i = 1; i <= kElements; ++i) (i % 2 ? shadowed : blurred).push_back(std::to_string(i));
  // The peak covers everything up to the counter below, including the loading and saving that the
  // timer leaves out.
  korvi::testing::reset_peak_rss();
  std::string saved;
  for (auto _ : state) {
    state.PauseTiming();
    // Reloading gives each iteration plain elements; otherwise effects would be applied to
    // elements that already carry them.
    if (!model.loadMasterSVG(shapes_document())) {
      state.SkipWithError("the drawing did not load");
      return;
    }
    state.ResumeTiming();
    if (!model.effects().dropShadow(shadowed, 4, 5, 3, "#303030", 60, false)) {
      state.SkipWithError("the drop shadows were refused");
      return;
    }
    // One call per element, unlike the shadows, which go in as a single list.
    for (const std::string& nid : blurred) model.effects().setBlur({nid}, 2.5);
    redraw(*model.masterScene());
    state.PauseTiming();
    saved = model.serializeMaster().value_or("");
    state.ResumeTiming();
  }
  // Written once, after the loop, from the last iteration's text.
  platform::write_file_atomically(temp() / "effects.svg", peer_text(saved));
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_ShadowsAndBlursOnAThousandElementsThenRedraw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShadowsAndBlursOnAThousandElementsThenRedraw_RsvgConvert(benchmark::State& state) {
  const std::string in = (temp() / "effects.svg").string(), out = (temp() / "effects.png").string();
  // Running this benchmark alone through a filter also ends here, since nothing has saved the
  // drawing.
  if (!korvi::testing::program_on_path("rsvg-convert") || !std::ifstream(in)) {
    state.SkipWithError("rsvg-convert is not installed, or the saved file is missing");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-o", out, in}, &run_peak)) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    // Keeps the largest peak of the runs, not that of the last one.
    peak = std::max(peak, run_peak);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ShadowsAndBlursOnAThousandElementsThenRedraw_RsvgConvert)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// A 6000 × 4000 JPEG that ImageMagick made from the photo source.
const std::filesystem::path& photo_jpeg() {
  // Runs once, before the first caller's timed loop. A failure is remembered as an empty path, so
  // both mosaic benchmarks then skip without another try.
  static const std::filesystem::path jpeg = [] {
    const auto ppm = temp() / "photo.ppm", out = temp() / "photo.jpg";
    if (!korvi::testing::write_photo_ppm(ppm, 6000, 4000)) return std::filesystem::path();
    if (!korvi::testing::run_program({"convert", ppm.string(), "-depth", "8", "-quality", "90", out.string()})) {
      return std::filesystem::path();
    }
    std::filesystem::remove(ppm);
    return out;
  }();
  return jpeg;
}

void BM_ObjectMosaic100x100Over24MPJpeg(benchmark::State& state) {
  if (!korvi::testing::program_on_path("convert") || photo_jpeg().empty()) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  std::ifstream in(photo_jpeg(), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  WexoSkiaModel model;
  if (!model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' width='6000' height='4000'><g id='L1'>"
                           "<title>Layer 1</title><image id='i' data-wexo-nid='1' width='6000' height='4000' "
                           "href='data:image/jpeg;base64," +
                           platform::base64_encode(bytes.str()) + "'/></g></svg>")) {
    state.SkipWithError("the document did not load");
    return;
  }
  // The first mosaic decodes the picture; the runs after find it cached.
  if (model.effects().objectMosaic({"1"}, 100, 100, 0, 0, false, false, "").empty()) {
    state.SkipWithError("no mosaic was made");
    return;
  }
  // Takes the trial mosaic back, so the loop starts from the original image.
  model.undo();
  // Reset only now, so that building the document and the first decode do not set the reported
  // peak.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (model.effects().objectMosaic({"1"}, 100, 100, 0, 0, false, false, "").empty()) {
      state.SkipWithError("no mosaic was made");
      return;
    }
    state.PauseTiming();
    // Undone outside the timer, so each iteration makes its mosaic from the original image again.
    model.undo();
    state.ResumeTiming();
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_ObjectMosaic100x100Over24MPJpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ObjectMosaic100x100Over24MPJpeg_ImageMagick(benchmark::State& state) {
  if (!korvi::testing::program_on_path("convert") || photo_jpeg().empty()) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  const std::string out = (temp() / "mosaic.txt").string();
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    // The "!" forces the exact size; without it the 3:2 picture would become 100 by 67. Each
    // output pixel then averages a tile of 60 by 40 source pixels. Every run includes starting the
    // process and decoding the JPEG.
    if (!korvi::testing::run_program_with_peak(
            {"convert", photo_jpeg().string(), "-filter", "box", "-resize", "100x100!", "txt:" + out}, &run_peak)) {
      state.SkipWithError("convert failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ObjectMosaic100x100Over24MPJpeg_ImageMagick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

}  // namespace skiabridge
