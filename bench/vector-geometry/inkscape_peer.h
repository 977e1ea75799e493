#pragma once

// Running Inkscape as the peer of the path benchmarks: the input as an SVG
// file in a private folder, timed runs, and reading its result back.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace korvi::bench {

// One SVG file in a private folder that lives as long as the object.
struct PeerSvgFile {
  std::filesystem::path dir;
  std::filesystem::path svg;
  bool ok = false;

  PeerSvgFile(const char* folder_prefix, const std::string& text) {
    if (!platform::make_private_temp_dir(folder_prefix, &dir)) return;
    svg = dir / "input.svg";
    ok = platform::write_file_atomically(svg, text);
  }
  ~PeerSvgFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  PeerSvgFile(const PeerSvgFile&) = delete;
  PeerSvgFile& operator=(const PeerSvgFile&) = delete;
};

// Seconds the program ran; none when it failed. With `peak_kb` it runs
// under /usr/bin/time, which reports the program's own peak memory.
inline std::optional<double> seconds_of(const std::vector<std::string>& argv, long* peak_kb = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const bool ran = peak_kb ? korvi::testing::run_program_with_peak(argv, peak_kb) : korvi::testing::run_program(argv);
  if (!ran) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds Inkscape spends on `actions` (";"-separated) over the file, its
// result exported as plain SVG to `result`: the run with the actions less
// the run that only selects (`select`, itself an action list), loads and
// saves. None when either run failed. `peak_kb`, when given, receives the
// larger peak memory of the two runs. When `actions` holds `steps` steps the
// figure is one step's share: a step of a few milliseconds is otherwise lost
// in the spread of the start-up.
inline std::optional<double> inkscape_action_seconds(const PeerSvgFile& file, const std::string& select,
                                                     const std::string& actions, const std::filesystem::path& result,
                                                     long* peak_kb = nullptr, int steps = 1) {
  const std::filesystem::path plain = file.dir / "plain.svg";
  long with_peak = 0;
  long without_peak = 0;
  const auto with = seconds_of({"inkscape",
                                "--actions=" + select + ";" + actions + ";export-filename:" + result.string() +
                                    ";export-plain-svg;export-do",
                                file.svg.string()},
                               peak_kb ? &with_peak : nullptr);
  const auto without = seconds_of(
      {"inkscape", "--actions=" + select + ";export-filename:" + plain.string() + ";export-plain-svg;export-do",
       file.svg.string()},
      peak_kb ? &without_peak : nullptr);
  if (!with || !without) return std::nullopt;
  if (peak_kb) *peak_kb = std::max(with_peak, without_peak);
  return std::max(*with - *without, 1e-6) / std::max(steps, 1);
}

// The same on everything in the file.
inline std::optional<double> inkscape_action_seconds(const PeerSvgFile& file, const std::string& actions,
                                                     const std::filesystem::path& result, long* peak_kb = nullptr) {
  return inkscape_action_seconds(file, "select-all", actions, result, peak_kb);
}

// What a benchmark against Inkscape adds up over its iterations.
struct PeerRun {
  double inkscape_seconds = 0;
  double korvi_seconds = 0;
  long inkscape_peak_kb = 0;
};

// One iteration: Inkscape's `actions` on the selection (its time, start-up
// subtracted, is the iteration's manual time), then `korvi`, timed. False,
// with the benchmark marked as skipped, when Inkscape failed.
inline bool run_against_inkscape(benchmark::State& state, const PeerSvgFile& file, const std::string& select,
                                 const std::string& actions, const std::filesystem::path& result,
                                 const std::function<void()>& korvi, PeerRun& run, int steps = 1) {
  long peak = 0;
  const auto seconds = inkscape_action_seconds(file, select, actions, result, &peak, steps);
  if (!seconds) {
    state.SkipWithError("inkscape failed");
    return false;
  }
  run.inkscape_peak_kb = std::max(run.inkscape_peak_kb, peak);
  const auto start = std::chrono::steady_clock::now();
  korvi();
  run.korvi_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.inkscape_seconds += *seconds;
  state.SetIterationTime(*seconds);
  return true;
}

// The "d" of the first path element of an SVG file Inkscape wrote.
inline std::string first_path_data(const std::filesystem::path& file) {
  std::string text;
  if (!platform::read_file(file, &text)) return {};
  const std::size_t at = text.find(" d=\"");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('"', at + 4);
  return end == std::string::npos ? std::string() : text.substr(at + 4, end - at - 4);
}

}  // namespace korvi::bench
