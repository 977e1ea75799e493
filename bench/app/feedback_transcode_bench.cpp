// Recompressing a screen recording for a feedback message: 60 s of
// 2880 × 1800 at 30 fps down to 1920 × 1200 at 15 fps H.264 (High, moov
// first, no sound), against the same encode through the ffmpeg program
// (`-c:v libx264` at the bit rate, key-frame spacing and size the transcoder
// chose) in the same run. Korvi's time is in process, from the call to its
// completion; ffmpeg's is its whole process. Each reports its peak resident
// memory (ffmpeg: its own). KORVI_BENCH_CLIP_SECONDS shortens the clip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "Brenlow/models/feedback/WexoFeedbackVideoTranscoder.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using T = WexoFeedbackVideoTranscoder;

int clip_seconds() {
  const char* asked = std::getenv("KORVI_BENCH_CLIP_SECONDS");
  const int s = asked ? std::atoi(asked) : 0;
  return s > 0 ? s : 60;
}

// The recording, made once by ffmpeg's test source, as a screen recorder's
// everyday H.264 would carry it.
struct Recording {
  korvi::testing::TempDir dir;
  fs::path path = dir / "recording.mov";
  bool made = false;
  Recording() {
    if (!korvi::testing::program_on_path("ffmpeg")) return;
    std::string error;
    made = korvi::testing::run_program(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=2880x1800:rate=30:duration=" + std::to_string(clip_seconds()), "-c:v", "libx264", "-preset",
         "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", path.string()},
        {}, &error);
  }
  static Recording& shared() {
    static Recording r;
    return r;
  }
};

void BM_FeedbackTranscode_Korvi(benchmark::State& state) {
  Recording& rec = Recording::shared();
  if (!rec.made) return state.SkipWithError("the recording could not be made (ffmpeg)");
  platform::mark_main_thread();
  korvi::testing::reset_peak_rss();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::optional<WexoFeedbackVideoOutcome> outcome;
    auto transcoder = T::make();
    transcoder->transcode(rec.path.string(), nullptr, [&](WexoFeedbackVideoOutcome o) { outcome = std::move(o); });
    platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::hours(1));
    auto* result = outcome ? std::get_if<WexoFeedbackVideoResult>(&*outcome) : nullptr;
    if (!result) return state.SkipWithError("the transcode failed");
    if (result->width != 1920 || result->height != 1200 || result->fps != 15)
      return state.SkipWithError("the transcode chose another size");
    bytes = result->data.size();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["clip_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_FeedbackTranscode_Korvi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FeedbackTranscode_FFmpeg(benchmark::State& state) {
  Recording& rec = Recording::shared();
  if (!rec.made) return state.SkipWithError("the recording could not be made (ffmpeg)");
  const auto bit_rate = T::firstBitRate(clip_seconds());
  if (!bit_rate) return state.SkipWithError("the clip is too long");
  const fs::path out = rec.dir / "peer.mp4";
  long peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!korvi::testing::run_program_with_peak(
            {"ffmpeg", "-v", "error", "-y", "-i", rec.path.string(), "-an", "-vf",
             "fps=15,scale=1920:1200:flags=bicubic,format=yuv420p", "-c:v", "libx264", "-profile:v", "high", "-b:v",
             std::to_string(*bit_rate), "-g", "60", "-movflags", "+faststart", out.string()},
            &peak))
      return state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  korvi::bench::report_memory(state, peak);
  state.counters["clip_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_FeedbackTranscode_FFmpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace brenlow
