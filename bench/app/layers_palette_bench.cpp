// The vector Layers palette's refresh of a large document, each against its
// peer in the same run: 5,000 objects in ten layers (groups among them),
// 200 gradients and a 20 MB embedded image.
// - the first read (parse and every thumbnail text) and a read the cache
//   answers, against xmllint --noout reading the same text;
// - drawing a screenful of 20 object thumbnails, against rsvg-convert -w 36
//   of the same 20 thumbnail files.
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoLayerThumbnails.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Builds one synthetic SVG, boots an engine with it and times the view model's refresh and the
// drawing of its thumbnails. A single fixture, shared by the benchmarks, holds the engine, the
// view model and the engine's text on disk, so the in-process runs and xmllint read the same
// document. The parse cache is shared too, so the refresh benchmarks put it into the state they
// need themselves. The last benchmark times single steps, picked by its argument.
void report_peak_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::string big_document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"2000\" height=\"2000\"><defs>";
  for (int g = 0; g < 200; ++g) {
    svg += "<linearGradient id=\"lg" + std::to_string(g) + "\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
           "<stop offset=\"1\" stop-color=\"#0000" + std::to_string(10 + g % 89) + "\"/></linearGradient>";
  }
  svg += "</defs>";
  std::mt19937 random(7);
  // 15,728,640 bytes divide evenly by three, so base64 makes them 20,971,520 characters, 20 MiB,
  // without padding. The fixed seed gives the same bytes on each run.
  std::string payload(15u << 20, '\0');
  for (char& c : payload) c = static_cast<char>(random());
  int n = 0;
  for (int layer = 0; layer < 10; ++layer) {
    svg += "<g id=\"L" + std::to_string(layer) + "\"><title>Layer " + std::to_string(layer) + "</title>";
    if (layer == 0) {
      svg += "<image id=\"photo\" x=\"0\" y=\"0\" width=\"500\" height=\"500\" href=\"data:image/png;base64," +
             platform::base64_encode(payload) + "\"/>";
    }
    for (int group = 0; group < 10; ++group) {
      svg += "<g id=\"g" + std::to_string(layer) + "_" + std::to_string(group) + "\">";
      for (int i = 0; i < 50; ++i, ++n) {
        // n runs on across groups and layers, so the ids stay unique. n = 100 gives x = 3700 %
        // 1900 = 1800 and y = 5300 % 1900 = 1500; the modulus keeps the whole rectangle inside the
        // page.
        const int x = (n * 37) % 1900, y = (n * 53) % 1900;
        // Each 25th rectangle takes a gradient, 200 in all; n % 200 is then one of eight values
        // from 0 to 175, so n = 225 uses lg25.
        svg += "<rect id=\"r" + std::to_string(n) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"40\" height=\"30\" fill=\"" +
               (n % 25 == 0 ? "url(#lg" + std::to_string(n % 200) + ")" : std::string("#3366cc")) + "\"/>";
      }
      svg += "</g>";
    }
    svg += "</g>";
  }
  return svg + "</svg>";
}

// Members are built in the order declared, and later ones are handed references or pointers to
// earlier ones, so the defaults and preferences must stay above the engine and the view model.
struct Fixture {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
  std::unique_ptr<WexoLayersVM> vm;
  std::filesystem::path document;
  Fixture() {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults, nullptr});
    const std::string text = big_document();
    engine->bootMaster(text);
    vm = std::make_unique<WexoLayersVM>(&defaults);
    vm->setEditor(engine);
    document = dir / "big.svg";
    // Writes the text as the engine returns it, so xmllint parses what the palette reads; the
    // source is used if the engine gives none. The stream is a temporary, closed when the
    // statement ends, so the file is complete before a peer opens it.
    std::ofstream(document) << engine->js_get_svg_string_a().value_or(text);
  }
  // The first 20 object rows, as one screen shows them.
  std::vector<std::string> screenful() {
    // Refreshes first, so that the rows exist even if no other benchmark has run.
    vm->refreshNow();
    std::vector<std::string> thumbs;
    for (const WexoLayer& layer : vm->layers()) {
      for (const WexoLayerObject& row : layer.objects) {
        if (thumbs.size() < 20) thumbs.push_back(row.thumb_svg);
      }
    }
    return thumbs;
  }
};

Fixture& fixture() {
  // Built on the first call and kept until the process ends, so the large document is generated
  // once, outside the loops of its callers.
  static Fixture* f = new Fixture();
  return *f;
}

void refresh_first_read(benchmark::State& state) {
  Fixture& f = fixture();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Dropping the cache inside the loop makes each pass parse again; without it, later passes
    // would measure the same as refresh_cache_hit.
    f.vm->parse_cache.reset();
    f.vm->refreshNow();
    benchmark::DoNotOptimize(f.vm->layers().size());
  }
  report_peak_rss(state);
}
BENCHMARK(refresh_first_read)->Unit(benchmark::kMillisecond)->Iterations(5);

void refresh_cache_hit(benchmark::State& state) {
  Fixture& f = fixture();
  // Fills the cache before the timing, so the result does not depend on which benchmark ran
  // earlier.
  f.vm->refreshNow();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    f.vm->refreshNow();
    benchmark::DoNotOptimize(f.vm->layers().size());
  }
  report_peak_rss(state);
}
BENCHMARK(refresh_cache_hit)->Unit(benchmark::kMillisecond)->Iterations(10);

void peer_xmllint_noout(benchmark::State& state) {
  if (!korvi::testing::program_on_path("xmllint")) return state.SkipWithError("xmllint is not installed");
  Fixture& f = fixture();
  long peak = 0;
  for (auto _ : state) {
    // --huge lifts libxml2's built-in size limits, which the 20 MiB attribute would exceed. The
    // program's start-up is part of the time.
    if (!korvi::testing::run_program_with_peak({"xmllint", "--huge", "--noout", f.document.string()}, &peak)) {
      return state.SkipWithError("xmllint failed");
    }
  }
  report_peak_rss(state, peak);
}
BENCHMARK(peer_xmllint_noout)->Unit(benchmark::kMillisecond)->Iterations(5);

void thumbnails_screenful(benchmark::State& state) {
  Fixture& f = fixture();
  // Collected before the loop, so one iteration is 20 drawings and no refresh.
  const std::vector<std::string> thumbs = f.screenful();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    for (const std::string& svg : thumbs) benchmark::DoNotOptimize(WexoLayerThumbnails::render(svg, 36, 27));
  }
  report_peak_rss(state);
}
BENCHMARK(thumbnails_screenful)->Unit(benchmark::kMillisecond)->Iterations(5);

void peer_rsvg_convert_screenful(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) return state.SkipWithError("rsvg-convert is not installed");
  Fixture& f = fixture();
  const std::vector<std::string> thumbs = f.screenful();
  std::vector<std::string> files;
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    files.push_back((f.dir / ("t" + std::to_string(i) + ".svg")).string());
    std::ofstream(files.back()) << thumbs[i];
  }
  const std::string png = (f.dir / "t.png").string();
  long peak = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      // Each file takes its own process, so an iteration includes 20 start-ups, and the reported
      // peak is that of the largest process, not a sum.
      long one = 0;
      if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-w", "36", "-o", png, file}, &one)) {
        return state.SkipWithError("rsvg-convert failed");
      }
      peak = std::max(peak, one);
    }
  }
  report_peak_rss(state, peak);
}
BENCHMARK(peer_rsvg_convert_screenful)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace brenlow

namespace brenlow {
namespace {

// Where a read the cache answers spends its time.
void read_parts(benchmark::State& state) {
  Fixture& f = fixture();
  const int part = static_cast<int>(state.range(0));
  // Fetched up front so that part 1 times the stripping alone, without the fetch that part 0
  // measures.
  const std::string text = f.engine->js_get_svg_string_a().value_or("");
  for (auto _ : state) {
    switch (part) {
      case 0:
        benchmark::DoNotOptimize(f.engine->js_get_svg_string_a());
        break;
      case 1:
        benchmark::DoNotOptimize(WexoLayersVM::stripDataURIPayloads(text));
        break;
      case 2:
        benchmark::DoNotOptimize(f.engine->js_layer_bboxes_a());
        break;
      case 3:
        benchmark::DoNotOptimize(f.engine->js_get_layers_a());
        break;
      default:
        benchmark::DoNotOptimize(f.engine->js_mesh_previews_a());
        break;
    }
  }
  // The labels are indexed by the switch's number, 0 to 4 from the DenseRange below. A new part
  // needs a case, a label at the same position and a wider range.
  state.SetLabel(std::vector<const char*>{"document text", "payloads stripped", "boxes", "layer list", "mesh previews"}[part]);
}
BENCHMARK(read_parts)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brenlow
