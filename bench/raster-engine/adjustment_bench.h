#pragma once

// What the adjustment benchmarks share: the picture they adjust (6000 x 4000
// RGB, smooth like a photograph with grain, as a document and as raw
// interleaved files for the peer tools; the 8-bit picture is the 16-bit
// one's high byte), and the timing of Korvi's History steps as a user makes
// them and of peer programs, each with its peak resident memory.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/history/raster_history.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace korvi::bench {

inline constexpr int kRows = 4000;
inline constexpr int kCols = 6000;

// Sample of channel c at (y, x); `noise` carries the grain from sample to
// sample in row-major, channel-minor order.
inline std::uint16_t picture_sample(int c, int y, int x, std::uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * 0.003) +
                   (static_cast<int>(noise >> 24) - 128) / 8192.0;
  return static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0);
}

// The picture as a document; in 16 bits the twins hold the samples.
inline std::unique_ptr<photodoc::DivuzDocument> make_picture_document(int depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::PixelLayer* layer = doc->background_layer();
  if (depth == 16 && !photodoc::convert_depth(*doc, 16)) return nullptr;
  std::uint32_t noise = 12345;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t s = picture_sample(c, y, x, noise);
        if (depth == 16)
          layer->deep_planes[static_cast<std::size_t>(c)].row(y)[x] = s;
        else
          layer->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>(s >> 8);
      }
  if (depth == 16) layer->proxy_from_deep(layer->bounds);
  return doc;
}

// The picture as raw interleaved RGB: bytes, and 16-bit samples in the
// machine's order.
inline void write_picture_raw(const std::filesystem::path& raw8, const std::filesystem::path& raw16) {
  std::ofstream out8(raw8, std::ios::binary), out16(raw16, std::ios::binary);
  std::vector<std::uint8_t> row8(static_cast<std::size_t>(kCols) * 3);
  std::vector<std::uint16_t> row16(row8.size());
  std::uint32_t noise = 12345;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t s = picture_sample(c, y, x, noise);
        row16[static_cast<std::size_t>(x) * 3 + c] = s;
        row8[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(s >> 8);
      }
    out8.write(reinterpret_cast<const char*>(row8.data()), static_cast<std::streamsize>(row8.size()));
    out16.write(reinterpret_cast<const char*>(row16.data()), static_cast<std::streamsize>(row16.size() * 2));
  }
}

// The picture as the peers read it, in `dir`: libvips .v files, and with
// `convert` (ImageMagick's program; null for none) MIFF files.
struct PictureFiles {
  std::filesystem::path v8, v16, miff8, miff16;
  bool vips = false;
  bool magick = false;
};

inline PictureFiles write_picture_files(const std::filesystem::path& dir, const char* convert) {
  PictureFiles f{dir / "picture8.v", dir / "picture16.v", dir / "picture8.miff", dir / "picture16.miff"};
  const std::filesystem::path raw8 = dir / "picture8.raw", raw16 = dir / "picture16.raw";
  write_picture_raw(raw8, raw16);
  const std::string w = std::to_string(kCols), h = std::to_string(kRows);
  f.vips = korvi::testing::run_program(
               {"vips", "rawload", raw8.string(), f.v8.string(), w, h, "3", "--interpretation", "srgb"}) &&
           korvi::testing::run_program({"vips", "rawload", raw16.string(), f.v16.string(), w, h, "3", "--format",
                                        "ushort", "--interpretation", "rgb16"});
  if (convert != nullptr)
    f.magick = korvi::testing::run_program(
                   {convert, "-size", w + "x" + h, "-depth", "8", "rgb:" + raw8.string(), f.miff8.string()}) &&
               korvi::testing::run_program({convert, "-size", w + "x" + h, "-depth", "16", "-endian", "LSB",
                                            "rgb:" + raw16.string(), f.miff16.string()});
  std::filesystem::remove(raw8);
  std::filesystem::remove(raw16);
  return f;
}

// Debian's policy caps ImageMagick's pixel cache below what pictures of
// tens of megapixels need: a policy of our own in `dir` raises the caps.
// Answers the variable that points convert at it, for /usr/bin/env.
inline std::string write_magick_policy(const std::filesystem::path& dir) {
  std::ofstream(dir / "policy.xml") << "<policymap>\n"
                                       "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                                       "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
                                       "  <policy domain=\"resource\" name=\"disk\" value=\"32GiB\"/>\n"
                                       "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                                       "</policymap>\n";
  return "MAGICK_CONFIGURE_PATH=" + dir.string();
}

// Filter arguments holding just these numbers.
inline photodoc::filters::FilterArgs args_of(std::initializer_list<std::pair<const char*, double>> values) {
  photodoc::filters::FilterArgs args;
  for (const auto& [key, value] : values) args.values[key] = value;
  return args;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using Adjustment = std::function<bool(photodoc::DivuzDocument&, photodoc::History&, std::uint64_t)>;

// A user repeats a command this many times in a row; the first and the last
// of them are timed.
inline constexpr int kStepsOfAKind = 5;

// A History capped as the application caps each document's, from the
// machine's memory, with a spill folder and the window's spill limit: the
// steps that write their planes out as they are stored do so here too.
inline void configure_history(photodoc::History& history) {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  const std::uint64_t memory = pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * page : std::uint64_t{8} << 30;
  static korvi::testing::TempDir spill;
  history.set_spill_directory(spill.path().string());
  history.set_spill_limit(std::uint64_t{32} << 20);
  history.set_max_bytes(memory / 4);
  history.set_resident_budget(memory / 8);
}

// One adjustment of the picture as a user makes it: the document open, a
// History kept, the same step made kStepsOfAKind times in a row on fresh
// memory (what earlier iterations freed is handed back to the system first).
// The iteration's time is the first step; "fifth_ms" the last, with four
// steps held before it. "start_rss_MB" is what is resident as the first
// step starts (the document and the process); "peak_rss_MB" the process's
// peak during the first step, the document included; "fifth_peak_MB" during
// the last, the History included; "undo_ms" the undo of the last step.
// The other undos and dropping the History are left out of the timing.
// A command that changes the document's size repeats as another command
// would: `steps` 1 times it once.
inline void time_adjustment(benchmark::State& state, int depth, const Adjustment& adjust,
                            int steps = kStepsOfAKind) {
  auto doc = make_picture_document(depth);
  if (!doc) {
    state.SkipWithError("the document could not be made");
    return;
  }
  const std::uint64_t id = doc->active_layer;
  double first_peak = 0, first_start = 0, last_peak = 0, last_seconds = 0, undo_seconds = 0;
  for (auto _ : state) {
    auto history = std::make_unique<photodoc::History>();
    configure_history(*history);
    for (int step = 1; step <= steps; ++step) {
      korvi::testing::reset_peak_rss();
      if (step == 1) first_start += static_cast<double>(korvi::testing::resident_kb()) / 1024.0;
      const auto start = std::chrono::steady_clock::now();
      if (!adjust(*doc, *history, id)) state.SkipWithError("the adjustment failed");
      const double seconds = seconds_since(start);
      const double peak = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
      if (step == 1) {
        state.SetIterationTime(seconds);
        first_peak += peak;
      }
      if (step == steps && steps > 1) {
        last_seconds += seconds;
        last_peak += peak;
      }
    }
    const auto undo_start = std::chrono::steady_clock::now();
    if (history->undo(*doc)) undo_seconds += seconds_since(undo_start);
    while (history->undo(*doc)) {
    }
    history.reset();
  }
  using Counter = benchmark::Counter;
  state.counters["peak_rss_MB"] = Counter(first_peak, Counter::kAvgIterations);
  state.counters["start_rss_MB"] = Counter(first_start, Counter::kAvgIterations);
  state.counters["undo_ms"] = Counter(undo_seconds * 1e3, Counter::kAvgIterations);
  if (steps > 1) {
    state.counters["fifth_ms"] = Counter(last_seconds * 1e3, Counter::kAvgIterations);
    state.counters["fifth_peak_MB"] = Counter(last_peak, Counter::kAvgIterations);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kRows} * kCols * 3 * (depth / 8));
}

// Programs run one after another per iteration; the peak is the largest of
// any of them. A libvips program is timed by its own evaluation time, which
// leaves out its start-up, as the in-process Korvi steps do; any other
// program as a whole process. "process_ms" is the whole processes' time.
// `ready` false: the input files could not be made. Answers the mean seconds
// of an iteration (0 when none ran).
inline double time_programs(benchmark::State& state, bool ready, const std::vector<std::vector<std::string>>& runs) {
  if (!ready) {
    state.SkipWithError("the peer's input files could not be made");
    return 0;
  }
  long peak = 0;
  double total = 0, process = 0;
  for (auto _ : state) {
    double seconds = 0;
    for (const std::vector<std::string>& argv : runs) {
      double whole = 0;
      long kb = 0;
      const double timed = run_timed(argv, &whole, &kb);
      if (timed < 0) state.SkipWithError((argv[0] + " failed").c_str());
      seconds += std::max(timed, 0.0);
      process += whole;
      peak = std::max(peak, kb);
    }
    total += seconds;
    state.SetIterationTime(seconds);
  }
  report_memory(state, peak);
  state.counters["process_ms"] = benchmark::Counter(process * 1e3, benchmark::Counter::kAvgIterations);
  return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

}  // namespace korvi::bench
