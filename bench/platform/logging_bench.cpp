// The levelled logger's dropped call against a bare level test; 100,000
// debug-log-file lines from 8 threads against spdlog's async file sink; and
// 100,000 journal records against `systemd-cat` feeding the same number of
// lines. Each reports its peak resident memory (systemd-cat: its own).

#include <benchmark/benchmark.h>

#include <systemd/sd-journal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/journal.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

#ifdef KORVI_BENCH_SPDLOG
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace {

// Times three stages of logging: a message rejected for its level, lines written to a file by
// eight threads, and records stored in the systemd journal. The file benchmarks share the lines
// out by stride and stop the clock only once the logger's backlog is written. The journal
// benchmarks end each iteration with a unique marker and wait until a reader finds it, so they
// measure storage and not just the handover. The level threshold set by the dropped-call
// benchmarks stays in place after them.
constexpr int kThreads = 8;
constexpr int kLines = 100000;

// The default argument is evaluated at each call, so leaving it out reads this process's peak at
// that moment; the systemd-cat benchmark passes its child's peak instead. 2048 KiB is reported as
// 2.0.
void report_peak_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

// The caller owns the folder and removes it after its loop.
std::filesystem::path scratch_folder() {
  std::filesystem::path dir;
  platform::make_private_temp_dir("korvi-log-bench", &dir);
  return dir;
}

void BM_LevelTest_Bare(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  platform::set_min_log_level(platform::LogLevel::Default);
  for (auto _ : state) {
    bool passes = !(platform::LogLevel::Debug < platform::min_log_level());
    // Keeps the otherwise unused comparison alive; without it the optimizer could empty the loop.
    benchmark::DoNotOptimize(passes);
  }
  report_peak_rss(state);
}
BENCHMARK(BM_LevelTest_Bare);

void BM_LogDropped_Platform(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  platform::set_min_log_level(platform::LogLevel::Default);
  for (auto _ : state) platform::log(platform::LogLevel::Debug, "bench", "a dropped line");
  report_peak_rss(state);
}
BENCHMARK(BM_LogDropped_Platform);

void BM_LogDropped_QiroLogger(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  utilities::QiroLogger::shared().set_env(utilities::qiroapp_env::prd);
  for (auto _ : state) utilities::QiroLogger::shared().debug("a dropped line");
  report_peak_rss(state);
}
BENCHMARK(BM_LogDropped_QiroLogger);

void BM_LogFile_8Threads_Korvi(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  std::filesystem::path dir = scratch_folder();
  for (auto _ : state) {
    state.PauseTiming();
    // Opening the log, like destroying it below, is done with the clock stopped, so only adding
    // and writing lines count.
    auto log = std::make_unique<utilities::WexoLogFile>(utilities::WexoLogFile::Folders{dir / "logs", std::nullopt});
    state.ResumeTiming();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, t] {
        std::string category = "T" + std::to_string(t);
        // Thread t takes lines t, t + 8, t + 16 and so on: 12,500 lines for each of the 8 threads,
        // none written twice.
        for (int i = t; i < kLines; i += kThreads) log->add(category, "line " + std::to_string(i) + " of the run");
      });
    for (auto& th : threads) th.join();
    // Comes after the joins, when no thread can add more lines, so the timed part ends with the
    // whole backlog written.
    log->wait_until_written();
    state.PauseTiming();
    log.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kLines);
  report_peak_rss(state);
}
// Wall time, since the main thread spends most of the run blocked in join() while the others work.
BENCHMARK(BM_LogFile_8Threads_Korvi)->UseRealTime()->Unit(benchmark::kMillisecond);

#ifdef KORVI_BENCH_SPDLOG
void BM_LogFile_8Threads_SpdlogAsync(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  std::filesystem::path dir = scratch_folder();
  for (auto _ : state) {
    state.PauseTiming();
    // The benchmark argument sets the queue's slots, served by one writer thread. The pool must
    // exist before the logger, because async_factory would otherwise create one of its default
    // size, and shutdown() below discards it, so each iteration makes its own.
    spdlog::init_thread_pool(static_cast<std::size_t>(state.range(0)), 1);
    // The last argument truncates the file, so iterations don't append to each other. The name can
    // be registered again because shutdown() drops the registered loggers.
    auto logger = spdlog::basic_logger_mt<spdlog::async_factory>("bench", (dir / "spd.log").string(), true);
    logger->set_pattern("%H:%M:%S.%e %v");
    state.ResumeTiming();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&logger, t] {
        for (int i = t; i < kLines; i += kThreads) logger->info("[T{}] line {} of the run", t, i);
      });
    for (auto& th : threads) th.join();
    logger->flush();
    logger.reset();
    // Waits for the pool's queue to be written out.
    spdlog::shutdown();
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kLines);
  report_peak_rss(state);
}
// spdlog's default queue of 8192 slots, and one that holds every line.
BENCHMARK(BM_LogFile_8Threads_SpdlogAsync)->Arg(8192)->Arg(131072)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Waits until the journal holds a record whose message is `marker`: the
// lines before it have then been stored, not only handed over.
bool wait_for_journal_record(const std::string& marker) {
  sd_journal* j = nullptr;
  if (sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY) < 0) return false;
  std::string match = "MESSAGE=" + marker;
  // The reader now returns only records whose MESSAGE field equals the marker, so any entry found
  // below is a hit.
  sd_journal_add_match(j, match.data(), match.size());
  sd_journal_seek_head(j);
  bool found = false;
  // At most 600 waits of 100,000 µs, about 60 seconds in all. A wait returns early when the
  // journal changes, so the limit can be reached sooner on a busy machine.
  for (int rounds = 0; rounds < 600 && !found; ++rounds) {
    while (sd_journal_next(j) > 0) found = true;
    if (!found) sd_journal_wait(j, 100000);
  }
  sd_journal_close(j);
  return found;
}

std::string fresh_marker(const char* who) {
  // The process id and this counter keep a marker from an earlier iteration from matching: the
  // third call in process 4242, made for "cat", gives `korvi-bench-end cat 4242-3`.
  static int serial = 0;
  return std::string("korvi-bench-end ") + who + " " + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}

void BM_Journal_Korvi(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  if (!platform::journal_running()) {
    state.SkipWithError("no systemd journal runs on this machine");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) platform::write_log(platform::LogLevel::Warn, "", "journal bench line");
    std::string marker = fresh_marker("korvi");
    platform::write_log(platform::LogLevel::Default, "", marker);
    if (!wait_for_journal_record(marker)) state.SkipWithError("the last record never reached the journal");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  report_peak_rss(state);
}
BENCHMARK(BM_Journal_Korvi)->UseRealTime()->Unit(benchmark::kMillisecond);

// `systemd-cat` connects a program's output to the journal as a stream; `seq`
// prints the lines, the last of them the marker.
void BM_Journal_SystemdCat(benchmark::State& state) {
  if (!platform::journal_running() || !korvi::testing::program_on_path("systemd-cat")) {
    state.SkipWithError("no systemd journal, or no systemd-cat");
    return;
  }
  long peak_kb = 0;
  for (auto _ : state) {
    std::string marker = fresh_marker("cat");
    long run_peak = 0;
    // `%g` keeps six significant digits: 100000 still prints in full, while a line count of
    // 1000000 would print as 1e+06.
    korvi::testing::run_program_with_peak({"systemd-cat", "-p", "warning", "-t", "korvi-bench", "seq", "-f",
                                            "journal bench line %g", "1", std::to_string(kLines)},
                                           &run_peak);
    peak_kb = std::max(peak_kb, run_peak);
    // The marker is sent by a second systemd-cat running echo, so an iteration's time includes
    // both commands, while the reported peak is taken from the first alone.
    korvi::testing::run_program({"systemd-cat", "-t", "korvi-bench", "echo", marker});
    if (!wait_for_journal_record(marker)) state.SkipWithError("the last record never reached the journal");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  report_peak_rss(state, peak_kb);
}
BENCHMARK(BM_Journal_SystemdCat)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
