// The private document block's JSON: the header of a document of 1,000
// layers, each with a layer style and a filter effect, read and written
// back compact, against jq -c over the same text (a whole process: jq
// alone on "{}" is timed beside it for its start-up). Every benchmark
// reports its peak resident memory ("peak_rss_MB", MiB).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/bytes/json_value.h"
#include "raster-formats/tiff/layer_records.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

// Compares a JSON parse and rewrite in process with jq doing the same to a file. One shared
// fixture builds the header text from generated layers and writes it out beside a minimal "{}"
// document. Korvi's benchmark works on the string in memory; the two jq benchmarks read the files,
// and the difference between them approximates jq's time without its start-up.
constexpr int kRecords = 1000;

struct Fixture {
  std::filesystem::path dir, text_file, empty_file;
  std::string text;

  Fixture() {
    phototiff::JsonValue header = phototiff::JsonValue::object();
    phototiff::JsonValue layers = phototiff::JsonValue::array();
    std::vector<phototiff::Bytes> blobs;
    for (int i = 0; i < kRecords; ++i) {
      photodoc::PixelLayer layer;
      layer.id = static_cast<std::uint64_t>(i + 1);
      layer.name = "Layer " + std::to_string(i + 1);
      // Wraps after 255, so layer 1000 (i = 999) gets 231.
      layer.opacity = static_cast<std::uint8_t>(i % 256);
      layer.dropShadow.on = i % 2 == 0;
      layer.dropShadow.distance = 3.5f + static_cast<float>(i % 7);
      // Radii run from 0 to 99.9. Many have no short binary form (0.1 * 3 is 0.30000000000000004),
      // so number handling is part of the load.
      layer.filters.push_back({true, "gaussian_blur", {{"radius", 0.1 * i}}, {}});
      layers.push(phototiff::layer_record_json(layer, {}, blobs));
    }
    header.set("layers", std::move(layers));
    // Made before the folder, so the in-process benchmark has its text even when no folder can be
    // created.
    text = phototiff::json_to_string(header);
    if (!platform::make_private_temp_dir("korvi-bench-private-block", &dir)) return;
    text_file = dir / "header.json";
    empty_file = dir / "empty.json";
    // Both pairs must have the same type for the braced list, hence the explicit std::string
    // around "{}".
    for (const auto& [path, body] : {std::pair{text_file, text}, std::pair{empty_file, std::string("{}")}}) {
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) continue;
      std::fwrite(body.data(), 1, body.size(), f);
      std::fclose(f);
    }
  }
  ~Fixture() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_BlockJson_Korvi(benchmark::State& state) {
  // Fetching the fixture here keeps its construction out of the timing and ahead of the peak
  // reset.
  const std::string& text = fixture().text;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Declared inside the loop, so building and freeing the value tree are both timed.
    phototiff::JsonValue value;
    if (!phototiff::json_parse(text, value)) state.SkipWithError("the header did not parse");
    std::string out = phototiff::json_to_string(value);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
// Wall-clock time, to match the jq runs, which are measured by a steady clock around the process.
BENCHMARK(BM_BlockJson_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BlockJson_Jq(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jq")) {
    state.SkipWithError("jq is not installed");
    return;
  }
  // The filter "." passes the input through unchanged and -c prints it compact, so jq only parses
  // and writes.
  korvi::bench::time_process(state, {"jq", "-c", ".", fixture().text_file.string()});
}
BENCHMARK(BM_BlockJson_Jq)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_BlockJson_JqStartOnly(benchmark::State& state) {
  if (!korvi::testing::program_on_path("jq")) {
    state.SkipWithError("jq is not installed");
    return;
  }
  korvi::bench::time_process(state, {"jq", "-c", ".", fixture().empty_file.string()});
}
BENCHMARK(BM_BlockJson_JqStartOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
