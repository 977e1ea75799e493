// One MCP line of many small objects, `[{},{},…]`, read by the MCP server's
// and the bridge host's reader against the JSON library's plain reader of
// the same line (the peer: one pass, no bounds) in the same run, at 50,000,
// 200,000 and 499,990 objects (the last just inside the values limit). The
// reader's time per object stays flat as the line grows, as the peer's does
// (budget: within 3 times the peer's at every length); peak resident memory
// beside each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_json_reader.h"
#include "testing/peak_memory.h"

namespace {

std::string line_of_objects(std::int64_t objects) {
  std::string line = "[";
  line.reserve(static_cast<std::size_t>(objects) * 3 + 2);
  for (std::int64_t i = 0; i < objects; ++i) line += i == 0 ? "{}" : ",{}";
  return line + "]";
}

template <typename Read>
void run(benchmark::State& state, Read read) {
  const std::int64_t objects = state.range(0);
  const std::string line = line_of_objects(objects);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t read_objects = read(line);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (read_objects != static_cast<std::size_t>(objects)) {
      state.SkipWithError("the line was not read whole");
      return;
    }
    state.SetIterationTime(took.count());
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["line_KiB"] = static_cast<double>(line.size()) / 1024.0;
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

void BM_MCPLineOfObjects(benchmark::State& state) {
  run(state, [](const std::string& line) -> std::size_t {
    const std::optional<brenlow::MCPJsonRead> read = brenlow::readMCPJson(line);
    return read && read->overLimit.empty() && read->value.is_array() ? read->value.size() : 0;
  });
}

void BM_MCPLineOfObjectsPeer(benchmark::State& state) {
  run(state, [](const std::string& line) -> std::size_t {
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    return value.is_array() ? value.size() : 0;
  });
}

}  // namespace

BENCHMARK(BM_MCPLineOfObjectsPeer)->Arg(50'000)->Arg(200'000)->Arg(499'990)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPLineOfObjects)->Arg(50'000)->Arg(200'000)->Arg(499'990)->UseManualTime()->Unit(benchmark::kMillisecond);
