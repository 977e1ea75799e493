// The usage-analytics package's two costs that a user could feel, each
// against the everyday tool doing the same in the same run (aim within
// 1.2×): a 20-event batch posted to a loopback HTTPS backend against
// `curl --data-binary` of the same body, and one event enqueued into a full
// 100-event queue (the file rewritten whole) against python3 writing the same
// file through a temporary file and `os.replace`, timed inside python. Each
// reports its peak resident memory (the tools: their own).
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "packages/utilities/app-support/VantryEventQueue.h"
#include "packages/utilities/app-support/vantry_services.h"
#include "packages/utilities/app-support/vantry_values.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

// Feeds synthetic events down two paths of the analytics code. The batch pair shares one HTTPS
// backend and one encoded body, held in memory for the in-process transport and on disk for curl,
// so both sides post the same bytes. The enqueue pair fills a file-backed queue with 100 events
// through a transport that never answers; one side then times further enqueues, the other copies
// the resulting file and lets python3 rewrite it. A missing tool or a failed request ends a
// benchmark with an error instead of a time.
constexpr const char* kUser = "8c3f7d5e-1b2a-4c6d-9e8f-0a1b2c3d4e5f";

// Only the event id, the timestamp and `count` depend on the call; the fixed rest keeps the
// encoded events close to one size whatever `n` is.
VantryEventPayload benchEvent(int n) {
  VantryEventPayload p;
  p.eventId = vantryNewUUID();
  p.eventAt = vantryTimestamp(std::chrono::system_clock::now());
  p.bundleId = "org.korvi.Korvi";
  p.eventName = "feature_used";
  p.userId = kUser;
  p.installationId = "0f1e2d3c-4b5a-4968-8776-655443322110";
  p.sessionId = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
  p.distributionChannel = VantryDistributionChannel::unknown;
  p.platform = "linux";
  p.appVersion = "1.0";
  p.buildNumber = "7";
  p.sdkVersion = "1.5.2";
  p.deviceFamily = "other";
  p.osVersion = "12.5.0";
  p.properties = VantryProperties{{"feature", std::string("document_open")}, {"count", double(n)}};
  return p;
}

// One backend for the run; it acknowledges every batch.
korvi::testing::VantryHttpsFake& backend() {
  // Constructed on the first call, so a run filtered to the enqueue benchmarks never starts the
  // backend.
  static korvi::testing::VantryHttpsFake fake;
  return fake;
}

// The batch is encoded once and kept twice: `body` for the in-process sender, batch.json for curl.
// Every post therefore repeats the same 20 event ids.
struct BatchFiles {
  korvi::testing::TempDir dir;
  std::string body;
  BatchFiles() {
    std::vector<VantryEventPayload> events;
    for (int n = 0; n < 20; ++n) events.push_back(benchEvent(n));
    // The encoder takes pointers, so `events` must be complete before their addresses are
    // collected: a later push_back could reallocate and leave them dangling.
    std::vector<const VantryEventPayload*> view;
    for (const VantryEventPayload& e : events) view.push_back(&e);
    body = vantryEncodeBatch(view);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before curl reads it.
    std::ofstream(dir / "batch.json", std::ios::binary) << body;
  }
  static BatchFiles& shared() {
    static BatchFiles files;
    return files;
  }
};

void BM_AnalyticsBatch20_Korvi(benchmark::State& state) {
  if (!backend().ready()) return state.SkipWithError("python3 or openssl is missing");
  HttpSessionVantryTransport transport(platform::HttpSession::shared(), backend().caFile());
  platform::HttpRequest request;
  request.method = "POST";
  request.url = backend().endpoint() + "/v1/events";
  request.timeout = std::chrono::seconds(30);
  // The first use of the shared batch builds it, here still outside the timed loop and ahead of
  // the memory reset.
  request.body = BatchFiles::shared().body;
  request.headers = {{"Content-Type", "application/json"}, {"x-api-key", "bench-key"}};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // send() answers through a callback. The promise turns it into a blocking call, so one
    // iteration is one full round trip, and it is made anew each time because a promise can be set
    // only once.
    std::promise<VantryTransportResult> done;
    transport.send(request, [&done](VantryTransportResult r) { done.set_value(std::move(r)); });
    const VantryTransportResult result = done.get_future().get();
    // get_if gives null when the result holds something other than an HTTP response, so a
    // transport failure ends the benchmark just as a status other than 200 does.
    const auto* answer = std::get_if<VantryHTTPResponse>(&result);
    if (!answer || answer->statusCode != 200) return state.SkipWithError("the backend did not acknowledge");
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_AnalyticsBatch20_Korvi)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_AnalyticsBatch20_Curl(benchmark::State& state) {
  if (!backend().ready()) return state.SkipWithError("python3 or openssl is missing");
  if (!korvi::testing::program_on_path("curl")) return state.SkipWithError("curl is not installed");
  // `--fail` makes curl exit non-zero on an HTTP error status, the counterpart of the status check
  // on the in-process side.
  korvi::bench::time_process(
      state, {"curl", "-sS", "-o", "/dev/null", "--fail", "--cacert", backend().caFile(), "-H",
              "Content-Type: application/json", "-H", "x-api-key: bench-key", "--data-binary",
              "@" + (BatchFiles::shared().dir / "batch.json").string(), backend().endpoint() + "/v1/events"});
}
BENCHMARK(BM_AnalyticsBatch20_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// Holds every batch without answering, so the queue stays full.
class SilentTransport final : public VantryTransport {
 public:
  void send(platform::HttpRequest, std::function<void(VantryTransportResult)> done) override {
    // The callback is kept until the transport is destroyed and is never called, so neither
    // success nor failure gets back to the queue.
    held_.push_back(std::move(done));
  }

 private:
  std::vector<std::function<void(VantryTransportResult)>> held_;
};

void BM_AnalyticsEnqueueInto100_Korvi(benchmark::State& state) {
  korvi::testing::TempDir dir;
  auto storage = std::make_shared<FileVantryQueueStorage>("org.korvi.Korvi", dir.path());
  auto queue = std::make_shared<VantryEventQueue>("https://127.0.0.1:9", "bench-key", storage,
                                                  std::make_shared<SilentTransport>(), std::make_shared<VantryClock>(),
                                                  std::make_shared<ThreadVantryRetryScheduler>(), true, kUser,
                                                  std::make_shared<VantryLog>());
  // Filling happens before the loop, so the first timed enqueue already meets the 100 earlier
  // events.
  for (int n = 0; n < 100; ++n) queue->enqueue(benchEvent(n));
  // Built once and enqueued again in each iteration, which keeps UUID and timestamp creation out
  // of the measured time.
  const VantryEventPayload event = benchEvent(100);
  korvi::testing::reset_peak_rss();
  // Read on both sides of the loop; kAvgIterations divides the difference by the iteration count,
  // so 50 ms over 1000 enqueues shows as 0.05.
  const double cpu = korvi::testing::process_cpu_ms();
  for (auto _ : state) queue->enqueue(event);
  // The write runs on the queue's own thread: its time shows here, not as CPU.
  state.counters["all_threads_cpu_ms"] =
      benchmark::Counter(korvi::testing::process_cpu_ms() - cpu, benchmark::Counter::kAvgIterations);
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(storage->fileURL())) / 1024.0;
}
BENCHMARK(BM_AnalyticsEnqueueInto100_Korvi)->Unit(benchmark::kMicrosecond);

// python3 rewrites the queue file Korvi wrote, timed by itself per write.
void BM_AnalyticsEnqueueInto100_Python(benchmark::State& state) {
  if (!korvi::testing::program_on_path("python3")) return state.SkipWithError("python3 is not installed");
  korvi::testing::TempDir dir;
  {
    // The block ends the queue's life before the timed loop. The script reads only the copy,
    // queue.json.
    auto storage = std::make_shared<FileVantryQueueStorage>("org.korvi.Korvi", dir.path());
    VantryEventQueue queue("https://127.0.0.1:9", "bench-key", storage, std::make_shared<SilentTransport>(),
                           std::make_shared<VantryClock>(), std::make_shared<ThreadVantryRetryScheduler>(), true,
                           kUser, std::make_shared<VantryLog>());
    for (int n = 0; n < 100; ++n) queue.enqueue(benchEvent(n));
    std::filesystem::copy_file(storage->fileURL(), dir / "queue.json");
  }
  // The clock starts after the interpreter is up and the data is read, so only open, write, close
  // and replace are timed. The script prints one total for all `count` writes.
  const std::string script =
      "import os, sys, time\n"
      "folder, count = sys.argv[1], int(sys.argv[2])\n"
      "data = open(os.path.join(folder, 'queue.json'), 'rb').read()\n"
      "target = os.path.join(folder, 'events-v1.json')\n"
      "start = time.perf_counter()\n"
      "for _ in range(count):\n"
      "    tmp = target + '.tmp'\n"
      "    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)\n"
      "    os.write(fd, data)\n"
      "    os.close(fd)\n"
      "    os.replace(tmp, target)\n"
      "print(time.perf_counter() - start)\n";
  std::ofstream(dir / "write.py") << script;
  constexpr int kWrites = 200;
  long peak = 0;
  for (auto _ : state) {
    std::string out;
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(
            {"python3", (dir / "write.py").string(), dir.path().string(), std::to_string(kWrites)}, &run_peak, &out))
      return state.SkipWithError("python3 failed");
    double seconds = 0;
    // from_chars stops at the newline that print adds, so only the error code is tested; empty
    // output fails with invalid_argument.
    const auto [end, ec] = std::from_chars(out.data(), out.data() + out.size(), seconds);
    if (ec != std::errc()) return state.SkipWithError("python3 printed no time");
    // The printed total covers 200 writes: 0.01 s becomes 0.00005 s, or 50 µs per write, the
    // figure to set beside one enqueue.
    state.SetIterationTime(seconds / kWrites);
    peak = std::max(peak, run_peak);
  }
  korvi::bench::report_memory(state, peak);
}
BENCHMARK(BM_AnalyticsEnqueueInto100_Python)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace utilities
