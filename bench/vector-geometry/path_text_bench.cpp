// Normalising and printing path data of one million commands.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vector-engine/geometry/coded_path_commands.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_commands.h"

namespace {

// Times parsing, printing and rewriting of SVG path data over one shared text of a million
// commands. The text is built on first use and kept for the process, and each benchmark fetches it
// before its loop, so generation stays outside the clock. Rates count kCommands per iteration, so
// the generator must keep emitting one command per step for them to hold.
constexpr int kCommands = 1000000;

// Path text as drawing programs write it: absolute and relative commands,
// coordinates with a few decimals, shorthand curves, arcs and closes.
const std::string& million_command_path() {
  // The seed is fixed, so runs built with the same standard library time the same text.
  static const std::string text = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-500, 500);
    std::string out;
    out.reserve(static_cast<std::size_t>(kCommands) * 24);
    auto num = [&](double lo_hi_scale = 1) {
      // Rounds to hundredths before printing: 123.45678 becomes 12346, then 123.46.
      out += svgscene::format_number(std::round(coord(rng) * 100 * lo_hi_scale) / 100);
      out += ' ';
    };
    const char* letters = "LlCcQqSsTtHhVvAa";
    for (int i = 0; i < kCommands; ++i) {
      // Every 50 steps form one subpath: a move, 48 drawing commands and a close. Step 0 writes M,
      // step 50 writes m, and the last step, 999999, is a close.
      if (i % 50 == 0) {
        out += i % 100 == 0 ? "M" : "m";
        num();
        num();
        continue;
      }
      if (i % 50 == 49) {
        out += "z ";
        continue;
      }
      const char letter = letters[i % 16];
      out += letter;
      switch (letter) {
        case 'C': case 'c': for (int k = 0; k < 6; ++k) num(); break;
        case 'Q': case 'q': case 'S': case 's': for (int k = 0; k < 4; ++k) num(); break;
        case 'H': case 'h': case 'V': case 'v': num(); break;
        case 'A': case 'a':
          // Radii, rotation and the two flags are fixed, since a flag must be 0 or 1; only the end
          // point is random.
          out += "20 30 15 0 1 ";
          num();
          num();
          break;
        default: num(); num();
      }
    }
    return out;
  }();
  return text;
}

void BM_normalize_path_data(benchmark::State& state) {
  const std::string& text = million_command_path();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::normalize_path_data(text));
  state.SetItemsProcessed(state.iterations() * kCommands);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_normalize_path_data)->Unit(benchmark::kMillisecond);

void BM_relative_path_data(benchmark::State& state) {
  const std::string& text = million_command_path();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::relative_path_data(text));
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_relative_path_data)->Unit(benchmark::kMillisecond);

void BM_parse_path_cmds(benchmark::State& state) {
  const std::string& text = million_command_path();
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::parse_path_cmds(text));
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_parse_path_cmds)->Unit(benchmark::kMillisecond);

void BM_write_path_cmds(benchmark::State& state) {
  // Parsing once up front leaves only the printing in the timed loop.
  const svgscene::PathCmds cmds = svgscene::parse_path_cmds(million_command_path());
  for (auto _ : state) benchmark::DoNotOptimize(svgscene::write_path_cmds(cmds));
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_write_path_cmds)->Unit(benchmark::kMillisecond);

void BM_coded_path_round_trip(benchmark::State& state) {
  const std::string& text = million_command_path();
  for (auto _ : state) {
    // A new vector in each iteration puts its allocation inside the clock.
    std::vector<svgscene::CodedPathCmd> cmds;
    cmds.reserve(kCommands);
    svgscene::tokenize_coded_path(text, cmds);
    benchmark::DoNotOptimize(svgscene::write_coded_path(cmds));
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_coded_path_round_trip)->Unit(benchmark::kMillisecond);

}  // namespace
